/*
 * Checks where bound outputs land in a shared atlas, how bindings are counted and given back, and
 * which requests are refused. The fixture builds a small scene mapping and an empty atlas map;
 * tests bind fresh systems against them and read the texels and flags straight from the record's
 * textures. Two tests take away sampling of RGB9e5 to reach the RGBM path, one of them comparing
 * the kit's packing with the engine's decode range.
 */
#include "Runtime/GI/Enlighten/AtlasBinding.h"

#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/KitMath.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Gives a repeatable hash per small number; both halves depend on v, so different numbers give
    // different hashes.
    Hash128 H(uint64_t v) { Hash128 h; h.first = v; h.second = v * 3 + 1; return h; }

    // One 8 × 8 atlas holding systems 1 at (0, 0) and 2 at (4, 2); system 3 names no atlas.
    class AtlasBindingTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            AllowSampledTextures();
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 8;
            atlas.atlasHash = H(100);
            m_Mapping.m_SystemAtlases.push_back(atlas);
            AddSystem(H(1), 0, 0, 0);
            AddSystem(H(2), 0, 4, 2);
            // Index 5 lies past the single atlas in the list, so the system is found but its atlas
            // is not.
            AddSystem(H(3), 5, 0, 0);
        }
        void TearDown() override
        {
            for (auto& entry : m_Atlases)
            {
                // The map holds plain pointers, so the records are released by hand. The count is
                // zeroed first because a test that stops at a failed ASSERT may leave bindings
                // outstanding.
                entry.second->bindingCount = 0;
                ReleaseAtlasTextureRecord(entry.second);
            }
            m_Atlases.clear();
            TextureTestFixture::TearDown();
        }
        void AddSystem(const Hash128& hash, int32_t atlasIndex, int32_t x, int32_t y)
        {
            EnlightenSystemInformation system;
            system.inputSystemHash = hash;
            // Adding 50 gives 51 to 53 for the three systems, clear of the system hashes 1 to 3
            // and the atlas hash 100.
            system.radiositySystemHash = H(hash.first + 50);
            system.atlasIndex = atlasIndex;
            system.atlasOffsetX = x;
            system.atlasOffsetY = y;
            m_Mapping.m_Systems.push_back(system);
        }
        // A system that is never added to a kit: only its bindings and GPU textures matter here.
        static AtlasedSystem* NewSystem() { return GEO_NEW(AtlasedSystem, "AtlasedSystem"); }
        static uint8_t* ImageOf(int32_t instanceID) { return FindAtlasTexture(instanceID)->GetSharedTextureData()->GetData(); }

        EnlightenSceneMapping m_Mapping;
        AtlasTextureMap m_Atlases;
    };

    struct RGBImage
    {
        RGBImage(int32_t width, int32_t height, uint32_t first)
        {
            texture = Geo::GeoRGBXTexture::Create();
            texture->SetSize(width, height);
            // Texels count upwards row by row, so a value tells its source position: in a 4 × 2
            // image starting at 0x1000, row 1, column 3 holds 0x1007.
            for (int32_t i = 0; i < width * height; ++i)
                texture->GetTexels()[i] = first + uint32_t(i);
        }
        ~RGBImage() { texture->Release(); }
        Geo::GeoRGBXTexture* texture;
    };
}

