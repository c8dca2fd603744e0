/*
 * Checks wrapping, single-pixel, rectangle and bilinear access on tiny images whose byte values
 * reveal which pixel was used. For compressed formats the fixture installs FakeDecoder through
 * SetImageHooks; it records its calls in g_Calls and returns colours that encode the source block
 * and the position. A test can therefore tell both what was decoded and where the result was taken
 * from. The hooks and g_Calls are global, so the fixture resets them around each test. Error texts
 * are collected by a TestLogCapture that must exist before the call under test.
 */
#include "Runtime/Graphics/Image/ImagePixelAccess.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageHooks.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct DecodeCall
    {
        int format;
        int target;
        int width;
        int height;
        // Compared by address only, to show at which block a decode began.
        const void* source;
        size_t sourceSize;
    };

    // Global because the decoder is installed as a plain function and has no object to record
    // into.
    std::vector<DecodeCall> g_Calls;

    // Writes RGBA8 pixels whose red is the first byte of the pixel's source block, green its
    // column and blue its row within the decoded rectangle.
    bool FakeDecoder(int format, int target, int width, int height, const uint8_t* source, size_t sourceSize, int, int, uint8_t* destination)
    {
        // Recorded before the target check, so a refused call is counted too.
        g_Calls.push_back({format, target, width, height, source, sourceSize});
        if (target != kTexFormatRGBA8)
            return false;
        const uint8_t* blocks = static_cast<const uint8_t*>(source);
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = out + (y * width + x) * 4;
                // Blocks are 8 bytes and 4 x 4 pixels, so pixel (5, 2) of an 8-wide decode reads
                // byte 8, the start of its second block. The block stride comes from the decoded
                // width, so it matches the image only for a single block row or a full-width
                // decode.
                p[0] = blocks[(y / 4) * (width / 4) * 8 + (x / 4) * 8];
                p[1] = uint8_t(x);
                p[2] = uint8_t(y);
                p[3] = 255;
            }
        return true;
    }

    class ImagePixelAccessTests : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
        void SetUp() override
        {
            g_Calls.clear();
            SetImageHooks({ &FakeDecoder });
        }
        // Empty hooks remove the fake decoder, so it does not outlive the test that installed it.
        void TearDown() override { SetImageHooks({}); }
    };

    // A 16 x 16 ETC2 RGB image (8-byte blocks, 4 x 4 of them); block (bx, by) starts with
    // the byte 10 x by + bx.
    std::vector<uint8_t> MakeBlocks()
    {
        // Sixteen blocks of 8 bytes make 128 bytes; block (2, 1) starts at (1 * 4 + 2) * 8 = 48
        // and holds 12 there.
        std::vector<uint8_t> data(16 * 8, 0);
        for (int by = 0; by < 4; ++by)
            for (int bx = 0; bx < 4; ++bx)
                data[size_t((by * 4 + bx) * 8)] = uint8_t(10 * by + bx);
        return data;
    }

    // A 4-wide R8 row 0, 1, 2, 3 over two rows (row 1: 10..13).
    std::vector<uint8_t> MakeRows() { return {0, 1, 2, 3, 10, 11, 12, 13}; }
}

TEST_F(ImagePixelAccessTests, WrapRule)
{
    EXPECT_EQ(3, WrapImageCoordinate(-1, 4, false));
    EXPECT_EQ(0, WrapImageCoordinate(-1, 4, true));
    EXPECT_EQ(1, WrapImageCoordinate(9, 4, false));
    EXPECT_EQ(3, WrapImageCoordinate(9, 4, true));
    EXPECT_EQ(0, WrapImageCoordinate(5, 0, false));
    // More than one size below zero: adding the size once without a remainder would give -1 here.
    EXPECT_EQ(3, WrapImageCoordinate(-5, 4, false));
}

TEST_F(ImagePixelAccessTests, TexturePixelsWrapOrClamp)
{
    // Column -1 wraps to column 3 (value 3) or clamps to column 0 (value 0), and row -1 wraps to
    // row 1, whose last value is 13.
    const std::vector<uint8_t> rows = MakeRows();
    EXPECT_FLOAT_EQ(3.0f / 255, GetTexturePixel(rows.data(), 4, 2, kTexFormatR8, false, false, -1, 0).r);
    EXPECT_FLOAT_EQ(0.0f, GetTexturePixel(rows.data(), 4, 2, kTexFormatR8, true, false, -1, 0).r);
    EXPECT_FLOAT_EQ(13.0f / 255, GetTexturePixel(rows.data(), 4, 2, kTexFormatR8, false, false, 3, -1).r);

    std::vector<uint8_t> image(4 * 2, 0);
    const ImageReference reference(4, 2, 4, kTexFormatR8, image.data());
    // x = -1 wraps to column 3 and y = 5 clamps to row 1, so byte 1 * 4 + 3 = 7 is written; the
    // two flags work independently.
    SetImagePixel(reference, -1, 5, false, true, ColorRGBAf(1, 0, 0, 0));
    EXPECT_EQ(255, image[7]);
}

