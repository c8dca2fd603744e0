// Shadow-map sizes, limits and formats against the capability record: the spot, point and
// directional sizes of the resolution levels, custom resolutions, the video-memory columns and
// the format choice.
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Vector2.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Copies the capability record before each test and writes the copy back afterwards, so a test
    // can change limits or format support without affecting the tests that run after it.
    class ShadowMapSizeTests : public ::testing::Test
    {
    protected:
        // The copy is taken in the initialiser list, before the body overwrites the limits; taken
        // any later it would hold the test's own values.
        ShadowMapSizeTests() : m_Saved(GetGraphicsCaps())
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 8192;
            caps.maxCubeMapSize = 8192;
            caps.videoMemoryMB = 1024.0f;
        }
        ~ShadowMapSizeTests() override { GetGraphicsCaps() = m_Saved; }

        GraphicsCaps m_Saved;
    };
}

TEST_F(ShadowMapSizeTests, SizesAndLimitsTable)
{
    struct Case
    {
        const char* what;
        // Feeds videoMemoryMB. Rows without a custom size at 256 or 479 expect half the limit that
        // holds at 1024, while 0 expects the same limit as 1024.
        float videoMemory;
        int32_t maxRenderTexture;
        int32_t type;
        // Camera size in pixels. Directional rows scale the longer side: 3.8 x 1136 = 4316.8 would
        // round up to 8192, so 4096 and 2048 are the limits at 1024 and 256 MB. At 4 x 4, 15.2
        // rounds up to 16 and three halvings would leave 2, so 32 is the floor.
        int32_t width, height;
        // Fraction of the camera that the light covers. The larger component counts for the point
        // row with (0.3, 0.1), which is 300 pixels and rounds up to 512. Values of 1 or 2 push
        // spot and point lights past their limits.
        Vector2f extent;
        // Number of halvings, counted down from level 3: level 1 is a shift of 2, which turns 256
        // into 64.
        int32_t shift;
        // -1 asks for a computed size. 3000 rounds up to 4096 and escapes both the shift of 3 and
        // the lower limit at 256 MB, but not maxRenderTextureSize, which brings it down to 2048.
        int32_t custom;
        int32_t size;
    };
    // A 1000 x 1000 camera: an extent of (0.1, 0.06) covers 100 x 60 pixels.
    const Case cases[] = {
        { "spot 100 x 60 at level 3", 1024, 8192, kLightSpot, 1000, 1000, Vector2f(0.1f, 0.06f), 0, -1, 256 },
        { "spot 100 x 60 at level 1", 1024, 8192, kLightSpot, 1000, 1000, Vector2f(0.1f, 0.06f), 2, -1, 64 },
        { "tiny spot", 1024, 8192, kLightSpot, 1000, 1000, Vector2f(0.001f, 0.001f), 0, -1, 16 },
        { "spot past its limit, 480 MB or more", 1024, 8192, kLightSpot, 1000, 1000, Vector2f(1.0f, 1.0f), 0, -1, 2048 },
        { "spot past its limit below 480 MB", 256, 8192, kLightSpot, 1000, 1000, Vector2f(1.0f, 1.0f), 0, -1, 1024 },
        { "spot with no video memory reported", 0, 8192, kLightSpot, 1000, 1000, Vector2f(1.0f, 1.0f), 0, -1, 2048 },
        { "point 300 pixels", 1024, 8192, kLightPoint, 1000, 1000, Vector2f(0.3f, 0.1f), 0, -1, 512 },
        { "point past its limit, 480 MB or more", 1024, 8192, kLightPoint, 1000, 1000, Vector2f(2.0f, 2.0f), 0, -1, 1024 },
        { "point past its limit below 480 MB", 479, 8192, kLightPoint, 1000, 1000, Vector2f(2.0f, 2.0f), 0, -1, 512 },
        { "tiny point", 1024, 8192, kLightPoint, 1000, 1000, Vector2f(0.0f, 0.0f), 0, -1, 16 },
        // 3.8 x 480 = 1824 -> 2048.
        { "directional on 320 x 480", 1024, 8192, kLightDirectional, 320, 480, Vector2f(1.0f, 1.0f), 0, -1, 2048 },
        { "directional on 320 x 480 at level 2", 1024, 8192, kLightDirectional, 320, 480, Vector2f(1.0f, 1.0f), 1, -1, 1024 },
        { "directional on 1136 x 640 below 480 MB", 256, 8192, kLightDirectional, 1136, 640, Vector2f(1.0f, 1.0f), 0, -1, 2048 },
        { "directional on 1136 x 640", 1024, 8192, kLightDirectional, 1136, 640, Vector2f(1.0f, 1.0f), 0, -1, 4096 },
        { "directional at level 0 on a tiny camera", 1024, 8192, kLightDirectional, 4, 4, Vector2f(1.0f, 1.0f), 3, -1, 32 },
        { "custom 3000", 256, 8192, kLightSpot, 1000, 1000, Vector2f(0.1f, 0.1f), 3, 3000, 4096 },
        { "custom 3000 on a 2048 device", 1024, 2048, kLightDirectional, 1000, 1000, Vector2f(0.1f, 0.1f), 0, 3000, 2048 },
        { "area light", 1024, 8192, kLightRectangle, 1000, 1000, Vector2f(1.0f, 1.0f), 0, -1, 128 },
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = c.videoMemory;
        caps.maxRenderTextureSize = c.maxRenderTexture;
        // EXPECT_EQ lets the later rows run after a mismatch, and the streamed name tells which
        // row failed.
        EXPECT_EQ(c.size, CalculateShadowMapSize(c.width, c.height, c.type, c.extent, c.shift, c.custom)) << c.what;
    }
    // The last row left maxRenderTextureSize at 8192, so 16384 shows that this limit is not cut
    // down to the device's texture size.
    EXPECT_EQ(16384, GetMaxShadowMapSize(kLightDisc, -1, 0));
    // Zero stays zero, exact powers of two stay as they are, and 200 goes up to 256.
    EXPECT_EQ(0, NextShadowPowerOfTwo(0));
    EXPECT_EQ(1, NextShadowPowerOfTwo(1));
    EXPECT_EQ(256, NextShadowPowerOfTwo(200));
    EXPECT_EQ(256, NextShadowPowerOfTwo(256));
}

