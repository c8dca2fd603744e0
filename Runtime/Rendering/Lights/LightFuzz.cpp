// libFuzzer target: stored light bytes read by the plain stream reader and by the checked reader
// against the class's own tree (every older-version upgrade on the way), then made consistent and
// precomputed: types and enumerations land in their ranges, every bool holds 0 or 1, and no read
// runs past the data. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Lights/Light.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"

#include <cstring>

namespace
{
    bool IsBool(const bool& value)
    {
        uint8_t byte;
        std::memcpy(&byte, &value, 1);
        return byte <= 1;
    }

    void CheckInvariants(Light& light)
    {
        light.CheckConsistency();
        light.Precompute();
        const SharedLightData& data = light.GetLightData();
        if (data.m_Type < kLightSpot || data.m_Type > kLightDisc)
            __builtin_trap();
        if (data.m_Lightmapping != 1 && data.m_Lightmapping != 2 && data.m_Lightmapping != 4)
            __builtin_trap();
        if (!(data.m_SpotAngle >= 1.0f && data.m_SpotAngle <= 179.0f) || !(data.m_InnerSpotAngle <= data.m_SpotAngle))
            __builtin_trap();
        if (!(data.m_Shadows.m_Strength >= 0.0f && data.m_Shadows.m_Strength <= 1.0f) || !(data.m_Range >= 0.0f) || !(data.m_Intensity >= 0.0f))
            __builtin_trap();
        for (const bool* flag : { &data.m_DrawHalo, &data.m_UseColorTemperature, &data.m_UseBoundingSphereOverride,
                                  &data.m_Shadows.m_UseCullingMatrixOverride, &data.m_BakingOutput.isBaked, &data.m_HasCookie })
            if (!IsBool(*flag))
                __builtin_trap();
        if (data.m_ShaderConstants.lightType != data.m_Type)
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
    FuzzStoredObject<Light>(data, size, [](Light& object) { CheckInvariants(object); });
    return 0;
}
