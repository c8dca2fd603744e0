#pragma once
// The kit's light records and the light update commands the host copies into the command
// queue byte for byte. After the command's 16-byte header comes the light, then its GUID and a
// trailer (the infinite and enabled bytes, the visibility format, the light count of the
// update). Lights are not occluded by this kit.

#include "Platform/Enlighten/GeoCore.h"

#include <cstddef>

namespace Enlighten
{
    constexpr int32_t kFalloffSampleCount = 16;

    enum LightType : int32_t { kSpotLight = 0, kPointLight = 1, kDirectionalLight = 2 };

    struct LightHeader
    {
        int32_t m_Type;
        uint8_t m_IsShadowed;       // 0: this kit casts no light shadows
        uint8_t m_Padding[3];
        uint64_t m_Reserved;
    };

    struct DirectionalLight
    {
        LightHeader m_Header;
        float m_Direction[4];       // the direction the light travels, w 1
        float m_Colour[4];
        int32_t m_VisibilityIndex;  // -1: no visibility data
        int32_t m_Padding[3];
    };

    struct PointLight
    {
        LightHeader m_Header;
        float m_Position[4];
        float m_Colour[4];
        int32_t m_FalloffModel;     // 0: the sampled falloff table
        float m_Range;
        const float* m_FalloffSamples;   // kFalloffSampleCount values, copied when the command runs
    };

    struct Spotlight
    {
        LightHeader m_Header;
        float m_Position[4];
        float m_Direction[4];
        float m_Colour[4];
        int32_t m_FalloffModel;
        float m_Range;
        float m_SpotAngle;          // full cone, radians
        float m_InnerAngle;         // full cone, radians
        const float* m_FalloffSamples;
        uint64_t m_Padding;
    };

    struct LightTrailer
    {
        uint8_t m_IsInfinite;
        uint8_t m_IsEnabled;
        uint8_t m_Padding[2];
        int32_t m_VisibilityFormat;
        int32_t m_LightCount;
        int32_t m_Reserved;
    };

    static_assert(sizeof(DirectionalLight) == 64 && sizeof(PointLight) == 64 && sizeof(Spotlight) == 96, "command layouts");
    static_assert(offsetof(PointLight, m_FalloffSamples) == 56 && offsetof(Spotlight, m_FalloffSamples) == 80, "command layouts");
}