TEST_F(ImagePixelAccessTests, CompressedTexturePixelsDecodeOneBlock)
{
    const std::vector<uint8_t> blocks = MakeBlocks();
    // Pixel (9, 6) lies in block (2, 1), marked 10 * 1 + 2 = 12, at column 1 and row 2 of that
    // block.
    const ColorRGBAf c = GetTexturePixel(blocks.data(), 16, 16, kTexFormatETC2_RGB, false, false, 9, 6);
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ(4, g_Calls[0].width);
    EXPECT_EQ(4, g_Calls[0].height);
    // One row of four blocks takes 32 bytes, so block (2, 1) starts at 32 + 16.
    EXPECT_EQ(blocks.data() + 1 * 32 + 2 * 8, g_Calls[0].source);
    EXPECT_FLOAT_EQ(12.0f / 255, c.r);
    EXPECT_FLOAT_EQ(1.0f / 255, c.g); // column 9 is column 1 of its block
    EXPECT_FLOAT_EQ(2.0f / 255, c.b);

    TestLogCapture log;
    // Neither format decodes by region. The whole-image exception for PVRTC belongs to rectangle
    // reads, so a single pixel gives white for it as well.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetTexturePixel(blocks.data(), 16, 16, kTexFormatDXT5, false, false, 0, 0));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetTexturePixel(blocks.data(), 16, 16, kTexFormatPVRTC_RGB4, false, false, 0, 0));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Unsupported TextureFormat(12) for GetPixel operations.", log.Messages()[0]);
    EXPECT_EQ("Unsupported TextureFormat(32) for GetPixel operations.", log.Messages()[1]);
}

TEST_F(ImagePixelAccessTests, RectangleReadsDecodeOnlyTheBlocksTheyCover)
{
    const std::vector<uint8_t> blocks = MakeBlocks();
    std::vector<ColorRGBA32> colors(2 * 5);
    ASSERT_TRUE(GetImagePixels32(blocks.data(), 16, 16, kTexFormatETC2_RGB, 7, 3, 2, 5, colors.data()));
    // Columns 7..8 and rows 3..7: blocks 1..2 of block rows 0..1, one call per block row.
    ASSERT_EQ(2u, g_Calls.size());
    // Two columns need 8 decoded pixels because 7 and 8 fall on either side of a block edge.
    EXPECT_EQ(8, g_Calls[0].width);
    EXPECT_EQ(blocks.data() + 8, g_Calls[0].source);
    EXPECT_EQ(blocks.data() + 32 + 8, g_Calls[1].source);
    EXPECT_EQ(blocks.size() - 32 - 8, g_Calls[1].sourceSize); // what lies past the call's first block
    EXPECT_EQ(1, colors[0].r); // (7, 3): block (1, 0)
    EXPECT_EQ(2, colors[1].r); // (8, 3): block (2, 0)
    EXPECT_EQ(11, colors[2].r); // (7, 4): block (1, 1)
    EXPECT_EQ(12, colors[9].r); // (8, 7)

    // PVRTC only as a whole image, decoded in one call.
    g_Calls.clear();
    // Four bits a pixel, hence half a byte for each of the 64 pixels.
    std::vector<uint8_t> pvrtc(8 * 8 / 2, 0);
    std::vector<ColorRGBAf> whole(8 * 8);
    EXPECT_TRUE(GetImagePixels(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 8, 8, whole.data()));
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ(8, g_Calls[0].height);
    TestLogCapture log;
    // A 4 x 4 part is refused for PVRTC, and DXT5 decodes neither by region nor under the PVRTC
    // exception. Each refusal logs once.
    EXPECT_FALSE(GetImagePixels(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 4, 4, whole.data()));
    EXPECT_FALSE(GetImagePixels(pvrtc.data(), 8, 8, kTexFormatDXT5, 0, 0, 4, 4, whole.data()));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).", log.Messages()[1]);
}

TEST_F(ImagePixelAccessTests, RectangleReadErrors)
{
    const std::vector<uint8_t> rows = MakeRows();
    // No R8 read can yield 7, so finding it afterwards shows that the failed calls stored nothing
    // in the first element.
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(7, 7, 7, 7));
    struct Case
    {
        int x, y, w, h;
        const char* message;
    };
    // The second and third cases share x = -1; the wider one breaks the left and right bounds
    // together and pins which text survives.
    const Case cases[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, 1, 1, 2, "Texture rectangle is out of bounds (1 + 2 > 2)"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so that the count of one covers that case alone.
        TestLogCapture log;
        EXPECT_FALSE(GetImagePixels(rows.data(), 4, 2, kTexFormatR8, c.x, c.y, c.w, c.h, colors.data()));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
    }
    EXPECT_EQ(ColorRGBAf(7, 7, 7, 7), colors[0]);

    TestLogCapture log;
    // RG8 has a pixel layout, so the refusal comes from the shorter list of rectangle read
    // formats.
    EXPECT_FALSE(GetImagePixels(rows.data(), 4, 2, kTexFormatRG8, 0, 0, 1, 1, colors.data()));
    EXPECT_EQ("Unsupported TextureFormat(62) for GetPixel operations.", log.Messages()[0]);
    // The 2 x 2 block at (1, 0) covers the values 1, 2, 11 and 12 in that order.
    ASSERT_TRUE(GetImagePixels(rows.data(), 4, 2, kTexFormatR8, 1, 0, 2, 2, colors.data()));
    EXPECT_FLOAT_EQ(1.0f / 255, colors[0].r);
    EXPECT_FLOAT_EQ(12.0f / 255, colors[3].r);
}

