/*
 * Stores the project-wide rendering choices, answers lookups on them and defines their serialized
 * layout. Registration ties the lifetime of the rendering managers to this class through its init
 * and cleanup callbacks. Reading the data can reach beyond the object: a changed light switch
 * calls a refresh function that another class installs in a static pointer. The shader lists are
 * resolved and built or warmed up only when their two start-up methods are called, not while
 * loading.
 */
#include "Runtime/Rendering/Quality/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Rendering/Probes/ReflectionProbeAnchorManager.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)

namespace
{
    // Shared by the whole class rather than held per object, and null until
    // SetRefreshAllLightsFunction is called.
    GraphicsSettings::RefreshAllLightsFunction s_RefreshAllLights = nullptr;

    // The rendering managers live with the class: the render manager (with the halo manager),
    // the light list and the probe anchors.
    void InitializeRenderingManagers()
    {
        // The cleanup below runs in the exact reverse of this order; a manager added here needs
        // its counterpart at the mirrored place there.
        RenderManager::InitializeClass();
        CreateLightManager();
        ReflectionProbeAnchorManager::Initialize();
    }

    void CleanupRenderingManagers()
    {
        ReflectionProbeAnchorManager::Cleanup();
        DestroyLightManager();
        RenderManager::CleanupClass();
    }

    // A tier's keyword word stored as "fixed_bitset": an array of exactly one word (the writer
    // writes one; a reader takes the first of what is stored, 0 when none is).
    struct StoredKeywordWord
    {
        // A reference into the owner's array, so a read through this temporary lands directly in
        // defines[tier].
        uint32_t& word;

        static const char* GetTypeString() { return "fixed_bitset"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            dynamic_array<uint32_t> words(kMemTempAlloc);
            // Pushed when reading too: if the transfer leaves the array untouched, the old word is
            // simply written back. Stored words {5, 9} give 5, and an empty stored array gives 0.
            words.push_back(word);
            transfer.TransferSTLStyleArray(words);
            transfer.Align();
            if constexpr (TransferFunction::kIsReading)
                word = words.empty() ? 0u : words[0];
        }
    };
}

// The mode is stored before the shader, although the struct declares them the other way round; the
// stored order is the one to keep.
template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template<class TransferFunction>
void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderingPath, "renderingPath");
    transfer.Transfer(hdrMode, "hdrMode");
    transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
    transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
    transfer.Transfer(prefer32BitShadowMaps, "prefer32BitShadowMaps");
    transfer.Transfer(enableLPPV, "enableLPPV");
    transfer.Transfer(useHDR, "useHDR");
    // Three 4-byte integers and four one-byte flags come to 16 bytes, so nothing is padded at
    // present; a fifth flag would make this call matter.
    transfer.Align();
}

template<class TransferFunction>
void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shaderPlatform, "shaderPlatform");
    static const char* const kNames[3] = { "defines_Tier1", "defines_Tier2", "defines_Tier3" };
    for (int tier = 0; tier < 3; ++tier)
    {
        // The wrapper only borrows the word, and each tier goes out as its own named field, so
        // tier 0 is stored as "defines_Tier1".
        StoredKeywordWord word{ defines[tier] };
        transfer.Transfer(word, kNames[tier]);
    }
    transfer.Align();
}

GraphicsSettings& GetGraphicsSettings()
{
    // Dereferences without a test, so it is for code that runs once the managers are loaded;
    // earlier callers use the pointer form and check it.
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerFromContext(ManagerContext::kGraphicsSettings));
}

void GraphicsSettings::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<GraphicsSettings>("GraphicsSettings", "", module, kClassID);
    // Both callbacks are set on the local registration before it is handed to RegisterType.
    registration.initCallback = &InitializeRenderingManagers;
    registration.cleanupCallback = &CleanupRenderingManagers;
    GetTypeManager().RegisterType(registration);
}

void GraphicsSettings::PreloadShaders()
{
    // By instance ID: a build may load other objects and change the settings' list.
    dynamic_array<int32_t> shaders(kMemTempAlloc);
    for (const PPtr<Shader>& shader : m_AlwaysIncludedShaders)
        shaders.push_back(shader.GetInstanceID());
    // Each ID is resolved just before use, so a shader that no longer exists by its turn gives
    // null and is skipped.
    for (int32_t id : shaders)
        if (Shader* shader = PPtr<Shader>(id).Get())
            shader->EnsureBuilt();
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    // By instance ID: a warm-up may change the settings' list.
    dynamic_array<int32_t> collections(kMemTempAlloc);
    for (const PPtr<ShaderVariantCollection>& collection : m_PreloadedShaders)
        collections.push_back(collection.GetInstanceID());
    // Runs over the copied IDs, so a list that grows or shrinks during a warm-up neither
    // invalidates this loop nor adds to it.
    for (int32_t id : collections)
        if (ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>(id).Get())
            collection->WarmUp();
}

// Replaces any earlier function; passing null turns RefreshAllLights into a no-op again.
void GraphicsSettings::SetRefreshAllLightsFunction(RefreshAllLightsFunction function)
{
    s_RefreshAllLights = function;
}

