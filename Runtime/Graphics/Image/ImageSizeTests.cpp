#include "Runtime/Graphics/Image/ImageSize.h"

#include "Runtime/Graphics/Image/ImageBlit.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ImageSizeTests, ImageSizesByFormat)
{
    struct Case
    {
        int width;
        int height;
        int format;
        uint64_t size;
    };
    const Case cases[] = {
        {1, 1, 30, 32}, // PVRTC 2 bpp: at least 16 x 8
        {17, 9, 31, 72},
        {5, 5, 10, 32}, // DXT1: 2 x 2 blocks of 8 bytes
        {5, 5, 11, 64},
        {0, 5, 4, 0},
        {3, 3, 21, 18},
        {1, 1, 32, 32}, // PVRTC 4 bpp: at least 8 x 8
        {13, 13, 50, 9 * 16}, // ASTC 6x6: 3 x 3 blocks
        {13, 13, 71, 4 * 16}, // ASTC 12x12 HDR: 2 x 2 blocks
        {3, 2, 5, 24},
        {7, 1, 28, 0}, // crunched: no fixed size
        {65536, 65536, 20, 65536ull * 65536ull * 16ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, CalculateImageSize(c.width, c.height, c.format)) << c.width << "x" << c.height << " format " << c.format;
}

TEST(ImageSizeTests, MipChainsAndMipCounts)
{
    EXPECT_EQ(9, CalculateMipMapCount3D(256, 1, 1));
    EXPECT_EQ(9, CalculateMipMapCount3D(255, 300, 2));
    EXPECT_EQ(0, CalculateMipMapCount3D(0, 0, 0));
    EXPECT_EQ(16u * 4 + 4 * 4 + 4, CalculateMipChainSize(4, 4, 4, 3));
    EXPECT_EQ(0u, CalculateMipChainSize(0, 4, 4, 3));
    // 8 x 2: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    EXPECT_EQ(4u * (16 + 4 + 2 + 1), CalculateFullMipChainSize(8, 2, 4));
    EXPECT_EQ(0u, CalculateFullMipChainSize(1, 0, 4));
    EXPECT_EQ(4u * (3 + 1), CalculateFullMipChainSize(3, 1, 4));
}

TEST(ImageSizeTests, BlockDimensions)
{
    const int formats[] = {10, 48, 49, 50, 51, 52, 53, 66, 67, 71, 34};
    const int edges[] = {4, 4, 5, 6, 8, 10, 12, 4, 5, 12, 4};
    for (size_t i = 0; i < sizeof(formats) / sizeof(formats[0]); ++i)
        EXPECT_EQ(edges[i], GetBlockDimension(formats[i])) << formats[i];
}

TEST(ImageSizeTests, CompressedImagesCopyIntoALargerImageBlockRowByBlockRow)
{
    // DXT1 (8-byte blocks) 8 x 4 into 16 x 12: one block row of two blocks into rows of four.
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(3 * 32, 0xEE);
    CopyCompressedImagePadded(10, source.data(), 8, 4, destination.data(), 16, 12, true);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(source[i], destination[i]) << i;
    for (size_t i = 16; i < destination.size(); ++i)
        EXPECT_EQ(0, destination[i]) << i;

    // Without clearing the padding stays; ASTC 5x5 uses 16-byte blocks and 5-pixel edges.
    std::vector<uint8_t> astc(2 * 16, 7);
    std::vector<uint8_t> padded(3 * 2 * 16, 0xEE);
    CopyCompressedImagePadded(49, astc.data(), 10, 5, padded.data(), 15, 10, false);
    EXPECT_EQ(7, padded[31]);
    EXPECT_EQ(0xEE, padded[32]);
    EXPECT_EQ(0xEE, padded.back());

    // A destination smaller than the source would be written past its end: nothing is copied.
    std::vector<uint8_t> small(8, 0xEE);
    CopyCompressedImagePadded(10, source.data(), 8, 4, small.data(), 4, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(8, 0xEE), small);
}
