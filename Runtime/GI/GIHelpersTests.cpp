/*
 * Checks the two helpers that give a GI system's images their textures and sizes. The texture
 * tests build real textures through a fixture that permits sampled formats, and compare each with
 * a table row of expected properties; one device capability bit is switched per row because the
 * irradiance format depends on it. The size tests need no fixture: they fill a RadiosityData by
 * hand, ask for the size of a kind and then destroy the data themselves.
 */
#include "Runtime/GI/GIHelpers.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    class GIHelpersTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
        }
        // Changes just the sample bit of the format's capability word, so the other usages
        // recorded there keep their values. It has to run before BuildSystemTexture, which picks
        // the irradiance format while it builds.
        void SetRGB9e5(bool supported)
        {
            uint32_t& word = GetGraphicsCaps().formatCaps[kFormatRGB9E5_UFloat];
            word = supported ? (word | kFormatUsageSample) : (word & ~uint32_t(kFormatUsageSample));
        }
    };
}

TEST_F(GIHelpersTests, EveryKindGetsItsSuffixFormatColourSpaceLightmapFormatAndFilter)
{
    // The field rgb9e5 is an input, the device support to set up before building; the fields after
    // it are expected results. The suffix doubles as the row's name in failure messages.
    struct Case { int type; bool rgb9e5; const char* suffix; int format; int colorSpace; int lightmapFormat; uint32_t flags; bool point; };
    // Irradiance has two rows, one for each state of the sample bit, and the other kinds run with
    // the bit set. The rows that expect bilinear filtering are irradiance, directionality and the
    // two baked lightmap kinds; the rest expect point filtering. Stored colour space 0 goes with
    // the float, irradiance and realtime directionality rows. A new kind needs a row here, since
    // nothing derives the list from the enum.
    const Case cases[] = {
        {kGITextureTypeCharting, true, " Charting", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeAlbedo, true, " Albedo", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeEmissive, true, " Emissive fp16", kTexFormatRGBA16Float, 0, 0, 0, true},
        {kGITextureTypeIrradiance, true, " Irradiance RGB9e5", kTexFormatRGB9E5Float, 0, 0, 0, false},
        {kGITextureTypeIrradiance, false, " Irradiance RGBM", kTexFormatRGBA8, 0, 9, 0, false},
        {kGITextureTypeRealtimeDirectionality, true, " Realtime Directionality", kTexFormatRGBA8, 0, 0, 0, false},
        {kGITextureTypeBaked, true, " Baked", kTexFormatRGBA8, 1, 2, 0x20, false},
        {kGITextureTypeBakedDirectional, true, " Baked Dir", kTexFormatRGBA8, 1, 0, 0x20, false},
        {kGITextureTypeInputWorkspace, true, " Input Workspace", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeBakedAlbedo, true, " Baked Albedo", kTexFormatARGB8, 1, 0, 0, true},
        {kGITextureTypeBakedEmissive, true, " Baked Emissive fp16", kTexFormatRGBA16Float, 0, 0, 0, true},
        {kGITextureTypeBakedCharting, true, " Baked Charting", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeBakedTexelValidity, true, " Baked Texel Validity", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeBakedUVOverlap, true, " Baked UV Overlap", kTexFormatRGBA8, 1, 0, 0, true},
        {kGITextureTypeBakedLightmapCulling, true, " Baked Lightmap Culling", kTexFormatRGBA8, 1, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.suffix);
        SetRGB9e5(c.rgb9e5);
        // A new capture for each row keeps an error logged by one kind from being counted against
        // the next.
        TestLogCapture log;
        Texture2D* texture = Keep(BuildSystemTexture(6, 4, c.type));
        // An ASSERT leaves the whole test, not just this row, so later kinds go unchecked after a
        // null. It is needed because the lines below dereference the pointer.
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(std::string("Trelm GI (6x4)") + c.suffix, texture->GetName());
        EXPECT_EQ(c.format, texture->GetTextureFormat());
        // Width 6 and height 4 differ so that a swap of the two would show, here and in the name.
        EXPECT_EQ(6, texture->GetDataWidth());
        EXPECT_EQ(4, texture->GetDataHeight());
        EXPECT_EQ(1, texture->GetMipmapCount());
        EXPECT_EQ(c.colorSpace, texture->GetStoredColorSpace());
        EXPECT_EQ(c.lightmapFormat, texture->GetLightmapFormat());
        EXPECT_EQ(c.flags, texture->GetCreationFlags());
        EXPECT_EQ(61u, texture->GetHideFlags());
        const TextureSettings& settings = texture->GetSettings();
        EXPECT_EQ(c.point ? TextureSettings::kFilterPoint : TextureSettings::kFilterBilinear, settings.m_FilterMode);
        EXPECT_EQ(TextureSettings::kWrapClamp, settings.m_WrapU);
        EXPECT_EQ(TextureSettings::kWrapClamp, settings.m_WrapV);
        EXPECT_EQ(TextureSettings::kWrapClamp, settings.m_WrapW);
        const SharedTextureData* store = texture->GetSharedTextureData();
        ASSERT_NE(nullptr, store);
        // Walks the whole store and stops at the first byte that is not zero, printing its index;
        // an EXPECT here could print one failure per byte.
        for (uint64_t i = 0; i < store->GetDataSize(); ++i)
            ASSERT_EQ(0, store->GetData()[i]) << i;
    }
}

