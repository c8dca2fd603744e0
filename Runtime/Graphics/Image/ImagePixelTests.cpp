/*
 * Checks the conversion of single pixels by format code. Two tests send a colour through each
 * entry of kLayouts and back, with a tolerance taken from the precision of that layout and full
 * values expected for channels it lacks. A round trip would miss an error that the write and the
 * read share, so further tests compare exact bytes, words and rounding limits. The last test
 * covers refused codes, where the pixel must stay as it was and each call must log.
 */
#include "Runtime/Graphics/Image/ImagePixel.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    class ImagePixelTests : public ::testing::Test
    {
    protected:
        // Runs once, ahead of the first test, since several tests convert half values such as
        // kTexFormatR16Float.
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
    };

    // Every code with a layout, the channels it stores and its quantization step.
    struct Layout
    {
        int code;
        bool r, g, b, a;
        // Gap between neighbouring stored values of the coarsest channel: 1/15 for 4 bits, 1/31
        // for 5. Zero leaves only the fixed slack in the float test.
        float step;
    };

    const Layout kLayouts[] = {
        {1, false, false, false, true, 1.0f / 255},
        {2, true, true, true, true, 1.0f / 15},
        {3, true, true, true, false, 1.0f / 255},
        {4, true, true, true, true, 1.0f / 255},
        {5, true, true, true, true, 1.0f / 255},
        {6, true, true, true, true, 0.0f},
        {7, true, true, true, false, 1.0f / 31},
        {8, true, true, true, false, 1.0f / 255},
        {9, true, false, false, false, 1.0f / 65535},
        {13, true, true, true, true, 1.0f / 15},
        {14, true, true, true, true, 1.0f / 255},
        {15, true, false, false, false, 1.0f / 1024},
        {16, true, true, false, false, 1.0f / 1024},
        {17, true, true, true, true, 1.0f / 1024},
        {18, true, false, false, false, 0.0f},
        {19, true, true, false, false, 0.0f},
        {20, true, true, true, true, 0.0f},
        {22, true, true, true, false, 1.0f / 256},
        {23, true, true, true, false, 0.0f},
        {62, true, true, false, false, 1.0f / 255},
        {63, true, false, false, false, 1.0f / 255},
        {1000, true, true, true, true, 1.0f / 255},
        {1002, true, true, true, true, 1.0f / 31},
    };
}

TEST_F(ImagePixelTests, FloatColoursRoundTripThroughEveryLayout)
{
    // Alpha is 1 because that is also what a layout without alpha reads as, so one expectation
    // serves all entries.
    const ColorRGBAf written(0.2f, 0.4f, 0.6f, 1.0f);
    for (const Layout& layout : kLayouts)
    {
        // Sixteen bytes hold the largest pixel, four floats.
        uint8_t pixel[16] = {};
        WritePixelFloat(pixel, written, layout.code);
        const ColorRGBAf read = ReadPixelFloat(pixel, layout.code);
        // Rounding to the nearest value errs by at most half a step, and 1e-6 covers float
        // arithmetic. In 5 bits 0.2 becomes 6/31 = 0.1935, off by 0.0065 where 0.0161 is allowed.
        const float tolerance = layout.step * 0.5f + 1e-6f;
        EXPECT_NEAR(layout.r ? written.r : 1.0f, read.r, tolerance) << "code " << layout.code;
        EXPECT_NEAR(layout.g ? written.g : 1.0f, read.g, tolerance) << "code " << layout.code;
        EXPECT_NEAR(layout.b ? written.b : 1.0f, read.b, tolerance) << "code " << layout.code;
        EXPECT_NEAR(1.0f, read.a, tolerance) << "code " << layout.code;
    }
}

