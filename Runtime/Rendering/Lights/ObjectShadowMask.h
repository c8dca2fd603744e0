#pragma once
// Per-object steps of the render loops around baked lighting: whether a pass may run at the
// current quality level (soft-vegetation passes), how a light's baking reads at run time, and
// the baked shadow mask of an object's main light (its keywords, the per-draw channel selector
// and the lightmap's shadow-mask texture). Main thread, or the thread that drives the device.

#include <cstdint>

class GfxDevice;
class ShaderPass;
struct LightmapBindingData;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct SharedLightData;

// The current quality level's "softVegetation"; false without quality settings.
bool GetSoftVegetationEnabled();
// False for a pass flagged soft-vegetation-only while the quality level turns soft vegetation
// off (softVegetation: GetSoftVegetationEnabled, read once per render).
bool IsPassAllowedByQuality(const ShaderPass& pass, bool softVegetation);

// Bake types: 1 mixed, 2 baked, 4 realtime; mixed lighting mode 2 is shadow mask.
struct LightRuntimeBakeType
{
    int32_t bakeType;
    int32_t mixedLightingMode;
};
// Area lights (types 3 and 4) are always baked; others report their bake type once baked, else
// realtime.
LightRuntimeBakeType GetLightRuntimeBakeType(const SharedLightData& light);

// The per-draw channel selector of the light's shadow-mask channel ((1, 0, 0, 0) for none), and
// "SHADOWS_SHADOWMASK" / "LIGHTMAP_SHADOW_MIXING" by the light's baking; mixing: the realtime
// shadows are mixed with the baked ones.
void SetupObjectShadowMaskKeywords(GfxDevice& device, bool mixing, const SharedLightData& light, ShaderPassContext& context);
// "trelm_ShadowMask": the shadow mask of the lightmap at lightmapIndex, or the white texture
// when use is off or the lightmap has none; with updateKeyword, "SHADOWS_SHADOWMASK" = use.
void SetupObjectShadowMaskTexture(GfxDevice& device, bool use, const LightmapBindingData& lightmaps, uint16_t lightmapIndex, ShaderPassContext& context,
                                  bool updateKeyword);
// "SHADOWS_SHADOWMASK" and "LIGHTMAP_SHADOW_MIXING" off, for an object without a baked shadow mask.
void ClearShadowMaskKeywords(ShaderKeywordSet& keywords);
// Both, the texture used when the object is lightmapped and the light mixed with shadow masks.
void SetupObjectBakedShadowMask(GfxDevice& device, bool mixing, const SharedLightData& light, const LightmapBindingData& lightmaps, uint16_t lightmapIndex,
                                ShaderPassContext& context);