TEST_F(GIHelpersTests, AValueThatIsNoKindIsLoggedAndGetsAPlainTexture)
{
    // 8 is the gap inside the enum, 15 is one past its last value and -1 lies below its first.
    for (int type : {8, 15, -1})
    {
        TestLogCapture log;
        Texture2D* texture = Keep(BuildSystemTexture(2, 2, type));
        ASSERT_NE(nullptr, texture);
        // Exactly one error is required, and it is asserted before the first entry is indexed
        // below.
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_NE(std::string::npos, log.Errors()[0].find("Explicitly handle all the GI texture types in BuildSystemTexture."));
        EXPECT_STREQ("Trelm GI (2x2)", texture->GetName());
        EXPECT_EQ(kTexFormatRGBA8, texture->GetTextureFormat());
        EXPECT_EQ(1, texture->GetStoredColorSpace());
    }
}

TEST_F(GIHelpersTests, ASizeTheDeviceRefusesGivesNull)
{
    TestLogCapture log;   // the texture's own refusal is logged by the texture
    // One size is a single texel over the limit and the other is negative, so both ends of the
    // range are covered.
    EXPECT_EQ(nullptr, BuildSystemTexture(Texture2D::kMaxSize + 1, 8, kGITextureTypeIrradiance));
    EXPECT_EQ(nullptr, BuildSystemTexture(-1, 8, kGITextureTypeAlbedo));
}

namespace
{
    // A system's data with n input points and a 6 × 4 output; no material data.
    RadiosityData SystemData(int points, bool withCore = true)
    {
        RadiosityData data;
        data.Clear();
        // The blocks come from the GEO allocator, 16-byte aligned, and belong to the returned
        // data: whoever calls this must call Destroy on it once.
        data.m_InputWorkspace = static_cast<Enlighten::InputWorkspace*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::InputWorkspace), 16, "test"));
        // The allocation is raw memory, so it is zeroed to give the fields not set here a known
        // value. The cast to void* tells the compiler that overwriting a class type bytewise is
        // intended.
        memset(static_cast<void*>(data.m_InputWorkspace), 0, sizeof(Enlighten::InputWorkspace));
        std::vector<Enlighten::InputPoint> list(size_t(points), Enlighten::InputPoint {});
        // The size is given in bytes, not points: n points are n * sizeof(InputPoint).
        Enlighten::SetBlockData(data.m_InputWorkspace->m_Points, list.data(), int32_t(list.size() * sizeof(Enlighten::InputPoint)));
        if (withCore)
        {
            data.m_SystemCore = static_cast<Enlighten::RadSystemCore*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::RadSystemCore), 16, "test"));
            memset(static_cast<void*>(data.m_SystemCore), 0, sizeof(Enlighten::RadSystemCore));
            data.m_SystemCore->m_OutputWidth = 6;
            data.m_SystemCore->m_OutputHeight = 4;
        }
        return data;
    }
}

TEST(GISystemTextureSizeTests, TheInputWorkspaceIsTheSmallestNearSquareHoldingItsPoints)
{
    struct Case { int points; int32_t width; int32_t height; };
    // For 10 points the width is truncate(3.16) = 3 and the height truncate(10 / 3 + 1) = 4, which
    // gives 12 places. The added 1 means that an exact square gets a further row: 16 points take 4
    // x 5, the same as 17.
    for (const Case& c : {Case {10, 3, 4}, Case {1, 1, 2}, Case {3, 1, 4}, Case {4, 2, 3}, Case {16, 4, 5}, Case {17, 4, 5}})
    {
        SCOPED_TRACE(c.points);
        RadiosityData data = SystemData(c.points);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GetSystemTextureSize(data, kGITextureTypeInputWorkspace, width, height));
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        EXPECT_GE(width * height, c.points);
        data.Destroy();
    }
}

TEST(GISystemTextureSizeTests, OutputKindsTakeTheCoresSizeAndKindsWithoutTheirDataHaveNone)
{
    RadiosityData data = SystemData(2);
    for (int type : {kGITextureTypeCharting, kGITextureTypeIrradiance, kGITextureTypeRealtimeDirectionality})
    {
        int32_t width = 0, height = 0;
        EXPECT_TRUE(GetSystemTextureSize(data, type, width, height)) << type;
        EXPECT_EQ(6, width);
        EXPECT_EQ(4, height);
    }
    // These kinds must fail although the core is present, so its size is no fallback for them. The
    // int casts give the braced list a single type, which the loop needs once plain numbers stand
    // beside enumerators.
    int32_t width = -1, height = -1;
    // Albedo and emission need material data to make their texture data from.
    for (int type : {int(kGITextureTypeAlbedo), int(kGITextureTypeEmissive), int(kGITextureTypeBaked), int(kGITextureTypeBakedAlbedo), 8, 99})
        EXPECT_FALSE(GetSystemTextureSize(data, type, width, height)) << type;
    data.Destroy();

    // Without a core the output kinds have no size, while the input workspace still has one
    // because its size comes from the points alone.
    RadiosityData coreless = SystemData(2, false);
    EXPECT_FALSE(GetSystemTextureSize(coreless, kGITextureTypeIrradiance, width, height));
    EXPECT_TRUE(GetSystemTextureSize(coreless, kGITextureTypeInputWorkspace, width, height));
    coreless.Destroy();
}
