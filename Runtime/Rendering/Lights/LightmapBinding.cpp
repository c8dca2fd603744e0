/*
 * Turns a renderer's two lightmap indices into shader keyword bits and built-in texture bindings,
 * and puts the HDR decode vectors on a pass's property sheet. GetLightmapBindingData flattens the
 * settings record into table pointers and entry counts, which SetupLightmaps then reads together
 * with the indices; SetLightmapDecodeValues depends on neither. Texture positions and property ids
 * come from one shared Slots object. The binding data borrows the record's ID arrays, so use it
 * before they are resized or destroyed.
 */
#include "Runtime/Rendering/Lights/LightmapBinding.h"

#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

namespace LightmapBindingDetail
{
    constexpr int kKeywordLightmapOn = 11;
    constexpr int kKeywordDirLightmapCombined = 12;
    constexpr int kKeywordDynamicLightmapOn = 13;
    constexpr int32_t kDimension2D = 2;

    struct Slots
    {
        // Positions in the device's built-in texture table, unlike the HDR members below, which
        // are property ids; the two kinds of number are not interchangeable.
        int lightmap, lightmapInd, dynamicLightmap, dynamicDirectionality;
        int32_t lightmapHDR, dynamicLightmapHDR;
        Slots()
        {
            lightmap = Texture("trelm_Lightmap");
            lightmapInd = Texture("trelm_LightmapInd");
            dynamicLightmap = Texture("trelm_DynamicLightmap");
            dynamicDirectionality = Texture("trelm_DynamicDirectionality");
            lightmapHDR = GetPropertyId("trelm_Lightmap_HDR");
            dynamicLightmapHDR = GetPropertyId("trelm_DynamicLightmap_HDR");
        }
        static int Texture(const char* name)
        {
            int position = -1;
            FindBuiltinTextureParam(name, &position);
            return position;
        }
    };
    const Slots& GetSlots()
    {
        // Built on the first call, so the name lookups run once and not during static
        // initialisation.
        static const Slots s_Slots;
        return s_Slots;
    }

    bool IsValid(uint16_t index)
    {
        // One comparison rejects both 0xFFFE and 0xFFFF. The table size plays no part: index 5
        // with two entries still counts as valid.
        return index < kLightmapIndexNone;
    }

    // Texture field of entry index in a table of stride IDs per entry; 0 past the table.
    int32_t TextureOf(const uint32_t* table, uint32_t count, uint32_t stride, uint16_t index, uint32_t field)
    {
        // With stride 3, index 1 and field 1 this reads element 4. A null table is never read as
        // long as its count is 0.
        return index < count ? int32_t(table[size_t(index) * stride + field]) : 0;
    }

    void Set(ShaderKeywordSet& keywords, int bit, bool on)
    {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    }
}

using namespace LightmapBindingDetail;

void SetupLightmaps(GfxDevice& device, const LightmapBindingData& data, LightmapIndices indices, ShaderKeywordSet& keywords, bool keywordsOnly)
{
    const bool staticValid = IsValid(indices.staticIndex);
    // A scene baked for realtime GI keeps its renderers' realtime indices while the GI is off.
    const bool dynamicValid = data.realtimeLightmaps && IsValid(indices.dynamicIndex);
    // One keyword serves both kinds of lightmap, so either valid index can raise it; mode 2
    // overrides a directionalMode of 1.
    Set(keywords, kKeywordDirLightmapCombined, (staticValid || dynamicValid) && data.mode != 2 && data.directionalMode == 1);
    const Slots& slots = GetSlots();
    Set(keywords, kKeywordLightmapOn, staticValid);
    if (staticValid && !keywordsOnly)
    {
        device.SetBuiltinTexture(slots.lightmap, TextureOf(data.lightmapTextureIDs, data.lightmapCount, 3, indices.staticIndex, 0), kDimension2D);
        device.SetBuiltinTexture(slots.lightmapInd, TextureOf(data.lightmapTextureIDs, data.lightmapCount, 3, indices.staticIndex, 1), kDimension2D);
    }
    Set(keywords, kKeywordDynamicLightmapOn, dynamicValid);
    if (dynamicValid && !keywordsOnly)
    {
        const uint32_t* table = data.dynamicLightmapTextureIDs;
        device.SetBuiltinTexture(slots.dynamicLightmap, TextureOf(table, data.dynamicLightmapCount, 3, indices.dynamicIndex, 0), kDimension2D);
        // Without directionality the slot keeps its previous texture, whereas the static direction
        // texture above is bound in every mode.
        if (data.directionalMode != 0)
            device.SetBuiltinTexture(slots.dynamicDirectionality, TextureOf(table, data.dynamicLightmapCount, 3, indices.dynamicIndex, 1), kDimension2D);
    }
}

void SetLightmapDecodeValues(const Vector4f& lightmapHDR, const Vector4f& dynamicLightmapHDR, ShaderPassContext& passContext)
{
    const Slots& slots = GetSlots();
    passContext.m_Properties.SetVector(slots.lightmapHDR, lightmapHDR, 0);
    passContext.m_Properties.SetVector(slots.dynamicLightmapHDR, dynamicLightmapHDR, 0);
}

LightmapBindingData GetLightmapBindingData(const SharedLightmapSettingsData* data)
{
    // Zero counts make a valid static index bind texture 0, with its keyword still on.
    if (data == nullptr)
        return LightmapBindingData { 1, 0, nullptr, 0, nullptr, 0, false };
    // Three IDs make one entry, and the division drops an incomplete tail: 7 IDs count as 2
    // entries.
    return LightmapBindingData { data->giModeCode, data->m_LightmapsMode, data->lightmapTextureIDs.data(), uint32_t(data->lightmapTextureIDs.size() / 3),
                                 data->dynamicLightmapTextureIDs.data(), uint32_t(data->dynamicLightmapTextureIDs.size() / 3),
                                 IsRealtimeGIEnabled(data->m_GISettings) };
}
