/*
 * Runs CreateMipMaps on tiny hand-filled chains and compares the generated levels with averages
 * worked out by hand. Each buffer holds the top level followed by room for the smaller ones, so
 * the expected values are found by offset. Volumes, half and float data, plain 2-D images and the
 * refused zero size are covered.
 */
#include "Runtime/Graphics/Image/ImageMipMaps.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class ImageMipMapsTests : public ::testing::Test
    {
    protected:
        // The half test calls FloatToHalf itself, so the table must be ready before any test body
        // runs.
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
    };
}

TEST_F(ImageMipMapsTests, ThreeDimensionalLevelsAverageSlicePairs)
{
    // R8 4 x 4 x 3: slices filled with 10, 30 and 200. Level 1 is 2 x 2 x 1, the average of
    // slices 0 and 1; slice 2 has no pair and is not used. Level 2 is 1 x 1.
    const int top = 4 * 4 * 3;
    // 48 bytes of top level, 4 of level 1, 1 of level 2 and 8 guard bytes that must stay 0xEE.
    std::vector<uint8_t> data(top + 2 * 2 + 1 + 8, 0xEE);
    for (int i = 0; i < 16; ++i)
    {
        data[size_t(i)] = 10;
        data[size_t(16 + i)] = 30;
        data[size_t(32 + i)] = 200;
    }
    CreateMipMaps(data.data(), 4, 4, 3, kTexFormatR8);
    // (10 + 30) / 2 = 20; a value influenced by the 200 of slice 2 would be higher.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(20, data[size_t(top + i)]) << i;
    EXPECT_EQ(20, data[size_t(top + 4)]);
    EXPECT_EQ(0xEE, data[size_t(top + 5)]); // nothing past the chain
}

TEST_F(ImageMipMapsTests, HalfAndFloatSlicesAverageAtTheirPrecision)
{
    std::vector<uint16_t> halves(2 * 2 * 2 * 1 + 1, 0);
    halves[0] = FloatToHalf(1.0f);
    halves[1] = FloatToHalf(1.0f);
    halves[2] = FloatToHalf(1.0f);
    halves[3] = FloatToHalf(1.0f);
    for (int i = 4; i < 8; ++i)
        halves[size_t(i)] = FloatToHalf(4.0f);
    CreateMipMaps(halves.data(), 2, 2, 2, kTexFormatR16Float);
    // Element 8 is the first after the 2 x 2 x 2 top level: slices of 1 and 4 average to 2.5,
    // which integer averaging of the bytes would not give.
    EXPECT_EQ(2.5f, HalfToFloat(halves[8]));

    std::vector<float> floats(2 * 2 * 1 + 2, 0.0f);
    floats[0] = 1.0f;
    floats[1] = 1.0f;
    floats[2] = 1.0f;
    floats[3] = 5.0f;
    CreateMipMaps(floats.data(), 2, 2, 1, kTexFormatR32Float);
    // (1 + 1 + 1 + 5) / 4 = 2; with depth 1 the box filter does this alone.
    EXPECT_EQ(2.0f, floats[4]);
}

TEST_F(ImageMipMapsTests, TwoDimensionalLevelsAreBoxFiltered)
{
    // RGBA8 4 x 2: level 1 is 2 x 1, level 2 is 1 x 1.
    std::vector<uint8_t> data(4 * 2 * 4 + 2 * 4 + 4, 0);
    for (int x = 0; x < 4; ++x)
    {
        data[size_t(x * 4)] = uint8_t(x * 40); // red ramp on row 0
        data[size_t(16 + x * 4)] = uint8_t(x * 40 + 20); // and row 1
    }
    CreateMipMaps(data.data(), 4, 2, 1, kTexFormatRGBA8);
    EXPECT_EQ(30, data[32]); // (0 + 40 + 20 + 60) / 4
    EXPECT_EQ(110, data[36]); // (80 + 120 + 100 + 140) / 4
    // Level 2 is made from level 1: (30 + 110) / 2.
    EXPECT_EQ(70, data[40]);
}

TEST_F(ImageMipMapsTests, AZeroSizeIsRefusedWithAWarning)
{
    TestLogCapture log;
    uint8_t data[4] = {1, 2, 3, 4};
    CreateMipMaps(data, 0, 4, 1, kTexFormatRGBA8);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Invalid width (0) or height (4) used for creating mipmaps.", log.Messages()[0]);
    EXPECT_EQ(0x200, log.Modes()[0]);
    // The data is left alone after the warning.
    EXPECT_EQ(1, data[0]);
}
