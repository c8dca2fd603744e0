/*
 * Checks the set first on one thread against a standard map, then with four threads that insert
 * and remove separate keys in shared shards. The keys are made-up numbers cast to pointers, which
 * works because the set never reads the memory they name.
 */
#include "Runtime/Allocator/BlockOwnershipSet.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

TEST(BlockOwnershipSetTests, RandomisedAgainstAnOracle)
{
    BlockOwnershipSet set;
    std::unordered_map<uintptr_t, size_t> oracle;
    // The fixed seed repeats the same sequence of operations on each run.
    std::mt19937_64 random(99);
    for (int step = 0; step < 200000; ++step)
    {
        // A small key space, so inserts, removes and re-inserts of the same keys mix.
        uintptr_t key = 0x10000 + (random() % 5000) * 16;
        const void* block = reinterpret_cast<const void*>(key);
        size_t size = 0;
        switch (random() % 3)
        {
            case 0:
                // The size follows from the key (0x10000 gives 4096), so a lookup that landed on
                // another key's entry would report a wrong size.
                ASSERT_TRUE(set.Insert(block, key / 16));
                oracle[key] = key / 16;
                break;
            case 1:
                ASSERT_EQ(set.Remove(block, &size), oracle.erase(key) == 1);
                break;
            default:
            {
                bool found = set.Find(block, &size);
                auto it = oracle.find(key);
                ASSERT_EQ(found, it != oracle.end());
                if (found)
                {
                    ASSERT_EQ(size, it->second);
                }
            }
        }
    }
    // Draining through the oracle shows that no key got lost on the way. Afterwards even the
    // lowest key of the range must be gone.
    for (auto& [key, size] : oracle)
        ASSERT_TRUE(set.Remove(reinterpret_cast<const void*>(key)));
    EXPECT_FALSE(set.Find(reinterpret_cast<const void*>(0x10000)));
    EXPECT_FALSE(set.Find(nullptr));
    EXPECT_FALSE(set.Insert(nullptr, 1));
}

TEST(BlockOwnershipSetTests, ConcurrentThreadsKeepTheirOwnBlocks)
{
    BlockOwnershipSet set;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
            {
                // Keys of different threads never meet: for i = 0 the threads use 16, 32, 48 and
                // 64, and thread 0 goes on with 80. Later rounds insert the same keys again, over
                // slots deleted before.
                for (uintptr_t i = 0; i < 20000; ++i)
                    set.Insert(reinterpret_cast<void*>((i * 4 + t + 1) * 16), i);
                for (uintptr_t i = 0; i < 20000; ++i)
                {
                    size_t size = 0;
                    // An insert that failed earlier shows up here too, as a key that cannot be
                    // removed.
                    if (!set.Remove(reinterpret_cast<void*>((i * 4 + t + 1) * 16), &size) || size != i)
                        ++failures;
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
}
