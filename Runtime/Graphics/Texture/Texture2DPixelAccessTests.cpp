// Texture2D pixel access: the access check's texts, single pixels under both wrap rules, the
// rectangle writer on a shared store, whole levels of block formats, the 32-bit writer's count
// check, read-back clipping and its format check, and the attenuation ramp.

#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageHooks.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The capability limits set here are process-wide state read through GetGraphicsCaps(), so
    // they are set again before each test rather than once. Tests then adjust single formats on
    // top of them, as the read-back test does with an extra bit for RGBA8.
    class Texture2DPixelAccessTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            for (uint32_t& word : GetGraphicsCaps().formatCaps)
                word |= 1u; // sampled: half and float textures can be made
        }
        // The hooks are set through a free function and outlive a test, so they are reset to an
        // empty set here. Without that, the decoder installed by the block format test would still
        // answer in whichever test runs next.
        void TearDown() override
        {
            TextureTestFixture::TearDown();
            SetImageHooks({});
        }
        // A mipCount of 1 makes a texture without the mip chain flag; any other value sets the
        // flag, and the tests pass -1 to leave the number of levels to InitTexture. The name
        // matters because the access errors quote it. A failed init is recorded but does not stop
        // the test, as EXPECT carries on.
        Texture2D* Make(int width, int height, int format, int mipCount = 1)
        {
            Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
            EXPECT_TRUE(texture->InitTexture(width, height, format, mipCount != 1 ? Texture2D::kMipChain : 0, 1, mipCount, nullptr));
            texture->SetName("tex");
            return texture;
        }
    };

    // Components of exactly 0 and 1 become the bytes 0 and 255, so the tests can compare without a
    // rounding tolerance.
    const ColorRGBAf kRed(1, 0, 0, 1);

    TEST_F(Texture2DPixelAccessTests, AccessCheckNamesWhyTheCopyCannotBeRead)
    {
        Texture2D* noData = Make(4, 4, kTexFormatRGBA8);
        noData->ReleaseTextureData();
        // This texture has both reasons to fail, no data and not readable. The second expected
        // text shows that the readable flag decides the message when both apply.
        Texture2D* unreadable = Make(4, 4, kTexFormatRGBA8);
        unreadable->ReleaseTextureData();
        unreadable->SetIsReadable(false);

        TestLogCapture log;
        EXPECT_FALSE(CheckPixelAccess(*noData));
        // The second error comes from this call, not from CheckPixelAccess directly, which shows
        // that the sampler runs the same check before it returns its fallback colour.
        const ColorRGBAf sample = GetPixelBilinear(*unreadable, 0, 0.5f, 0.5f);
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), sample);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("Texture 'tex' has no data", errors[0]);
        EXPECT_EQ("Texture 'tex' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
                  "Texture Import Settings.",
            errors[1]);
    }

    TEST_F(Texture2DPixelAccessTests, SetPixelOnAnUndefinedImageIsRefused)
    {
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        const int updates = texture->GetUpdateCount();
        TestLogCapture log;
        // Make creates one image, so 0 is the last valid index and 1 is the first one refused. The
        // update count is taken beforehand to show that the refusal does not mark the texture as
        // changed.
        SetPixel(*texture, 1, 0, 0, kRed);
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("SetPixel called on an undefined image (valid values are 0 - 0", log.Errors()[0]);
        EXPECT_EQ(updates, texture->GetUpdateCount());
    }

    TEST_F(Texture2DPixelAccessTests, SetPixelOutsideTheRowFollowsTheWrapMode)
    {
        // With a width of 4, x = -1 repeats to -1 + 4 = 3 and clamps to 0, so the two modes write
        // different texels.
        struct Case { int wrap; int expectedX; };
        for (const Case& c : { Case{ TextureSettings::kWrapRepeat, 3 }, Case{ TextureSettings::kWrapClamp, 0 } })
        {
            Texture2D* texture = Make(4, 1, kTexFormatRGBA8);
            // Zeroing all 4 x 1 x 4 = 16 bytes first means a red byte of 255 can come from the
            // write alone.
            std::memset(texture->GetSharedTextureData()->GetData(), 0, 16);
            texture->GetSettingsForWriting().m_WrapU = c.wrap;
            // Read after the wrap mode is changed, so the difference checked below belongs to
            // SetPixel alone. One call raises the count by exactly 2.
            const int updates = texture->GetUpdateCount();
            SetPixel(*texture, 0, -1, 0, kRed);
            const uint8_t* pixels = texture->GetSharedTextureData()->GetData();
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(x == c.expectedX ? 255 : 0, pixels[x * 4]) << "wrap " << c.wrap << " x " << x;
            EXPECT_EQ(updates + 2, texture->GetUpdateCount());
        }
    }

    TEST_F(Texture2DPixelAccessTests, SetPixelsLeavesATextureSharingTheStoreUnchanged)
    {
        Texture2D* first = Make(2, 2, kTexFormatRGBA8);
        std::memset(first->GetSharedTextureData()->GetData(), 7, 16);
        Texture2D* second = Make(2, 2, kTexFormatRGBA8);
        ASSERT_TRUE(second->SetSharedTextureData(first->GetSharedTextureData()));
        // Both textures now point at this store. The pointer is kept so the test can tell which of
        // them moved away: the written texture must get a new store, while the other keeps this
        // one with its bytes of 7.
        SharedTextureData* shared = first->GetSharedTextureData();

        const ColorRGBAf colors[4] = { kRed, kRed, kRed, kRed };
        SetPixels(*first, 0, 0, 2, 2, 4, colors, 0, 0);

        EXPECT_NE(shared, first->GetSharedTextureData());
        EXPECT_EQ(shared, second->GetSharedTextureData());
        EXPECT_EQ(7, second->GetSharedTextureData()->GetData()[0]);
        EXPECT_EQ(255, first->GetSharedTextureData()->GetData()[0]);
    }

    TEST_F(Texture2DPixelAccessTests, SetPixelsRefusesBadLevelsAndImages)
    {
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8);
        const ColorRGBAf colors[1] = { kRed };
        TestLogCapture log;
        SetPixels(*texture, 0, 0, 1, 1, 1, colors, 1, 0);
        SetPixels(*texture, 0, 0, 1, 1, 1, colors, 0, 2);
        // The level and the image are both invalid here, yet just two errors are expected from the
        // three calls. A rectangle of zero width returns before either index is checked.
        SetPixels(*texture, 0, 0, 0, 1, 1, colors, 5, 5);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("Invalid mip level", errors[0]);
        EXPECT_EQ("SetPixels called on an undefined image (valid values are 0 - 0", errors[1]);
    }

    TEST_F(Texture2DPixelAccessTests, GetPixelsReadsTheRectangleOfTheLevel)
    {
        Texture2D* texture = Make(4, 4, kTexFormatRGBA8, -1);
        ImageReference level1;
        ASSERT_TRUE(texture->GetImageReference(level1, 0, 1));
        // Level 1 is 2 x 2 with 4 bytes a pixel, and each byte holds ten times its offset. Row 1
        // starts at byte 8, so its first red is 80, and its last alpha is byte 15, giving 150.
        for (int i = 0; i < 2 * 2 * 4; ++i)
            level1.GetImageData()[i] = uint8_t(i * 10);
        ColorRGBA32 out[2];
        EXPECT_TRUE(GetPixels32Rect(*texture, 0, 1, 2, 1, 1, out, 0));
        EXPECT_EQ(80, out[0].r);
        EXPECT_EQ(150, out[1].a);
        TestLogCapture log;
        // A 4 x 4 chain has the sizes 4, 2 and 1, so level 2 is the last and 3 is one past it.
        EXPECT_FALSE(GetPixels32Rect(*texture, 0, 0, 1, 1, 3, out, 0));
        ColorRGBAf floats[1];
        EXPECT_FALSE(GetPixels(*texture, 0, 0, 1, 1, 0, floats, 1));
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("Invalid mip level", errors[0]);
        EXPECT_EQ("GetPixels called on an undefined image (valid values are 0 - 0", errors[1]);
    }

    // Fills the whole destination with one byte value, so a test can see how far a decode reached
    // without real block data. Destinations other than RGBA8 are refused. The cast comes first in
    // the product so that the byte count is computed in size_t, not int.
    bool FillDecoder(int, int destinationFormat, int, int, const uint8_t*, size_t, int destinationWidth, int destinationHeight, uint8_t* destination)
    {
        if (destinationFormat != kTexFormatRGBA8)
            return false;
        std::memset(destination, 0x42, size_t(destinationWidth) * destinationHeight * 4);
        return true;
    }

    TEST_F(Texture2DPixelAccessTests, GetPixels32OfASmallBlockLevelNeedsTheMinimumBlockSize)
    {
        SetImageHooks({ &FillDecoder });
        Texture2D* texture = Make(32, 8, kTexFormatETC2_RGBA8, -1);
        ASSERT_EQ(4, texture->GetMipmapCount()); // level 3 is 4 x 1
        std::vector<ColorRGBA32> colors(16, ColorRGBA32(0, 0, 0, 0));
        TestLogCapture log;
        // Four pixels would hold the nominal 4 x 1 level, but the height is raised to the block's
        // 4 rows, so 16 are needed. Checking the last of the 16 after the second call shows the
        // decode covers the raised size.
        EXPECT_FALSE(GetPixels32(*texture, 3, colors.data(), 4));
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("GetPixels32 failed: insufficent pixel buffer size (4), must be at least 4 x 4", log.Errors()[0]);
        EXPECT_TRUE(GetPixels32(*texture, 3, colors.data(), 16));
        EXPECT_EQ(0x42, colors[15].a);
    }

    TEST_F(Texture2DPixelAccessTests, GetPixels32OfAnUncompressedLevelConvertsToRGBA)
    {
        Texture2D* texture = Make(2, 1, kTexFormatARGB8);
        // ARGB8 stores alpha first, so the bytes 1, 2, 3, 4 are a = 1, r = 2, g = 3, b = 4, and
        // the converted pixel reads 2, 3, 4, 1.
        const uint8_t argb[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        std::memcpy(texture->GetSharedTextureData()->GetData(), argb, 8);
        ColorRGBA32 colors[2];
        ASSERT_TRUE(GetPixels32(*texture, 0, colors, 2));
        EXPECT_EQ(ColorRGBA32(2, 3, 4, 1), colors[0]);
        EXPECT_EQ(ColorRGBA32(6, 7, 8, 5), colors[1]);
        TestLogCapture log;
        EXPECT_FALSE(GetPixels32(*texture, 0, colors, 1));
        EXPECT_EQ("GetPixels32 failed: insufficent pixel buffer size (1), must be at least 2 x 1", log.Errors().at(0));
    }

    TEST_F(Texture2DPixelAccessTests, SetPixels32ChecksFormatAndCount)
    {
        Texture2D* texture = Make(16, 16, kTexFormatRGBA8);
        std::memset(texture->GetSharedTextureData()->GetData(), 0, 16 * 16 * 4);
        std::vector<ColorRGBA32> colors(256, ColorRGBA32(9, 9, 9, 9));
        Texture2D* half = Make(4, 4, kTexFormatRGBA16Float);
        // Stops the test if the texture was made in a different format, since the format error
        // expected below would then mean nothing.
        ASSERT_EQ(kTexFormatRGBA16Float, half->GetTextureFormat());

        TestLogCapture log;
        // One short of 16 x 16 = 256. The count must match exactly, and the first byte staying 0
        // shows that no partial write takes place.
        SetPixels32(*texture, 0, colors.data(), 255);
        EXPECT_EQ(0, texture->GetSharedTextureData()->GetData()[0]);
        // 16 is the right count for 4 x 4, so the format alone can cause this refusal.
        SetPixels32(*half, 0, colors.data(), 16);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("SetPixels32 called with invalid number of pixels in the array", errors[0]);
        EXPECT_EQ("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on GraphicsFormat RGBA16 SFloat (48)", errors[1]);

        SetPixels32(*texture, 0, colors.data(), 256);
        EXPECT_EQ(9, texture->GetSharedTextureData()->GetData()[16 * 16 * 4 - 1]);
    }

    TEST_F(Texture2DPixelAccessTests, ReadPixelsClipsANegativeSourceAndChecksTheFormat)
    {
        Texture2D* texture = Make(128, 8, kTexFormatRGBA8);
        // Bit 8 is what lets RGBA8 pass the read-back format check. The half float texture below
        // does not get it and is refused.
        GetGraphicsCaps().formatCaps[GetGraphicsFormat(kTexFormatRGBA8, false)] |= 1u << 8;
        m_Device.BeginFrame();
        m_Device.ClearCalls();
        // The 10 columns left of the target are cut off: x goes from -10 to 0 and the width from
        // 100 to 90. The destination x stays 0 in the recorded call.
        ReadPixels(*texture, 0, -10, 0, 100, 4, 0, 0, 0);
        EXPECT_EQ(1, m_Device.Count("ReadPixels"));
        bool found = false;
        for (const std::string& call : m_Device.Calls())
            found = found || call == "ReadPixels 0 0 90 4 0 0";
        EXPECT_TRUE(found);

        Texture2D* unreadable = Make(8, 8, kTexFormatRGBA16Float);
        TestLogCapture log;
        ReadPixels(*unreadable, 0, 0, 0, 8, 8, 0, 0, 0);
        // The texture is 128 wide, so destination x = 128 is the first column outside it.
        ReadPixels(*texture, 0, 0, 0, 8, 8, 128, 0, 0);
        ReadPixels(*texture, 0, 0, 0, -1, 8, 0, 0, 0);
        ReadPixels(*texture, 3, 0, 0, 1, 1, 0, 0, 0);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(4u, errors.size());
        EXPECT_EQ("Texture2D: Unsupported texture format for ReadPixels (RGBA16 SFloat, 17). Use SystemInfo.IsFormatSupported(format, "
                  "FormatUsage.ReadPixels) to check supported formats",
            errors[0]);
        EXPECT_EQ("Trying to read pixels out of bounds", errors[1]);
        EXPECT_EQ("Negative read pixels rectangle width", errors[2]);
        EXPECT_EQ("ReadPixels called on undefined image 3 (valid values are 0 - 0", errors[3]);
        // Still the single call from the clipped read, so none of the four refused reads reached
        // the device.
        EXPECT_EQ(1, m_Device.Count("ReadPixels"));
        m_Device.EndFrame();
    }

    TEST_F(Texture2DPixelAccessTests, AttenuationRampStartsAtOneAndEndsAtZero)
    {
        struct Case { uint32_t graphicsFormat; TexelWriter writer; };
        const Case cases[] = {
            { GetGraphicsFormat(kTexFormatR16, false), &WriteAttenuation16 },
            { GetGraphicsFormat(kTexFormatAlpha8, false), &WriteAttenuation8 },
            { GetGraphicsFormat(kTexFormatR16Float, false), &WriteAttenuationHalf },
        };
        for (const Case& c : cases)
        {
            Texture2D* texture = Keep(CreateFilledTexture("ramp", 1024, 1, c.graphicsFormat, c.writer, false));
            EXPECT_EQ(125u, texture->GetHideFlags());
            EXPECT_EQ(0, texture->GetSettings().m_Aniso);
            const uint8_t* pixels = texture->GetSharedTextureData()->GetData();
            const int bytes = GetBytesPerPixelForTextureFormat(texture->GetTextureFormat());
            uint16_t first = 0;
            // Starts with all bits set, so a final 0 must have come from the texture and not from
            // the initial value.
            uint16_t last = 0xFFFF;
            std::memcpy(&first, pixels, bytes);
            std::memcpy(&last, pixels + 1023 * bytes, bytes);
            // A one-byte format overwrites just the low byte on a little-endian machine; the high
            // byte of last would still be 0xFF without the mask.
            if (bytes == 1)
            {
                first &= 0xFF;
                last &= 0xFF;
            }
            // The half writer stores 1.0 as a float bit pattern, so it is converted before
            // comparing, while the integer formats hold their maximum. Zero has all bits clear in
            // all three formats, so the last texel needs no such split.
            if (c.writer == &WriteAttenuationHalf)
                EXPECT_EQ(1.0f, HalfToFloat(first));
            else
                EXPECT_EQ(bytes == 2 ? 65535 : 255, first);
            EXPECT_EQ(0, last);
        }
        // At 0.64 the fade has not yet begun: 1 + 25 * 0.64 = 17. The next value, 0.82, lies
        // halfway between 0.64 and 1, so the ramp is halved there. Past 1 the result stays 0 and
        // does not turn negative.
        EXPECT_NEAR(1.0f / 17.0f, LightAttenuation(0.64f), 1e-6f);
        EXPECT_NEAR(1.0f / (1.0f + 25.0f * 0.82f) * 0.5f, LightAttenuation(0.82f), 1e-6f);
        EXPECT_EQ(0.0f, LightAttenuation(1.5f));
    }
}
