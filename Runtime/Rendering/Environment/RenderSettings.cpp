/*
 * Holds a scene's fog, ambient, halo, flare and reflection values and passes them on to the
 * shaders. A load or a change of active scene leads to ApplyRenderSettings, which acts only for
 * the object in the render settings slot: it sets default shader properties, builds the ambient
 * probe, writes the fog, refreshes the lights and derives the indirect specular colour. Halos,
 * flares and the default reflection are reached through replaceable hooks that may destroy the
 * settings, so their existence is checked again afterwards. Transfer stores the fields and brings
 * older data up to date.
 */
#include "Runtime/Rendering/Environment/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/CubemapFaceTable.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonicsCubemap.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(RenderSettings)

namespace RenderSettingsDetail
{
    // Indices into the pass context's keyword set. ApplyFog leaves at most one of the three
    // enabled.
    constexpr int kKeywordFogLinear = 17;
    constexpr int kKeywordFogExp = 18;
    constexpr int kKeywordFogExp2 = 19;

    // A hook left null skips its step, so each pointer is tested before it is called.
    RenderSettingsHooks s_Hooks;

    // The property ids and built-in vector positions the settings write, looked up once.
    struct Names
    {
        // These ids address the pass context's property sheet.
        int32_t lightTextureB0, lightTexture0, shadowMapTexture, haloFalloff, lightPos, lightDir, lightColor, lightAsQuad;
        int32_t lightmapHDR, dynamicLightmapHDR, odsWorldTexture;
        // These are positions among the device's built-in vectors, a different numbering from the
        // ids above. SetDeviceVector skips a negative one.
        int fogStart, fogEnd, fogDensity, fogParams, fogColor;
        int lightModelAmbient, ambientSky, ambientEquator, ambientGround, indirectSpecColor, shadowColor;

        Names()
        {
            lightTextureB0 = GetPropertyId("_LightTextureB0");
            lightTexture0 = GetPropertyId("_LightTexture0");
            shadowMapTexture = GetPropertyId("_ShadowMapTexture");
            haloFalloff = GetPropertyId("_HaloFalloff");
            lightPos = GetPropertyId("_LightPos");
            lightDir = GetPropertyId("_LightDir");
            lightColor = GetPropertyId("_LightColor");
            lightAsQuad = GetPropertyId("_LightAsQuad");
            lightmapHDR = GetPropertyId("trelm_Lightmap_HDR");
            dynamicLightmapHDR = GetPropertyId("trelm_DynamicLightmap_HDR");
            odsWorldTexture = GetPropertyId("_ODSWorldTexture");
            fogStart = BuiltinVectorParamIndex("trelm_FogStart");
            fogEnd = BuiltinVectorParamIndex("trelm_FogEnd");
            fogDensity = BuiltinVectorParamIndex("trelm_FogDensity");
            fogParams = BuiltinVectorParamIndex("trelm_FogParams");
            fogColor = BuiltinVectorParamIndex("trelm_FogColor");
            lightModelAmbient = BuiltinVectorParamIndex("glstate_lightmodel_ambient");
            ambientSky = BuiltinVectorParamIndex("trelm_AmbientSky");
            ambientEquator = BuiltinVectorParamIndex("trelm_AmbientEquator");
            ambientGround = BuiltinVectorParamIndex("trelm_AmbientGround");
            indirectSpecColor = BuiltinVectorParamIndex("trelm_IndirectSpecColor");
            shadowColor = BuiltinVectorParamIndex("trelm_ShadowColor");
        }
    };
    const Names& GetNames()
    {
        // Built on the first call and kept for the life of the program. InitializeClass makes that
        // call, so the lookups are done before settings are applied.
        static const Names s_Names;
        return s_Names;
    }

    bool IsLinear()
    {
        // Asked afresh each time, so a changed colour space takes effect at the next apply.
        return GetActiveColorSpace() == ColorSpace::Linear;
    }

    Vector4f AsVector(const ColorRGBAf& color)
    {
        return Vector4f(color.r, color.g, color.b, color.a);
    }

