#pragma once
// RenderSettings: a scene's fog, ambient light, skybox, halo and flare strengths, default spot
// cookie, default reflection and sun; the level manager of slot 21 (stored as "RenderSettings"
// version 9, older versions read through their upgrades). The active scene's settings push their
// values into the shader globals when they load, when the active scene changes, and for fog,
// ambient and shadow colour whenever a render loop asks. Settings of another scene change no
// global. The lights, reflection probes and halos they reach are called through
// RenderSettingsHooks (RenderSettingsHooks.h) and do nothing while none is installed. Main
// thread.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Environment/RenderSettingsHooks.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class Light;
class Material;
class Texture;
class TrelmScene;


class RenderSettings : public LevelGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    TRELM_DECLARE_SERIALIZE(RenderSettings)
public:
    static constexpr int32_t kClassID = 104;

    enum FogMode { kFogNone = 0, kFogLinear = 1, kFogExp = 2, kFogExp2 = 3 };
    enum AmbientMode { kAmbientSkybox = 0, kAmbientTrilight = 1, kAmbientFlat = 3, kAmbientCustom = 4 };

    explicit RenderSettings(MemLabelId label);

    // With the old field names and the active-scene callback (removed at the type's clean-up).
    static void RegisterClass(const char* module);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int mode) override;

    // Everything to the shader globals; only for the active scene's settings.
    void ApplyRenderSettings();
    void ApplyFog();
    // Called by the render loops per camera.
    void ApplyAmbientShaderGlobals();
    void UpdateAmbientProbe();
    void UpdateIndirectSpecularColor();
    // Fog on or off, applied at once when active (a pass without fog).
    void SetUseFog(bool fog);
    // Every light of the light manager: 0 halo and flare, 1 halo only, 2 flare only.
    void RefreshLightHalosAndFlares(int mode);

    // The ambient probe the renderers read (derived by UpdateAmbientProbe).
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_RenderingAmbientProbe; }
    // The stored ("m_AmbientProbe") baked or custom probe.
    const SphericalHarmonicsL2& GetStoredAmbientProbe() const { return m_AmbientProbe; }
    void SetStoredAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);
    Texture2D* GetSpotCookie() const { return m_SpotCookie; }
    void SetSpotCookie(Texture2D* cookie) { m_SpotCookie = cookie; }
    ColorRGBAf GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    // "m_Sun" when set, else the brightest listed directional light (FindBrightestDirectionalLight
    // over all lights, or over those of the scene mask).
    Light* GetSun() const;
    Light* GetSun(uint64_t sceneMask) const;
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

    bool GetUseFog() const { return m_Fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    ColorRGBAf GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogRange(float start, float end) { m_LinearFogStart = start, m_LinearFogEnd = end; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientMode(int32_t mode) { m_AmbientMode = mode; }
    ColorRGBAf GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    ColorRGBAf GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    bool GetUseRadianceAmbientProbe() const { return m_UseRadianceAmbientProbe; }
    void SetUseRadianceAmbientProbe(bool use) { m_UseRadianceAmbientProbe = use; }
    ColorRGBAf GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int32_t resolution) { m_DefaultReflectionResolution = resolution; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    // Unclamped (CheckConsistency keeps loaded values in 1..5).
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }

protected:
    ~RenderSettings() override = default;

private:
    static void InitializeClass();
    static void CleanupClass();
    static void OnActiveSceneChanged(TrelmScene* previous, TrelmScene* active);
    // The settings in slot 21.
    bool IsActive() const;
    // A colour in the active colour space: linearised in linear space, kept in gamma space.
    static ColorRGBAf InActiveColorSpace(const ColorRGBAf& color);
    void AddTrilightCubeProjection(SphericalHarmonicsL2& probe, const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground) const;
    template<class TransferFunction>
    void UpgradeOlderVersions(TransferFunction& transfer);

    bool m_Fog;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBAf m_SubtractiveShadowColor;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    float m_ReflectionIntensity;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
    bool m_UseRadianceAmbientProbe;

    SphericalHarmonicsL2 m_RenderingAmbientProbe;
};

// The active scene's settings (manager slot 21); null while no scene's settings are loaded.
RenderSettings* GetRenderSettings();

// 1 - e^(-(distance² density²)) and 1: the flare renderer's fog factor.
Vector2f ExpSquaredFogAmount(float distance, float density);

// The colour conversions of lighting: red, green and blue converted, alpha kept.
ColorRGBAf GammaToLinearColor(const ColorRGBAf& color);
ColorRGBAf LinearToGammaColor(const ColorRGBAf& color);
