/*
 * Drives both sides of the ring from one thread to check order, room and wrap-around, then sets
 * several writer threads against a reader. The helpers carry a whole record through: one reserves
 * and commits, the other peeks the length and reads. The tests on room and layout use a 64-byte
 * ring, small enough to work out positions by hand.
 */
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    typedef MultiWriterSingleReaderAtomicCircularBuffer RingBuffer;

    // False when Reserve refuses, and then nothing is committed. An empty text still makes a
    // record: the commit copies nothing and publishes the bare 4-byte header.
    bool WriteRecord(RingBuffer& ring, const std::string& text)
    {
        void* record = ring.Reserve(static_cast<uint32_t>(text.size()));
        if (record == nullptr)
            return false;
        ring.Commit(record, text.data(), 0, static_cast<uint32_t>(text.size()));
        return true;
    }

    // Sizes the string by the peek, which holds because no one else reads between the two calls.
    // On an empty ring the expectation fails and an empty string comes back.
    std::string ReadRecord(RingBuffer& ring)
    {
        std::string text(ring.PeekLength(), '\0');
        EXPECT_TRUE(ring.Read(text.data()));
        return text;
    }
}

TEST(MultiWriterSingleReaderAtomicCircularBufferTests, RecordsComeBackInOrder)
{
    RingBuffer ring(64);
    EXPECT_EQ(0u, ring.PeekLength());
    char none;
    EXPECT_FALSE(ring.Read(&none));

    // The three records take 12, 8 and 4 bytes, 24 of the 64, so none is refused.
    EXPECT_TRUE(WriteRecord(ring, "alpha"));
    EXPECT_TRUE(WriteRecord(ring, "be"));
    EXPECT_TRUE(WriteRecord(ring, ""));
    EXPECT_EQ(5u, ring.PeekLength());
    EXPECT_EQ("alpha", ReadRecord(ring));
    EXPECT_EQ("be", ReadRecord(ring));
    EXPECT_EQ(0u, ring.PeekLength()) << "an empty record reads as length 0";
    // The peek gives 0 both for an empty record and for an empty ring; only Read's result tells
    // them apart. One byte of destination is enough, as there is no payload to copy.
    EXPECT_TRUE(ring.Read(&none));
    EXPECT_FALSE(ring.Read(&none));
}

// Record size = 4 + payload, padded to 4. Each row: payloads written and read before the probe
// (to move the positions), the probe's payload, whether it must fit.
TEST(MultiWriterSingleReaderAtomicCircularBufferTests, RoomTable)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> before;
        uint32_t probe;
        bool fits;
    };
    // With {36} the positions stand at 40 before the probe. Payload 89 makes a 96-byte record
    // ending at 136, which wraps to 8 and looks short of 40, so the wrapped position alone cannot
    // decide. Payload 124 makes 128 bytes and lands on 40 again. Payload 40 makes 44 bytes, ending
    // at 20, and does fit.
    const Case cases[] = {
        {"60 bytes would touch the read position", {}, 60, false},
        {"56 bytes leave one free word", {}, 56, true},
        {"a record of the whole size", {}, 64 - 4, false},
        {"larger than the ring", {}, 200, false},
        {"larger than the ring after the positions moved (wraps more than once)", {36}, 89, false},
        {"twice the ring after the positions moved", {36}, 124, false},
        {"wrapping record with room", {36}, 40, true},
    };
    for (const Case& c : cases)
    {
        // A new ring for each row, because a probe that fits is never committed and would hold
        // back later records.
        RingBuffer ring(64);
        for (uint32_t length : c.before)
        {
            std::string text(length, 'x');
            ASSERT_TRUE(WriteRecord(ring, text)) << c.name;
            ReadRecord(ring);
        }
        void* record = ring.Reserve(c.probe);
        EXPECT_EQ(c.fits, record != nullptr) << c.name;
    }
}

TEST(MultiWriterSingleReaderAtomicCircularBufferTests, ReservationRefusedWhenItWouldMeetTheReadPosition)
{
    RingBuffer ring(64);
    ASSERT_TRUE(WriteRecord(ring, std::string(12, 'a'))); // 16 bytes at 0
    ASSERT_TRUE(WriteRecord(ring, std::string(40, 'b'))); // 44 bytes at 16, reserved position 60
    // Read and reserved positions also coincide in an empty ring, so a full one must stop short of
    // that.
    EXPECT_EQ(nullptr, ring.Reserve(0)) << "the last 4 bytes would bring the reserved position onto the read position";
    ReadRecord(ring); // read position 16
    EXPECT_NE(nullptr, ring.Reserve(8)) << "12 bytes from 60 wrap to 8, short of 16";
    // The 12 bytes above count although they were never committed, so this probe starts at 8. A
    // refusal moves nothing, and the next probe starts at 8 too.
    EXPECT_EQ(nullptr, ring.Reserve(4)) << "8 bytes from 8 would end on 16";
    EXPECT_NE(nullptr, ring.Reserve(0)) << "4 bytes from 8 end at 12";
}

