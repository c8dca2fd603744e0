/*
 * Checks the writer over a memory sink at block ends, through padding and over a random sequence
 * of writes. The writer tests bind the sink, write, and compare the contents only after
 * FinishWriting, which cuts the array to the written length. The random test also reads the result
 * back through the reader, and the last test needs no writer and checks the sink alone.
 */
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(CachedWriterTests, FillingABlockMovesIntoTheNextAndFinishingSizesExactly)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> block(256);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    writer.Write(block.data(), block.size());
    EXPECT_EQ(writer.GetPosition(), 256u);
    // Filling block 0 exactly has already locked block 1, so the sink holds room for two blocks
    // before a byte is written to the second.
    EXPECT_GE(bytes.size(), 512u);
    ASSERT_TRUE(writer.FinishWriting());
    EXPECT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.capacity(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), block);
}

TEST(CachedWriterTests, AlignmentPadsWithZerosAcrossABlockEnd)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> ones(255, 1);
    // 255 bytes leave one free in the block, so the single padding byte is the one that has to
    // move the writer on.
    writer.Write(ones.data(), ones.size());
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 256u);
    const uint8_t marker = 7;
    writer.Write(&marker, 1);
    // From 257 the offset in the block is 1, which rounds up to 4, so three zeros follow the
    // marker.
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 260u);
    ASSERT_TRUE(writer.FinishWriting());
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(bytes[254], 1);
    EXPECT_EQ(bytes[255], 0);
    EXPECT_EQ(bytes[256], 7);
    EXPECT_EQ(bytes[257], 0);
    EXPECT_EQ(bytes[259], 0);
}

TEST(CachedWriterTests, RandomWritesReadBackThroughTheMemoryReader)
{
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(99);
    std::vector<uint8_t> expected;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    for (int step = 0; step < 500; ++step)
    {
        if (random() % 5 == 0)
        {
            writer.Align4();
            // The model pads by total length while the writer pads by the offset in its block; the
            // two agree when the block size is a multiple of 4.
            while (expected.size() % 4 != 0)
                expected.push_back(0);
        }
        else
        {
            // Lengths range from 0 to 599, which allows for empty writes and for ones that span
            // several 256-byte blocks.
            std::vector<uint8_t> data(random() % 600);
            for (uint8_t& byte : data)
                byte = uint8_t(random());
            writer.Write(data.data(), data.size());
            expected.insert(expected.end(), data.begin(), data.end());
        }
        ASSERT_EQ(writer.GetPosition(), expected.size()) << "step " << step;
    }
    ASSERT_TRUE(writer.FinishWriting());
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    MemoryCacheReader source(bytes);
    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    std::vector<uint8_t> back(expected.size());
    reader.Read(back.data(), back.size());
    EXPECT_EQ(reader.End(), expected.size());
    EXPECT_EQ(back, expected);
}

TEST(CachedWriterTests, SinksWithoutOneMemoryBlockSaySo)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    // The capture has to exist before the call to catch its message.
    TestLogCapture log;
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "GetAddressOfMemory called on CacheWriterBase which does not support it");
}
