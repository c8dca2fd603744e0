// Baked shadow masks and the quality gate of passes: how a light's baking reads at run time,
// the shadow-mask keywords and channel selector, and the lightmap's shadow-mask texture.
#include "Runtime/Rendering/Lights/ObjectShadowMask.h"

#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

namespace
{
    // Written out again because the constants in the implementation are not exposed by the header.
    constexpr int kMixing = 14;
    constexpr int kShadowmask = 15;

    // A light's type and baking output.
    struct Baking
    {
        int32_t type;
        bool isBaked;
        int32_t bakeType;
        int32_t mixedMode;
        // Rows that give only four values get -1, which stands for a light with no mask channel.
        int32_t channel = -1;
    };

    // A counted light record of that baking, released with the holder.
    struct LightRecord
    {
        explicit LightRecord(const Baking& baking) : light(SharedLightData::Create(kMemDefault))
        {
            light->m_Type = baking.type;
            light->m_BakingOutput.isBaked = baking.isBaked;
            light->m_BakingOutput.lightmapBakeType = baking.bakeType;
            light->m_BakingOutput.mixedLightingMode = baking.mixedMode;
            light->m_BakingOutput.occlusionMaskChannel = baking.channel;
        }
        // Gives back the reference obtained from Create, so the record must not be used after the
        // holder goes out of scope.
        ~LightRecord() { light->Release(); }
        // A copy would hold the same pointer and release it a second time.
        LightRecord(const LightRecord&) = delete;
        LightRecord& operator=(const LightRecord&) = delete;
        SharedLightData* light;
    };

    class ObjectShadowMaskTests : public RenderTestFixture
    {
    protected:
        ObjectShadowMaskTests()
        {
            // Remembers whether this fixture had to create the generated textures, so that the
            // destructor clears them only in that case and leaves a set made elsewhere alone. The
            // white fallback texture is needed by the binding test.
            m_MadeGenerated = !AreGeneratedTexturesCreated();
            if (m_MadeGenerated)
                CreateGeneratedTextures();
            int slot = -1;
            FindBuiltinTextureParam("trelm_ShadowMask", &slot);
            m_ShadowMaskSlot = slot;
        }
        ~ObjectShadowMaskTests() override
        {
            if (m_MadeGenerated)
                ClearGeneratedTextures();
        }
        // Reads the device's current state, which carries over from one table row to the next,
        // unlike the pass context that each row creates anew.
        int32_t BoundShadowMask() { return m_Device.GetBuiltinState().textures[m_ShadowMaskSlot].textureID; }
        Vector4f Selector() { return m_Device.GetBuiltinState().vectors[BuiltinVectorParamIndex("trelm_OcclusionMaskSelector")]; }

        bool m_MadeGenerated = false;
        int m_ShadowMaskSlot = -1;
    };
}

TEST(LightRuntimeBakeTypeTests, AreaLightsAreBakedAndOthersOnlyOnceBaked)
{
    struct Case
    {
        int32_t type;
        bool isBaked;
        int32_t stored;
        int32_t expected;
    };
    // The stored type differs from the expected one wherever a rule must override it: an unbaked
    // disc light stored as 1 reads as 2, and an unbaked point light stored as 1 reads as 4.
    const Case cases[] = {
        { kLightRectangle, false, 4, 2 },
        { kLightDisc, false, 1, 2 },
        { kLightPoint, true, 1, 1 },
        { kLightPoint, false, 1, 4 },
        { kLightDirectional, true, 2, 2 },
    };
    for (const Case& c : cases)
    {
        const LightRecord record(Baking{ c.type, c.isBaked, c.stored, 2 });
        const LightRuntimeBakeType bake = GetLightRuntimeBakeType(*record.light);
        EXPECT_EQ(c.expected, bake.bakeType) << c.type << " " << c.isBaked;
        // The mode goes in as 2 for each row and must come out as 2, even where the bake type was
        // overridden.
        EXPECT_EQ(2, bake.mixedLightingMode);
    }
}

