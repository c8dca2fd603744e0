#pragma once
// ActiveLight: light culling's per-frame copy of one light that acts on what a camera sees, and
// ActiveLights, a camera's set of them. An entry holds one reference on its light's record for
// the frame (ActiveLights::Release drops them). The forward light set-up, shadows and
// per-object light culling read these fields; light culling fills them.
//
// Entry order: directional lights (the main light first when there is one), then on-screen
// spot, point and area lights in that kind order, then off-screen ones in the same order.

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ActiveLight
{
    const SharedLightData* light = nullptr;
    LightBakingOutput bakingOutput;
    // The light's shadow-caster record in the cull results, or -1.
    int32_t shadowCasterIndex = -1;
    uint8_t shadowsVisible = 0;
    uint8_t onScreen = 0;
    // GetLightBakeMode: 0, 1 or 2.
    int32_t bakeMode = 0;
    uint32_t cullingMask = 0;
    uint8_t crossesNearPlane = 0;
    uint8_t crossesFarPlane = 0;
    // World box; a directional light's is centred at 0 with infinite extents.
    AABB bounds;
    // Per eye, in viewport units (0..1).
    Rectf screenRects[2] { Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f) };
    // The second rectangle is valid.
    uint8_t twoEyes = 0;
    // The light's has-cookie byte, copied.
    uint8_t hasCookie = 0;
    LightCookieDescription cookieDescription;
    int32_t renderMode = 0;
    int32_t type = kLightPoint;
    // Centre and radius from light culling; not for directional lights.
    Vector4f boundingSphere { 0.0f, 0.0f, 0.0f, 0.0f };
    Vector3f position = Vector3f::zero;
    // "m_Range", or the area range of the area kinds.
    float range = 0.0f;
    // Intensity × the colour's luminance (0.3 r + 0.59 g + 0.11 b).
    float brightness = 0.0f;
    // Kept only because it is near the view: left out of objects whose lists ask so.
    uint8_t offScreen = 0;
    // 1 on screen; the near test's fade off it.
    float fade = 1.0f;
};

// The local kinds in entry order.
enum ActiveLightKind { kActiveSpot = 0, kActivePoint = 1, kActiveArea = 2, kActiveLocalKindCount = 3 };

struct ActiveLights
{
    dynamic_array<ActiveLight> lights { kMemTempJobAlloc };
    // Entry 0 is the main directional light.
    bool hasMainLight = false;
    size_t directionalCount = 0;
    size_t onScreenCounts[kActiveLocalKindCount] = {};
    size_t offScreenCounts[kActiveLocalKindCount] = {};
    // A directional light has shadows.
    uint8_t hasShadowedDirectional = 0;
    // A directional entry is mixed (bake type 1) in mixing mode 2.
    uint8_t hasMixedDirectional = 0;
    // The same for an on-screen local entry made from a culled light.
    uint8_t hasMixedLocal = 0;

    size_t GetOnScreenLocalCount() const { return onScreenCounts[0] + onScreenCounts[1] + onScreenCounts[2]; }
    // Drops each entry's record reference (the last one destroys the record) and frees the
    // array.
    void Release();
    // A copy of source whose entries each hold one more reference.
    void CopyFrom(const ActiveLights& source);
};
