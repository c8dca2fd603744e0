/*
 * Keeps one record per audio track and builds or tears down the sample provider and channel behind
 * it. SetTrackCount makes the records, the owner writes its settings into them, and
 * ConfigureTrackAudioOutput turns those settings into an output, first releasing the earlier one,
 * so a record never holds two providers. ReleaseOutput does the freeing for reconfiguring,
 * shrinking and destruction alike. GetTrackSampleProviderId shows a provider only after a
 * configuration has succeeded.
 */
#include "Modules/Video/Public/Base/MediaComponent.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/Video/Public/Base/MediaComponent"

namespace
{
constexpr int kPersistentSourceWarningLine = 458;
}

MediaComponent::MediaComponent() : m_TrackAudioOutputs(kMemVideo)
{
}

MediaComponent::~MediaComponent()
{
    for (TrackAudioOutput& output : m_TrackAudioOutputs)
        ReleaseOutput(output);
}

// The channel goes before the provider whose ID it was created from, and that ID has to be read
// before the reference is released. Settings such as enabled stay, so the track can be configured
// again.
void MediaComponent::ReleaseOutput(TrackAudioOutput& output)
{
    AudioSampleProviderChannel::Destroy(output.channel);
    output.channel = nullptr;
    if (output.provider != nullptr)
    {
        // The provider was made for this track: its registry entry goes with it.
        AudioSampleProvider::Remove(output.provider->GetID());
        SharedObject::Release(output.provider);
    }
    output.configured = false;
}

void MediaComponent::SetTrackCount(uint16_t count)
{
    // Records have no destructor that frees what they hold, so dropped ones are released by hand:
    // from 5 tracks to 2, tracks 2, 3 and 4.
    for (size_t track = count; track < m_TrackAudioOutputs.size(); ++track)
        ReleaseOutput(m_TrackAudioOutputs[track]);
    m_TrackAudioOutputs.resize_initialized(count, TrackAudioOutput());
}

bool MediaComponent::IsTrackAudioEnabled(uint16_t track) const
{
    return track < m_TrackAudioOutputs.size() && m_TrackAudioOutputs[track].enabled;
}

bool MediaComponent::TrackUsesEngineAudio(uint16_t track) const
{
    if (track >= m_TrackAudioOutputs.size())
        return false;
    const TrackAudioOutput& output = m_TrackAudioOutputs[track];
    // The instance ID is resolved on every call, so a source destroyed since then counts as none.
    return output.providerOnly || PPtr<AudioSource>(output.audioSource).Get() != nullptr;
}

bool MediaComponent::ConfigureTrackAudioOutput(uint16_t track, uint16_t channelCount, uint32_t sampleRate)
{
    if (channelCount == 0 || sampleRate == 0)
        return true;
    if (track >= m_TrackAudioOutputs.size() || !m_TrackAudioOutputs[track].enabled)
        return false;
    TrackAudioOutput& output = m_TrackAudioOutputs[track];
    // A tap prepared again replaces what its first preparation made.
    ReleaseOutput(output);
    const uint32_t id = AudioSampleProvider::Create(channelCount, sampleRate);
    if (!AudioSampleProvider::Acquire(id, output.provider))
        return false;
    // The flag is read here once; this class does not pass on a later change until the track is
    // configured again.
    output.provider->SetConsumeEnabled(GetSampleProvidersActive());

    bool configured = false;
    if (output.routeToAudioSource)
    {
        AudioSource* source = PPtr<AudioSource>(output.audioSource).Get();
        if (source != nullptr && source->IsPersistent())
            TRELM_WARNING_AT_LINE(kPersistentSourceWarningLine, 0, "Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source != nullptr)
        {
            output.channel = AudioSampleProviderChannel::Create(id);
            if (output.channel != nullptr)
                source->AddChannel(output.channel->GetChannel());
        }
        // A route that ends without a channel leaves the provider in the record, but configured
        // stays false and the ID reads as 0.
        configured = output.channel != nullptr;
    }
    else if (output.providerOnly)
        configured = true;
    else
    {
        output.channel = AudioSampleProviderChannel::Create(id);
        configured = output.channel != nullptr;
    }
    output.configured = configured;
    return configured;
}

uint32_t MediaComponent::GetTrackSampleProviderId(uint16_t track) const
{
    if (track >= m_TrackAudioOutputs.size())
        return 0;
    const TrackAudioOutput& output = m_TrackAudioOutputs[track];
    return output.configured && output.provider != nullptr ? output.provider->GetID() : 0;
}

void MediaComponent::ClearTrackSampleProviders()
{
    for (TrackAudioOutput& output : m_TrackAudioOutputs)
        if (output.provider != nullptr)
            output.provider->SkipQueuedFrames();
}
