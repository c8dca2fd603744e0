/*
 * Checks the stream's record layout by writing and reading the same ring and comparing offsets
 * with figures worked out by hand. Cases that fit in the ring write, submit and read on one
 * thread. Those that may need more than the ring holds put the writer on a second thread, with a
 * watchdog in case both sides end up waiting for each other. The last test pins the command ids.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace GfxCommandStream;

namespace
{
    // Measured from the start of the read buffer; it serves for the writer's pointers too, since
    // both sides work on the same memory.
    uint32_t OffsetIn(const ThreadedStreamBuffer& stream, const void* pointer)
    {
        return uint32_t(static_cast<const char*>(pointer) - stream.GetReadBuffer());
    }

    // Moves both sides of a ring of test size to offset (a multiple of 4), writing and reading
    // 4-byte values, so that a case starts where it asks.
    void AdvanceBothSides(ThreadedStreamBuffer& stream, uint32_t offset)
    {
        for (uint32_t at = stream.GetWriteOffset(); at < offset; at += 4)
            WriteValue<uint32_t>(stream, 0);
        // The values must be published before this same thread reads them back, or the read would
        // wait for a writer that cannot run. The release then leaves the ring empty, with both
        // offsets at the requested place.
        stream.Submit();
        while (stream.GetReadOffset() < offset)
            ReadValue<uint32_t>(stream);
        stream.Release();
    }

    std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        // 7 * 4096 is a multiple of 256, so i * 7 alone would repeat in every 4096-byte chunk and
        // a swapped or doubled chunk would go unnoticed. Adding i / 4096 shifts each chunk by one:
        // byte 0 is 0, byte 4096 is 1.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + i / 4096);
        return bytes;
    }
}

TEST(GfxCommandStreamTests, ValuesLieAtTheirAlignedOffsetsOnBothSides)
{
    struct Case
    {
        const char* name;
        uint32_t start;                // offset of the id
        bool pointerFirst;             // a pointer right after the id, else a 4-byte value then a pointer
        uint32_t expectedFirst;
        uint32_t expectedPointer;
        uint32_t expectedNext;
    };
    // In the last case the id takes 132 to 136 and the value 136 to 140; 140 is no multiple of 8,
    // so 4 bytes are skipped and the pointer takes 144 to 152. In the second case the id ends at
    // 12 and the pointer moves to 16.
    const Case cases[] = {
        {"id at 0, value at 4, pointer at 8", 0, false, 4, 8, 16},
        {"id at 8, pointer at 16", 8, true, 16, 16, 24},
        {"CreateBlendState at 128, pointer at 136", 128, true, 136, 136, 144},
        {"id at 132, value at 136, pointer at 144", 132, false, 136, 144, 152},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
        AdvanceBothSides(stream, c.start);
        int marker = 0;
        uint32_t* id = ReserveValue<uint32_t>(stream);
        *id = kGfxCmd_CreateBlendState;
        EXPECT_EQ(c.start, OffsetIn(stream, id));
        if (!c.pointerFirst)
        {
            uint32_t* value = ReserveValue<uint32_t>(stream);
            *value = 77;
            EXPECT_EQ(c.expectedFirst, OffsetIn(stream, value));
        }
        void** pointer = ReserveValue<void*>(stream);
        *pointer = &marker;
        EXPECT_EQ(c.expectedPointer, OffsetIn(stream, pointer));
        EXPECT_EQ(c.expectedNext, stream.GetWriteOffset());
        stream.Submit();

        EXPECT_EQ(uint32_t(kGfxCmd_CreateBlendState), ReadValue<uint32_t>(stream));
        if (!c.pointerFirst)
            EXPECT_EQ(77u, ReadValue<uint32_t>(stream));
        // ObtainValue gives a reference into the ring, so the address of the value can be checked
        // as well as its content; ReadValue would return a copy.
        const void* const& read = ObtainValue<void*>(stream);
        EXPECT_EQ(c.expectedPointer, OffsetIn(stream, &read));
        EXPECT_EQ(&marker, read);
        EXPECT_EQ(c.expectedNext, stream.GetReadOffset());
    }
}

// A block of 28 after an id at 96 (the shape of Clear) ends at 128; sizes are raised to 4.
TEST(GfxCommandStreamTests, BlocksAreRaisedToMultiplesOfFour)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    AdvanceBothSides(stream, 96);
    WriteValue<uint32_t>(stream, kGfxCmd_Clear);
    EXPECT_EQ(100u, OffsetIn(stream, ReserveBlock(stream, 28, false)));
    EXPECT_EQ(128u, stream.GetWriteOffset());
    // One byte takes 4, from 128 to 132, and the uint8_t value after it another 4, to 136.
    ReserveBlock(stream, 1, false);
    WriteValue<uint8_t>(stream, 5);
    EXPECT_EQ(136u, stream.GetWriteOffset());
}

// A value whose range ends exactly at the capacity stays; one byte more and it starts the next
// lap at offset 0, on the writer's side and on the reader's.
TEST(GfxCommandStreamTests, AValueThatWouldStraddleTheEndMovesToOffsetZeroOnBothSides)
{
    // From 240, 16 bytes end exactly at 256 and stay. 17 are raised to 20, would end at 260, and
    // so start at 0.
    for (uint32_t size : {16u, 17u})
    {
        SCOPED_TRACE(size);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
        AdvanceBothSides(stream, 240);
        void* block = ReserveBlock(stream, size, false);
        memset(block, 0xab, size);
        const uint32_t expected = size == 16 ? 240u : 0u;
        EXPECT_EQ(expected, OffsetIn(stream, block));
        stream.Submit();
        const void* read = ObtainBlock(stream, size, false);
        EXPECT_EQ(expected, OffsetIn(stream, read));
        // The last byte is the one that would be lost if the block were cut at the ring's end.
        EXPECT_EQ(0xab, static_cast<const uint8_t*>(read)[size - 1]);
    }
}

// Half the ring goes inline (in place, no count); one byte more is streamed: a 32-bit count, then
// 4096-byte chunks, arriving whole even when the payload is larger than the ring.
TEST(GfxCommandStreamTests, BulkDataIsInlineUpToHalfTheRingElseStreamed)
{
    constexpr uint32_t kRing = 16384;
    // The sizes are 8192, 8193 and 49157: the largest inline one, the smallest streamed one, and
    // one of more than three rings that also ends in a partial chunk.
    for (size_t size : {size_t(kRing / 2), size_t(kRing / 2 + 1), size_t(3 * kRing + 5)})
    {
        SCOPED_TRACE(size);
        TestWatchdog watchdog("GfxCommandStreamTests: a bulk payload never arrived");
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRing);
        const std::vector<uint8_t> payload = Pattern(size);
        // The writer needs its own thread: 49157 bytes cannot lie in a ring of 16384, so it can
        // only finish while the reader is taking chunks out.
        std::thread writer([&] {
            WriteValue<uint32_t>(stream, kGfxCmd_UploadTexture2D);
            WriteBufferData(stream, payload.data(), payload.size(), false);
            WriteValue<uint32_t>(stream, kGfxCmd_Quit);
            stream.Submit();
        });
        EXPECT_EQ(uint32_t(kGfxCmd_UploadTexture2D), ReadValue<uint32_t>(stream));
        // Taken right after the id. Inline data must begin exactly here, which shows that no count
        // is written before it.
        const uint32_t dataStart = stream.GetReadOffset();
        dynamic_array<uint8_t> temporary;
        const uint8_t* data = static_cast<const uint8_t*>(ReadBufferData(stream, size, false, temporary));
        const bool inline_ = size <= kRing / 2;
        if (inline_)
        {
            EXPECT_EQ(dataStart, OffsetIn(stream, data));
            EXPECT_TRUE(temporary.empty());
        }
        else
        {
            EXPECT_EQ(temporary.data(), data);
        }
        EXPECT_EQ(0, memcmp(payload.data(), data, size));
        ReleaseTemporaryBuffer(stream, temporary);
        EXPECT_EQ(0u, temporary.capacity());
        // Reading the next id correctly proves that the reader consumed exactly what the writer
        // produced, including the padding of sizes that are no multiple of 4.
        EXPECT_EQ(uint32_t(kGfxCmd_Quit), ReadValue<uint32_t>(stream));
        writer.join();
    }
}

TEST(GfxCommandStreamTests, BulkDataByPointerIsOneAlignedPointer)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    const uint8_t bytes[3] = {1, 2, 3};
    WriteValue<uint32_t>(stream, kGfxCmd_UploadTexture2D);
    WriteBufferData(stream, bytes, sizeof(bytes), true);
    // The id ends at 4, the pointer is moved to 8 and ends at 16; the three bytes themselves never
    // enter the ring.
    EXPECT_EQ(16u, stream.GetWriteOffset());
    stream.Submit();
    ReadValue<uint32_t>(stream);
    dynamic_array<uint8_t> temporary;
    // The same address comes back, not a copy, which is why the caller's memory has to outlive the
    // read.
    EXPECT_EQ(static_cast<const void*>(bytes), ReadBufferData(stream, sizeof(bytes), true, temporary));
}

// A writer that never publishes (lazy commands only) and fills the ring still reaches the
// reader: it publishes before it waits for space.
TEST(GfxCommandStreamTests, AWriterPublishesBeforeItWaitsForSpace)
{
    TestWatchdog watchdog("GfxCommandStreamTests: lazy writes filled the ring and both sides slept");
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
    // 1000 values of 4 bytes are 4000 bytes, more than 15 laps of a 256-byte ring, so the writer
    // has to wait for space many times.
    constexpr uint32_t kValues = 1000;
    std::thread writer([&] {
        for (uint32_t i = 0; i < kValues; ++i)
            WriteValue<uint32_t>(stream, i);
        // Publishes the tail that was written after the writer's last wait; without it the reader
        // would wait for the final values.
        stream.Submit();
    });
    for (uint32_t i = 0; i < kValues; ++i)
    {
        ASSERT_EQ(i, ReadValue<uint32_t>(stream));
        // Space goes back every 8 values, or 32 bytes. A reader that never released would leave
        // the writer waiting once the ring was full.
        if (i % 8 == 7)
            stream.Release();
    }
    stream.Release();
    writer.join();
}

TEST(GfxCommandStreamTests, IdsAndGaps)
{
    struct Case { uint32_t id; bool used; };
    // The cases sit on both sides of the range's ends and of several gaps, such as 10049 used and
    // 10050 not.
    const Case cases[] = {
        {10000, false}, {10001, true}, {10049, true}, {10050, false}, {10130, false}, {10137, true},
        {10138, false}, {10146, false}, {10147, true}, {10154, false}, {10161, false}, {10162, true},
        {10193, false}, {10194, true}, {10215, true}, {10219, true}, {10220, true}, {10221, true}, {10228, true}, {10230, true}, {10231, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.used, IsGfxCommandId(c.id)) << c.id;
    int used = 0;
    // The total catches an id added or removed anywhere in the range, including places the cases
    // above do not touch.
    for (uint32_t id = kGfxCmd_First; id <= kGfxCmd_Last; ++id)
        used += IsGfxCommandId(id);
    EXPECT_EQ(210, used);
    EXPECT_EQ(10205u, uint32_t(kGfxCmd_CreateGpuProgram));
    EXPECT_EQ(10123u, uint32_t(kGfxCmd_Quit));
    EXPECT_EQ(10151u, uint32_t(kGfxCmd_AcquireThreadOwnership));
}
