/*
 * Table-driven checks of the pixel-size lookup for arbitrary 32-bit codes and of the mip level
 * chosen for a smaller target, with most weight on sizes at the edges of the logarithm.
 */
#include "Runtime/Graphics/Format/TextureSizeRules.h"

#include <gtest/gtest.h>

TEST(TextureSizeRulesTests, BytesPerPixelIfUncompressed)
{
    struct Row { uint32_t format; int32_t bytes; };
    // The last two values don't fit in a signed int, so they are answered with 0 before the cast
    // to the table's index type.
    const Row rows[] = {
        {4, 4}, {20, 16}, {23, 12}, {6, 16}, {17, 8}, {3, 3}, {63, 1}, {62, 2}, {22, 4},
        {10, 0}, {12, 0}, {24, 0}, {34, 0}, {47, 0}, {53, 0}, {65, 0}, {71, 0}, {0, 0}, {35, 0}, {60, 0},
        {1000, 4}, {1001, 1}, {1002, 2},
        // Values naming no format, as stored data may hold.
        {72, 0}, {999, 0}, {1003, 0}, {0x80000000u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.bytes, GetBytesPerPixelIfUncompressed(row.format)) << "format " << row.format;
}

TEST(TextureSizeRulesTests, MipLevelForTargetSize)
{
    struct Row { uint32_t width, height, targetWidth, targetHeight; int32_t level; };
    // The larger difference of rounded-up logarithms wins: 256x128 into 64x64 gives max(8 - 6, 7 -
    // 6) = 2. A zero target adds one level, 8 - (-1) = 9.
    const Row rows[] = {
        {256, 256, 100, 100, 1},
        {256, 128, 64, 64, 2},
        {300, 300, 256, 256, 1}, // 300 counts as 512
        {64, 64, 512, 512, 0},   // a larger target
        {256, 256, 0, 256, 9},   // a target of 0 counts as -1 halvings
        {0, 0, 1, 1, 0},
        {1u << 31, 1, 1, 1, 31},
        {(1u << 31) + 1, 1, 1, 1, 0}, // above 2^31 counts as -1
        {1, 1u << 31, 1, 0, 32},
        {3, 1, 1, 1, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.level, GetMipLevelForTargetSize(row.width, row.height, row.targetWidth, row.targetHeight))
            << row.width << "x" << row.height << " -> " << row.targetWidth << "x" << row.targetHeight;
}
