#pragma once
// AudioBuiltInFilter: what a built-in filter component is to audio sources and listeners: a
// kit unit of a built-in type, made on first demand, bypassed while its component is disabled.
// A component class derives from Behaviour (its enabled state) and from this; no such class is
// registered in this build. Main thread.

#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

class AudioBuiltInFilter : public IAudioFilterComponent
{
public:
    bool IsBuiltInAudioFilter() const final { return true; }
    // Made while audio runs, for a type other than none (0x10000); bypassed unless enabled.
    AudioKit::Dsp GetOrCreateAudioFilterDSP() final;
    AudioKit::Dsp GetAudioFilterDSP() const final { return m_DSP; }
    void ReleaseAudioFilterDSP() final;
    // Built-in filters never play as a source.
    void SetGeneratorSource(AudioSource*) final {}

    int32_t GetDSPType() const { return m_DSPType; }

protected:
    explicit AudioBuiltInFilter(int32_t dspType) : m_DSPType(dspType) {}
    // The unit goes with the component.
    ~AudioBuiltInFilter();
    AudioBuiltInFilter(const AudioBuiltInFilter&) = delete;
    AudioBuiltInFilter& operator=(const AudioBuiltInFilter&) = delete;

private:
    int32_t m_DSPType;
    AudioKit::Dsp m_DSP;
};
