/*
 * Checks image storage, blits, clipping, flipping, clearing and padding on images a few pixels
 * wide, small enough to work out the expected pixels by hand. MakeRamp builds a source whose
 * colours encode their own coordinates, the operation under test runs, and Pixel32 reads single
 * pixels back through ReadPixel32, so a misplaced or swapped pixel shows up as a wrong colour.
 * Padding, untouched rows and refused blits are checked with filler bytes that must survive. Tests
 * that expect an error hold a TestLogCapture while they run and compare its records.
 */
#include "Runtime/Graphics/Image/ImageBlit.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    class ImageBlitTests : public ::testing::Test
    {
    protected:
        // Runs once before the first test of the suite, so the half conversions have their table
        // before any image code needs it.
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
    };

    ColorRGBA32 Pixel32(const ImageReference& image, int x, int y)
    {
        // The row comes from GetRowPtr and not from width * y, so this also works on padded rows
        // and on clipped views of a larger image.
        return ReadPixel32(image.GetRowPtr(y) + x * GetBytesPerPixelForTextureFormat(image.GetFormat()), image.GetFormat());
    }

    // Counterpart of Pixel32. The const reference protects the view, not the pixels it points to,
    // so this writes into the image's memory.
    void SetPixel32(const ImageReference& image, int x, int y, const ColorRGBA32& c)
    {
        WritePixel32(image.GetRowPtr(y) + x * GetBytesPerPixelForTextureFormat(image.GetFormat()), c, image.GetFormat());
    }

    // An RGBA8 image whose pixel (x, y) is (x, y, x + y, 255).
    Image MakeRamp(int width, int height, int format = kTexFormatRGBA8)
    {
        Image image(width, height, format);
        // Coordinates are cut to 8 bits, so colours are unique only while x and y stay below 256;
        // the tests use 4 at most.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel32(image, x, y, ColorRGBA32(uint8_t(x), uint8_t(y), uint8_t(x + y), 255));
        return image;
    }
}

// A reference drops its pointer when the size or format is not acceptable, so a null
// GetImageData() is how callers recognise an invalid image.
TEST_F(ImageBlitTests, ReferencesKeepDataOnlyForValidImages)
{
    uint8_t bytes[64] = {};
    EXPECT_EQ(bytes, ImageReference(2, 2, 8, kTexFormatRGBA8, bytes).GetImageData());
    EXPECT_EQ(nullptr, ImageReference(0, 2, 8, kTexFormatRGBA8, bytes).GetImageData());
    EXPECT_EQ(nullptr, ImageReference(2, 2, 8, kTexFormatDXT1, bytes).GetImageData());
    // Luminance8 can be read and written pixel by pixel, yet a reference refuses it.
    EXPECT_EQ(nullptr, ImageReference(2, 2, 8, kTexFormatLuminance8, bytes).GetImageData());
    EXPECT_TRUE(IsValidImage(1, 1, kTexFormatA1RGB5));
    EXPECT_TRUE(IsValidImage(1, 1, kTexFormatYUV));
    EXPECT_FALSE(IsValidImage(1, 1, 24));
}

