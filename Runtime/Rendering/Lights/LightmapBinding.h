#pragma once
// Binding a lightmapped renderer's lightmaps before it draws: the lightmap keywords and the
// device's built-in lightmap textures, from the camera's lightmap data and the renderer's two
// lightmap indices. Main thread.

#include <cstdint>

class GfxDevice;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct SharedLightmapSettingsData;
struct Vector4f;

// No lightmap of that kind: the renderer draws unlit by it.
constexpr uint16_t kLightmapIndexNone = 0xFFFE;
constexpr uint16_t kLightmapIndexUnset = 0xFFFF;

struct LightmapBindingData
{
    int32_t mode;            // 2: no directional lightmaps
    int32_t directionalMode; // 1: combined directional
    // Per lightmap its colour, direction and shadow-mask texture IDs.
    const uint32_t* lightmapTextureIDs;
    uint32_t lightmapCount;
    // Per dynamic lightmap (system atlas) its colour, directionality and a third texture ID, as
    // the lightmap settings' dynamic table holds them.
    const uint32_t* dynamicLightmapTextureIDs;
    uint32_t dynamicLightmapCount;
    // Realtime lightmaps on ("m_EnableRealtimeLightmaps" where the platform has realtime GI):
    // off, a renderer's realtime lightmap index binds nothing.
    bool realtimeLightmaps = true;
};

struct LightmapIndices
{
    uint16_t staticIndex;
    uint16_t dynamicIndex;
};

// "LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED" and "DYNAMICLIGHTMAP_ON" set or cleared (the dynamic index
// counts only while realtime lightmaps are on); unless
// keywordsOnly, the device's built-in lightmap textures bound (2-D). An index at or beyond the
// entries reads as an entry of texture 0.
void SetupLightmaps(GfxDevice& device, const LightmapBindingData& data, LightmapIndices indices, ShaderKeywordSet& keywords, bool keywordsOnly);
// "trelm_Lightmap_HDR" and "trelm_DynamicLightmap_HDR" on the pass context's sheet.
void SetLightmapDecodeValues(const Vector4f& lightmapHDR, const Vector4f& dynamicLightmapHDR, ShaderPassContext& passContext);
// The lightmap data of the settings' record; no lightmaps without one.
LightmapBindingData GetLightmapBindingData(const SharedLightmapSettingsData* data);
