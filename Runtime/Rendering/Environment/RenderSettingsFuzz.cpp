// libFuzzer target: stored render settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree (every older-version upgrade on the way), then
// made consistent and applied as the active settings: the values stay in their ranges.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Environment/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "TestSupport/Rendering/CameraFuzzSupport.h"

namespace
{
    void CheckInvariants(RenderSettings& settings)
    {
        settings.CheckConsistency();
        SetManagerBySlot(ManagerContext::kRenderSettings, &settings);
        settings.ApplyRenderSettings();
        settings.ApplyAmbientShaderGlobals();
        SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
        const int32_t resolution = settings.GetDefaultReflectionResolution();
        if (resolution < 16 || resolution > 2048 || (resolution & (resolution - 1)) != 0)
            __builtin_trap();
        if (!(settings.GetFogDensity() >= 0.0f && settings.GetFogDensity() <= 1.0f))
            __builtin_trap();
        if (settings.GetReflectionBounces() < 1 || settings.GetReflectionBounces() > 5)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<RenderSettings>(data, size, [](RenderSettings& object) { CheckInvariants(object); });
    return 0;
}
