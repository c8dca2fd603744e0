/*
 * Drives the ring through growth, wrap-around, the limit and two concurrent threads. The first
 * three tests play writer and reader in turn on one thread, which makes block sizes and run
 * lengths exact; the last runs them in parallel and checks order and content only.
 */
#include "Runtime/Containers/dynamic_ringbuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

TEST(DynamicRingbufferTests, ElementsComeOutInOrderAcrossGrownBlocks)
{
    dynamic_ringbuffer<int32_t> ring(4, dynamic_ringbuffer<int32_t>::kUnlimited, kMemDefault);
    EXPECT_EQ(4u, ring.capacity());
    EXPECT_TRUE(ring.empty());
    // 4 fill the first block, the next 8 a block twice its size, 2 more a block of 16.
    for (int32_t i = 0; i < 14; ++i)
        ASSERT_TRUE(ring.push_back(i));
    EXPECT_EQ(4u + 8u + 16u, ring.capacity());
    for (int32_t i = 0; i < 14; ++i)
    {
        int32_t value = -1;
        // Values 4 and 12 are the first of their blocks: here front finds the current block
        // drained, frees it and moves to the next.
        ASSERT_TRUE(ring.front(value));
        EXPECT_EQ(i, value);
        ring.pop_front();
    }
    EXPECT_TRUE(ring.empty());
    // The drained blocks went; the one the writer is in stays.
    EXPECT_EQ(16u, ring.capacity());
}

TEST(DynamicRingbufferTests, ContiguousRunsWrapInsideABlock)
{
    // The first block already has the limit's size, so the ring must wrap instead of growing.
    dynamic_ringbuffer<int32_t> ring(4, 4, kMemDefault);
    size_t count = 3;
    int32_t* slots = ring.write_ptr(count);
    ASSERT_EQ(3u, count);
    slots[0] = 1, slots[1] = 2, slots[2] = 3;
    ring.write_commit(3);
    count = 8;
    ring.read_ptr(count);
    EXPECT_EQ(3u, count);
    ring.read_commit(2);
    // The free run ends at the block's end, then goes on at its start.
    count = 8;
    // 3 written and 2 read leave 3 slots free, but only slot 3 lies before the block's end.
    ring.write_ptr(count);
    EXPECT_EQ(1u, count);
    ring.write_commit(1);
    count = 8;
    // The write count of 4 maps to slot 0, and 4 + 2 - 4 leaves 2 free slots.
    ring.write_ptr(count);
    EXPECT_EQ(2u, count);
}

TEST(DynamicRingbufferTests, AtTheLimitAFullRingRefusesMore)
{
    // A block of 2 is followed by one of 4, which brings the total to exactly 6.
    dynamic_ringbuffer<int32_t> ring(2, 6, kMemDefault);
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_TRUE(ring.push_back(i)) << i;
    EXPECT_EQ(6u, ring.capacity());
    EXPECT_FALSE(ring.push_back(6));
    int32_t value = -1;
    ASSERT_TRUE(ring.front(value));
    EXPECT_EQ(0, value);
}

// The check is a fixed multiple of the sequence, so fields from two different entries do not pass
// together.
struct RingEntry
{
    uint64_t sequence;
    uint64_t check;
};

TEST(DynamicRingbufferTests, OneWriterAndOneReaderOnTwoThreadsSeeEveryElementOnce)
{
    for (int round = 0; round < 3; ++round)
    {
        dynamic_ringbuffer<RingEntry> ring(8, dynamic_ringbuffer<RingEntry>::kUnlimited, kMemDefault);
        constexpr uint64_t kCount = 200000;
        std::thread writer([&] {
            for (uint64_t i = 0; i < kCount; ++i)
                ring.push_back(RingEntry{ i, i * 2654435761u });
        });
        // Watchdog: a lost element would otherwise keep the reader spinning forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        uint64_t expected = 0;
        while (expected < kCount && std::chrono::steady_clock::now() < deadline)
        {
            RingEntry entry{};
            if (!ring.front(entry))
            {
                std::this_thread::yield();
                continue;
            }
            ring.pop_front();
            ASSERT_EQ(expected, entry.sequence);
            ASSERT_EQ(expected * 2654435761u, entry.check);
            ++expected;
        }
        // The writer uses ring by reference and must finish before the round destroys it.
        writer.join();
        EXPECT_EQ(kCount, expected) << "the reader timed out";
    }
}