TEST(MultiWriterSingleReaderAtomicCircularBufferTests, RecordCrossingTheEndReadsBackIntact)
{
    RingBuffer ring(64);
    ASSERT_TRUE(WriteRecord(ring, std::string(44, '-')));
    ReadRecord(ring);
    // Header at 48, payload 52..63 and 0..17.
    std::string text = "0123456789abcdefghijklmnopqrstu";
    void* record = ring.Reserve(static_cast<uint32_t>(text.size()));
    ASSERT_NE(nullptr, record);
    ring.WritePayload(record, text.data(), 0, 5);
    // These 20 bytes start at position 57: 7 of them fill the ring to its end and 13 continue from
    // position 0.
    ring.WritePayload(record, text.data() + 5, 5, 20);
    // The last 6 bytes go in with the commit, which makes the whole record readable at once.
    ring.Commit(record, text.data() + 25, 25, static_cast<uint32_t>(text.size() - 25));
    EXPECT_EQ(text, ReadRecord(ring));
    EXPECT_EQ(0u, ring.PeekLength());
}

// Writers put {writer, sequence} records of varying length filled with a pattern; the reader
// checks every record and each writer's order. Bounded by count; the run gives up only when no
// record has been written or read for 10 s (a machine under load may be slow, never stuck).
TEST(MultiWriterSingleReaderAtomicCircularBufferTests, ManyWritersOneReader)
{
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 3000;
    RingBuffer ring(1024);
    std::atomic<uint64_t> progress{0};
    std::atomic<bool> stalled{false};
    // Called by whoever finds no room or nothing to read.
    auto checkStall = [&](uint64_t& seen, std::chrono::steady_clock::time_point& since) {
        // Each thread brings its own count and time, while the progress count is shared. A time
        // left over from long ago does no harm: the thread's own commits have moved the count
        // since, so the first call restarts the clock.
        const uint64_t now = progress.load();
        if (now != seen)
        {
            seen = now;
            since = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(10))
        {
            stalled = true;
        }
    };

    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            uint64_t seen = progress.load();
            auto since = std::chrono::steady_clock::now();
            for (int i = 0; i < kPerWriter && !stalled.load(); ++i)
            {
                // Lengths run from 8 to 60: writer 2 at i = 10 gives 72 % 53 = 19, so 27 bytes.
                // They are never 0, which lets the reader take a peek of 0 as nothing to read, and
                // they fit its 64-byte buffer.
                const uint32_t length = 8 + static_cast<uint32_t>((i * 7 + w) % 53);
                std::vector<uint8_t> payload(length);
                memcpy(payload.data(), &w, 4);
                memcpy(payload.data() + 4, &i, 4);
                // The pattern depends on writer, sequence and position, so bytes from another
                // record or a shifted copy show up.
                for (uint32_t b = 8; b < length; ++b)
                    payload[b] = static_cast<uint8_t>(w * 31 + i + b);
                void* record;
                while ((record = ring.Reserve(length)) == nullptr)
                {
                    checkStall(seen, since);
                    // Nothing is reserved at this point, so leaving holds up no other writer.
                    if (stalled.load())
                        return;
                    std::this_thread::yield();
                }
                ring.Commit(record, payload.data(), 0, length);
                progress.fetch_add(1);
            }
        });

    std::vector<int> next(kWriters, 0);
    int received = 0;
    int corrupt = 0;
    std::vector<uint8_t> buffer(64);
    uint64_t seen = progress.load();
    auto since = std::chrono::steady_clock::now();
    while (received < kWriters * kPerWriter && !stalled.load())
    {
        const uint32_t length = ring.PeekLength();
        if (length == 0)
        {
            checkStall(seen, since);
            std::this_thread::yield();
            continue;
        }
        ASSERT_LE(length, buffer.size());
        ASSERT_TRUE(ring.Read(buffer.data()));
        progress.fetch_add(1);
        int w, i;
        memcpy(&w, buffer.data(), 4);
        memcpy(&i, buffer.data() + 4, 4);
        // The range of w is tested before it indexes next, since a corrupt record could hold any
        // value.
        bool good = w >= 0 && w < kWriters && i == next[w] && length == 8 + static_cast<uint32_t>((i * 7 + w) % 53);
        for (uint32_t b = 8; good && b < length; ++b)
            good = buffer[b] == static_cast<uint8_t>(w * 31 + i + b);
        // A bad record does not advance next, so after one lost record that writer's later ones
        // count as corrupt too. All of them still count as received, which lets the loop end.
        if (!good)
            ++corrupt;
        else
            ++next[w];
        ++received;
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_FALSE(stalled.load()) << "no record moved for 10 s after " << received << " were read";
    EXPECT_EQ(0, corrupt);
    EXPECT_EQ(kWriters * kPerWriter, received);
}

TEST(MultiWriterSingleReaderAtomicCircularBufferTests, SizeThatIsNoPowerOfTwoIsReportedAndRoundedUp)
{
    TestLogCapture log;
    RingBuffer ring(100);
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(128u, ring.GetSize());
    // The record takes 104 bytes, more than the 100 asked for, so it fits only if the rounded size
    // is really in use.
    EXPECT_TRUE(WriteRecord(ring, std::string(100, 'z')));
    EXPECT_EQ(std::string(100, 'z'), ReadRecord(ring));
}
