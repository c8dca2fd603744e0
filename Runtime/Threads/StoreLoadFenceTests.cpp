#include "Runtime/Threads/StoreLoadFence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Store buffering: each thread stores its own word, fences, then loads the other's. Without
    // a full fence a core lets the load pass its own buffered store, and both threads can read
    // the old value in one round (on x86 a plain compiler barrier shows it within a few
    // thousand rounds).
    struct alignas(64) Word
    {
        std::atomic<int> value{0};
    };

    struct StoreBuffering
    {
        Word x;
        Word y;
        Word start;
        Word done;
        int seenByFirst = 0;
        int seenBySecond = 0;
    };

    // Spins while the other side is a round behind, yielding now and then: on a busy host it
    // may not be running.
    void AwaitValue(const Word& word, int value)
    {
        for (int spins = 1; word.value.load(std::memory_order_acquire) != value; ++spins)
        {
            if (spins % 1024 == 0)
                std::this_thread::yield();
        }
    }

    void RunSide(StoreBuffering& shared, Word& own, Word& other, int& seen, int round)
    {
        AwaitValue(shared.start, round);
        own.value.store(round, std::memory_order_relaxed);
        StoreLoadFence();
        seen = other.value.load(std::memory_order_relaxed);
        shared.done.value.fetch_add(1, std::memory_order_acq_rel);
    }
}

TEST(StoreLoadFenceTests, NoRoundLetsBothThreadsMissTheOthersStore)
{
    constexpr int kRounds = 100000;
    StoreBuffering shared;
    int bothMissed = 0;
    std::thread second([&] {
        for (int round = 1; round <= kRounds; ++round)
            RunSide(shared, shared.y, shared.x, shared.seenBySecond, round);
    });
    for (int round = 1; round <= kRounds; ++round)
    {
        shared.done.value.store(0, std::memory_order_relaxed);
        shared.start.value.store(round, std::memory_order_release);
        RunSide(shared, shared.x, shared.y, shared.seenByFirst, round);
        AwaitValue(shared.done, 2);
        // Each store names its round: an older value is a miss.
        if (shared.seenByFirst != round && shared.seenBySecond != round)
            ++bothMissed;
    }
    second.join();
    EXPECT_EQ(bothMissed, 0);
}
