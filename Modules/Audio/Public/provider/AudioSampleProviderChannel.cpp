/*
 * Plays an AudioSampleProvider through the kit: the main thread creates a custom unit, plays it on
 * a kit channel and wraps that in a SoundChannel, and from then on the mixer thread pulls frames
 * through ReadCallback. Create builds the record and Init makes its kit objects; a failure in Init
 * goes through Destroy, so a half-built record is taken apart by the same code as a finished one.
 * Release gives up the kit objects but keeps the record and its provider reference, so it can run
 * at the sound system's close and again at destruction.
 */
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/AudioSampleProviderChannel.cpp"

namespace
{
typedef std::set<AudioSampleProviderChannel*, std::less<AudioSampleProviderChannel*>,
                 stl_allocator<AudioSampleProviderChannel*, kMemAudioId>> ChannelSet;

// Changed and walked without a lock, which holds only while creation, destruction and ReleaseAll
// stay on one thread; ReadCallback runs on the mixer thread and must not touch it.
RuntimeStatic<ChannelSet> s_Channels(kMemAudio, "Audio", "AudioSampleProviderChannels");

// The kit's internal-error result: a unit without a provider to read.
constexpr AudioKit::Result kNoProviderResult = static_cast<AudioKit::Result>(33);

// The line is an argument because __LINE__ used in here would name this function rather than the
// call that failed.
void LogCall(AudioKit::Result result, const char* call, int line)
{
    LogSoundCallError(result, call, TRELM_LOG_SOURCE, line);
}
} // namespace

AudioSampleProviderChannel::AudioSampleProviderChannel(uint32_t providerID)
{
    // An unknown ID leaves m_SampleProvider null, which Init checks. The record joins the set even
    // then, and the destructor takes it out again, so a failed Create leaves the live count as it
    // was.
    AudioSampleProvider::Acquire(providerID, m_SampleProvider);
    s_Channels->insert(this);
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    // The unit goes before the provider reference: ReadCallback uses m_SampleProvider without
    // holding a reference of its own.
    Release();
    s_Channels->erase(this);
    if (m_SampleProvider != nullptr)
        SharedObject::Release(m_SampleProvider);
    m_Channel.Release();
}

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerID)
{
    void* memory = TRELM_MALLOC_ALIGNED(kMemAudio, sizeof(AudioSampleProviderChannel), alignof(AudioSampleProviderChannel));
    if (memory == nullptr)
        return nullptr;
    AudioSampleProviderChannel* channel = new (memory) AudioSampleProviderChannel(providerID);
    if (!channel->Init())
    {
        Destroy(channel);
        return nullptr;
    }
    return channel;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel* channel)
{
    if (channel == nullptr)
        return;
    // Undoes the placement new in Create by hand, so the memory label here has to match the one
    // used there.
    channel->~AudioSampleProviderChannel();
    TRELM_FREE(kMemAudio, channel);
}

bool AudioSampleProviderChannel::Init()
{
    if (m_SampleProvider == nullptr)
        return false;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return false;
    m_SampleProvider->SetSilencePadding(true);
    // Sized before the unit exists, because ReadCallback uses this buffer on the mixer thread and
    // never grows it.
    m_Scratch.resize_uninitialized(size_t(kScratchFrames) * m_SampleProvider->GetChannelCount());

    AudioKit::DspDescription description;
    std::strncpy(description.name, "AudioSampleProviderChannel", sizeof(description.name) - 1);
    description.channels = m_SampleProvider->GetChannelCount();
    description.read = &ReadCallback;
    // Comes back to ReadCallback as the state's pluginData, so the record must stay at this
    // address while the unit lives.
    description.userData = this;
    AudioKit::Dsp customDsp;
    const AudioKit::Result created = system->CreateDSP(&description, &customDsp);
    LogCall(created, "system->createDSP(&dspDesc, &customDsp)", __LINE__);
    if (created != AudioKit::ResultOk || !customDsp)
        return false;
    m_Dsp = customDsp;

    // The unit is released by the destruction that follows a failure.
    AudioKit::Channel customChannel;
    const AudioKit::Result played = system->PlayDSP(-1, customDsp, true, &customChannel);
    LogCall(played, "system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)", __LINE__);
    if (played != AudioKit::ResultOk || !customChannel)
        return false;
    LogCall(customChannel.SetMode(AudioKit::ModeLoopNormal | AudioKit::Mode3D | AudioKit::ModeSoftware), "customChannel->setMode(mode)",
            __LINE__);
    LogCall(customChannel.SetFrequency(float(m_SampleProvider->GetSampleRate())),
            "customChannel->setFrequency(m_SampleProvider->GetSampleRate())", __LINE__);

    m_Channel = SoundChannel::Create(SoundHandle(), true);
    SoundChannelInstance* instance = m_Channel.Get();
    instance->SetFMODChannel(customChannel);
    instance->m_SourcePaused = false;
    instance->UpdatePauseState();
    return true;
}

