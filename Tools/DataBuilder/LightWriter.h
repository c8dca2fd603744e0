#pragma once
// The light of a scene's game object, as the data builder writes it: a Light component made with
// every stored value of its form, which the scene file then takes with the game object. Values
// the light would repair on load are refused, so what is written is what the player reads.
// Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PendingAssetClasses.h"

#include <cstdint>

class GameObject;
class Light;
class Texture;

struct LightSettings
{
    int32_t type = kLightPoint; // 0 spot, 1 directional, 2 point, 3 rectangle, 4 disc
    ColorRGBAf color { 1.0f, 1.0f, 1.0f, 1.0f };
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float innerSpotAngle = DefaultInnerSpotAngle(30.0f);
    float cookieSize = 10.0f;
    ShadowSettings shadows;
    PPtr<Texture> cookie;
    bool drawHalo = false;
    LightBakingOutput bakingOutput;
    PPtr<Flare> flare;
    int32_t renderMode = 0; // 0 auto, 1 important, 2 not important
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint32_t renderingLayerMask = 1;
    int32_t lightmapping = 4; // 1 mixed, 2 baked, 4 realtime
    int32_t lightShadowCasterMode = 0;
    Vector2f areaSize { 1.0f, 1.0f };
    float bounceIntensity = 1.0f;
    float colorTemperature = 6570.0f;
    bool useColorTemperature = false;
    Vector4f boundingSphereOverride { 0.0f, 0.0f, 0.0f, 0.0f };
    bool useBoundingSphereOverride = false;
};

// Empty when the light keeps the settings as they are; else why it would not.
core::string CheckLightSettings(const LightSettings& settings);
// The game object's new light with the settings; null (logged, nothing added) when they are
// refused or the game object takes no light, and null (logged) when a listener of the light
// list destroys it while it is set up.
Light* AddLight(GameObject& gameObject, const LightSettings& settings);
