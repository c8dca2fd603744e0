/*
 * Checks the Metal format tables against literal expected values. One table drives
 * GetMetalPixelFormat, which picks a pixel format and a conversion from an engine format and an
 * sRGB flag; the other drives the four queries that start from a pixel format number. Both loops
 * use EXPECT, so a wrong row is reported with its format and the rows after it still run.
 */
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

#include <gtest/gtest.h>

TEST(MetalPixelFormatsTest, EngineFormatsToPixelFormats)
{
    // A pixel of 0 marks a refused format, whose engine format comes back unchanged: 99 gives 0
    // and 99.
    struct Case { int engine; bool sRGB; uint32_t pixel; int converted; };
    const Case cases[] = {
        {1, false, 1, 1},       // alpha 8
        {2, false, 42, 13},     // converted to the 16-bit RGBA order
        {13, true, 42, 13},     // no sRGB form, no conversion
        {3, false, 70, 4},      // RGB24 converted to RGBA32
        {3, true, 71, 4},
        {5, false, 70, 4},
        {4, true, 71, 4},
        {6, false, 125, 6},
        {20, false, 125, 20},
        {7, false, 40, 7},
        {14, true, 81, 14},
        {17, false, 115, 17},
        {21, false, 240, 21},
        {30, true, 161, 30},    // PVRTC RGB 2 bpp, sRGB
        {33, false, 166, 33},
        {34, true, 181, 34},
        {45, false, 180, 45},
        {44, true, 176, 44},    // EAC RG11 has no sRGB form
        {47, true, 179, 47},
        {48, false, 204, 48},   // ASTC 4x4
        {48, true, 186, 48},
        {51, false, 212, 51},   // ASTC 8x8
        {53, true, 200, 53},    // ASTC 12x12
        {62, true, 31, 62},
        {63, false, 10, 63},
        {10, false, 0, 10},     // not taken
        {99, false, 0, 99},
    };
    for (const Case& c : cases)
    {
        const MetalPixelFormatChoice choice = GetMetalPixelFormat(c.engine, c.sRGB);
        EXPECT_EQ(c.pixel, uint32_t(choice.pixelFormat)) << c.engine << " sRGB " << c.sRGB;
        EXPECT_EQ(c.converted, choice.convertedFormat) << c.engine;
    }
}

TEST(MetalPixelFormatsTest, PixelFormatFacts)
{
    struct Case { uint32_t pixel; int engine, bytes, block; bool render; };
    // These answers do not invert the table above: engine format 33 uploads as 166, yet 166 reads
    // back as 14. The last row pins what an unknown number gets: 14, 0 bytes, block 1, not
    // renderable.
    const Case cases[] = {
        {10, 63, 1, 1, true},
        {20, 9, 2, 1, true},
        {60, 62, 4, 1, true},
        {71, 4, 4, 1, true},
        {81, 14, 4, 1, true},
        {125, 20, 16, 1, true},
        {160, 14, 8, 16, false},
        {166, 14, 8, 8, false},
        {180, 14, 3, 4, false},
        {206, 14, 16, 5, false},
        {218, 14, 16, 12, false},
        {252, 14, 4, 1, false},
        {554, 14, 4, 1, true},
        {999, 14, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.engine, GetEngineFormatForMetalPixelFormat(c.pixel)) << c.pixel;
        EXPECT_EQ(c.bytes, GetMetalPixelFormatBytesPerPixel(c.pixel)) << c.pixel;
        EXPECT_EQ(c.block, GetMetalPixelFormatBlockSize(c.pixel)) << c.pixel;
        EXPECT_EQ(c.render, CanRenderToMetalPixelFormat(c.pixel)) << c.pixel;
    }
}