void AudioSampleProviderChannel::Release()
{
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        // Fetched before Stop, since the instance may be gone afterwards. Clearing the target
        // makes copies of the handle held elsewhere, such as by a source, yield null instead of a
        // dead instance.
        WeakPtr<SoundChannelInstance>::SharedData* weak = instance->GetWeakData();
        // The stop may destroy the instance; the handle keeps the weak record.
        instance->Stop();
        weak->SetTarget(nullptr);
    }
    m_Channel.Release();
    if (m_Dsp)
        LogCall(m_Dsp.Release(), "m_Dsp->release()", __LINE__);
    // An empty unit makes a second Release skip the kit call, as happens when a record is
    // destroyed after ReleaseAll.
    m_Dsp = AudioKit::Dsp();
}

void AudioSampleProviderChannel::ReleaseAll()
{
    if (!s_Channels.IsCreated())
        return;
    // Release leaves the set alone (only the destructor erases), so the iteration stays valid.
    for (AudioSampleProviderChannel* channel : *s_Channels)
        channel->Release();
}

size_t AudioSampleProviderChannel::GetLiveCount()
{
    return s_Channels.IsCreated() ? s_Channels->size() : 0;
}

AudioKit::Result AudioSampleProviderChannel::ReadCallback(AudioKit::DspState* state, const float*, float* out, uint32_t length,
                                                          int inChannels, int)
{
    AudioSampleProviderChannel* channel = static_cast<AudioSampleProviderChannel*>(state->pluginData);
    if (channel == nullptr || channel->m_SampleProvider == nullptr)
        return kNoProviderResult;
    AudioSampleProvider& provider = *channel->m_SampleProvider;
    const size_t unitChannels = size_t(inChannels);
    const size_t providerChannels = provider.GetChannelCount();
    if (unitChannels == providerChannels)
    {
        // The returned count can be ignored because Init turned silence padding on.
        provider.ConsumeFrames(out, size_t(length) * unitChannels);
        return AudioKit::ResultOk;
    }
    // The kit runs every unit at the output's channel count: the provider's frames are read at
    // their own count and spread over the unit's (a single channel to all, others one to one,
    // the rest silent), so the provider plays at its pace whatever the speakers.
    float* scratch = channel->m_Scratch.data();
    // Comes out as kScratchFrames whatever the channel count. A length of 2500 frames is served in
    // passes of 1024, 1024 and 452.
    const size_t chunkFrames = channel->m_Scratch.size() / providerChannels;
    for (size_t done = 0; done < length;)
    {
        const size_t frames = std::min(chunkFrames, size_t(length) - done);
        const size_t got = provider.ConsumeFrames(scratch, frames * providerChannels);
        float* frameOut = out + done * unitChannels;
        for (size_t f = 0; f < frames; ++f, frameOut += unitChannels)
            for (size_t c = 0; c < unitChannels; ++c)
            {
                float value = 0.0f;
                // One channel at 0.5 gives 0.5 on every output channel; two channels into six fill
                // the first two and leave four silent; six into two keep the first two. Frames
                // from got on are written as zero, so the kit's buffer is filled to its end even
                // on a short read.
                if (f < got)
                    value = providerChannels == 1 ? scratch[f] : (c < providerChannels ? scratch[f * providerChannels + c] : 0.0f);
                frameOut[c] = value;
            }
        done += frames;
    }
    return AudioKit::ResultOk;
}
