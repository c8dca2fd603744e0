/*
 * Sets up the device state and shader keywords that let an object's main light use baked shadows,
 * and gates passes by quality level. A light's baking is first reduced to a run-time bake type,
 * and both the keyword setup and the texture decision branch on that result. Keywords go into the
 * caller's pass context, while the channel selector and the mask texture go to the device as
 * builtin parameters. SetupObjectBakedShadowMask runs the keyword step before the texture step,
 * because the second has the final word on the shadow-mask keyword.
 */
#include "Runtime/Rendering/Lights/ObjectShadowMask.h"

#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace ObjectShadowMaskDetail
{
    // Bit positions in ShaderKeywordSet. The tests repeat both numbers, so a change here has to be
    // made there too.
    constexpr int kKeywordLightmapShadowMixing = 14;
    constexpr int kKeywordShadowsShadowmask = 15;
    constexpr int32_t kBakeTypeMixed = 1;
    constexpr int32_t kBakeTypeBaked = 2;
    constexpr int32_t kBakeTypeRealtime = 4;
    constexpr int32_t kMixedLightingSubtractive = 1;
    constexpr int32_t kMixedLightingShadowmask = 2;
    constexpr int32_t kDimension2D = 2;

    struct Slots
    {
        // Looked up by name once, when GetSlots first runs, and then reused for each draw.
        int selector = BuiltinVectorParamIndex("trelm_OcclusionMaskSelector");
        int shadowMask = -1;
        Slots() { FindBuiltinTextureParam("trelm_ShadowMask", &shadowMask); }
    };
    const Slots& GetSlots()
    {
        static const Slots s_Slots;
        return s_Slots;
    }

    void Set(ShaderKeywordSet& keywords, int bit, bool on)
    {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    }
}

using namespace ObjectShadowMaskDetail;

bool GetSoftVegetationEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

bool IsPassAllowedByQuality(const ShaderPass& pass, bool softVegetation)
{
    // A pass without the flag runs whatever the setting; the setting counts only when the bit is
    // present.
    return (pass.options & kPassOptionSoftVegetation) == 0 || softVegetation;
}

LightRuntimeBakeType GetLightRuntimeBakeType(const SharedLightData& light)
{
    const LightBakingOutput& baking = light.m_BakingOutput;
    int32_t bakeType = baking.isBaked ? baking.lightmapBakeType : kBakeTypeRealtime;
    // Comes after the isBaked choice so that it overrides it: a rectangle light that was never
    // baked still reads as 2, not 4. The mixed mode below is passed on unchanged even for a
    // realtime light, so callers must check bakeType before they trust it.
    if (light.m_Type == kLightRectangle || light.m_Type == kLightDisc)
        bakeType = kBakeTypeBaked;
    return LightRuntimeBakeType{ bakeType, baking.mixedLightingMode };
}

void SetupObjectShadowMaskKeywords(GfxDevice& device, bool mixing, const SharedLightData& light, ShaderPassContext& context)
{
    const int32_t channel = light.m_BakingOutput.occlusionMaskChannel;
    Vector4f selector(1.0f, 0.0f, 0.0f, 0.0f);
    if (channel >= 0 && channel < 4)
    {
        // Indexing from x relies on the four floats lying side by side, and the range check keeps
        // the write inside them. Channel 2 gives (0, 0, 1, 0); -1 or 4 leaves the default (1, 0,
        // 0, 0).
        selector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        (&selector.x)[channel] = 1.0f;
    }
    device.SetBuiltinVector(GetSlots().selector, selector);
    const LightRuntimeBakeType bake = GetLightRuntimeBakeType(light);
    ShaderKeywordSet& keywords = context.m_Keywords;
    if (bake.bakeType == kBakeTypeMixed && bake.mixedLightingMode == kMixedLightingShadowmask)
    {
        keywords.Enable(kKeywordShadowsShadowmask);
        Set(keywords, kKeywordLightmapShadowMixing, mixing);
        return;
    }
    keywords.Disable(kKeywordShadowsShadowmask);
    // Outside shadow-mask mode the mixing argument has no effect; the keyword follows from the
    // baking alone, on for baked and for mixed subtractive lights.
    Set(keywords, kKeywordLightmapShadowMixing,
        bake.bakeType == kBakeTypeBaked || (bake.bakeType == kBakeTypeMixed && bake.mixedLightingMode == kMixedLightingSubtractive));
}

void SetupObjectShadowMaskTexture(GfxDevice& device, bool use, const LightmapBindingData& lightmaps, uint16_t lightmapIndex, ShaderPassContext& context,
                                  bool updateKeyword)
{
    int32_t texture = 0;
    // The table holds three texture IDs per lightmap with the shadow mask last, so lightmap 1
    // reads entry 1 * 3 + 2 = 5. The count check keeps an index past the table from being read.
    if (use && lightmapIndex < lightmaps.lightmapCount)
        texture = int32_t(lightmaps.lightmapTextureIDs[size_t(lightmapIndex) * 3 + 2]);
    // ID 0 means no mask, whether use is off, the index is too high or the entry itself is 0. All
    // three fall back to white.
    if (texture == 0)
    {
        const Texture2D* white = GetWhiteTexture();
        texture = white != nullptr ? int32_t(white->GetTextureID()) : 0;
    }
    device.SetBuiltinTexture(GetSlots().shadowMask, texture, kDimension2D);
    if (updateKeyword)
        Set(context.m_Keywords, kKeywordShadowsShadowmask, use);
}

void ClearShadowMaskKeywords(ShaderKeywordSet& keywords)
{
    keywords.Disable(kKeywordShadowsShadowmask);
    keywords.Disable(kKeywordLightmapShadowMixing);
}

void SetupObjectBakedShadowMask(GfxDevice& device, bool mixing, const SharedLightData& light, const LightmapBindingData& lightmaps, uint16_t lightmapIndex,
                                ShaderPassContext& context)
{
    SetupObjectShadowMaskKeywords(device, mixing, light, context);
    const LightRuntimeBakeType bake = GetLightRuntimeBakeType(light);
    const bool use = lightmapIndex < kLightmapIndexNone && bake.bakeType == kBakeTypeMixed && bake.mixedLightingMode == kMixedLightingShadowmask;
    // Passing true replaces the shadow-mask keyword set above, so an object without a lightmap
    // ends with it off even under a mixed shadow-mask light. The mixing keyword keeps its value
    // from the first call.
    SetupObjectShadowMaskTexture(device, use, lightmaps, lightmapIndex, context, true);
}