TEST_F(ImageBlitTests, ImagesAllocateResizeAndCopy)
{
    Image image(3, 2, kTexFormatRGB8);
    // Rows are packed by default: 3 pixels of 3 bytes, with no padding.
    EXPECT_EQ(9, image.GetRowBytes());
    ASSERT_NE(nullptr, image.GetImageData());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetImageData()) % 16);
    // With 16 as the last argument the 9-byte row grows to 16 bytes.
    Image padded(3, 2, kTexFormatRGB8, kMemImage, 16);
    EXPECT_EQ(16, padded.GetRowBytes());
    Image invalid(3, 0, kTexFormatRGB8);
    EXPECT_EQ(nullptr, invalid.GetImageData());
    // 70000 x 70000 pixels of 16 bytes are 78,400,000,000 bytes, far past 32 bits. The image must
    // end up without data and not with a small block from a wrapped size.
    Image huge(70000, 70000, kTexFormatRGBA32Float);
    EXPECT_EQ(nullptr, huge.GetImageData());

    // Shrinking keeps the memory, growing replaces it; exactSize replaces on any change.
    uint8_t* before = image.GetImageData();
    // 2 x 2 x 3 = 12 bytes fit in the 18 already held, so the pointer stays while the row shrinks
    // to 6 bytes.
    image.Resize(2, 2, kTexFormatRGB8);
    EXPECT_EQ(before, image.GetImageData());
    EXPECT_EQ(6, image.GetRowBytes());
    image.Resize(8, 8, kTexFormatRGBA8);
    EXPECT_EQ(32, image.GetRowBytes());

    const Image ramp = MakeRamp(4, 3);
    Image copy;
    // Assignment makes a deep copy: the pointers differ and the 48 bytes are equal.
    copy = ramp;
    EXPECT_EQ(4, copy.GetWidth());
    EXPECT_NE(ramp.GetImageData(), copy.GetImageData());
    EXPECT_EQ(0, std::memcmp(ramp.GetImageData(), copy.GetImageData(), 4 * 3 * 4));
    const Image copied(ramp);
    EXPECT_EQ(ColorRGBA32(3, 2, 5, 255), Pixel32(copied, 3, 2));
}

TEST_F(ImageBlitTests, ModeZeroConvertsOverTheCommonRectangle)
{
    const Image ramp = MakeRamp(4, 3);
    // Narrower but taller than the 4 x 3 ramp, so the common rectangle is 2 x 3 and rows 3 and 4
    // must keep the 0xAB filler.
    Image bgra(2, 5, kTexFormatBGRA8);
    std::memset(bgra.GetImageData(), 0xAB, 2 * 5 * 4);
    // The destination comes first and the source second, in all the BlitImage calls.
    BlitImage(bgra, ramp, kImageBlitCopy);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(bgra, 1, 2));
    EXPECT_EQ(3, bgra.GetRowPtr(2)[4]); // stored B, G, R, A
    EXPECT_EQ(0xAB, bgra.GetRowPtr(3)[0]); // rows past the source stay

    // Equal formats copy row by row, whatever the row padding.
    std::vector<uint8_t> rows(3 * 20, 0xCD);
    // 4 pixels take 16 of the 20 bytes in a row; byte 16 is the first padding byte and must still
    // be 0xCD after the copy.
    const ImageReference paddedRows(4, 3, 20, kTexFormatRGBA8, rows.data());
    BlitImage(paddedRows, ramp, kImageBlitCopy);
    EXPECT_EQ(ColorRGBA32(3, 1, 4, 255), Pixel32(paddedRows, 3, 1));
    EXPECT_EQ(0xCD, rows[16]);
}

TEST_F(ImageBlitTests, UnsupportedPairsLeaveTheDestination)
{
    TestLogCapture log;
    const Image ramp = MakeRamp(2, 2);
    // YUV takes 2 bytes per pixel here, so 2 x 2 pixels are 8 bytes.
    std::vector<uint8_t> yuv(2 * 2 * 2, 0x11);
    BlitImage(ImageReference(2, 2, 4, kTexFormatYUV, yuv.data()), ramp, kImageBlitCopy);
    EXPECT_EQ(std::vector<uint8_t>(8, 0x11), yuv);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Remapping between formats 4 -> 21 is not supported", log.Messages()[0]);

    // Equal formats need no layout to copy, but one to scale.
    std::vector<uint8_t> other(2 * 2 * 2, 0x22);
    BlitImage(ImageReference(2, 2, 4, kTexFormatYUV, yuv.data()), ImageReference(2, 2, 4, kTexFormatYUV, other.data()), kImageBlitCopy);
    EXPECT_EQ(std::vector<uint8_t>(8, 0x22), yuv);
    std::vector<uint8_t> wide(4 * 2 * 2, 0x33);
    // The widths differ, so this has to scale and needs a pixel layout. It is refused with a
    // second log record.
    BlitImage(ImageReference(4, 2, 8, kTexFormatYUV, wide.data()), ImageReference(2, 2, 4, kTexFormatYUV, other.data()), kImageBlitBoxScale);
    EXPECT_EQ(std::vector<uint8_t>(16, 0x33), wide);
    EXPECT_EQ(2u, log.Count());
}

