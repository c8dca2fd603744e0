// libFuzzer target: audio settings read from stored bytes, the plain way and the type-tree-checked
// way. Whatever the bytes, the read settings are inside their clamps, and a record the readers
// could not read whole is refused. Nothing is started (the settings are never awoken). Built
// with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckReadSettings(const AudioManager& m)
    {
        const bool inside = m.m_Volume >= 0.0f && m.m_Volume <= 1.0f && m.m_RolloffScale >= 0.0f && m.m_RolloffScale <= 10.0f &&
                            m.m_DopplerFactor >= 0.0f && m.m_DopplerFactor <= 10.0f && m.m_DefaultSpeakerMode >= 1 &&
                            m.m_DefaultSpeakerMode <= 7 && m.m_SampleRate >= 0 && m.m_SampleRate <= 96000 && m.m_DSPBufferSize >= 0 &&
                            m.m_DSPBufferSize <= 8192 && m.m_VirtualVoiceCount >= 1 && m.m_VirtualVoiceCount <= 4095 &&
                            m.m_RealVoiceCount >= 1 && m.m_RealVoiceCount <= 255 && m.m_RequestedDSPBufferSize >= 0 &&
                            m.m_RequestedDSPBufferSize <= 8192;
        if (!inside || m.GetFMODSystem() != nullptr)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { RegisterAudioTypes(); });
    s_Tree = BuildRunningTypeTreeOf(NewUnstartedAudioManager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, NewUnstartedAudioManager, CheckReadSettings);
    return 0;
}
