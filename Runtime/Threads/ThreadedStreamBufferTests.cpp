#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Threads/ThreadsTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    std::atomic<int> s_ReaderSleeps{0};
    std::atomic<int> s_WriterSleeps{0};
    void CountReaderSleep(int sleeping) { if (sleeping) ++s_ReaderSleeps; }
    void CountWriterSleep(int sleeping) { if (sleeping) ++s_WriterSleeps; }

    uint32_t OffsetIn(const ThreadedStreamBuffer& buffer, const void* pointer)
    {
        return uint32_t(static_cast<const char*>(pointer) - buffer.GetReadBuffer());
    }
}

TEST(ThreadedStreamBufferTests, GrowableBufferGrowsToFitThenDoubles)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 1000);
    EXPECT_EQ(2147483647, buffer.GetMaxNonStallingSize());
    memset(buffer.Reserve(900), 0x11, 900);
    EXPECT_EQ(900u, buffer.GetCurrentSize());

    char* block = static_cast<char*>(buffer.Reserve(3000));
    memset(block, 0x22, 3000);
    EXPECT_EQ(900u, OffsetIn(buffer, block));
    EXPECT_EQ(3900u, buffer.GetCurrentSize());
    buffer.Reserve(300); // 4200 > 4096: doubles
    buffer.Submit();

    // Played back from the start, the bytes survived both moves.
    const char* played = static_cast<const char*>(buffer.Obtain(3900));
    EXPECT_EQ(0x11, played[899]);
    EXPECT_EQ(0x22, played[900]);
    EXPECT_EQ(0x22, played[3899]);

    buffer.ResetWriter();
    EXPECT_EQ(0u, buffer.GetCurrentSize());
    EXPECT_EQ(0u, OffsetIn(buffer, buffer.Reserve(16)));
}

TEST(ThreadedStreamBufferTests, ReservationPastTheEndStartsTheNextLap)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 256);
    EXPECT_EQ(128, ring.GetMaxNonStallingSize());
    EXPECT_EQ(0u, OffsetIn(ring, ring.Reserve(200)));
    ring.Submit();
    EXPECT_EQ(0u, OffsetIn(ring, ring.Obtain(200)));
    ring.Release();

    // 200 + 100 > 256: the block restarts at 0; the tail 200..256 stays unused.
    char* wrapped = static_cast<char*>(ring.Reserve(100));
    EXPECT_EQ(0u, OffsetIn(ring, wrapped));
    wrapped[0] = 'w';
    ring.Submit();
    const char* read = static_cast<const char*>(ring.Obtain(100));
    EXPECT_EQ(0u, OffsetIn(ring, read));
    EXPECT_EQ('w', read[0]);
    ring.Release();
}

TEST(ThreadedStreamBufferTests, StreamingChunksAreAlignedAndPadded)
{
    struct Case { uint32_t alignment; uint32_t chunk; uint32_t size; std::vector<uint32_t> chunkStarts; uint32_t end; };
    // One byte written first, then the 4-byte size header at 1..5.
    const Case cases[] = {
        { 16, 16, 40, { 16, 32, 48 }, 64 },   // each chunk on a 16-byte boundary, padded to 16
        { 4, 16, 40, { 5, 21, 37 }, 45 },     // chunks follow each other, padded to 4
        { 0, 7, 15, { 5, 13, 21 }, 25 },      // 7 -> 8, 7 -> 8, 1 -> 4
        { 64, 100, 10, { 64 }, 128 },
    };
    for (const Case& c : cases)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 4096);
        std::vector<uint8_t> data(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            data[i] = uint8_t(i + 1);
        buffer.Write<uint8_t>(0xAB);
        buffer.WriteStreamingData(data.data(), c.size, true, c.alignment, c.chunk);
        const uint32_t end = OffsetIn(buffer, buffer.Reserve(0));
        EXPECT_EQ(c.end, end) << "alignment " << c.alignment;

        const char* base = buffer.GetReadBuffer();
        uint32_t header;
        memcpy(&header, base + 1, 4);
        EXPECT_EQ(c.size, header);
        for (size_t k = 0; k < c.chunkStarts.size(); ++k)
            EXPECT_EQ(uint8_t(k * c.chunk + 1), uint8_t(base[c.chunkStarts[k]])) << "alignment " << c.alignment << " chunk " << k;

        EXPECT_EQ(0xAB, buffer.Read<uint8_t>());
        std::vector<uint8_t> out(c.size);
        buffer.ReadStreamingData(out.data(), c.size, true, c.alignment, c.chunk);
        EXPECT_EQ(data, out);
        EXPECT_EQ(c.end, OffsetIn(buffer, buffer.Obtain(0)));
    }
}

