// libFuzzer target: audio sources read from stored bytes, the plain way and the type-tree-checked
// way. Whatever the bytes, the read stays inside them (curve keys no more than the input could
// hold), the consistency check leaves every setting in its limits with finite distances, and the
// awake of a source without audio makes nothing. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cmath>

namespace
{
    TypeTree* s_Tree = nullptr;
    size_t s_InputSize = 0;

    bool InRange(float value, float minimum, float maximum)
    {
        return value >= minimum && value <= maximum;
    }

    void CheckReadSource(AudioSource& source)
    {
        // A key is 28 stored bytes; the version-1 conversion makes at most 202.
        for (const AnimationCurve* curve : { &source.rolloffCustomCurve, &source.panLevelCustomCurve, &source.spreadCustomCurve,
                                             &source.reverbZoneMixCustomCurve })
            if (size_t(curve->GetKeyCount()) > s_InputSize / 28 + 202)
                __builtin_trap();
        source.CheckConsistency();
        if (!InRange(source.GetVolume(), 0.0f, 1.0f) || !InRange(source.GetPitch(), -3.0f, 3.0f) || source.GetPriority() < 0 ||
            source.GetPriority() > 256 || !InRange(source.DopplerLevel, 0.0f, 5.0f) || !(source.MinDistance >= 0.0f) ||
            !(source.MaxDistance >= source.MinDistance) || source.rolloffCustomCurve.GetKeyCount() == 0 ||
            source.panLevelCustomCurve.GetKeyCount() == 0)
            __builtin_trap();
        source.AwakeFromLoad(kDidLoadFromDisk);
        if (source.GetDryGroup() || source.GetMainChannel().Get() != nullptr || source.IsInActiveList())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterAudioTypes();
    });
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<AudioSource>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    s_InputSize = size;
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<AudioSource>, CheckReadSource);
    return 0;
}
