#include "Modules/Audio/Public/AudioBuiltInFilter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/GameCode/Behaviour.h"

AudioKit::Dsp AudioBuiltInFilter::GetOrCreateAudioFilterDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP || m_DSPType == AudioKit::DspTypeNone || manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return m_DSP;
    AudioKit::Dsp dsp;
    if (manager->GetFMODSystem()->CreateDSPByType(m_DSPType, &dsp) != AudioKit::ResultOk)
        return AudioKit::Dsp();
    m_DSP = dsp;
    const Behaviour* behaviour = dynamic_cast<const Behaviour*>(this);
    m_DSP.SetBypass(behaviour == nullptr || !behaviour->GetEnabled());
    return m_DSP;
}

void AudioBuiltInFilter::ReleaseAudioFilterDSP()
{
    if (m_DSP)
        m_DSP.Release();
    m_DSP = AudioKit::Dsp();
}

AudioBuiltInFilter::~AudioBuiltInFilter()
{
    ReleaseAudioFilterDSP();
}
