// libFuzzer target: audio mixers and mixer groups read from stored bytes, the plain way and the
// type-tree-checked way (the first input byte picks the class). Whatever the bytes, a mixer
// ends with no constant or one whose arrays lie inside its block and whose indices are in
// range, no larger than the input can describe; its awake without audio makes no runtime.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_MixerTree = nullptr;
    TypeTree* s_GroupTree = nullptr;
    size_t s_InputSize = 0;

    void CheckReadMixer(AudioMixer& mixer)
    {
        if (const AudioMixerConstant* constant = mixer.GetConstant())
        {
            const char* error = nullptr;
            if (!CheckAudioMixerConstant(*constant, &error))
                __builtin_trap();
            // Each stored element takes at least one byte; the block adds its record and the
            // alignment of at most 19 arrays plus two per effect and three per snapshot.
            const uint64_t arrays = 19 + 2ull * constant->numEffects + 3ull * constant->numSnapshots;
            if (constant->blockSize > sizeof(AudioMixerConstant) + 64ull * s_InputSize + 8 * arrays)
                __builtin_trap();
        }
        mixer.CheckConsistency();
        mixer.AwakeFromLoad(kDidLoadFromDisk);
        if (mixer.EnsureRuntime() || mixer.GetRuntime() != nullptr)
            __builtin_trap();
    }

    void CheckReadGroup(AudioMixerGroup& group)
    {
        if (group.GetChildren().size() > s_InputSize / 4)
            __builtin_trap();
        group.AwakeFromLoad(kDidLoadFromDisk);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterAudioTypes();
    });
    s_MixerTree = BuildRunningTypeTreeOf(NewResetObjectOf<AudioMixer>);
    s_GroupTree = BuildRunningTypeTreeOf(NewResetObjectOf<AudioMixerGroup>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data + 1, size - 1);
    s_InputSize = size - 1;
    if ((data[0] & 1) == 0)
        ReadByBothReaders(bytes, *s_MixerTree, NewResetObjectOf<AudioMixer>, CheckReadMixer);
    else
        ReadByBothReaders(bytes, *s_GroupTree, NewResetObjectOf<AudioMixerGroup>, CheckReadGroup);
    return 0;
}
