// libFuzzer target: stored quality settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree (older versions' conversions included), then
// repaired and applied: the index names a level and every level holds its ranges.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Quality/QualitySettings.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"

namespace
{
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
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<QualitySettings>(data, size, [](QualitySettings& object) { CheckInvariants(object); });
    return 0;
}
