// libFuzzer target: stored reflection probe bytes read by the plain stream reader and by the
// checked reader against the class's own tree (the version-1 intensity upgrade on the way), then
// made consistent: the clamps hold, every bool holds 0 or 1, the texture queries answer and no
// read runs past the data. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Probes/ReflectionProbe.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"

#include <cstring>

namespace
{
    bool IsBool(bool value)
    {
        uint8_t byte;
        std::memcpy(&byte, &value, 1);
        return byte <= 1;
    }

    void CheckInvariants(ReflectionProbe& probe)
    {
        probe.CheckConsistency();
        if (probe.GetResolution() < 2 || probe.GetImportance() < 0 || probe.GetUpdateFrequency() < 0)
            __builtin_trap();
        if (!(probe.GetNearClip() >= 0.01f) || !(probe.GetFarClip() > probe.GetNearClip()) || !(probe.GetShadowDistance() >= 0.0f))
            __builtin_trap();
        if (!(probe.GetIntensityMultiplier() >= 0.0f) || !(probe.GetBlendDistance() >= 0.0f))
            __builtin_trap();
        for (bool flag : { probe.GetHDR(), probe.GetBoxProjection(), probe.GetRenderDynamicObjects(), probe.GetUseOcclusionCulling() })
            if (!IsBool(flag))
                __builtin_trap();
        // Any mode answers (an unknown one with an error and no texture).
        (void)probe.GetTextureHDRDecodeValues();
        (void)probe.GetWorldAABB();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<ReflectionProbe>(data, size, [](ReflectionProbe& object) { CheckInvariants(object); });
    return 0;
}