TEST_F(AtlasBindingTests, TwoSystemsShareOneRecordAndWriteTheirOwnRectangles)
{
    RGBImage rgb1(4, 2, 0x1000), rgb2(4, 2, 0x2000);
    AtlasedSystem* a = NewSystem();
    AtlasedSystem* b = NewSystem();
    // Indexed by system, then by output.
    SystemOutputBinding bindings[2][2];
    for (int output = 0; output < 2; ++output)
    {
        bindings[0][output] = BindSystemOutput(m_Atlases, m_Mapping, H(1), 4, 2, rgb1.texture, *a, output);
        bindings[1][output] = BindSystemOutput(m_Atlases, m_Mapping, H(2), 4, 2, rgb2.texture, *b, output);
    }
    ASSERT_EQ(1u, m_Atlases.size());
    AtlasTextureRecord* record = m_Atlases.begin()->second;
    EXPECT_EQ(record, a->GetAtlasRecord());
    EXPECT_EQ(record, b->GetAtlasRecord());
    // The record starts at 1 for the call that creates it, and the other three calls add one each.
    EXPECT_EQ(4, record->bindingCount.load());

    Texture2D* irradiance = FindAtlasTexture(record->textures[0]);
    ASSERT_NE(nullptr, irradiance);
    EXPECT_EQ(kTexFormatRGB9E5Float, irradiance->GetTextureFormat());
    EXPECT_STREQ("Trelm GI (8x8) Irradiance RGB9e5", irradiance->GetName());
    ASSERT_NE(nullptr, FindAtlasTexture(record->textures[1]));
    ASSERT_NE(nullptr, FindAtlasTexture(record->textures[2]));
    // image + 4·s·y + 4·x, pitch 4·s, in each output's own texture.
    for (int output = 0; output < 2; ++output)
    {
        uint8_t* image = ImageOf(record->textures[output]);
        EXPECT_EQ(image, bindings[0][output].data);
        // System 2 sits at (4, 2), so its first texel is 64 + 16 = 80 bytes into the image.
        EXPECT_EQ(image + 4 * 8 * 2 + 4 * 4, bindings[1][output].data);
        EXPECT_EQ(32, bindings[0][output].rowPitch);
        EXPECT_EQ(32, bindings[1][output].rowPitch);
    }
    // The RGB images went to texture 2 at each system's place; the rest stays zero.
    const uint32_t* systemImage = reinterpret_cast<const uint32_t*>(ImageOf(record->textures[2]));
    EXPECT_EQ(0x1000u, systemImage[0]);
    EXPECT_EQ(0x1007u, systemImage[8 + 3]);
    EXPECT_EQ(0x2000u, systemImage[8 * 2 + 4]);
    // Last texel of system 2's 4 × 2 rectangle: atlas row 3, column 7. The check after it reads
    // row 4, just below the rectangle.
    EXPECT_EQ(0x2007u, systemImage[8 * 3 + 7]);
    EXPECT_EQ(0u, systemImage[8 * 4]);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(1, record->needsUpload[t].load()) << t;
    // Binding makes the irradiance texture but solves nothing, so it has no content yet; the
    // system image was filled during the bind.
    EXPECT_EQ(0, record->hasContent[0].load());
    EXPECT_EQ(1, record->hasContent[2].load());

    a->Release();
    // One system gives back two bindings, one per output, and the record stays alive for the other
    // system.
    EXPECT_EQ(2, record->bindingCount.load());
    b->Release();
    EXPECT_EQ(0, record->bindingCount.load());
}

