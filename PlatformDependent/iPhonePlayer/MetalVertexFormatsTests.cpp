/*
 * Checks the format and size lookups against values written out again here, so that a changed
 * table entry shows up as a mismatch. Input outside the tables is covered too, since a mesh's
 * bytes or an unknown type must give a defined answer and not an index past the end.
 */
#include "PlatformDependent/iPhonePlayer/MetalVertexFormats.h"

#include <gtest/gtest.h>

TEST(MetalVertexFormatsTests, EveryChannelFormatAndDimension)
{
    const MTLVertexFormat expected[12][4] = {
        {28, 29, 30, 31}, {0, 25, 26, 27}, {0, 7, 8, 9}, {0, 10, 11, 12}, {0, 19, 20, 21}, {0, 22, 23, 24},
        {0, 1, 2, 3}, {0, 4, 5, 6}, {0, 13, 14, 15}, {0, 16, 17, 18}, {36, 37, 38, 39}, {32, 33, 34, 35},
    };
    // Setting the high bits turns dimension 3 into 0xF3, which the lookup masks back to 3 and
    // reads from column 2.
    for (uint8_t format = 0; format < 12; ++format)
        for (uint8_t dimension = 1; dimension <= 4; ++dimension)
            EXPECT_EQ(expected[format][dimension - 1], MetalVertexFormatForChannel(VertexChannelDesc{3, 8, format, uint8_t(dimension | 0xF0)}))
                << int(format) << " x " << int(dimension) << " (the high bits of the dimension byte are not read)";
    // What a mesh's bytes may hold beyond the table.
    EXPECT_EQ(0u, MetalVertexFormatForChannel(VertexChannelDesc{0, 0, 12, 2}));
    EXPECT_EQ(0u, MetalVertexFormatForChannel(VertexChannelDesc{0, 0, 255, 2}));
    // Columns are indexed by dimension - 1, so 0 would fall before the row and 5 after it.
    EXPECT_EQ(0u, MetalVertexFormatForChannel(VertexChannelDesc{0, 0, 0, 0}));
    EXPECT_EQ(0u, MetalVertexFormatForChannel(VertexChannelDesc{0, 0, 0, 5}));
}

TEST(MetalVertexFormatsTests, DataTypesGiveTheirFetchFormat)
{
    struct Row
    {
        MTLDataType type;
        MTLVertexFormat format;
    };
    const Row rows[] = {
        {3, 28}, {4, 29}, {5, 30}, {6, 31}, {17, 25}, {18, 26}, {19, 27}, {29, 32}, {30, 33}, {31, 34}, {32, 35},
        {33, 36}, {34, 37}, {35, 38}, {36, 39}, {42, 13}, {43, 14}, {44, 15}, {50, 1}, {51, 2}, {52, 3},
    };
    int nonZero = 0;
    // Running to 79 goes past type 56, the last in the table. Types without a row here must give
    // 0.
    for (MTLDataType type = 0; type < 80; ++type)
    {
        MTLVertexFormat expected = 0;
        for (const Row& row : rows)
            if (row.type == type)
                expected = row.format;
        EXPECT_EQ(expected, MetalVertexFormatForDataType(type)) << type;
        nonZero += MetalVertexFormatForDataType(type) != 0;
    }
    // Equals the number of rows above.
    EXPECT_EQ(21, nonZero);
}

TEST(MetalVertexFormatsTests, DataTypeSizesRoundUpToAPowerOfTwo)
{
    struct Row
    {
        MTLDataType type;
        uint32_t size;
        MTLVertexFormat format;
    };
    // Unknown types count as 255 bytes, which rounds up to 256.
    const Row rows[] = {
        {3, 4, 28}, {5, 16, 30}, {6, 16, 31},     // Float, Float3 (12 -> 16), Float4
        {7, 16, 0}, {11, 64, 0}, {15, 64, 0},     // Float2x2, Float3x3 (36 -> 64), Float4x4
        {16, 2, 53}, {18, 8, 26}, {23, 16, 0},    // Half, Half3, Half3x2 (12 -> 16)
        {31, 16, 34}, {36, 16, 39},               // Int3, UInt4
        {37, 2, 50}, {39, 8, 17}, {41, 2, 49}, {44, 8, 15}, // Short, Short3, UShort, UShort4
        {45, 1, 46}, {47, 4, 5}, {49, 1, 45}, {52, 4, 3},   // Char, Char3 (3 -> 4), UChar, UChar4
        {53, 1, 0}, {55, 4, 0},                   // Bool, Bool3
        {0, 256, 0}, {2, 256, 0}, {57, 256, 0}, {1000, 256, 0}, // unknown
    };
    for (const Row& row : rows)
    {
        // 999 is not in the tables, so a format that was not written would be noticed, even where
        // 0 is expected.
        MTLVertexFormat format = 999;
        EXPECT_EQ(row.size, MetalDataTypeSize(row.type, &format)) << row.type;
        EXPECT_EQ(row.format, format) << row.type;
        // The format pointer is optional, and leaving it out must not change the size.
        EXPECT_EQ(row.size, MetalDataTypeSize(row.type, nullptr)) << row.type;
    }
    // Half has a size and a format here, but no fetch format.
    EXPECT_EQ(0u, MetalVertexFormatForDataType(16));
}
