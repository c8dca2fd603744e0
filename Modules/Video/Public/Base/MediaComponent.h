#pragma once
// The engine-side playback's record of each audio track of its clip, which the media loader's
// audio taps read and fill: whether the track's sound goes to the engine (through an audio
// source, or only into a sample provider the playback reads) and the provider and channel made
// for it once the tap knows the track's format. The playback keeps one record per audio track
// and fills its settings (audioSource, routeToAudioSource, enabled, providerOnly); this base
// makes, holds and releases the providers and channels. Main thread, but for the taps' reads
// (IsTrackAudioEnabled, TrackUsesEngineAudio, GetTrackSampleProviderId) on the audio thread
// while the tracks are not changed.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioSampleProvider;
class AudioSampleProviderChannel;

struct TrackAudioOutput
{
    int32_t audioSource = 0; // instance ID of the AudioSource the track plays through; 0 for none
    bool routeToAudioSource = false;
    AudioSampleProviderChannel* channel = nullptr; // owned; null until configured with one
    AudioSampleProvider* provider = nullptr;       // one reference; receives the track's samples
    bool enabled = false;
    bool configured = false;   // the output was set up
    bool providerOnly = false; // samples go only to the provider, with no channel
};
static_assert(sizeof(TrackAudioOutput) == 32, "one track's record is 32 bytes");

class MediaComponent
{
public:
    MediaComponent();
    // Releases what every track holds.
    virtual ~MediaComponent();
    MediaComponent(const MediaComponent&) = delete;
    MediaComponent& operator=(const MediaComponent&) = delete;

    // The active flag given to each provider made for a track: while false it hands out nothing.
    virtual bool GetSampleProvidersActive() const = 0;

    // One record per audio track; dropped tracks release what they hold, new ones are empty.
    void SetTrackCount(uint16_t count);
    uint16_t GetTrackCount() const { return static_cast<uint16_t>(m_TrackAudioOutputs.size()); }
    // track < GetTrackCount().
    TrackAudioOutput& GetTrackAudioOutput(uint16_t track) { return m_TrackAudioOutputs[track]; }

    // A track past the end answers false or 0, and is left alone.
    bool IsTrackAudioEnabled(uint16_t track) const;
    // Provider only, or the track's audio source is alive.
    bool TrackUsesEngineAudio(uint16_t track) const;
    // Once the track's tap knows its format: a provider of that format and, unless the samples go
    // only to it, a channel playing it (attached to the track's audio source when routed there;
    // an asset rather than a scene's source gets a warning and no channel). True, changing
    // nothing, for 0 channels or rate; false for a disabled track. Returns whether it is set up.
    bool ConfigureTrackAudioOutput(uint16_t track, uint16_t channelCount, uint32_t sampleRate);
    // The provider's ID while the track is set up with one, else 0.
    uint32_t GetTrackSampleProviderId(uint16_t track) const;
    // Drops the samples queued in every track's provider.
    void ClearTrackSampleProviders();

private:
    static void ReleaseOutput(TrackAudioOutput& output);

    dynamic_array<TrackAudioOutput> m_TrackAudioOutputs;
};
