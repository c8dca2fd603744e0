#include "Runtime/GI/GIHelpers.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class GIHelpersTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            GetGraphicsCaps().maxTextureSize = 4096;
            for (uint32_t& word : GetGraphicsCaps().formatCaps)
                word |= kFormatUsageSample;
        }
        void SetRGB9e5(bool supported)
        {
            uint32_t& word = GetGraphicsCaps().formatCaps[kFormatRGB9E5_UFloat];
            word = supported ? (word | kFormatUsageSample) : (word & ~uint32_t(kFormatUsageSample));
        }
    };
}

TEST_F(GIHelpersTests, EveryKindGetsItsSuffixFormatColourSpaceLightmapFormatAndFilter)
{
    struct Case { int type; bool rgb9e5; const char* suffix; int format; int colorSpace; int lightmapFormat; uint32_t flags; bool point; };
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
        TestLogCapture log;
        Texture2D* texture = Keep(BuildSystemTexture(6, 4, c.type));
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(std::string("Trelm GI (6x4)") + c.suffix, texture->GetName());
        EXPECT_EQ(c.format, texture->GetTextureFormat());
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
        for (uint64_t i = 0; i < store->GetDataSize(); ++i)
            ASSERT_EQ(0, store->GetData()[i]) << i;
    }
}

TEST_F(GIHelpersTests, AValueThatIsNoKindIsLoggedAndGetsAPlainTexture)
{
    for (int type : {8, 15, -1})
    {
        TestLogCapture log;
        Texture2D* texture = Keep(BuildSystemTexture(2, 2, type));
        ASSERT_NE(nullptr, texture);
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
    EXPECT_EQ(nullptr, BuildSystemTexture(Texture2D::kMaxSize + 1, 8, kGITextureTypeIrradiance));
    EXPECT_EQ(nullptr, BuildSystemTexture(-1, 8, kGITextureTypeAlbedo));
}