TEST_F(ImageBlitTests, ScalingModes)
{
    // A 2 x 2 checker of 0 and 200 halves to their average with the box filter.
    Image checker(2, 2, kTexFormatRGBA8);
    SetPixel32(checker, 0, 0, ColorRGBA32(0, 0, 0, 0));
    SetPixel32(checker, 1, 0, ColorRGBA32(200, 200, 200, 200));
    SetPixel32(checker, 0, 1, ColorRGBA32(200, 200, 200, 200));
    SetPixel32(checker, 1, 1, ColorRGBA32(0, 0, 0, 0));
    Image one(1, 1, kTexFormatRGBA8);
    BlitImage(one, checker, kImageBlitBoxScale);
    EXPECT_EQ(ColorRGBA32(100, 100, 100, 100), Pixel32(one, 0, 0));

    // Bilinear upscaling of a 2 x 1 ramp keeps the ends and interpolates between them.
    Image ends(2, 1, kTexFormatR8);
    ends.GetImageData()[0] = 0;
    ends.GetImageData()[1] = 240;
    Image wide(4, 1, kTexFormatR8);
    // Pixel centres map to (i + 0.5) * 2 / 4 - 0.5, that is -0.25, 0.25, 0.75 and 1.25. The outer
    // two clamp to the ends; the inner two give 240 * 0.25 = 60 and 240 * 0.75 = 180.
    BlitImage(wide, ends, kImageBlitBilinearScale);
    EXPECT_EQ(0, wide.GetImageData()[0]);
    EXPECT_EQ(60, wide.GetImageData()[1]);
    EXPECT_EQ(180, wide.GetImageData()[2]);
    EXPECT_EQ(240, wide.GetImageData()[3]);
}

TEST_F(ImageBlitTests, BlitAtClipsAndFlips)
{
    const Image ramp = MakeRamp(3, 3);
    Image target(4, 4, kTexFormatRGBA8);
    std::memset(target.GetImageData(), 0, 4 * 4 * 4);
    // Source pixel (sx, sy) lands on (sx + 2, sy - 1). Source row 0 and column 2 fall outside the
    // target, which leaves a 2 x 2 block at (2, 0).
    BlitImageAt(target, 2, -1, ramp);
    EXPECT_EQ(ColorRGBA32(0, 1, 1, 255), Pixel32(target, 2, 0));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(target, 3, 1));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel32(target, 1, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), Pixel32(target, 2, 2));

    std::memset(target.GetImageData(), 0, 4 * 4 * 4);
    BlitImageAtFlipped(target, 1, 1, ramp);
    EXPECT_EQ(ColorRGBA32(0, 2, 2, 255), Pixel32(target, 1, 1)); // the source's last row first
    EXPECT_EQ(ColorRGBA32(2, 0, 2, 255), Pixel32(target, 3, 3));
    // Drawn over the previous result: target (1, 0) takes source (1, 2), because row 0 receives
    // the source's last row.
    BlitImageAtFlipped(target, 0, 0, ramp);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(target, 1, 0));
}

