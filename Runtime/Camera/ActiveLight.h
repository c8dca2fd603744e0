#pragma once
// ActiveLight: light culling's per-frame copy of one light that acts on what a camera sees, and
// ActiveLights, a camera's set of them (the main directional light first when there is one).
// An entry holds one reference on its light's record for the frame. The forward light set-up
// reads these fields; light culling fills them.

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ActiveLight
{
    const SharedLightData* light = nullptr;
    LightBakingOutput bakingOutput;
    uint32_t cullingMask = 0;
    // The light's has-cookie byte, copied.
    uint8_t hasCookie = 0;
    // Kept only because it is near the view: left out of objects whose lists ask so.
    uint8_t offScreen = 0;
    LightCookieDescription cookieDescription;
    int32_t renderMode = 0;
    int32_t type = kLightPoint;
    // Per eye, in viewport units (0..1).
    Rectf screenRects[2] { Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f) };
    // 1 on screen; the near test's fade off it.
    float fade = 1.0f;
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights { kMemRenderer };
    // Entry 0 is the main directional light.
    bool hasMainLight = false;
};