TEST(ThreadedStreamBufferTests, ReadOnlyViewReadsTheBlockBack)
{
    const uint32_t words[] = { 7, 8, 9, 10 };
    ThreadedStreamBuffer view(words, sizeof(words));
    EXPECT_EQ(ThreadedStreamBuffer::kModeReadOnly, view.GetMode());
    EXPECT_EQ(reinterpret_cast<const char*>(words), view.GetReadBuffer());
    for (uint32_t expected : words)
        EXPECT_EQ(expected, view.Read<uint32_t>());
}

TEST(ThreadedStreamBufferTests, PlainBufferWrittenPastItsEndGrowsInsteadOfOverrunning)
{
    TestLogCapture log;
    ThreadedStreamBuffer plain(ThreadedStreamBuffer::kModeReadOnly, 16);
    memset(plain.Reserve(12), 1, 12);
    memset(plain.Reserve(40), 2, 40); // a caller error: asserted, and the buffer grows
    ASSERT_EQ(1u, log.Count());
    plain.Submit();
    const char* data = static_cast<const char*>(plain.Obtain(52));
    EXPECT_EQ(1, data[11]);
    EXPECT_EQ(2, data[51]);
}

// Writer and reader on two threads through a small ring: blocks of varying sizes, each side
// made to wait for the other, and a streamed block eight times larger than the ring.
TEST(ThreadedStreamBufferTests, TwoThreadsWakeEachOther)
{
    // Ends the process when a side never wakes, so CI fails instead of waiting for ever.
    TestWatchdog watchdog("ThreadedStreamBufferTests: a side never woke");
    s_ReaderSleeps = 0;
    s_WriterSleeps = 0;
    constexpr uint32_t kRing = 1024;
    constexpr int kBlocks = 20000;
    constexpr uint32_t kStreamSize = 8 * kRing + 13;
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRing);
    ring.SetReaderWaitNotification(CountReaderSleep);
    ring.SetWriterWaitNotification(CountWriterSleep);
    std::vector<uint8_t> streamed(kStreamSize);
    for (uint32_t i = 0; i < kStreamSize; ++i)
        streamed[i] = uint8_t(i * 7 + 3);

    std::atomic<bool> readerStarted{false};
    std::atomic<int> errors{0};
    std::thread reader([&] {
        readerStarted = true;
        // The writer is held back below, so the first read sleeps.
        for (int i = 0; i < kBlocks; ++i)
        {
            const uint32_t count = ring.Read<uint32_t>();
            const uint32_t* values = static_cast<const uint32_t*>(ring.Obtain(count * 4));
            for (uint32_t k = 0; k < count; ++k)
                if (values[k] != uint32_t(i) * 31 + k)
                    ++errors;
            ring.Release();
            if (i == kBlocks / 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the writer fills the ring and sleeps
        }
        std::vector<uint8_t> out(kStreamSize);
        ring.ReadStreamingData(out.data(), kStreamSize, true, 16, 256);
        if (out != streamed)
            ++errors;
        ring.Release();
    });

    ASSERT_TRUE(WaitUntil([&] { return readerStarted.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < kBlocks; ++i)
    {
        const uint32_t count = uint32_t(i % 37);
        ring.Write<uint32_t>(count);
        uint32_t* values = static_cast<uint32_t*>(ring.Reserve(count * 4));
        for (uint32_t k = 0; k < count; ++k)
            values[k] = uint32_t(i) * 31 + k;
        ring.Submit();
    }
    ring.WriteStreamingData(streamed.data(), kStreamSize, true, 16, 256);
    reader.join();

    EXPECT_EQ(0, errors.load());
    EXPECT_GE(s_ReaderSleeps.load(), 1);
    EXPECT_GE(s_WriterSleeps.load(), 1);
}

// A block larger than the ring can never fit: the writer ends the process naming the sizes
// rather than waiting for ever (the alarm ends a wait that would not end).
TEST(ThreadedStreamBufferDeathTests, ABlockLargerThanTheRingEndsTheProcessNamingItsSize)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dup2(2, 1); // the log prints to standard output; the death test reads the error stream
            alarm(20);
            ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 1024);
            ring.Reserve(2048);
        },
        "a block of 2048 bytes is larger than the ring of 1024 bytes");
}
