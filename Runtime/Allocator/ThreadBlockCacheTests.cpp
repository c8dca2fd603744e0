#include "Runtime/Allocator/ThreadBlockCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
    // Entries are only stored, never followed: any distinct 16-aligned values (tag bit kept).
    void* Entry(uintptr_t i) { return reinterpret_cast<void*>(0x100000 + i * 16 + (i & 1)); }
}

TEST(ThreadBlockCacheTests, AFullClassKeepsItsBlocksUntilTheStashIsAtItsBound)
{
    struct Case
    {
        int sizeClass;
        size_t pushes;   // attempted
        size_t accepted; // expected to be taken
    };
    constexpr size_t kStashed = ThreadBlockCache::kBlocksPerClass * 16; // a whole number of spills
    const size_t largestKept = ThreadBlockCache::kStashBytes / (16 * (ThreadBlockCache::kClassCount - 1)) + ThreadBlockCache::kBlocksPerClass;
    const Case cases[] = {
        {3, kStashed + 5, kStashed + 5},                      // an unloaded file's many small blocks
        {1, ThreadBlockCache::kStashBatchEntries * 3 + 7, ThreadBlockCache::kStashBatchEntries * 3 + 7}, // over several stash arrays
        {ThreadBlockCache::kClassCount - 1, largestKept + 40, largestKept}, // the rest goes to the heap
    };
    for (const Case& c : cases)
    {
        ThreadBlockCache cache;
        size_t accepted = 0;
        for (size_t i = 0; i < c.pushes; ++i)
            accepted += cache.PushOrSpill(c.sizeClass, Entry(i)) ? 1 : 0;
        EXPECT_EQ(accepted, c.accepted) << "class " << c.sizeClass;
        EXPECT_EQ(cache.stashedCount.load() + cache.counts[c.sizeClass].load(), accepted) << "class " << c.sizeClass;
        EXPECT_EQ(cache.PopOrRefill(c.sizeClass + 1 == ThreadBlockCache::kClassCount ? 1 : c.sizeClass + 1), nullptr) << "other classes stay empty";

        // Every accepted entry comes back once, newest first, then the class is empty.
        std::vector<bool> seen(c.pushes, false);
        size_t popped = 0;
        while (void* entry = cache.PopOrRefill(c.sizeClass))
        {
            const uintptr_t i = (reinterpret_cast<uintptr_t>(entry) - 0x100000) / 16;
            ASSERT_LT(i, accepted) << "class " << c.sizeClass << ": an entry that was refused came back";
            ASSERT_FALSE(seen[i]) << "class " << c.sizeClass << ": entry " << i << " came back twice";
            ASSERT_EQ(entry, Entry(i)) << "the tag bit is kept";
            seen[i] = true;
            ++popped;
        }
        EXPECT_EQ(popped, accepted) << "class " << c.sizeClass;
        EXPECT_EQ(cache.stashedCount.load(), 0u);
    }
}

TEST(ThreadBlockCacheTests, PushesAndPopsInterleavedAcrossASpillKeepEveryBlock)
{
    // Around the spill point the class moves between the array and its stash: nothing may be
    // lost or doubled, whatever the order.
    ThreadBlockCache cache;
    std::vector<int> inCache(2000, 0);
    uintptr_t next = 0;
    uint32_t state = 7;
    for (int step = 0; step < 20000; ++step)
    {
        state = state * 1103515245u + 12345u;
        if ((state >> 16) % 3 != 0 && next < inCache.size())
        {
            ASSERT_TRUE(cache.PushOrSpill(2, Entry(next)));
            inCache[next++] = 1;
        }
        else if (void* entry = cache.PopOrRefill(2))
        {
            const uintptr_t i = (reinterpret_cast<uintptr_t>(entry) - 0x100000) / 16;
            ASSERT_LT(i, next);
            ASSERT_EQ(inCache[i], 1) << "entry " << i << " popped while not in the cache";
            inCache[i] = 0;
        }
    }
    size_t left = 0;
    while (void* entry = cache.PopOrRefill(2))
    {
        const uintptr_t i = (reinterpret_cast<uintptr_t>(entry) - 0x100000) / 16;
        ASSERT_EQ(inCache[i], 1);
        inCache[i] = 0;
        ++left;
    }
    for (size_t i = 0; i < next; ++i)
        EXPECT_EQ(inCache[i], 0) << "entry " << i << " was lost";
    EXPECT_GT(left + next, 0u);
}
