#pragma once
// LightmapSettings: a scene's baked lighting, the level manager of slot 22 (stored as
// "LightmapSettings" version 11, older versions read through their conversions): the lightmap
// sets, the light probes, the lightmap mode, the global-illumination settings, the shadow-mask
// switch and the realtime-GI scene mapping. The volatile part lives in a counted record that
// render jobs hold as a snapshot; every writer unshares it first (copy-on-write), so a record a
// job holds never changes under it. The texture-ID tables are rebuilt whenever the lightmaps
// change (load, additive merge, unload), so draws bind lightmaps by index. Main thread; the
// record's count is atomic.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class LightProbes;

struct GISettings
{
    int32_t unstoredInteger = 8;
    float unstoredFloat = 1.0f;
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;  // 0 realtime, 1 baked
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The volatile part: one owner per reference; freed by whoever drops the last one.
struct SharedLightmapSettingsData
{
    std::atomic<int32_t> refCount{ 1 };
    int32_t giModeCode = 1;
    int32_t m_LightmapsMode = 1;  // 0 "Non-Directional", 1 "Directional"
    bool hasShadowMasks = false;
    // Three texture IDs (colour, directional, shadow mask) per lightmap; per system atlas for
    // the dynamic table.
    dynamic_array<uint32_t> lightmapTextureIDs{ kMemDefault };
    dynamic_array<uint32_t> dynamicLightmapTextureIDs{ kMemDefault };
    GISettings m_GISettings;

    SharedLightmapSettingsData() = default;
    // A copy with a count of 1.
    SharedLightmapSettingsData(const SharedLightmapSettingsData& other);
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record when this was the last reference.
    void Release();
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    TRELM_DECLARE_SERIALIZE(LightmapSettings)
public:
    static constexpr int32_t kClassID = 157;

    explicit LightmapSettings(MemLabelId label);

    static void RegisterClass(const char* module);

    void Reset() override;
    // Builds the texture-ID tables.
    void AwakeFromLoad(int mode) override;

    // The record, made with its defaults when there is none.
    SharedLightmapSettingsData& GetOrCreateSharedLightingData();
    // The same with one more reference, for a render job's snapshot (it releases it).
    SharedLightmapSettingsData* AcquireSharedData();
    // Drops the settings' own reference.
    void ReleaseSharedData();
    // Makes the record exclusive before a write.
    void UnshareData();

    int GetLightmapsMode() { return GetOrCreateSharedLightingData().m_LightmapsMode; }
    const GISettings& GetGISettings() { return GetOrCreateSharedLightingData().m_GISettings; }
    // Unshares first.
    GISettings& GetGISettingsForWriting();
    bool GetUseShadowmask() const { return m_UseShadowmask; }
    void SetUseShadowmask(bool use) { m_UseShadowmask = use; }
    int32_t GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }
    // Null for none.
    void SetLightProbes(LightProbes* probes);
    LightProbes* GetLightProbes() const;
    // The light probes exist and hold probes.
    bool HasLightProbes() const;
    // The light probes exist and hold per-probe light occlusion.
    bool HasLightProbeExtraData() const;
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    const dynamic_array<LightmapSceneRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }

    // --- Lightmaps ----------------------------------------------------------------------------
    // Three IDs (colour, directional, shadow mask) per lightmap, the black texture's for an
    // empty or unresolvable slot; the has-shadow-masks flag.
    void RebuildLightmapTextureIDs();
    // The realtime GI's triple per system atlas (count triples; 0 clears).
    void SetDynamicLightmapTextureIDs(const uint32_t* textureIDs, uint32_t count);
    // A scene's lightmaps behind the current ones, with its scene range. False (with an error)
    // when the total would pass kMaxLightmaps; nothing changes then. An empty list: true, and
    // nothing changes either.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Cuts the scene's lightmaps out; later static lightmap indices move by the result.
    LightmapIndexShift RemoveSceneLightmaps(int32_t sceneHandle);
    // After a single-scene load: the scene owns every lightmap, system and probe set.
    void ResetSceneRanges(int32_t sceneHandle);
    // Takes over other's lightmaps, probes and scene mapping (not its modes or GI settings).
    void CopyFrom(LightmapSettings& other);
    // The first lightmap's colour texture's decode values.
    Vector4f GetLightmapDecodeValues();

    static constexpr int32_t kMaxLightmaps = 65533;

protected:
    ~LightmapSettings() override;

private:
    // A GI mode code of 2 becomes 1 with baked lightmaps only.
    void FixUpAfterTransfer();

    SharedLightmapSettingsData* m_SharedData;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<LightmapSceneRange> m_LightmapSceneRanges;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    bool m_UseShadowmask;
};

// Manager slot 22; null while no scene's settings are loaded.
LightmapSettings* GetLightmapSettingsPtr();

// The texture's ID, the black texture's for null.
uint32_t GetTextureIDOrDefault(const Texture* texture);
// Realtime lightmaps are RGB9E5 where the device samples that format, else 8-bit RGBA.
bool UsesRGB9E5RealtimeLightmaps();
// x: 1 for RGB9E5 realtime lightmaps, else 5; y: 1/2.2 in gamma colour space, else 1.
Vector4f GetRealtimeLightmapDecodeValues();

// The loaded lightmap settings' GI record, made private for a write; null without settings.
GISettings* GetWritableGISettings();
// Realtime GI: the render pipeline supports lightmap bake type 4 (realtime) and the record
// enables realtime lightmaps. The script render pipeline's SupportedRenderingFeatures answers
// for the bake type once it exists; the built-in pipeline supports it.
bool IsRealtimeGIEnabled(const GISettings& settings);
// Realtime GI enabled, and the environment lit in realtime (mode 0) or no baked lightmaps.
bool IsRealtimeEnvironmentLightingInUse(const GISettings& settings);
