#pragma once
// GraphicsSettings: the project's rendering choices, the global manager of slot 6 (stored as
// "GraphicsSettings" version 12): the shader of each built-in feature (or the feature off), the
// per-tier settings (a camera's rendering path -1 takes its tier's), the always-included and
// preloaded shaders, the default sprite material, the scriptable pipeline asset, the
// transparency sort rule, the keyword defines per shader platform and two light switches.
// Its class initialisation creates the render manager and the light manager, and its clean-up
// destroys them. Main thread.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class MonoBehaviour;
class Shader;

// A built-in feature's shader: mode 0 switches the feature off, any other mode uses m_Shader.
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One 32-bit keyword word per tier for a shader platform.
struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    uint32_t defines[3] = {};

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(GraphicsSettings)
public:
    static constexpr int32_t kClassID = 30;

    // The built-in shader type index of GetBuiltinShaderSettings.
    enum BuiltinShaderType
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
        kScreenSpaceShadows = 3,
        kDepthNormals = 4,
        kMotionVectors = 5,
        kLightHalo = 6,
        kLensFlare = 7,
    };

    explicit GraphicsSettings(MemLabelId label);

    // Its class initialisation and clean-up create and destroy the render and light managers.
    static void RegisterClass(const char* module);

    void Reset() override;

    // By the index table; any other index gives the deferred settings.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int type);
    // Kind 0: the default sprite material's instance ID; other kinds 0.
    int32_t GetSpritesDefaultMaterial(int kind = 0) const;
    // The sprite renderer's default material: variant 0 is the script pipeline's default 2-D
    // material when it gives one, else "m_SpritesDefaultMaterial"; null for other variants.
    Material* GetDefaultSpriteMaterial(int variant = 0) const;
    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    // The script data asset (its instance ID, 0 for none) that renders through a script pipeline.
    void SetCustomRenderPipeline(int32_t instanceID) { m_CustomRenderPipeline.SetInstanceID(instanceID); }
    // Tier 0..2 (others are clamped).
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    TierGraphicsSettings& GetTierSettings(int tier);
    // The tier the graphics capabilities report.
    const TierGraphicsSettings& GetCurrentTierSettings() const;
    // A camera's stored path, or the current tier's for -1.
    int ResolveRenderingPath(int cameraPath) const;
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySort(int mode, const Vector3f& axis);
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    // Rectangle lights stay realtime (GetLightBakeMode). Not stored: cleared at construction and
    // reset; only tests set it until area lights are built.
    bool GetRealtimeAreaLights() const { return m_RealtimeAreaLights; }
    void SetRealtimeAreaLights(bool enabled) { m_RealtimeAreaLights = enabled; }
    const dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    // Before the first scene: every always-included shader that resolves is built now rather
    // than at its first draw.
    void PreloadShaders();
    // Graphics start-up: every preloaded collection that resolves is warmed up (once each).
    void WarmUpPreloadedShaders();
    const dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler() const { return m_ShaderDefinesPerShaderCompiler; }

    // Every loaded light recomputes its final colour; installed by the light class's
    // registration (without it nothing is called).
    typedef void (*RefreshAllLightsFunction)(bool useLinearIntensity);
    static void SetRefreshAllLightsFunction(RefreshAllLightsFunction function);
    void RefreshAllLights();

    // Stored fields, in memory order (motion vectors before depth-normals; files have them the
    // other way round).
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[3];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformDefines;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;

protected:
    ~GraphicsSettings() override;

private:
    // Stores a read light switch only when it changed, and then refreshes the lights.
    template<class TransferFunction>
    void TransferLightSwitch(TransferFunction& transfer, bool& value, const char* name);

    bool m_LightsUseLinearIntensity;
    bool m_LightsUseColorTemperature;
    bool m_RealtimeAreaLights;
};

// Manager slot 6; GetGraphicsSettingsPtr is null before the managers are loaded.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();
