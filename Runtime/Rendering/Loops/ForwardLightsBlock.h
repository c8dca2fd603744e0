#pragma once
// ForwardLightsBlock: one object's forward lights, as BuildForwardLightsBlock appends it to a
// growable byte buffer: this header, then the light references (additional per-pixel lights
// first, then vertex lights), then one factor per light. Valid while the buffer is not grown
// and the frame's active lights live.

#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstdint>

struct ActiveLight;

struct ForwardLightsBlock
{
    // "trelm_SHAr" .. "trelm_SHC": ambient, probe and SH lights for the object.
    SHShaderConstants sh;
    int32_t lightProbeMode;
    const ActiveLight* mainLight;
    // Probe occlusion of the main light (or 1), 0..1.
    float mainLightFactor;
    int32_t additionalLightCount;
    // At most 4; 8 in vertex-lit mode.
    int32_t vertexLightCount;
    // Weight of the last per-pixel light and of the last vertex light (1: no fade).
    float pixelFade;
    float vertexFade;

    int32_t GetLightCount() const { return additionalLightCount + vertexLightCount; }
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const float* GetLightFactors() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "the references follow the header");
