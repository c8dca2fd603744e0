/*
 * Sends streams of several lengths through one BlockMemoryCacheWriter by way of a fresh
 * CachedWriter each time, then reads them back with a CachedReader over the writer's own blocks.
 * The writer is shared by the rows, so each row also checks that the stream before it left nothing
 * behind in the length, the block count or the bytes.
 */
#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 13 + seed);
        return bytes;
    }

    std::vector<uint8_t> ReadBack(BlockMemoryCacheWriter& writer)
    {
        // The source is built over the writer's block pointers, so the bytes must be read before
        // the writer takes its next stream.
        MemoryCacherReadBlocks source(writer.GetBlocks(), writer.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        CachedReader reader;
        reader.InitRead(source, 0, writer.GetFileLength());
        std::vector<uint8_t> bytes(size_t(writer.GetFileLength()));
        reader.Read(bytes.data(), bytes.size());
        EXPECT_FALSE(reader.HasFailed());
        return bytes;
    }
}

// One writer serves several streams in turn, as for the objects of one clone.
TEST(BlockMemoryCacheWriterTests, StreamsOfManyLengthsReadBackThroughTheBlocks)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    // The expected counts follow length / 256 + 1: 255 gives 1, 256 already gives 2, 4097 gives
    // 17, and an empty stream still has one block.
    const struct Case
    {
        size_t length;
        size_t blocks;
    } cases[] = { { 1000, 4 }, { 100, 1 }, { 0, 1 }, { 256, 2 }, { 255, 1 }, { 4097, 17 } };
    uint8_t seed = 1;
    for (const Case& row : cases)
    {
        // A new seed per row makes bytes left from an earlier stream differ from the expected
        // ones.
        const std::vector<uint8_t> bytes = Pattern(row.length, seed++);
        CachedWriter cache;
        cache.InitWrite(writer);
        cache.Write(bytes.data(), bytes.size());
        ASSERT_TRUE(cache.FinishWriting()) << row.length;
        EXPECT_EQ(row.length, writer.GetFileLength());
        EXPECT_EQ(row.blocks, writer.GetBlockCount()) << row.length;
        EXPECT_EQ(0, writer.GetLockedBlockCount());
        EXPECT_EQ(bytes, ReadBack(writer)) << row.length;
        for (size_t i = 0; i < writer.GetBlockCount(); ++i)
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(writer.GetBlocks()[i]) % 16);
    }
    EXPECT_EQ("MemoryStream", std::string(writer.GetSourceName().c_str()));
    TestLogCapture log;
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_EQ(std::vector<std::string>{ "GetAddressOfMemory called on CacheWriterBase which does not support it" }, log.Messages());
}
