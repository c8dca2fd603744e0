#pragma once
// LightShaderConstants: what every shader set-up of a light copies, precomputed once per light
// change into its shared data (PrecomputeLightShaderConstants, LightUtil.h). The initial values
// are the state before the first precompute.

#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct LightShaderConstants
{
    // Spot and point: world position, w = 1; directional: the forward axis, w = 0.
    Vector4f position { 0.0f, 0.0f, 0.0f, 1.0f };
    // Spot: the forward axis, w = 0; point and directional: (1, 0, 0, 0).
    Vector4f spotDirection { 0.0f, 0.0f, 1.0f, 1.0f };
    // The final colour, in gamma when the active colour space is gamma.
    Vector4f color { 0.0f, 0.0f, 0.0f, 1.0f };
    // "m_Range", or the area range of area lights.
    float range = 0.0f;
    // 25 / range² for spot and point lights, 0 for directional ones.
    float quadraticAttenuation = 0.0f;
    // Degrees for spot lights; -1 for the others.
    float spotAngle = 0.0f;
    int32_t lightType = 1;
};
