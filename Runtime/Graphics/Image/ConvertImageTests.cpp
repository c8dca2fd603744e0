/*
 * Checks slice conversion on both routes: plain formats against exact output bytes, and compressed
 * ones through a fake decoder that records its arguments in globals. SetUp resets the call count
 * and the source list and TearDown removes the hook, so one test's calls do not show up in the
 * next. Failures are checked by return value and, for an unsupported pair, by the logged text.
 */
#include "Runtime/Graphics/Image/ConvertImage.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageHooks.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    int g_DecodeCalls = 0;
    int g_DecodeSource = -1;
    int g_DecodeTarget = -1;
    size_t g_DecodeSourceSize = 0;
    std::vector<const uint8_t*> g_DecodeSources;

    // Fills the destination with 0x42 + the call's index.
    bool CountingDecoder(int format, int target, int width, int height, const uint8_t* source, size_t sourceSize, int, int, uint8_t* destination)
    {
        g_DecodeSource = format;
        g_DecodeTarget = target;
        g_DecodeSourceSize = sourceSize;
        g_DecodeSources.push_back(source);
        // The buffer is taken as four bytes per pixel, which fits the RGBA8 target the test asks
        // for. A value that grows with each call shows which call wrote where.
        std::fill_n(static_cast<uint8_t*>(destination), size_t(width) * size_t(height) * 4, uint8_t(0x42 + g_DecodeCalls));
        ++g_DecodeCalls;
        return true;
    }

    class ConvertImageTests : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { InitializeHalfConversionTable(); }
        void SetUp() override
        {
            g_DecodeCalls = 0;
            g_DecodeSources.clear();
        }
        void TearDown() override { SetImageHooks({}); }
    };
}

TEST_F(ConvertImageTests, SlicesConvertOneAfterAnother)
{
    // RGBA8 to BGRA8, 2 x 1, two slices.
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<uint8_t> destination(16, 0);
    ASSERT_TRUE(ConvertImage(kFormatRGBA8_UNorm, source.data(), kFormatBGRA8_UNorm, destination.data(), 2, 1, 2));
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 13, 12, 11, 14, 17, 16, 15, 18}), destination);

    // Destination rows of their own pitch; slices advance by the tight slice size.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
    // Rows are 8 bytes apart but one RGBA8 pixel fills only 4, so the 0xEE bytes after the first
    // pixel show that the gap is left untouched.
    std::vector<uint8_t> padded(2 * 8, 0xEE);
    ASSERT_TRUE(ConvertImageSlices(kFormatRGB8_UNorm, rgb.data(), kFormatRGBA8_UNorm, padded.data(), 8, 1, 2, 1));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5, 6, 255}), std::vector<uint8_t>(padded.begin(), padded.begin() + 12));
}

// Cube faces and array slices decoded in software: each slice from its own blocks into its own
// part of the destination.
TEST_F(ConvertImageTests, CompressedSourcesDecodeEverySlice)
{
    SetImageHooks({ &CountingDecoder });
    const size_t sliceBlocks = 8 * 4; // 8 x 8 ETC2 RGB: four 8-byte blocks
    std::vector<uint8_t> blocks(sliceBlocks * 3, 0);
    std::vector<uint8_t> destination(8 * 8 * 4 * 3, 0);
    ASSERT_TRUE(ConvertImageSlices(kFormatRGB_ETC2_UNorm, blocks.data(), kFormatRGBA8_UNorm, destination.data(), 32, 8, 8, 3));
    EXPECT_EQ(3, g_DecodeCalls);
    // The decoder gets texture format numbers, not the graphics formats passed above, hence the
    // plain 45 and 4.
    EXPECT_EQ(45, g_DecodeSource);
    EXPECT_EQ(4, g_DecodeTarget);
    EXPECT_EQ(sliceBlocks, g_DecodeSourceSize);
    ASSERT_EQ(3u, g_DecodeSources.size());
    for (size_t slice = 0; slice < 3; ++slice)
    {
        EXPECT_EQ(blocks.data() + slice * sliceBlocks, g_DecodeSources[slice]) << slice;
        // One slice is 8 * 8 * 4 = 256 bytes, so these two lines read its first and last byte: 0
        // and 255 for slice 0, 256 and 511 for slice 1.
        EXPECT_EQ(0x42 + int(slice), destination[slice * 8 * 8 * 4]) << slice;
        EXPECT_EQ(0x42 + int(slice), destination[(slice + 1) * 8 * 8 * 4 - 1]) << slice;
    }
}

TEST_F(ConvertImageTests, FailuresAreReported)
{
    std::vector<uint8_t> blocks(8, 0), destination(64, 0);
    // No decoder installed.
    EXPECT_FALSE(ConvertImage(kFormatRGB_ETC2_UNorm, blocks.data(), kFormatRGBA8_UNorm, destination.data(), 4, 4, 1));
    // Capture starts after the decoder failure, so the count below covers the format pair alone.
    TestLogCapture log;
    EXPECT_FALSE(ConvertImage(kFormatRGBA8_UNorm, destination.data(), kFormatD24_UNorm_S8_UInt, blocks.data(), 1, 1, 1));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Remapping between formats 4 -> 0 is not supported", log.Messages()[0]);
}
