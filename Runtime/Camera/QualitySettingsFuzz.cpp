// libFuzzer target: stored quality settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree (older versions' conversions included), then
// repaired and applied: the index names a level and every level holds its ranges.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void RegisterTypes()
    {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterCameraTypes();
    }

    void CheckInvariants(QualitySettings& settings)
    {
        settings.CheckConsistency();
        settings.AwakeFromLoad(kDidLoadFromDisk);
        const int index = settings.GetCurrentIndex();
        if (settings.GetLevels().empty() || index < 0 || size_t(index) >= settings.GetLevels().size())
            __builtin_trap();
        for (const QualitySetting& level : settings.GetLevels())
        {
            if (level.shadows < 0 || level.shadows > 2 || level.vSyncCount < 0 || level.vSyncCount > 4 || !(level.lodBias >= 0.01f))
                __builtin_trap();
        }
        settings.ApplySettings(0, true);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterTypes);
    QualitySettings* prototype = CreateObjectFromCode<QualitySettings>();
    s_Tree = BuildRunningTypeTree(*prototype);
    Object::DestroyObject(prototype);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<QualitySettings>(); },
                      [](QualitySettings& settings) { CheckInvariants(settings); });
    return 0;
}