    // NaN is inside no range: it takes the low bound.
    float ClampFloat(float value, float low, float high)
    {
        return value >= low ? std::min(value, high) : low;
    }

    // The nearer of the powers of two around value (a tie takes the larger), within 16..2048.
    int32_t NearestPowerOfTwoResolution(int32_t value)
    {
        // Takes zero and negative values too, which the doubling loop below could not handle.
        if (value <= 16)
            return 16;
        if (value >= 2048)
            return 2048;
        // For 100 the loop stops at 64, with 128 above; 36 is not less than 28, so 128 wins. 96 is
        // 32 from both and also gives 128. The upper bound checked above keeps the doubling far
        // from overflow.
        int32_t lower = 1;
        while (lower * 2 <= value)
            lower *= 2;
        const int32_t upper = lower * 2;
        return value - lower < upper - value ? lower : upper;
    }

    // Clamped to 0..1, times 255, plus 0.5, truncated.
    uint8_t ToByte(float value)
    {
        // The clamp matters because converting a float outside the byte's range is undefined. 0.5
        // gives 127.5 + 0.5 = 128, 1 gives 255.5 and so 255, and NaN gives 0.
        return uint8_t(ClampFloat(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    void SetDeviceVector(GfxDevice* device, int position, const Vector4f& value)
    {
        // The device is null while graphics are not running; the value is then dropped, and a
        // later apply has to write it.
        if (device != nullptr && position >= 0)
            device->SetBuiltinVector(position, value);
    }
}

using namespace RenderSettingsDetail;

void SetRenderSettingsHooks(const RenderSettingsHooks& hooks)
{
    // The whole set is replaced: a hook left null in the argument is switched off.
    s_Hooks = hooks;
}

const RenderSettingsHooks& GetRenderSettingsHooks()
{
    return s_Hooks;
}

ColorRGBAf GammaToLinearColor(const ColorRGBAf& color)
{
    // Alpha is no light intensity, so it passes through unconverted.
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBAf LinearToGammaColor(const ColorRGBAf& color)
{
    return ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
}

Vector2f ExpSquaredFogAmount(float distance, float density)
{
    // The amount is 1 - e^-(distance * density)^2: 0 at the camera, and at distance 100 with
    // density 0.01 it is 1 - 1/e, about 0.632. The second component is the constant 1.
    return Vector2f(1.0f - std::exp(-(distance * distance * density * density)), 1.0f);
}

RenderSettings* GetRenderSettings()
{
    // Null while no settings are in the slot, so callers test the result.
    return static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

void RenderSettings::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<RenderSettings>("RenderSettings", "", module, kClassID);
    registration.initCallback = &RenderSettings::InitializeClass;
    registration.cleanupCallback = &RenderSettings::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void RenderSettings::InitializeClass()
{
    // Lets data saved under the older names be read under the newer ones. The first leads to
    // m_AmbientLight, which is itself read only when upgrading version 1.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GetNames();
    ReflectionProbes::StaticInitialize();
    // Checked first so that a second initialization does not register the callback twice and apply
    // the settings twice per scene change.
    if (!GlobalCallbacks::Get().ActiveSceneChanged().IsRegistered(&OnActiveSceneChanged))
        GlobalCallbacks::Get().ActiveSceneChanged().Register(&OnActiveSceneChanged);
}

void RenderSettings::CleanupClass()
{
    // The callback goes first, so a scene change can no longer apply settings once the reflection
    // probes are cleaned up.
    GlobalCallbacks::Get().ActiveSceneChanged().Unregister(&OnActiveSceneChanged);
    ReflectionProbes::StaticCleanup();
}

void RenderSettings::OnActiveSceneChanged(TrelmScene*, TrelmScene*)
{
    // The new scene's managers are in their slots by now.
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplyRenderSettings();
}

RenderSettings::RenderSettings(MemLabelId label)
    : LevelGameManager(label)
{
    // Reset clears the ambient probe but not the rendering one, so both are zeroed here: the
    // rendering probe is then defined before the first apply.
    m_AmbientProbe.SetZero();
    m_RenderingAmbientProbe.SetZero();
}

// Sets the stored values alone; nothing reaches the shaders until the settings are applied.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_SkyboxMaterial = PPtr<Material>();
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // Only the instance ID is stored at this point. ApplyRenderSettings fetches the texture itself
    // if the reference still gives null.
    m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));
    // Mode 0 selects the generated skybox reflection; other values select m_CustomReflection.
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
    m_AmbientProbe.SetZero();
    m_GeneratedSkyboxReflection = PPtr<Cubemap>();
    m_Sun = PPtr<Light>();
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_UseRadianceAmbientProbe = false;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = ClampFloat(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = ClampFloat(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = NearestPowerOfTwoResolution(m_DefaultReflectionResolution);
    // Keeps the end at least 0.01 beyond the start, so the linear fog has a range to divide by:
    // start 50 with end 20 gives 50.01. The negated comparison also catches an end that is NaN,
    // which a plain less-than would let through.
    if (!(m_LinearFogEnd >= m_LinearFogStart + 0.01f))
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Settings loaded with a scene that is not active stay silent here; OnActiveSceneChanged
    // applies them once they are in the slot.
    if (mode == kDefaultAwakeFromLoad && IsActive())
        ApplyRenderSettings();
}

bool RenderSettings::IsActive() const
{
    // Several scenes can each have settings loaded, but those in the slot alone may write the
    // shared shader state.
    return GetRenderSettings() == this;
}

void RenderSettings::SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    // Stored only: the probe and the shader vectors keep the old colours until they are updated.
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = material;
}

Light* RenderSettings::GetSun() const
{
    // A mask with all bits set admits every scene.
    return GetSun(~0ull);
}

Light* RenderSettings::GetSun(uint64_t sceneMask) const
{
    // An assigned sun is returned whatever the mask says; the mask narrows only the search for the
    // brightest directional light.
    if (Light* sun = m_Sun)
        return sun;
    return FindBrightestDirectionalLight(false, sceneMask);
}

ColorRGBAf RenderSettings::InActiveColorSpace(const ColorRGBAf& color)
{
    // Colours are stored in gamma, so they need converting in linear rendering alone.
    return IsLinear() ? GammaToLinearColor(color) : color;
}

void RenderSettings::ApplyRenderSettings()
{
    if (!IsActive())
        return;
    const Names& names = GetNames();
    // There may be no pass context yet. The fog vectors and the probe are handled outside this
    // block and do not depend on it.
    if (ShaderPassContext* context = GetDefaultPassContextIfAny())
    {
        ShaderPropertySheet& globals = context->m_Properties;
        ShaderTexturePropertyName name;
        // The generated textures (none before the engine's graphics start).
        name.name = names.lightTextureB0;
        globals.SetTextureWithDimension(name, GetAttenuationTexture());
        name.name = names.lightTexture0;
        globals.SetTextureWithDimension(name, GetWhiteTexture());
        name.name = names.shadowMapTexture;
        globals.SetTextureWithDimension(name, GetWhiteTexture());
        // Starting values for the light properties: a black light at the origin facing +z. They
        // hold until something else writes those properties.
        globals.SetFloat(names.lightAsQuad, 0, 0.0f);
        globals.SetVector(names.lightPos, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
        globals.SetVector(names.lightDir, Vector4f(0.0f, 0.0f, 1.0f, 0.0f), 0);
        globals.SetVector(names.lightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        globals.SetVector(names.lightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        globals.SetVector(names.dynamicLightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }

    // The built-in cookie once the built-in resources are there (a program without them, a tool
    // or a test, has no spot light to use it).
    if (m_SpotCookie.Get() == nullptr && AreBuiltinResourcesInitialized())
        m_SpotCookie = static_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(Texture2D::GetTypeStatic(), "Soft.psd"));

    UpdateAmbientProbe();
    ApplyFog();
    if (ShaderPassContext* context = GetDefaultPassContextIfAny())
    {
        ShaderTexturePropertyName name;
        name.name = names.haloFalloff;
        Texture2D* halo = m_HaloTexture;
        // A scene without a halo texture of its own gets the generated one.
        context->m_Properties.SetTextureWithDimension(name, halo != nullptr ? halo : GetHaloTexture());
    }
    // Taken before the hooks run: after one of them has destroyed this object, its ID could no
    // longer be read from it.
    const int32_t self = GetInstanceID();
    // Mode 0 refreshes both halos and flares.
    RefreshLightHalosAndFlares(0);
    // A refresh may have unloaded the scene and these settings with it.
    if (!Object::IsRegistered(self, this) || !IsActive())
        return;
    if (s_Hooks.setDefaultReflection != nullptr)
        s_Hooks.setDefaultReflection(m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection, m_ReflectionIntensity);
    // The reflection hook is outside code as well, so the same check comes before the last step
    // writes to a member.
    if (!Object::IsRegistered(self, this) || !IsActive())
        return;
    UpdateIndirectSpecularColor();
}

void RenderSettings::UpdateAmbientProbe()
{
    const bool hasSkybox = m_SkyboxMaterial.Get() != nullptr;
    if (m_AmbientMode == kAmbientSkybox && hasSkybox)
    {
        // AddWeighted adds to what is there, so without the clearing each apply would brighten the
        // probe further.
        m_RenderingAmbientProbe.SetZero();
        // The intensity is a gamma value: 0.5 weighs the probe by about 0.214.
        m_RenderingAmbientProbe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        // A custom probe is used as given, without the ambient intensity.
        m_RenderingAmbientProbe = m_AmbientProbe;
        return;
    }
    // The probe holds linear light in either colour space, so these are converted without asking
    // which one is active.
    const ColorRGBAf sky = GammaToLinearColor(m_AmbientSkyColor);
    const ColorRGBAf equator = GammaToLinearColor(m_AmbientEquatorColor);
    const ColorRGBAf ground = GammaToLinearColor(m_AmbientGroundColor);
    SphericalHarmonicsL2& probe = m_RenderingAmbientProbe;
    // Also the result for a mode none of the branches below knows: no ambient light.
    probe.SetZero();
    // Skybox mode comes here when there is no skybox material, and falls back to the sky colour
    // from all directions.
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
    {
        probe.AddAmbient(sky.r, sky.g, sky.b);
    }
    else if (m_AmbientMode == kAmbientTrilight && m_UseRadianceAmbientProbe)
    {
        // The equator colour fills every direction, and the two lights add the difference towards
        // the sky and the ground. With sky 0.5, equator 0.2 and ground 0.1 they carry +0.3 and
        // -0.1; the negative one takes light away from below.
        probe.AddAmbient(equator.r, equator.g, equator.b);
        probe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), sky.r - equator.r, sky.g - equator.g, sky.b - equator.b);
        probe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), ground.r - equator.r, ground.g - equator.g, ground.b - equator.b);
    }
    else if (m_AmbientMode == kAmbientTrilight)
    {
        AddTrilightCubeProjection(probe, sky, equator, ground);
    }
}

// Adds the six faces of a small cube to the probe without clearing it first, so the caller has to
// pass a zeroed one.
void RenderSettings::AddTrilightCubeProjection(SphericalHarmonicsL2& probe, const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground) const
{
    // A cube of 2 x 2 pixels per face, bytes A, R, G, B: the sky above, the ground below, the
    // equator colour on the four sides.
    constexpr int kSize = 2;
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBAf& color = face == kCubeFacePY ? sky : face == kCubeFaceNY ? ground : equator;
        // The bytes limit what this path can carry: a channel above 1 counts as 1, and finer steps
        // than 1/255 are lost. The other ambient paths keep full floats.
        const uint8_t pixel[4] = { ToByte(color.a), ToByte(color.r), ToByte(color.g), ToByte(color.b) };
        uint8_t pixels[kSize * kSize * 4];
        for (int i = 0; i < kSize * kSize; ++i)
            std::copy(pixel, pixel + 4, pixels + i * 4);
        const CubemapFaceAxes& axes = kCubemapFaceTable[face];
        // A row is 2 pixels of 4 bytes, 8 in all. The face's axes tell the projection which
        // direction each pixel stands for.
        ProjectCubemapFaceToSH(probe, CubemapFaceImage { 5, kSize, kSize * 4, pixels }, axes.right, axes.up, axes.forward, false);
    }
}

void RenderSettings::ApplyFog()
{
    const Names& names = GetNames();
    // Copies, so that switching the fog off below changes what is written and not the stored
    // settings.
    int32_t mode = m_FogMode;
    float density = m_FogDensity;
    float start = m_LinearFogStart;
    float end = m_LinearFogEnd;
    float z = 0.0f, w = 0.0f;
    if (m_Fog && mode != kFogNone)
    {
        if (mode == kFogLinear)
        {
            const float range = end - start;
            // A start so large that adding 0.01 is lost in rounding, or values that skipped
            // CheckConsistency, can leave no range. Zero then replaces a division that would give
            // infinity.
            const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            // With these two, distance * z + w equals (end - distance) / (end - start). Start 0
            // and end 300 give z = -1/300 and w = 1, so the result is 1 at the start, 0.5 at 150
            // and 0 at the end.
            z = -inverse;
            w = end * inverse;
        }
    }
    else
    {
        // Fog switched off is still written out, with no density and a far range, so the values of
        // an earlier apply do not linger on the device.
        mode = kFogNone;
        density = 0.0f;
        start = 10000.0f;
        end = 20000.0f;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    SetDeviceVector(device, names.fogStart, Vector4f(start, start, start, start));
    SetDeviceVector(device, names.fogEnd, Vector4f(end, end, end, end));
    SetDeviceVector(device, names.fogDensity, Vector4f(density, density, density, density));
    // d / sqrt(ln 2) and d / ln 2: the exponential modes' factors for exp2.
    SetDeviceVector(device, names.fogParams, Vector4f(density * 1.2011224f, density * 1.442695f, z, w));
    SetDeviceVector(device, names.fogColor, AsVector(InActiveColorSpace(m_FogColor)));

    if (ShaderPassContext* context = GetDefaultPassContextIfAny())
    {
        ShaderKeywordSet& keywords = context->m_Keywords;
        // All three are cleared first because an earlier apply may have enabled a different one.
        // With fog off, or a mode not listed, none is enabled again.
        keywords.Disable(kKeywordFogLinear);
        keywords.Disable(kKeywordFogExp);
        keywords.Disable(kKeywordFogExp2);
        if (mode == kFogLinear)
            keywords.Enable(kKeywordFogLinear);
        else if (mode == kFogExp)
            keywords.Enable(kKeywordFogExp);
        else if (mode == kFogExp2)
            keywords.Enable(kKeywordFogExp2);
    }
}

// ApplyRenderSettings does not call this, so ambient colours and the indirect specular colour it
// has updated reach the device when this is called separately.
void RenderSettings::ApplyAmbientShaderGlobals()
{
    const Names& names = GetNames();
    GfxDevice* device = GetUncheckedGfxDevice();
    const ColorRGBAf sky = InActiveColorSpace(m_AmbientSkyColor);
    // Half the sky colour, alpha included: a red of 0.212 is written as 0.106 when no conversion
    // applies.
    SetDeviceVector(device, names.lightModelAmbient, Vector4f(sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f));
    SetDeviceVector(device, names.ambientSky, AsVector(sky));
    SetDeviceVector(device, names.ambientEquator, AsVector(InActiveColorSpace(m_AmbientEquatorColor)));
    SetDeviceVector(device, names.ambientGround, AsVector(InActiveColorSpace(m_AmbientGroundColor)));
    // UpdateIndirectSpecularColor has already put this one in the active colour space; converting
    // it again would darken it in linear.
    SetDeviceVector(device, names.indirectSpecColor, AsVector(m_IndirectSpecularColor));
    SetDeviceVector(device, names.shadowColor, AsVector(InActiveColorSpace(m_SubtractiveShadowColor)));
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    // Without a skybox there is nothing to reflect: black, with alpha 1.
    if (m_SkyboxMaterial.Get() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float intensity = m_ReflectionIntensity;
    // Coefficient 0 of each channel is the probe's constant part, its light averaged over all
    // directions. It comes from the stored probe, so the ambient intensity has no part in it, and
    // alpha carries the reflection intensity.
    ColorRGBAf color(m_AmbientProbe.GetCoefficient(0, 0) * intensity, m_AmbientProbe.GetCoefficient(1, 0) * intensity,
                     m_AmbientProbe.GetCoefficient(2, 0) * intensity, intensity);
    // The probe is linear, so the conversion runs the opposite way to InActiveColorSpace and is
    // needed in gamma rendering.
    m_IndirectSpecularColor = IsLinear() ? color : LinearToGammaColor(color);
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    // Settings outside the slot just remember the flag; they apply it when they become active.
    if (IsActive())
        ApplyFog();
}

// Mode 1 refreshes the halos alone, mode 2 the flares alone, and any other value both, halos
// first.
void RenderSettings::RefreshLightHalosAndFlares(int mode)
{
    LightManager* lights = GetLightManagerPtr();
    if (lights == nullptr || (s_Hooks.refreshHalo == nullptr && s_Hooks.refreshFlare == nullptr))
        return;
    // One callback per visit: a refresh may destroy its light, and the visit passes over lights
    // that one removes.
    if (mode != 2 && s_Hooks.refreshHalo != nullptr)
        lights->ForEachLight([](LightListEntry& light) {
            // Tested again for each light, because a refresh may replace the hooks while the visit
            // is under way.
            if (s_Hooks.refreshHalo != nullptr)
                s_Hooks.refreshHalo(light);
        });
    // Fetched again, since a halo refresh may have taken the light manager down.
    lights = GetLightManagerPtr();
    if (lights != nullptr && mode != 1 && s_Hooks.refreshFlare != nullptr)
        lights->ForEachLight([](LightListEntry& light) {
            if (s_Hooks.refreshFlare != nullptr)
                s_Hooks.refreshFlare(light);
        });
}

template<class TransferFunction>
void RenderSettings::UpgradeOlderVersions(TransferFunction& transfer)
{
    // The steps run from the oldest version up, and each works on the result of those before it,
    // so version 1 data goes through all of them. Version 1 had a single ambient colour, which
    // becomes all three.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    // Up to version 4 the flat colour was kept as the equator colour, while flat mode now reads
    // the sky colour. For version 1 the two are already equal.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    // Older intensities were linear factors. Encoding them as gamma makes the later conversion in
    // UpdateAmbientProbe give the old factor back: 0.5 becomes about 0.735.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        if (m_AmbientMode != kAmbientTrilight && IsLinear())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    // The colour modes no longer apply the intensity, so it is folded into the colours: sky 0.4 at
    // intensity 0.5 becomes 0.2. This has to follow the step above, because the colours are gamma
    // values and need the factor in gamma too.
    if (transfer.IsVersionSmallerOrEqual(6))
    {
        for (ColorRGBAf* color : { &m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor })
            *color = ColorRGBAf(color->r * m_AmbientIntensity, color->g * m_AmbientIntensity, color->b * m_AmbientIntensity, color->a * m_AmbientIntensity);
    }
    if (transfer.IsVersionSmallerOrEqual(7))
        transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    // Keeps trilight ambient from older data on the cube projection, so its look does not change.
    if (transfer.IsVersionSmallerOrEqual(8))
        m_UseRadianceAmbientProbe = false;
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, so moving or inserting a field
    // changes the layout. The rendering probe is left out because UpdateAmbientProbe rebuilds it.
    Super::Transfer(transfer);
    // Has to rise with each change that needs a new step in UpgradeOlderVersions, which compares
    // against it.
    transfer.SetVersion(9);
    transfer.Transfer(m_Fog, "m_Fog");
    // The flag before it takes a single byte; the padding brings the next value back to an aligned
    // position.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");
    // Upgrading comes last because it reworks fields read above. For other transfer types the call
    // is not even compiled, so they neither convert nor look for the old names.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        UpgradeOlderVersions(transfer);
}
TRELM_IMPLEMENT_SERIALIZE(RenderSettings)
