#pragma once
// The media framework's players heard through the engine's mixer: each sound track a player
// hands out is queued into an AudioSampleProvider of its own and played on a mixer channel at the
// track's rate, so the mixer resamples it to the output's. While the player is paused (a
// full-screen movie pauses it) no frame updates the audio, so the end of each hand-out also mixes
// the output's frames due on the frame clock, as a device would on its own. A track's queue holds a
// second (the provider's). Under a headless run's fixed clock only the WAV output keeps pace: with
// any other output of such a run, which nobody hears, movies stay silent. Main thread.

#include "Platform/AVFoundation/AVPlayerSound.h"

#include <cstdint>
#include <vector>

class AudioSampleProvider;
class AudioSampleProviderChannel;

class PlayerSoundOutput final : public AVPlayerAudioOutput
{
public:
    // Becomes the players' output (Uninstall: none again, every channel released). The audio
    // system must outlive the installation.
    static void Install();
    static void Uninstall();
    static PlayerSoundOutput* Installed();

    ~PlayerSoundOutput() override;
    void playerAudio(const AVPlayer* player, int trackID, const float* samples, uint32_t frames, uint32_t channels, double rate) override;
    void playerAudioHanded(const AVPlayer* player) override;
    void playerAudioEnded(const AVPlayer* player, bool discard) override;

    size_t GetTrackCount() const { return m_Tracks.size(); }

private:
    struct Track
    {
        const AVPlayer* player = nullptr;
        int trackID = 0;
        uint32_t channels = 0;
        uint32_t rate = 0;
        AudioSampleProvider* provider = nullptr; // one reference
        AudioSampleProviderChannel* channel = nullptr;
        bool ended = false;
        bool failed = false; // no channel: its frames are dropped (said once)
    };

    static void ReleaseTrack(Track& track);
    // Ended tracks whose queue has played out, or that no channel plays any more.
    void ReleasePlayedOut();

    std::vector<Track> m_Tracks;
};