TEST_F(ImagePixelAccessTests, RectangleWrites)
{
    std::vector<uint8_t> pixels(4 * 2 * 4, 0);
    const ColorRGBAf red(1, 0, 0, 1);
    const std::vector<ColorRGBAf> colors(4, red);
    ASSERT_TRUE(SetImagePixels(pixels.data(), 4, 2, kTexFormatRGBA8, 2, 0, 2, 2, 4, colors.data()));
    // Byte 8 is the red of pixel (2, 0) and byte 28 that of (3, 1), the first and last pixels
    // written. Byte 4 belongs to (1, 0), left of the rectangle, and must stay zero.
    EXPECT_EQ(255, pixels[8]);
    EXPECT_EQ(255, pixels[4 * 4 + 12]);
    EXPECT_EQ(0, pixels[4]);

    struct Case
    {
        int format, x, y, w, h, count;
        const char* message;
    };
    // A count of 4 matches the real length of colors. The 2 x 3 case needs 6 colours and also
    // exceeds the height of 2, which shows that the array size is reported ahead of the bounds.
    const Case cases[] = {
        {kTexFormatDXT1, 0, 0, 1, 1, 4, "Unsupported TextureFormat(10) for SetPixel operations."},
        {kTexFormatRGBA8, 0, 0, -1, 1, 4, "Width and height must be positive"},
        {kTexFormatRGBA8, 0, 0, 2, 3, 4, "Array size must be at least width*height"},
        {kTexFormatRGBA8, 3, 0, 2, 1, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA8, 0, 0, 1, 1, 4, "Unsupported TextureFormat(14) for SetPixel operations."},
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        EXPECT_FALSE(SetImagePixels(pixels.data(), 4, 2, c.format, c.x, c.y, c.w, c.h, c.count, colors.data()));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
    }
}

TEST_F(ImagePixelAccessTests, BilinearSamples)
{
    // For the first sample row 0 blends to 1.5 and row 1 to 11.5, and halfway between them is 6.5.
    const std::vector<uint8_t> rows = MakeRows();
    // u = 0.375 of 4 is x 1.5; v = 0.25 of 2 is y 0.5: between 1, 2, 11 and 12.
    EXPECT_FLOAT_EQ(6.5f / 255, GetImagePixelBilinear(rows.data(), 4, 2, kTexFormatR8, false, false, 0.375f, 0.25f).r);
    // Past the right edge: wraps to column 0 unless clamped.
    EXPECT_FLOAT_EQ(1.5f / 255, GetImagePixelBilinear(rows.data(), 4, 2, kTexFormatR8, false, true, 0.875f, 0.0f).r);
    // x is 3.5 here: wrapping blends 3 with 0 to give 1.5, while clamping repeats column 3 and
    // gives 3.
    EXPECT_FLOAT_EQ(3.0f / 255, GetImagePixelBilinear(rows.data(), 4, 2, kTexFormatR8, true, true, 0.875f, 0.0f).r);

    const std::vector<uint8_t> blocks = MakeBlocks();
    // x = 4.5 lies between columns 0 and 1 of block (1, 0), so red stays 1 and green blends to
    // 0.5. The cell is inside the image and takes the 2 x 2 decode path.
    const ColorRGBAf c = GetImagePixelBilinear(blocks.data(), 16, 16, kTexFormatETC2_RGB, false, false, 4.5f / 16, 0.0f);
    EXPECT_FLOAT_EQ(1.0f / 255, c.r);
    EXPECT_FLOAT_EQ(0.5f / 255, c.g);

    TestLogCapture log;
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetImagePixelBilinear(blocks.data(), 16, 16, kTexFormatDXT1, false, false, 0, 0));
    EXPECT_EQ("Unsupported TextureFormat(10) for GetPixel operations.", log.Messages()[0]);
}

TEST_F(ImagePixelAccessTests, WithoutADecoderCompressedReadsFail)
{
    // Undoes the hooks from SetUp. The format still counts as decodable by region, so the failure
    // arises in the decode step and is logged once.
    SetImageHooks({});
    const std::vector<uint8_t> blocks = MakeBlocks();
    std::vector<ColorRGBAf> colors(4);
    TestLogCapture log;
    EXPECT_FALSE(GetImagePixels(blocks.data(), 16, 16, kTexFormatETC2_RGB, 0, 0, 2, 2, colors.data()));
    EXPECT_EQ(1u, log.Count());
}