TEST_F(ObjectShadowMaskTests, KeywordsAndSelectorFollowTheLightsBaking)
{
    struct Case
    {
        const char* what;
        Baking light;
        bool mixing;
        bool shadowmask;
        bool mixingKeyword;
        Vector4f selector;
    };
    // Only the first two rows reach the shadow-mask branch, where the mixing flag decides the
    // mixing keyword. The others show that the flag is ignored: the baked area light has it false
    // yet expects the keyword on, and the realtime light has it true yet expects it off. The
    // realtime row also shows that the channel selector is set whatever the bake type, channel 1
    // giving (0, 1, 0, 0).
    const Case cases[] = {
        { "mixed shadow mask, mixing", Baking{ kLightPoint, true, 1, 2, 2 }, true, true, true, Vector4f(0, 0, 1, 0) },
        { "mixed shadow mask", Baking{ kLightPoint, true, 1, 2, 3 }, false, true, false, Vector4f(0, 0, 0, 1) },
        { "baked", Baking{ kLightDirectional, true, 2, 2 }, true, false, true, Vector4f(1, 0, 0, 0) },
        { "an area light, never baked", Baking{ kLightRectangle, false, 4, 0 }, false, false, true, Vector4f(1, 0, 0, 0) },
        { "mixed subtractive", Baking{ kLightSpot, true, 1, 1, 0 }, false, false, true, Vector4f(1, 0, 0, 0) },
        { "realtime", Baking{ kLightSpot, false, 1, 2, 1 }, true, false, false, Vector4f(0, 1, 0, 0) },
    };
    for (const Case& c : cases)
    {
        ShaderPassContext context;
        // Both keywords start on, so a row that expects one off passes only if the setup really
        // disables it rather than leaving it untouched.
        context.m_Keywords.Enable(kShadowmask);
        context.m_Keywords.Enable(kMixing);
        const LightRecord record(c.light);
        SetupObjectShadowMaskKeywords(m_Device, c.mixing, *record.light, context);
        EXPECT_EQ(c.shadowmask, context.m_Keywords.IsEnabled(kShadowmask)) << c.what;
        EXPECT_EQ(c.mixingKeyword, context.m_Keywords.IsEnabled(kMixing)) << c.what;
        EXPECT_EQ(c.selector, Selector()) << c.what;
    }
}

TEST_F(ObjectShadowMaskTests, TheLightmapsShadowMaskIsBoundOnlyForMixedShadowMaskLights)
{
    // Lightmap 0 has shadow mask 13, lightmap 1 none.
    const uint32_t lightmaps[2 * 3] = { 11, 12, 13, 21, 22, 0 };
    // Starts from the binding data returned for null and replaces just the table and its count.
    // The data then points into the local array, which has to outlive the calls below.
    LightmapBindingData data = GetLightmapBindingData(nullptr);
    data.lightmapTextureIDs = lightmaps;
    data.lightmapCount = 2;
    const int32_t white = int32_t(GetWhiteTexture()->GetTextureID());
    // With a white ID of 0, a bound white texture could not be told from no texture, and the rows
    // expecting white would prove nothing.
    ASSERT_NE(0, white);
    struct Case
    {
        const char* what;
        Baking light;
        uint16_t lightmapIndex;
        int32_t texture;
        bool keyword;
    };
    // Keyword and texture are decided separately. Index 1 has a zero mask entry and index 5 lies
    // past the two lightmaps, so both bind white, yet the keyword stays on because the object
    // counts as lightmapped. Index 0xFFFF means no lightmap and turns the keyword off as well.
    const Case cases[] = {
        { "mixed shadow mask, lightmapped", Baking{ kLightPoint, true, 1, 2 }, 0, 13, true },
        { "not lightmapped: white", Baking{ kLightPoint, true, 1, 2 }, 0xFFFF, white, false },
        { "a lightmap without a shadow mask: white", Baking{ kLightPoint, true, 1, 2 }, 1, white, true },
        { "past the lightmaps: white", Baking{ kLightPoint, true, 1, 2 }, 5, white, true },
        { "baked: white", Baking{ kLightPoint, true, 2, 2 }, 0, white, false },
    };
    for (const Case& c : cases)
    {
        ShaderPassContext context;
        const LightRecord record(c.light);
        SetupObjectBakedShadowMask(m_Device, false, *record.light, data, c.lightmapIndex, context);
        EXPECT_EQ(c.texture, BoundShadowMask()) << c.what;
        EXPECT_EQ(2, m_Device.GetBuiltinState().textures[m_ShadowMaskSlot].dimension) << c.what;
        EXPECT_EQ(c.keyword, context.m_Keywords.IsEnabled(kShadowmask)) << c.what;
    }
    // Without the keyword update the keyword stays as it was.
    ShaderPassContext context;
    context.m_Keywords.Enable(kShadowmask);
    // Lightmap 0 does have mask 13, so getting white here shows that a false use flag wins over an
    // available mask.
    SetupObjectShadowMaskTexture(m_Device, false, data, 0, context, false);
    EXPECT_EQ(white, BoundShadowMask());
    EXPECT_TRUE(context.m_Keywords.IsEnabled(kShadowmask));
}

TEST(PassQualityTests, ASoftVegetationPassRunsOnlyWithTheQualitySwitchOn)
{
    // The flag is set on the pass directly, as the gate reads nothing but the options. The plain
    // pass is checked with the switch off, the one setting that could wrongly block it.
    ShaderPass flagged(kPassNormal);
    flagged.options = kPassOptionSoftVegetation;
    ShaderPass plain(kPassNormal);
    EXPECT_TRUE(IsPassAllowedByQuality(flagged, true));
    EXPECT_FALSE(IsPassAllowedByQuality(flagged, false));
    EXPECT_TRUE(IsPassAllowedByQuality(plain, false));
}
