// Lightmap binding: the three lightmap keywords from the renderer's indices and the data's
// modes, and the device's built-in lightmap textures (texture 0 past the entries).
#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"

#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <gtest/gtest.h>

namespace
{
    // Resolves the position by name, as the binding code does, so the tests don't depend on the
    // table's layout.
    int Slot(const char* name)
    {
        int position = -1;
        EXPECT_TRUE(FindBuiltinTextureParam(name, &position)) << name;
        return position;
    }

    class LightmapBindingTests : public RenderTestFixture
    {
    protected:
        const ShaderTextureRecord& Bound(const char* name) { return m_Device.GetBuiltinState().textures[Slot(name)]; }
    };
}

TEST_F(LightmapBindingTests, KeywordsAndTexturesFollowTheIndicesAndModes)
{
    // The last digit of each ID is its field plus one and the leading digit identifies the entry
    // across both tables, so a wrong stride, field or table shows in the value: 62 can only be
    // dynamic entry 3, field 1.
    const uint32_t lightmaps[2 * 3] = { 11, 12, 13, 21, 22, 23 };
    const uint32_t dynamicLightmaps[4 * 3] = { 31, 32, 33, 41, 42, 43, 51, 52, 53, 61, 62, 63 };
    struct Case
    {
        const char* what;
        int32_t mode, directionalMode;
        uint16_t staticIndex, dynamicIndex;
        bool keywordsOnly;
        bool lightmapOn, combined, dynamicOn;
        int32_t lightmap, lightmapInd, dynamicLightmap, dynamicDirectionality; // -1: left as it was
    };
    // In the first row dynamic index 3 reads elements 9 and 10, giving 61 and 62, while 0xFFFE
    // leaves the static slots alone. In the third, static index 5 is past the two entries, so its
    // keyword is on but both textures are 0.
    const Case cases[] = {
        { "dynamic only, combined", 1, 1, 0xFFFE, 3, false, false, true, true, -1, -1, 61, 62 },
        { "dynamic only, not directional", 1, 0, 0xFFFE, 3, false, false, false, true, -1, -1, 61, -1 },
        { "static past the entries", 1, 0, 5, 0xFFFF, false, true, false, false, 0, 0, -1, -1 },
        { "static entry 1", 1, 1, 1, 0xFFFF, false, true, true, false, 21, 22, -1, -1 },
        { "mode 2 is never combined", 2, 1, 1, 0xFFFF, false, true, false, false, 21, 22, -1, -1 },
        { "keywords only", 1, 1, 0, 0, true, true, true, true, -1, -1, -1, -1 },
        { "none", 1, 1, 0xFFFF, 0xFFFE, false, false, false, false, -1, -1, -1, -1 },
    };
    // Same order as the expected array below, since one index walks both.
    const char* const slots[4] = { "trelm_Lightmap", "trelm_LightmapInd", "trelm_DynamicLightmap", "trelm_DynamicDirectionality" };
    for (const Case& c : cases)
    {
        // The device outlives each case, so every slot is refilled first. Texture 99 and dimension
        // 4 match no table ID, nor the 0 and 2 that a binding can write, which makes an untouched
        // slot recognisable.
        for (const char* slot : slots)
            m_Device.SetBuiltinTexture(Slot(slot), 99, 4);
        ShaderKeywordSet keywords;
        keywords.Reset();
        // All three bits start on, so a case expecting one off passes only if SetupLightmaps
        // clears it, not merely skips it.
        keywords.Enable(11);
        keywords.Enable(12);
        keywords.Enable(13);
        // The omitted last member takes its default of true, so the dynamic indices count in every
        // case here.
        const LightmapBindingData data { c.mode, c.directionalMode, lightmaps, 2, dynamicLightmaps, 4 };
        SetupLightmaps(m_Device, data, LightmapIndices { c.staticIndex, c.dynamicIndex }, keywords, c.keywordsOnly);
        EXPECT_EQ(c.lightmapOn, keywords.IsEnabled(11)) << c.what;
        EXPECT_EQ(c.combined, keywords.IsEnabled(12)) << c.what;
        EXPECT_EQ(c.dynamicOn, keywords.IsEnabled(13)) << c.what;
        const int32_t expected[4] = { c.lightmap, c.lightmapInd, c.dynamicLightmap, c.dynamicDirectionality };
        for (int i = 0; i < 4; ++i)
        {
            // An expected 0 is a real binding of texture 0 and is compared as such; only -1 stands
            // for the values put in beforehand.
            EXPECT_EQ(expected[i] == -1 ? 99 : expected[i], Bound(slots[i]).textureID) << c.what << " " << slots[i];
            EXPECT_EQ(expected[i] == -1 ? 4 : 2, Bound(slots[i]).dimension) << c.what << " " << slots[i];
        }
    }
}

// A scene baked for realtime GI loaded with realtime lightmaps off: its renderers keep their
// realtime indices, which must not select the realtime-lightmapped variants (they would sample
// a lightmap nobody fills) nor count for the combined keyword.
TEST_F(LightmapBindingTests, RealtimeLightmapsOffLeaveARealtimeIndexUnbound)
{
    const uint32_t dynamicLightmaps[3] = { 31, 32, 33 };
    m_Device.SetBuiltinTexture(Slot("trelm_DynamicLightmap"), 99, 4);
    ShaderKeywordSet keywords;
    keywords.Reset();
    keywords.Enable(12);
    keywords.Enable(13);
    // Index 0 lies within the single entry and directionalMode is 1, so the final false is all
    // that keeps the dynamic keyword, the combined keyword and texture 31 from being applied.
    const LightmapBindingData data { 1, 1, nullptr, 0, dynamicLightmaps, 1, false };
    // The static index is unset, leaving the dynamic one as the only possible source of the
    // combined keyword.
    SetupLightmaps(m_Device, data, LightmapIndices { 0xFFFF, 0 }, keywords, false);
    EXPECT_FALSE(keywords.IsEnabled(13));
    EXPECT_FALSE(keywords.IsEnabled(12));
    EXPECT_EQ(99, Bound("trelm_DynamicLightmap").textureID);

    SharedLightmapSettingsData shared;
    // The second half checks that the settings' switch reaches the binding data, which the
    // hand-built data above bypasses.
    shared.m_GISettings.m_EnableRealtimeLightmaps = false;
    EXPECT_FALSE(GetLightmapBindingData(&shared).realtimeLightmaps);
}

TEST_F(LightmapBindingTests, DecodeValuesGoOnThePassContextsSheet)
{
    ShaderPassContext context;
    // Eight different components, so swapped vectors or reordered components would fail the
    // comparison.
    SetLightmapDecodeValues(Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), context);
    const int32_t entry = context.m_Properties.FindEntry(GetPropertyId("trelm_Lightmap_HDR"), kShaderPropVector);
    const int32_t dynamicEntry = context.m_Properties.FindEntry(GetPropertyId("trelm_DynamicLightmap_HDR"), kShaderPropVector);
    // ASSERT ends the test here when an entry is missing, so GetVector is not called with -1.
    ASSERT_NE(-1, entry);
    ASSERT_NE(-1, dynamicEntry);
    EXPECT_EQ(Vector4f(1, 2, 3, 4), context.m_Properties.GetVector(entry));
    EXPECT_EQ(Vector4f(5, 6, 7, 8), context.m_Properties.GetVector(dynamicEntry));
}
