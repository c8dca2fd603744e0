#pragma once
// AudioSampleProviderChannel: a sound-layer channel that plays what a producer queues into an
// AudioSampleProvider. The kit plays a unit of ours on a channel of its own; the unit's read
// callback consumes the provider's frames on the mixer thread, padded with silence when the
// provider runs dry, so the channel plays on. A process-wide set holds every live one, so that
// closing the sound system releases their kit objects. Main thread, but for the read callback.

#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AudioSampleProvider;

class AudioSampleProviderChannel
{
public:
    // A playing channel of the provider; null (nothing left behind) when no provider has the ID,
    // no sound system runs, or the kit refuses the unit or a channel for it.
    static AudioSampleProviderChannel* Create(uint32_t providerID);
    // Destroys the record (releasing what it still holds); null is ignored.
    static void Destroy(AudioSampleProviderChannel* channel);
    // Releases the kit objects of every live record; the records stay. At the sound system's close.
    static void ReleaseAll();
    static size_t GetLiveCount();

    // Stops the channel and releases the unit.
    void Release();

    const SoundChannel& GetChannel() const { return m_Channel; }
    AudioKit::Dsp GetDSP() const { return m_Dsp; }
    AudioSampleProvider* GetSampleProvider() const { return m_SampleProvider; }

private:
    explicit AudioSampleProviderChannel(uint32_t providerID);
    ~AudioSampleProviderChannel();
    bool Init();

    static AudioKit::Result ReadCallback(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int inChannels,
                                         int outChannels);

    // Frames read at a time when the provider's channel count is not the unit's.
    static constexpr uint32_t kScratchFrames = 1024;

    AudioKit::Dsp m_Dsp;
    SoundChannel m_Channel;
    AudioSampleProvider* m_SampleProvider = nullptr;
    dynamic_array<float> m_Scratch{kMemAudio};
};
