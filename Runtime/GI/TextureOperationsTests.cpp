/*
 * Runs both public functions on small images whose results can be worked out by hand. Dilation,
 * chart limits and halving are tested mostly apart, by setting the number of levels or of passes
 * to 0. The expected 8-bit values include the truncation of the code under test, so a change to
 * rounding there shows up here.
 */
#include "Runtime/GI/TextureOperations.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class TextureOperationsTests : public testing::Test
    {
    protected:
        // Runs once before the tests of the suite, which convert half floats through this table.
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
    };

    bool Same(const ColorRGBA32& a, const ColorRGBA32& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}

TEST_F(TextureOperationsTests, OnePassFillsTheUncoveredTexelsAroundACoveredOne)
{
    // Texel 1 is the top right one; texel 2 touches it only at a corner, so one pass fills all
    // four only if diagonals count.
    const ColorRGBA32 source[4] = {{0, 0, 0, 0}, {200, 100, 50, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    ColorRGBA32 out[4];
    DilateAndDownsample(source, 2, 2, 0, 1, out, nullptr);
    for (const ColorRGBA32& texel : out)
        EXPECT_TRUE(Same(ColorRGBA32(200, 100, 50, 255), texel));

    // Two covered neighbours of unequal alpha: the colour is alpha-weighted, the alpha averaged.
    const ColorRGBA32 two[3] = {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 255, 51}};
    ColorRGBA32 mixed[3];
    DilateAndDownsample(two, 3, 1, 0, 1, mixed, nullptr);
    // 51 / 255 is 0.2. The expectations repeat the float steps of the dilation, giving red 212,
    // blue 42 and alpha 153.
    const float w0 = 1.0f, w2 = 0.2f;
    EXPECT_EQ(uint8_t(1.0f * w0 / (w0 + w2) * 255.0f), mixed[1].r);
    EXPECT_EQ(uint8_t(1.0f * w2 / (w0 + w2) * 255.0f), mixed[1].b);
    EXPECT_EQ(uint8_t((w0 + w2) / 2.0f * 255.0f), mixed[1].a);
}

TEST_F(TextureOperationsTests, ChartIdsKeepColoursInsideTheirChart)
{
    // Texel 4 (the centre) is uncovered and alone in chart 2.
    std::vector<ColorRGBA32> source(9, ColorRGBA32(10, 20, 30, 255));
    source[4] = ColorRGBA32(0, 0, 0, 0);
    std::vector<uint32_t> charts(9, 1);
    charts[4] = 2;
    std::vector<ColorRGBA32> out(9);
    // Three passes change nothing for the centre: its eight neighbours are covered, but all are in
    // chart 1. Without ids the second call fills it in one pass.
    DilateAndDownsample(source.data(), 3, 3, 0, 3, out.data(), charts.data());
    EXPECT_EQ(0, out[4].a);
    DilateAndDownsample(source.data(), 3, 3, 0, 1, out.data(), nullptr);
    EXPECT_TRUE(Same(ColorRGBA32(10, 20, 30, 255), out[4]));
}

TEST_F(TextureOperationsTests, DownsamplingHalvesEachLevelAndReadsNothingOutsideOddImages)
{
    // 16 x 16 (above the stack scratch): two levels give 4 x 4 averages of 4 x 4 blocks.
    std::vector<ColorRGBA32> big(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            big[size_t(y * 16 + x)] = ColorRGBA32(uint8_t(x * 8), uint8_t(y * 8), 7, 255);
    std::vector<ColorRGBA32> quarter(16);
    DilateAndDownsample(big.data(), 16, 16, 2, 0, quarter.data(), nullptr);
    // Columns 4..7 average to 44 (8-bit steps truncate twice: (32+40)/2=36, (48+56)/2=52, (36+52)/2=44).
    EXPECT_EQ(44, quarter[1].r);
    // Index 4 is the first texel of the second row: the same average as above, taken down the
    // image.
    EXPECT_EQ(44, quarter[4].g);
    EXPECT_EQ(255, quarter[15].a);

    // Odd sizes at every level: each buffer is exactly its image, so ASan sees any read outside.
    for (const int size : {7, 5, 3, 1})
        for (const int levels : {1, 2, 3})
        {
            // The sides differ by 2, so swapped width and height would be noticed. 7 x 9 at two
            // levels gives 1 x 2.
            std::vector<ColorRGBA32> image(size_t(size * (size + 2)), ColorRGBA32(100, 100, 100, 255));
            const int w = size >> levels, h = (size + 2) >> levels;
            // At least one element even when a side has shrunk to 0. The filling differs from the
            // image's colour, so a texel left unwritten fails the comparison.
            std::vector<ColorRGBA32> out(size_t(std::max(1, w * h)), ColorRGBA32(1, 2, 3, 4));
            DilateAndDownsample(image.data(), size, size + 2, levels, 1, out.data(), nullptr);
            for (int i = 0; i < w * h; ++i)
                EXPECT_TRUE(Same(ColorRGBA32(100, 100, 100, 255), out[size_t(i)])) << size << " " << levels;
        }
}

TEST_F(TextureOperationsTests, HalfFloatTexelsSurviveAndSpread)
{
    const uint16_t zero = FloatToHalf(0.0f), value = FloatToHalf(0.3f), one = FloatToHalf(1.0f);
    // Two texels side by side, the first covered with alpha 1 and the second empty. With a single
    // neighbour of weight 1 the value must come back with the same bits.
    std::vector<uint16_t> source = {value, value, value, one, zero, zero, zero, zero};
    std::vector<uint16_t> out(8);
    DilateAndDownsampleHalf(source.data(), 2, 1, 0, 1, out.data(), nullptr);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(value, out[size_t(c)]);
        EXPECT_EQ(value, out[size_t(4 + c)]);
    }
    EXPECT_EQ(one, out[7]);

    // 2 x 2 into one: 0.25 of the sum in float.
    std::vector<uint16_t> block(16);
    // The sum is 5, so the mean is 1.25, which a half float holds exactly; the comparison can be
    // strict.
    const float reds[4] = {0.5f, 1.0f, 1.5f, 2.0f};
    for (int i = 0; i < 4; ++i)
    {
        block[size_t(i * 4)] = FloatToHalf(reds[i]);
        block[size_t(i * 4 + 3)] = one;
    }
    std::vector<uint16_t> single(4);
    DilateAndDownsampleHalf(block.data(), 2, 2, 1, 0, single.data(), nullptr);
    EXPECT_EQ(1.25f, HalfToFloat(single[0]));
    EXPECT_EQ(1.0f, HalfToFloat(single[3]));
}
