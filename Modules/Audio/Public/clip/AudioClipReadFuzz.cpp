// libFuzzer target: audio clips read from stored bytes, the plain way and the type-tree-checked
// way. Whatever the bytes, the read is bounded by them (the resource path no longer than the
// input), the mode and handle flags are computed without a fault and the awake of a clip without
// audio makes nothing. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/AudioKit/AudioKitTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;
    size_t s_InputSize = 0;

    void CheckReadClip(AudioClip& clip)
    {
        if (clip.m_Resource.m_Source.size() > s_InputSize || std::strlen(clip.GetName()) > s_InputSize)
            __builtin_trap();
        const uint32_t mode = clip.GetMode();
        if ((clip.GetHandleFlags() != 0) != ((mode & AudioKit::ModeCreateStream) != 0 || (clip.m_IsTrackerFormat && clip.m_LoadType == 1)))
            __builtin_trap();
        clip.AwakeFromLoad(kDidLoadFromDisk);
        if (clip.GetSound().GetInstance() != nullptr)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { RegisterAudioTypes(); });
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<AudioClip>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    s_InputSize = size;
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<AudioClip>, CheckReadClip);
    return 0;
}