TEST_F(ShadowMapSizeTests, FormatsByDepthComparisonAndRenderSupport)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool shadowMaps;
        // A point light gets the comparison format when this and shadowMaps are both true; with
        // either one false the point rows fall back to a colour format. The spot row does without
        // cubes.
        bool depthCubes;
        // Formats given render support. Rows that list two fix the order of choice: RGBA8 goes
        // before R16, and so does RG32.
        std::vector<uint32_t> renderable;
        uint32_t format;
    };
    const Case cases[] = {
        { "spot with comparison maps", kLightSpot, true, false, {}, kFormatShadowAuto },
        { "directional without", kLightDirectional, false, false, {}, kFormatDepthAuto },
        { "point with comparison cubes", kLightPoint, true, true, {}, kFormatShadowAuto },
        { "point, RGBA8 renderable", kLightPoint, true, false, { kFormatRGBA8_UNorm, kFormatR16_SFloat }, kFormatRGBA8_UNorm },
        { "point, floats only", kLightPoint, false, false, { kFormatR16_SFloat, kFormatRG32_SFloat }, kFormatRG32_SFloat },
        { "point, half float only", kLightPoint, false, true, { kFormatR16_SFloat }, kFormatR16_SFloat },
        { "point, nothing renderable", kLightPoint, false, false, {}, 0 },
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = c.shadowMaps;
        caps.hasRenderToDepthCube = c.depthCubes;
        // Support set by one row stays in the shared record; without this reset the RGBA8 of an
        // earlier row would also win in the float rows.
        for (uint32_t format : { kFormatRGBA8_UNorm, kFormatR32_SFloat, kFormatRG32_SFloat, kFormatR16_SFloat })
            caps.formatCaps[format] = 0;
        for (uint32_t format : c.renderable)
            caps.formatCaps[format] = kFormatUsageRender | kFormatUsageSample;
        EXPECT_EQ(c.format, ChooseShadowMapFormat(c.type)) << c.what;
    }
}
