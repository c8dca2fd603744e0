/*
 * Tests that ReentrantLock nests on one thread and still excludes the others. The first test
 * follows the depth up and down and probes it from a second thread; the second has four threads
 * contend through both Lock and TryLock while they nest.
 */
#include "Runtime/Threads/ReentrantLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Another thread's TryLock, its lock handed back at once when it got it.
    bool OtherThreadGetsIt(ReentrantLock& lock)
    {
        bool got = false;
        // The attempt needs its own thread, since a TryLock by the holder would just nest and
        // succeed. The join makes got readable here.
        std::thread([&] {
            got = lock.TryLock();
            if (got)
                lock.Unlock();
        }).join();
        return got;
    }
}

TEST(ReentrantLockTests, HeldUntilUnlockedAsOftenAsLocked)
{
    ReentrantLock lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    lock.Lock();
    EXPECT_FALSE(OtherThreadGetsIt(lock));
    lock.Unlock();
    lock.Unlock();
    EXPECT_FALSE(OtherThreadGetsIt(lock)) << "two unlocks of three must keep it held";
    // The third unlock takes the depth from 1 to 0, which clears the holder and releases the
    // SimpleLock underneath.
    lock.Unlock();
    EXPECT_TRUE(OtherThreadGetsIt(lock));
    // Free again on this thread too, as a first lock.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(ReentrantLockTests, NestedHoldsOfSeveralThreadsAreExclusive)
{
    ReentrantLock lock;
    int shared = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i)
            {
                // Every other round through TryLock, retried: the contended path of both.
                if ((i + t) % 2 == 0)
                    lock.Lock();
                else
                    while (!lock.TryLock())
                        std::this_thread::yield();
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                // Nests to depth 2. The unlock after the increment returns it to 1, so the lock is
                // still held while inside is lowered.
                lock.Lock();
                ++shared;
                lock.Unlock();
                inside.fetch_sub(1);
                lock.Unlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(shared, 4 * 5000);
}