TEST_F(ImagePixelTests, ByteColoursRoundTripThroughEveryLayout)
{
    const ColorRGBA32 written(200, 100, 48, 255);
    for (const Layout& layout : kLayouts)
    {
        // This code refuses 8-bit writes, so there would be nothing to read back.
        if (layout.code == kTexFormatARGB32Float)
            continue;
        uint8_t pixel[16] = {};
        WritePixel32(pixel, written, layout.code);
        // Dropping low bits loses more than rounding, hence wider limits than in the float test.
        // In 4 bits 100 keeps 6 and widens to 6 * 17 = 102; 48 keeps 3 and widens to 51.
        const ColorRGBA32 read = ReadPixel32(pixel, layout.code);
        // 4-, 5- and 6-bit channels keep their top bits and widen by repeating them.
        const int tolerance = layout.step > 1.0f / 32 ? 17 : layout.step > 1.0f / 255 ? 8 : 1;
        EXPECT_NEAR(layout.r ? written.r : 255, read.r, tolerance) << "code " << layout.code;
        EXPECT_NEAR(layout.g ? written.g : 255, read.g, tolerance) << "code " << layout.code;
        EXPECT_NEAR(layout.b ? written.b : 255, read.b, tolerance) << "code " << layout.code;
        EXPECT_EQ(255, read.a) << "code " << layout.code;
    }
}

TEST_F(ImagePixelTests, OneBitAlphaOfTheSixteenBitImageCode)
{
    uint8_t pixel[2] = {};
    // 128 is the lowest byte that sets the alpha bit. Red 200 keeps 25 in 5 bits and widens to 25
    // * 8 + 6 = 206; likewise 100 gives 99 and 50 gives 49.
    WritePixel32(pixel, ColorRGBA32(200, 100, 50, 128), kTexFormatA1RGB5);
    EXPECT_EQ(ColorRGBA32(206, 99, 49, 255), ReadPixel32(pixel, kTexFormatA1RGB5));
    WritePixel32(pixel, ColorRGBA32(200, 100, 50, 127), kTexFormatA1RGB5);
    EXPECT_EQ(0, ReadPixel32(pixel, kTexFormatA1RGB5).a);
    // Float alpha switches at one half: 0.5 sets the bit and 0.49 clears it.
    WritePixelFloat(pixel, ColorRGBAf(0, 0, 0, 0.5f), kTexFormatA1RGB5);
    EXPECT_EQ(1.0f, ReadPixelFloat(pixel, kTexFormatA1RGB5).a);
    WritePixelFloat(pixel, ColorRGBAf(0, 0, 0, 0.49f), kTexFormatA1RGB5);
    EXPECT_EQ(0.0f, ReadPixelFloat(pixel, kTexFormatA1RGB5).a);
}

TEST_F(ImagePixelTests, LayoutsStoreTheirChannelsInTheirOrder)
{
    struct Case
    {
        int code;
        uint8_t bytes[4];
    };
    // Four different values, so each stored byte names its channel.
    const ColorRGBA32 c(1, 2, 3, 4);
    const Case cases[] = {
        {kTexFormatARGB8, {4, 1, 2, 3}},
        {kTexFormatBGR8, {3, 2, 1, 0}},
        {kTexFormatBGRA8, {3, 2, 1, 4}},
        {kTexFormatABGR8, {4, 3, 2, 1}},
        {kTexFormatRG8, {1, 2, 0, 0}},
    };
    for (const Case& k : cases)
    {
        // Starts zeroed and is compared over all four bytes, so the zeros expected for BGR8 and
        // RG8 also show that nothing is written past their last channel.
        uint8_t pixel[4] = {};
        WritePixel32(pixel, c, k.code);
        EXPECT_EQ(0, std::memcmp(k.bytes, pixel, 4)) << "code " << k.code;
    }
    // Words: RGBA4 with R in the top nibble, BGRA4 with A there.
    uint16_t word = 0;
    // Each input is a multiple of 16, so its top nibble holds the whole value and can be read
    // directly in the word.
    WritePixel32(&word, ColorRGBA32(0x10, 0x20, 0x30, 0x40), kTexFormatRGBA4);
    EXPECT_EQ(0x1234, word);
    WritePixel32(&word, ColorRGBA32(0x10, 0x20, 0x30, 0x40), kTexFormatBGRA4);
    EXPECT_EQ(0x4123, word);
    // Full red and blue without green give 0xF800 + 0x001F. This fixes the place of the six green
    // bits but not which of the other two is on top.
    WritePixel32(&word, ColorRGBA32(0xFF, 0, 0xFF, 0), kTexFormatB5G6R5);
    EXPECT_EQ(0xF81F, word);
}

