/*
 * Compares the builder's output with a std::string built from the same pieces, using chunk sizes
 * small enough, or texts long enough, to cross chunk boundaries.
 */
#include "Runtime/Utilities/StringBuilder.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringBuilderTests, AppendsAcrossChunkBoundaries)
{
    std::string expected;
    StringBuilder builder(7, kMemTempAlloc);
    EXPECT_EQ(0u, builder.ToString().size());
    for (int i = 0; i < 50; ++i)
    {
        // Lengths cycle through 0 to 12, so there are empty pieces and pieces longer than a chunk.
        // The letter changes each time, which exposes misplaced bytes. The total is 289 bytes, or
        // 41 full chunks and 2 bytes.
        const std::string piece(size_t(i % 13), char('a' + i % 26));
        builder.Append(piece.data(), piece.size());
        expected += piece;
    }
    const core::string result = builder.ToString();
    EXPECT_EQ(expected.size(), builder.GetLength());
    EXPECT_EQ(expected, std::string(result.c_str(), result.size()));
    EXPECT_EQ(kMemTempAlloc.identifier, result.get_memory_label().identifier);
}

TEST(StringBuilderTests, ChunkBoundaryAndCStrings)
{
    // 513 bytes into 512-byte chunks (the analytics code's size): one byte spills over.
    std::string expected(512, 'x');
    expected += 'y';
    StringBuilder builder(512, kMemTempAlloc);
    builder.AppendCString(expected.substr(0, 300).c_str());
    // This piece has 213 bytes and the first chunk has 212 free, so its last byte opens a second
    // chunk.
    builder.AppendCString(expected.substr(300).c_str());
    builder.AppendCString("");
    const core::string result = builder.ToString();
    EXPECT_EQ(expected, std::string(result.c_str(), result.size()));
}
