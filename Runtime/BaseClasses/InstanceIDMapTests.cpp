#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    Object* Fake(int32_t id) { return reinterpret_cast<Object*>(uintptr_t(0x1000) + uintptr_t(uint32_t(id)) * 16); }
}

TEST(InstanceIDMapTests, InsertFindEraseKeepsExistingEntries)
{
    InstanceIDMap map(kMemBaseObject, 64);
    EXPECT_TRUE(map.Insert(-12, Fake(1)));
    EXPECT_FALSE(map.Insert(-12, Fake(2))); // an existing entry stays
    EXPECT_TRUE(map.Insert(7, Fake(3)));
    EXPECT_EQ(Fake(1), map.Find(-12));
    EXPECT_EQ(Fake(3), map.Find(7));
    EXPECT_EQ(nullptr, map.Find(8));
    EXPECT_FALSE(map.Erase(-12, Fake(2))); // another object's entry stays
    EXPECT_TRUE(map.Erase(-12, Fake(1)));
    EXPECT_FALSE(map.Erase(-12, Fake(1)));
    EXPECT_EQ(nullptr, map.Find(-12));
    EXPECT_EQ(1u, map.GetLiveCount());
    // A deleted bucket is reused without using up a free one.
    const uint32_t free = map.GetFreeCount();
    EXPECT_TRUE(map.Insert(-12, Fake(4)));
    EXPECT_EQ(Fake(4), map.Find(-12));
    EXPECT_GE(free, map.GetFreeCount());
}

TEST(InstanceIDMapTests, RebuildsAtTheSameSizeWhenMostBucketsAreDeletedElseDoubles)
{
    InstanceIDMap map(kMemBaseObject, 64);
    EXPECT_EQ(42u, map.GetFreeCount()); // two thirds of 64

    // Use up every never-used bucket, then erase all but every eighth entry.
    int32_t next = 0;
    while (map.GetFreeCount() > 0)
    {
        ++next;
        map.Insert(next, Fake(next));
    }
    for (int32_t id = 1; id <= next; ++id)
    {
        if (id % 8 != 0)
            map.Erase(id, Fake(id));
    }
    const uint32_t live = map.GetLiveCount();
    ASSERT_LT(2 * live, 42u);
    EXPECT_GT(map.GetDeletedCount(), 0u);
    ++next;
    map.Insert(next, Fake(next));
    EXPECT_EQ(64u, map.GetBucketCount());
    EXPECT_EQ(0u, map.GetDeletedCount());
    EXPECT_EQ(42u - (live + 1), map.GetFreeCount());
    for (int32_t id = 8; id < next; id += 8)
        EXPECT_EQ(Fake(id), map.Find(id)) << id;
    EXPECT_EQ(Fake(next), map.Find(next));
    EXPECT_EQ(nullptr, map.Find(1));

    // Mostly live: the table doubles.
    while (map.GetFreeCount() > 0)
    {
        ++next;
        map.Insert(next, Fake(next));
    }
    ++next;
    map.Insert(next, Fake(next));
    EXPECT_EQ(128u, map.GetBucketCount());
    EXPECT_EQ(Fake(next), map.Find(next));
    EXPECT_EQ(Fake(8), map.Find(8));
}

// Readers must always find entries that stay in the map while the writer grows and churns it.
TEST(InstanceIDMapTests, LockFreeReadersSeeStableEntriesDuringRebuilds)
{
    InstanceIDMap map(kMemBaseObject, 64);
    const int32_t kStable = 32;
    for (int32_t id = 1; id <= kStable; ++id)
        map.Insert(-2 * id, Fake(-2 * id));

    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
    {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
            {
                for (int32_t id = 1; id <= kStable; ++id)
                {
                    if (map.Find(-2 * id) != Fake(-2 * id))
                        misses.fetch_add(1);
                }
            }
        });
    }
    for (int32_t id = 1; id <= 20000; ++id)
    {
        map.Insert(id, Fake(id));
        if (id % 3 != 0)
            map.Erase(id, Fake(id));
    }
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_GT(map.GetBucketCount(), 64u);
}

// Readers run before the writer starts and keep looking up while a small map is churned
// through thousands of same-size rebuilds and bucket reuses. Stable entries must always be
// found, a churned ID must give null or its own object, never another one, and no reader may
// touch a freed table (AddressSanitizer). Fails without the readers' count (a retired table
// freed under a reader) and without the re-check of {tag, key} around the value read.
TEST(InstanceIDMapTests, ReadersStartedFirstSurviveManyRebuildRounds)
{
    InstanceIDMap map(kMemBaseObject, 64);
    const int32_t kStable = 8;
    for (int32_t id = 1; id <= kStable; ++id)
        map.Insert(-2 * id, Fake(-2 * id));

    const int32_t kWindow = 8;
    const int kReaders = 3;
    std::atomic<int32_t> windowStart{1};
    std::atomic<int> running{0};
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t)
    {
        readers.emplace_back([&] {
            running.fetch_add(1);
            while (!stop.load(std::memory_order_relaxed))
            {
                for (int32_t id = 1; id <= kStable; ++id)
                {
                    if (map.Find(-2 * id) != Fake(-2 * id))
                        misses.fetch_add(1);
                }
                const int32_t first = windowStart.load(std::memory_order_relaxed);
                for (int32_t id = first; id < first + kWindow; ++id)
                {
                    Object* found = map.Find(id);
                    if (found != nullptr && found != Fake(id))
                        wrong.fetch_add(1);
                }
            }
        });
    }

    // Watchdog: readers that never start fail the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (running.load() < kReaders && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(kReaders, running.load());

    uint32_t rebuilds = 0;
    for (int32_t round = 0; round < 300000 && running.load() == kReaders; ++round)
    {
        const int32_t first = 1 + (round % 1000) * kWindow;
        windowStart.store(first, std::memory_order_relaxed);
        for (int32_t id = first; id < first + kWindow; ++id)
        {
            const uint32_t freeBefore = map.GetFreeCount();
            map.Insert(id, Fake(id));
            rebuilds += map.GetFreeCount() > freeBefore;
        }
        for (int32_t id = first; id < first + kWindow; ++id)
            map.Erase(id, Fake(id));
    }
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(rebuilds, 1000u);
    EXPECT_EQ(64u, map.GetBucketCount());
}
