#pragma once
// A player's own sound: the enabled sound tracks of its item that no tap takes (those are the
// tap's), decoded from the player's time on and handed, ahead of the time by kLeadSeconds, to
// the process's audio output (the host's: AVPlayerSetAudioOutput), at the player's volume (0
// when muted) times the audio mix's volume for the track at the time. A rate above 0 plays
// faster or slower at the pitch it gives (the frames handed at the track's rate times the
// player's); a rate at or below 0 is silent. A composition's tracks are silent. Main thread.

#include "Platform/CoreMedia/CMTime.h"

#include <cstdint>
#include <memory>
#include <vector>

class AVPlayer;
class AVPlayerItem;
class MovieFile;

// Where the players' sound goes. Called on the main thread.
class AVPlayerAudioOutput
{
public:
    virtual ~AVPlayerAudioOutput() = default;
    // Frames of the player's track trackID, interleaved, in play order, to be heard at rate
    // frames a second.
    virtual void playerAudio(const AVPlayer* player, int trackID, const float* samples, uint32_t frames, uint32_t channels, double rate) = 0;
    // The frames of this hand-out are all handed (the output may mix them now).
    virtual void playerAudioHanded(const AVPlayer* player) = 0;
    // The player's tracks stop here: a pause, a seek or a new item drops what was handed and is
    // not yet heard (discard); the end of the item lets it play out.
    virtual void playerAudioEnded(const AVPlayer* player, bool discard) = 0;
};

// Host: the output every player's sound goes to from now on (null: none, nothing is heard).
void AVPlayerSetAudioOutput(AVPlayerAudioOutput* output);
AVPlayerAudioOutput* AVPlayerGetAudioOutput();

class AVPlayerSound
{
public:
    // How far ahead of the player's time its sound is handed out.
    static constexpr double kLeadSeconds = 0.25;

    explicit AVPlayerSound(const AVPlayer& player);
    ~AVPlayerSound();

    // Sound from the item's time on (the tracks opened again); the output is told to drop what it
    // holds when sound was playing.
    void Start(AVPlayerItem* item, CMTime time, float rate);
    // Hands out the frames up to time plus the lead (not past the item's end).
    void RenderTo(CMTime time);
    // Sound stops: what was handed plays out (discard false) or is dropped.
    void Stop(bool discard);
    bool Playing() const { return !m_Tracks.empty(); }

private:
    struct Track
    {
        int trackID = 0;
        uint32_t channels = 1;
        double sampleRate = 0.0;
        std::unique_ptr<MovieFile> movie;
        std::vector<float> pending; // decoded, not yet handed
        int64_t nextFrame = 0;      // the track's frame handed next
        bool skipToStart = true;    // the first decoded sample starts before the time
        bool ended = false;
    };

    // Decodes until the track holds frames or ends.
    void Decode(Track& track);

    const AVPlayer& m_Player;
    AVPlayerItem* m_Item = nullptr; // retained while playing
    uint64_t m_Generation = 0;      // every start and stop: an output call may do either
    float m_Rate = 1.0f;
    std::vector<Track> m_Tracks;
    std::vector<float> m_Scaled;
};