// The built-in shader settings and the tiers are not listed because their member initialisers
// apply: mode 1 for each feature, zero and false for each tier.
GraphicsSettings::GraphicsSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_AlwaysIncludedShaders(label)
    , m_PreloadedShaders(label)
    , m_ShaderDefinesPerShaderCompiler(label)
    , m_TransparencySortMode(0)
    , m_TransparencySortAxis(0.0f, 0.0f, 1.0f)
    , m_LightsUseLinearIntensity(false)
    , m_LightsUseColorTemperature(false)
    , m_RealtimeAreaLights(false)
{
}

GraphicsSettings::~GraphicsSettings() = default;

void GraphicsSettings::Reset()
{
    Super::Reset();
    // Only the mode goes back to 1; the shader references keep their values.
    for (BuiltinShaderSettings* settings : { &m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred, &m_MotionVectors,
                                             &m_DepthNormals, &m_LightHalo, &m_LensFlare })
        settings->m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    // Assigned directly, without RefreshAllLights, so lights are not recomputed by a reset.
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
    m_RealtimeAreaLights = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type)
{
    switch (type)
    {
        case kDeferredReflections: return m_DeferredReflections;
        case kLegacyDeferredLighting: return m_LegacyDeferred;
        case kScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kDepthNormals: return m_DepthNormals;
        case kMotionVectors: return m_MotionVectors;
        case kLightHalo: return m_LightHalo;
        case kLensFlare: return m_LensFlare;
        // Takes kDeferredShading (0) as well as indices outside the table, such as -1 or 8. The
        // result is a mutable reference into this object, so writing through it changes the stored
        // settings.
        default: return m_Deferred;
    }
}

int32_t GraphicsSettings::GetSpritesDefaultMaterial(int kind) const
{
    // No scriptable pipeline provides a default 2-D material here.
    return kind == 0 ? m_SpritesDefaultMaterial.GetInstanceID() : 0;
}

// Unlike GetSpritesDefaultMaterial, this asks the render pipeline first and resolves the
// reference, so the two can name different materials.
Material* GraphicsSettings::GetDefaultSpriteMaterial(int variant) const
{
    if (variant != 0)
        return nullptr;
    if (Material* pipeline = GetRenderPipelineDefaultMaterial(kRenderPipelineDefault2DMaterial))
        return pipeline;
    return m_SpritesDefaultMaterial.Get();
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    // Clamping keeps the index inside the three-element array: -1 reads tier 0 and 7 reads tier 2.
    return m_TierSettings[std::clamp(tier, 0, 2)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier)
{
    return m_TierSettings[std::clamp(tier, 0, 2)];
}

const TierGraphicsSettings& GraphicsSettings::GetCurrentTierSettings() const
{
    // Goes through the clamping accessor, so an active tier outside 0..2 still yields valid
    // settings.
    return GetTierSettings(GetGraphicsCaps().activeTier);
}

int GraphicsSettings::ResolveRenderingPath(int cameraPath) const
{
    // With camera path -1 and a current tier whose renderingPath is 3 the result is 3; a camera
    // path of 1 is returned as 1 whatever the tier says.
    return cameraPath == -1 ? GetCurrentTierSettings().renderingPath : cameraPath;
}

void GraphicsSettings::SetTransparencySort(int mode, const Vector3f& axis)
{
    // Both values are kept as given: the mode is not range-checked and the axis is not normalised.
    m_TransparencySortMode = mode;
    m_TransparencySortAxis = axis;
}

void GraphicsSettings::RefreshAllLights()
{
    // Passes just the linear-intensity switch; a function that needs the colour-temperature switch
    // has to read it from the settings.
    if (s_RefreshAllLights != nullptr)
        s_RefreshAllLights(m_LightsUseLinearIntensity);
}

template<class TransferFunction>
void GraphicsSettings::TransferLightSwitch(TransferFunction& transfer, bool& value, const char* name)
{
    if constexpr (TransferFunction::kIsReading)
    {
        // Reads into a copy that starts as the current value, so a field the transfer leaves alone
        // compares equal and triggers no refresh.
        bool stored = value;
        transfer.Transfer(stored, name);
        if (stored != value)
        {
            // Assigned before the refresh, so lights that query the settings during it see the new
            // value.
            value = stored;
            RefreshAllLights();
        }
    }
    else
    {
        transfer.Transfer(value, name);
    }
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    // The sequence of these calls is the stored layout, so reordering them changes the data format
    // even though the members stay the same.
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Align();
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Align();
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis", 0x200000);
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
    transfer.Transfer(m_ShaderDefinesPerShaderCompiler, "m_ShaderDefinesPerShaderCompiler");
    transfer.Align();
    // Read before the colour-temperature switch, so a refresh caused by that one already passes
    // the new linear value. If both change from false to true, two refreshes run, each with true.
    TransferLightSwitch(transfer, m_LightsUseLinearIntensity, "m_LightsUseLinearIntensity");
    TransferLightSwitch(transfer, m_LightsUseColorTemperature, "m_LightsUseColorTemperature");
    // Compiled only for SafeBinaryRead; the other transfer types contain no version test here.
    // Data of version 11 keeps the switches as read, while version 10 has them cleared.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Data of version 10 and older had no working light switches; no refresh follows.
        if (transfer.IsVersionSmallerOrEqual(10))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
        }
    }
}
TRELM_IMPLEMENT_SERIALIZE(GraphicsSettings)
