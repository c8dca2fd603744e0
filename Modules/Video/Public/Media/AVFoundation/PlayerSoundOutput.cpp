/*
 * Routes the sound of AVPlayer movies into the engine's audio mixer. One shared instance is
 * registered with AVPlayer, whose callbacks then bring in sample blocks per player and track ID.
 * Each such pair feeds a provider that queues frames and a channel created from that provider's
 * ID. A track that ends or changes format is only marked ended, and later callbacks release it
 * once its queue has drained.
 */
#include "Modules/Video/Public/Media/AVFoundation/PlayerSoundOutput.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"
#include "Runtime/Logging/LogTiers.h"

#include <cmath>
#include <memory>

#define TRELM_LOG_SOURCE "Modules/Video/Public/Media/AVFoundation/PlayerSoundOutput"

namespace
{
std::unique_ptr<PlayerSoundOutput> s_Installed;
}

void PlayerSoundOutput::Install()
{
    // A repeated call keeps the existing object, and so its tracks, and just registers it again.
    if (s_Installed == nullptr)
        s_Installed = std::make_unique<PlayerSoundOutput>();
    AVPlayerSetAudioOutput(s_Installed.get());
}

void PlayerSoundOutput::Uninstall()
{
    // An output that someone else has set since stays in place. Ours is detached before the reset,
    // so AVPlayer is not left with a dangling pointer.
    if (AVPlayerGetAudioOutput() == s_Installed.get())
        AVPlayerSetAudioOutput(nullptr);
    s_Installed.reset();
}

PlayerSoundOutput* PlayerSoundOutput::Installed()
{
    return s_Installed.get();
}

PlayerSoundOutput::~PlayerSoundOutput()
{
    for (Track& track : m_Tracks)
        ReleaseTrack(track);
}

// Copes with a half-built track, where the provider is null. The channel goes first because it was
// created on the provider's ID.
void PlayerSoundOutput::ReleaseTrack(Track& track)
{
    AudioSampleProviderChannel::Destroy(track.channel);
    track.channel = nullptr;
    if (track.provider != nullptr)
    {
        AudioSampleProvider::Remove(track.provider->GetID());
        SharedObject::Release(track.provider);
        track.provider = nullptr;
    }
}

void PlayerSoundOutput::ReleasePlayedOut()
{
    for (size_t i = 0; i < m_Tracks.size();)
    {
        Track& track = m_Tracks[i];
        // Without a DSP nothing drains the queue, so waiting for zero stored frames could keep an
        // ended track forever.
        const bool silent = track.provider == nullptr || track.channel == nullptr || !track.channel->GetDSP();
        if (track.ended && (silent || track.provider->GetStoredFrames() == 0))
        {
            ReleaseTrack(track);
            // Erasing moves the next track into slot i, so i advances only when nothing was
            // erased.
            m_Tracks.erase(m_Tracks.begin() + long(i));
        }
        else
            ++i;
    }
}

void PlayerSoundOutput::playerAudio(const AVPlayer* player, int trackID, const float* samples, uint32_t frames, uint32_t channels, double rate)
{
    ReleasePlayedOut();
    AudioManager* audio = GetAudioManagerPtr();
    // Under a headless run's fixed clock only a WAV output keeps pace with the movie: no other
    // output is heard there.
    if (audio == nullptr || audio->GetFMODSystem() == nullptr || !audio->IsOutputOnEngineClock() || frames == 0 || channels == 0 || channels > UINT16_MAX || !(rate >= 1.0)
        || rate > double(UINT32_MAX))
        return;
    // The negated comparison above also rejects NaN, so the rate is a number from 1 up; 44099.6
    // becomes 44100.
    const uint32_t heardRate = uint32_t(std::lround(rate));
    Track* found = nullptr;
    for (Track& track : m_Tracks)
        if (track.player == player && track.trackID == trackID && !track.ended)
            found = &track;
    // A new format, or a channel the sound system's close (or reload) released, plays anew.
    const bool channelGone = found != nullptr && !found->failed && !found->channel->GetDSP();
    if (found != nullptr && (found->channels != channels || found->rate != heardRate || channelGone))
    {
        // Frames queued in the old format still play out: going from 48000 to 44100 ends the first
        // track and opens a second.
        found->ended = true;
        found = nullptr;
    }
    if (found == nullptr)
    {
        Track track;
        track.player = player;
        track.trackID = trackID;
        track.channels = channels;
        track.rate = heardRate;
        const uint32_t id = AudioSampleProvider::Create(uint16_t(channels), heardRate);
        AudioSampleProvider::Acquire(id, track.provider);
        track.channel = AudioSampleProviderChannel::Create(id);
        if (track.provider == nullptr || track.channel == nullptr)
        {
            TRELM_WARNING("A movie's sound track %d cannot be played through the mixer: it is not heard.", trackID);
            // The failed track stays in the list, so later blocks of the same format match it and
            // return without a new attempt or warning.
            track.failed = true;
        }
        m_Tracks.push_back(track);
        // Taken after push_back, which may reallocate the vector.
        found = &m_Tracks.back();
    }
    if (found->failed)
        return;
    found->provider->QueueFrames(samples, frames);
}

void PlayerSoundOutput::playerAudioHanded(const AVPlayer*)
{
    ReleasePlayedOut();
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->MixDueFrames();
}

void PlayerSoundOutput::playerAudioEnded(const AVPlayer* player, bool discard)
{
    for (Track& track : m_Tracks)
        if (track.player == player)
        {
            // Ended tracks no longer match in playerAudio, so further sound from this player opens
            // a new one.
            track.ended = true;
            if (discard && track.provider != nullptr)
                track.provider->SkipQueuedFrames();
        }
    ReleasePlayedOut();
}