TEST_F(AtlasBindingTests, ASystemWithoutAnAtlasOrOutsideItGetsNoPointerAndTakesNoBinding)
{
    struct Case { const char* what; Hash128 system; int32_t width; int32_t height; };
    // System 2 starts at (4, 2) in an atlas of 8, so width 5 reaches 4 + 5 = 9 and height 7
    // reaches 2 + 7 = 9, each one texel too far.
    const Case cases[] = {
        {"not in the mapping", H(9), 4, 2},
        {"atlas index outside the atlases", H(3), 4, 2},
        {"wider than the atlas leaves", H(2), 5, 2},
        {"taller than the atlas leaves", H(2), 4, 7},
        {"an empty output", H(1), 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AtlasedSystem* system = NewSystem();
        const SystemOutputBinding binding = BindSystemOutput(m_Atlases, m_Mapping, c.system, c.width, c.height, nullptr, *system, 0);
        EXPECT_EQ(nullptr, binding.data);
        EXPECT_EQ(nullptr, system->GetAtlasRecord());
        // The refusal comes before the atlas lookup, so not even an unused record is left in the
        // map.
        EXPECT_TRUE(m_Atlases.empty());
        system->Release();
    }
}

// Without RGB9e5 the kit writes RGBM irradiance, which the realtime-lightmapped shaders and the
// GI texture view decode as rgb x alpha x the engine's realtime decode value: both must hold one
// range, or every such device shows the bounce too dark.
TEST_F(AtlasBindingTests, TheKitsRGBMIrradianceDecodesByTheEnginesRealtimeDecodeValue)
{
    uint32_t& word = GetGraphicsCaps().formatCaps[kFormatRGB9E5_UFloat];
    // Clearing just the sample bit makes the device look unable to sample RGB9e5 and leaves its
    // other usages as they were.
    word &= ~uint32_t(kFormatUsageSample);
    const float range = GetRealtimeLightmapDecodeValues().x;
    for (const float value : {0.2f, 1.0f, 3.0f, 4.5f})
    {
        // Green is half of red, so two channels that share one alpha are checked at different
        // levels. Red is in the low byte, green in the next and alpha in the top byte.
        const uint32_t packed = Enlighten::PackRGBM(value, value * 0.5f, 0.0f);
        const float alpha = float(packed >> 24) / 255.0f;
        // The tolerance grows with the value to absorb 8-bit rounding: 0.014 at 0.2 and 0.1 at
        // 4.5.
        EXPECT_NEAR(value, float(packed & 0xFF) / 255.0f * alpha * range, 0.02f * value + 0.01f) << value;
        EXPECT_NEAR(value * 0.5f, float((packed >> 8) & 0xFF) / 255.0f * alpha * range, 0.02f * value + 0.01f) << value;
    }
}

TEST_F(AtlasBindingTests, AnRGBImageLargerThanTheAtlasLeavesIsClippedAndWithoutRGB9e5TheIrradianceIsRGBM)
{
    uint32_t& word = GetGraphicsCaps().formatCaps[kFormatRGB9E5_UFloat];
    word &= ~uint32_t(kFormatUsageSample);
    RGBImage large(16, 16, 1);
    AtlasedSystem* system = NewSystem();
    // The output itself is 4 × 2 and fits, so both binds succeed; only the image is too large. It
    // is passed to both calls but copied by the one for output 1.
    const SystemOutputBinding irradiance = BindSystemOutput(m_Atlases, m_Mapping, H(2), 4, 2, large.texture, *system, 0);
    const SystemOutputBinding direction = BindSystemOutput(m_Atlases, m_Mapping, H(2), 4, 2, large.texture, *system, 1);
    ASSERT_NE(nullptr, irradiance.data);
    ASSERT_NE(nullptr, direction.data);
    AtlasTextureRecord* record = system->GetAtlasRecord();
    Texture2D* texture = FindAtlasTexture(record->textures[0]);
    EXPECT_EQ(kTexFormatRGBA8, texture->GetTextureFormat());
    EXPECT_EQ(9, texture->GetLightmapFormat());
    // RGBA8 also takes 4 bytes per texel, so the offset is the same 80 bytes as with RGB9e5.
    EXPECT_EQ(ImageOf(record->textures[0]) + 4 * 8 * 2 + 4 * 4, irradiance.data);
    // Rows 2..7 and columns 4..7 of the atlas hold the image's top-left 4 × 6 texels.
    const uint32_t* systemImage = reinterpret_cast<const uint32_t*>(ImageOf(record->textures[2]));
    EXPECT_EQ(1u, systemImage[8 * 2 + 4]);
    // Atlas row 7, column 7 is image row 5, column 3. Rows of the source are 16 wide, so its texel
    // is number 83 and holds 84.
    EXPECT_EQ(1u + 16 * 5 + 3, systemImage[8 * 7 + 7]);
    // Column 3 lies just left of the rectangle and must stay untouched.
    EXPECT_EQ(0u, systemImage[8 * 2 + 3]);
    system->Release();
}