TEST_F(ImagePixelTests, SingleChannelAndFloatReads)
{
    // Full scale is 65535, so the float result lies just above one half, and the 8-bit read gives
    // 0x80.
    const uint16_t r16 = 0x8000;
    EXPECT_EQ(ColorRGBAf(32768.0f / 65535.0f, 1, 1, 1), ReadPixelFloat(&r16, kTexFormatR16));
    EXPECT_EQ(ColorRGBA32(0x80, 255, 255, 255), ReadPixel32(&r16, kTexFormatR16));
    const uint8_t r8 = 77;
    EXPECT_EQ(ColorRGBA32(77, 255, 255, 255), ReadPixel32(&r8, kTexFormatR8));
    // Luminance fills red, green and blue alike, whereas R8 leaves green and blue at 255.
    EXPECT_EQ(ColorRGBA32(77, 77, 77, 255), ReadPixel32(&r8, kTexFormatLuminance8));

    // Float storage keeps values outside 0..1 exactly. The 8-bit read clamps them: -2.5 gives 0,
    // 1000 gives 255, and 0.125 * 255 = 31.875 rounds to 32.
    const ColorRGBAf hdr(-2.5f, 1000.0f, 0.125f, 3.0f);
    float floats[4];
    WritePixelFloat(floats, hdr, kTexFormatARGB32Float);
    EXPECT_EQ(hdr, ReadPixelFloat(floats, kTexFormatARGB32Float));
    EXPECT_EQ(3.0f, floats[0]); // stored A, R, G, B
    EXPECT_EQ(ColorRGBA32(0, 255, 32, 255), ReadPixel32(floats, kTexFormatARGB32Float));
}

TEST_F(ImagePixelTests, FloatToChannelClampsAndTreatsNaNAsZero)
{
    // Starts at 9 so that the zeros expected for NaN and -1 can only come from the write. The 0.5
    // lands on 127.5 and rounds up to 128.
    uint8_t pixel[4] = {9, 9, 9, 9};
    WritePixelFloat(pixel, ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f, 0.5f), kTexFormatRGBA8);
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(255, pixel[2]);
    EXPECT_EQ(128, pixel[3]);
    // Luminance: the truncated weighted sum of the bytes.
    uint8_t luminance = 0;
    WritePixel32(&luminance, ColorRGBA32(100, 150, 200, 0), kTexFormatLuminance8);
    EXPECT_EQ(140, luminance);
    // A NaN half stays a NaN.
    uint16_t half = 0;
    // Unlike the byte channels above, a half can represent NaN, so it is kept instead of becoming
    // zero.
    WritePixelFloat(&half, ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0), kTexFormatR16Float);
    EXPECT_TRUE(std::isnan(ReadPixelFloat(&half, kTexFormatR16Float).r));
}

TEST_F(ImagePixelTests, UnsupportedCodesLogAndLeaveThePixel)
{
    TestLogCapture log;
    uint8_t pixel[16] = {1, 2, 3, 4};
    // Code 6 has a layout and takes float writes; only the 8-bit write is refused.
    WritePixel32(pixel, ColorRGBA32(9, 9, 9, 9), kTexFormatARGB32Float);
    WritePixelFloat(pixel, ColorRGBAf(0, 0, 0, 0), kTexFormatYUV);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), ReadPixelFloat(pixel, kTexFormatDXT1));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), ReadPixel32(pixel, 35));
    ASSERT_EQ(4u, log.Count());
    EXPECT_EQ("Unsupported TextureFormat(6) for SetPixel operations.", log.Messages()[0]);
    EXPECT_EQ("Unsupported TextureFormat(21) for SetPixel operations.", log.Messages()[1]);
    EXPECT_EQ("Unsupported TextureFormat(10) for GetPixel operations.", log.Messages()[2]);
    // The recorded file is the log source name, not the path of a source file.
    EXPECT_EQ("Runtime/Graphics/Image", log.Files()[0]);
    EXPECT_EQ(1, pixel[0]);
    EXPECT_EQ(4, pixel[3]);
}
