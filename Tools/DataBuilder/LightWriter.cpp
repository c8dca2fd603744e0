/*
 * Checks a set of light settings and, if they hold, adds a light component with them to a game
 * object. CheckLightSettings returns the reason for the first rule broken, or an empty string, and
 * AddLight runs it before touching the object, so refused settings add no component. After that
 * the danger is the listeners, which can destroy the new light while it is being added or
 * announced. AddLight therefore keeps identifiers and a copy of the name, and returns the light
 * only after finding that it still exists.
 */
#include "Tools/DataBuilder/LightWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/LightWriter.cpp"

namespace LightWriterDetail
{
    constexpr int32_t kCubeDimension = 4;

    // Refuses NaN and infinity as well as negative numbers; zero passes.
    bool NotNegative(float value)
    {
        return std::isfinite(value) && value >= 0.0f;
    }
    bool Within(float value, float low, float high)
    {
        // NaN fails both comparisons, so it counts as outside any range. Both ends are included.
        return value >= low && value <= high;
    }

    // What the light's consistency rules would do to the cookie: remove it.
    const char* CookieRefusal(const LightSettings& s)
    {
        // Identifier 0 means no cookie was asked for, which is fine. A set identifier that yields
        // no texture is refused below, so this test has to come first.
        if (s.cookie.GetInstanceID() == 0)
            return nullptr;
        const Texture* cookie = s.cookie;
        if (cookie == nullptr)
            return "the cookie is no texture";
        // Refuses when exactly one side is true: a flat cookie on a point light, or a cube cookie
        // on any other type.
        if ((cookie->GetDimension() == kCubeDimension) != (s.type == kLightPoint))
            return "a point light takes a cube cookie and the others no cube";
        if (s.type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
            return "a spot light's cookie must be square";
        return nullptr;
    }
}

core::string CheckLightSettings(const LightSettings& s)
{
    using namespace LightWriterDetail;
    char text[160];
    // Relies on kLightSpot being the lowest type value and kLightDisc the highest.
    if (s.type < kLightSpot || s.type > kLightDisc)
    {
        snprintf(text, sizeof(text), "the type %d is not 0 to 4", s.type);
        return core::string(text);
    }
    if (s.lightmapping != 1 && s.lightmapping != 2 && s.lightmapping != 4)
    {
        snprintf(text, sizeof(text), "the light mode %d is not 1, 2 or 4", s.lightmapping);
        return core::string(text);
    }
    if (s.type == kLightDisc && s.lightmapping != 2)
        return core::string("a disc light is baked (light mode 2)");
    if (s.renderMode < 0 || s.renderMode > 2)
    {
        snprintf(text, sizeof(text), "the render mode %d is not 0 to 2", s.renderMode);
        return core::string(text);
    }
    if (s.shadows.m_Type < 0 || s.shadows.m_Type > 2)
    {
        snprintf(text, sizeof(text), "the shadow type %d is not 0 to 2", s.shadows.m_Type);
        return core::string(text);
    }
    for (float value : { s.range, s.intensity, s.areaSize.x, s.areaSize.y, s.innerSpotAngle, s.cookieSize, s.bounceIntensity })
        if (!NotNegative(value))
            return core::string("range, intensity, area size, inner spot angle, cookie size and bounce intensity must be finite and not negative");
    if (!Within(s.spotAngle, 1.0f, 179.0f))
        return core::string("the spot angle must be 1 to 179");
    // Equal angles pass, so a spot light may have no soft edge.
    if (!(s.innerSpotAngle <= s.spotAngle))
        return core::string("the inner spot angle must not pass the spot angle");
    if (!Within(s.shadows.m_Strength, 0.0f, 1.0f) || !Within(s.shadows.m_Bias, 0.0f, 10.0f) || !Within(s.shadows.m_NormalBias, 0.0f, 3.0f))
        return core::string("the shadow strength must be 0 to 1, the bias 0 to 10 and the normal bias 0 to 3");
    // The lower limit shrinks with short ranges: range 5 allows 0.05, range 10 and above needs
    // 0.1, and range 0 allows 0. The range itself has already been found finite and not negative.
    if (!Within(s.shadows.m_NearPlane, std::min(s.range * 0.01f, 0.1f), 10.0f))
        return core::string("the shadow near plane must be min(range / 100, 0.1) to 10");
    if (const char* cookie = CookieRefusal(s))
        return core::string(cookie);
    return core::string();
}

Light* AddLight(GameObject& gameObject, const LightSettings& settings)
{
    const core::string refused = CheckLightSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The light of '%s' is not written: %s", gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    // Taken before the component is added, because the messages further down use these copies and
    // not the game object, which listeners may have affected by then.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    const core::string name = gameObject.GetName();
    core::string error;
    Light* light = static_cast<Light*>(GameObjectUtility::AddComponent(gameObject, Light::GetTypeStatic(), nullptr, &error));
    if (light == nullptr)
    {
        // A null light without a reason is put down to a listener, so the message never ends
        // empty.
        if (error.empty())
            error = "a listener of the light list destroyed it";
        TRELM_ERROR_OBJECT(gameObjectID, "The light of '%s' is not written: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    // These writes go straight into the light's data; the listeners are told once, by
    // NotifyChanged, after all the fields are set.
    SharedLightData& data = light->GetWritableLightData();
    data.m_Type = settings.type;
    data.m_Color = settings.color;
    data.m_Intensity = settings.intensity;
    data.m_Range = settings.range;
    data.m_SpotAngle = settings.spotAngle;
    data.m_InnerSpotAngle = settings.innerSpotAngle;
    data.m_CookieSize = settings.cookieSize;
    data.m_Shadows = settings.shadows;
    data.m_Cookie = settings.cookie;
    data.m_DrawHalo = settings.drawHalo;
    data.m_BakingOutput = settings.bakingOutput;
    data.m_RenderMode = settings.renderMode;
    data.m_CullingMask = int32_t(settings.cullingMask);
    data.m_RenderingLayerMask = settings.renderingLayerMask;
    data.m_Lightmapping = settings.lightmapping;
    data.m_LightShadowCasterMode = settings.lightShadowCasterMode;
    data.m_AreaSize = settings.areaSize;
    data.m_BounceIntensity = settings.bounceIntensity;
    data.m_ColorTemperature = settings.colorTemperature;
    data.m_UseColorTemperature = settings.useColorTemperature;
    data.m_BoundingSphereOverride = settings.boundingSphereOverride;
    data.m_UseBoundingSphereOverride = settings.useBoundingSphereOverride;
    // Has to follow the assignments, so that it works from the new cookie and not from the one the
    // light started with.
    data.UpdateCookieDescription();
    light->SetFlare(settings.flare);
    // The listeners hear of the change and may destroy the light.
    const int32_t lightID = light->GetInstanceID();
    // From here the pointer may be stale, which is why the identifier was read first and each
    // later use goes through StillExists.
    light->NotifyChanged();
    if (Object::StillExists(lightID, light))
        light->Precompute();
    // Checked again rather than in an else branch, so it covers a light lost during NotifyChanged
    // and one lost during Precompute.
    if (!Object::StillExists(lightID, light))
    {
        TRELM_ERROR_OBJECT(gameObjectID, "The light of '%s' is not written: a listener of the light list destroyed it", name.c_str());
        return nullptr;
    }
    return light;
}