TEST_F(ImageBlitTests, ClipFlipClearAndPad)
{
    Image ramp = MakeRamp(4, 3);
    // Only column 3 and rows 1 and 2 of the ramp lie inside the request, so 5 x 5 shrinks to 1 x
    // 2.
    const ImageReference clipped = ClipImage(ramp, 3, 1, 5, 5);
    EXPECT_EQ(1, clipped.GetWidth());
    EXPECT_EQ(2, clipped.GetHeight());
    EXPECT_EQ(ColorRGBA32(3, 1, 4, 255), Pixel32(clipped, 0, 0));
    EXPECT_EQ(nullptr, ClipImage(ramp, 5, 0, 2, 2).GetImageData());
    // A negative origin moves to 0 and the 1 x 1 size is kept, so this view shows pixel (0, 0).
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), Pixel32(ClipImage(ramp, -2, -2, 1, 1), 0, 0));

    // Flipping a clipped view leaves the pixels outside it.
    FlipImageY(ClipImage(ramp, 0, 1, 2, 2));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(ramp, 1, 1));
    EXPECT_EQ(ColorRGBA32(2, 1, 3, 255), Pixel32(ramp, 2, 1));
    // A second flip of the same view restores the ramp for the checks that follow.
    FlipImageY(ClipImage(ramp, 0, 1, 2, 2));

    FlipImageY(ramp);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(ramp, 1, 0));
    EXPECT_EQ(ColorRGBA32(1, 0, 1, 255), Pixel32(ramp, 1, 2));

    // Mask 1 clears the colour channels and keeps alpha; mask 2, below, clears alpha and keeps the
    // colour.
    ClearImage(ramp, ColorRGBA32(9, 8, 7, 6), 1);
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 255), Pixel32(ramp, 2, 2));
    ClearImage(ramp, ColorRGBA32(1, 1, 1, 6), 2);
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), Pixel32(ramp, 0, 1));

    TestLogCapture log;
    Image hdr(2, 2, kTexFormatRGBA16Float);
    ClearImage(hdr, ColorRGBA32(1, 1, 1, 1), 3);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Clearing float images not supported in player", log.Messages()[0]);

    Image pad = MakeRamp(4, 4);
    // Columns from 2 on repeat column 1 and rows from 3 on repeat row 2, so the corner (3, 3)
    // takes pixel (1, 2).
    PadImageBorder(pad, 2, 3);
    EXPECT_EQ(ColorRGBA32(1, 1, 2, 255), Pixel32(pad, 3, 1));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), Pixel32(pad, 3, 3));
    EXPECT_EQ(ColorRGBA32(0, 2, 2, 255), Pixel32(pad, 0, 3));
}

TEST_F(ImageBlitTests, ResampledBlitsGoThroughAWorkingFormat)
{
    // RGBA4 has no resampler layout: it scales as RGBA8 and converts back.
    Image source(4, 4, kTexFormatRGBA4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel32(source, x, y, ColorRGBA32(0x80, 0x40, 0xF0, 0xF0));
    Image destination(2, 2, kTexFormatRGBA4);
    BlitImage(destination, source, kImageBlitResample);
    // Four bits keep 8, 4, 15 and 15, which widen to 0x88, 0x44, 0xFF and 0xFF. The image is
    // uniform, so the filter cannot change them.
    EXPECT_EQ(ColorRGBA32(0x88, 0x44, 0xFF, 0xFF), Pixel32(destination, 1, 1));

    // RGBA8 into BGRA8 of another size: scaled in RGBA8, then converted.
    const Image ramp = MakeRamp(2, 2);
    Image bgra(4, 4, kTexFormatBGRA8);
    BlitImage(bgra, ramp, kImageBlitResample);
    EXPECT_EQ(255, Pixel32(bgra, 3, 3).a);

    // Without a working format nothing is written.
    std::vector<uint8_t> yuv(4 * 4 * 2, 0x5A);
    // Source and destination share one buffer, so comparing the whole buffer shows that neither
    // was touched.
    BlitImage(ImageReference(4, 4, 8, kTexFormatYUV, yuv.data()), ImageReference(2, 2, 4, kTexFormatYUV, yuv.data()), kImageBlitResample);
    EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 2, 0x5A), yuv);
}
