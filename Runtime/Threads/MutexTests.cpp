/*
 * Checks recursion, waiting and mutual exclusion of Mutex. Ownership is probed from other threads,
 * because a TryLock by the holder succeeds and would prove nothing.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(MutexTests, RecursiveLockNeedsAsManyUnlocks)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());

    std::atomic<int> otherGotIt{-1};
    std::thread([&] { otherGotIt = mutex.TryLock() ? 1 : 0; }).join();
    EXPECT_EQ(otherGotIt, 0);

    mutex.Unlock();
    std::thread([&] { otherGotIt = mutex.TryLock() ? 1 : 0; }).join();
    EXPECT_EQ(otherGotIt, 0) << "one unlock of two must keep the mutex held";

    mutex.Unlock();
    std::thread([&] {
        otherGotIt = mutex.TryLock() ? 1 : 0;
        // The probing thread gives back what it got, as only the owner may unlock and the mutex
        // must be free when it is destroyed.
        if (otherGotIt == 1)
            mutex.Unlock();
    }).join();
    EXPECT_EQ(otherGotIt, 1);
}

TEST(MutexTests, BlockUntilUnlockedWaitsForTheHolder)
{
    Mutex mutex;
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::atomic<bool> waiterDone{false};
    std::thread holder([&] {
        Mutex::AutoLock lock(mutex);
        holding = true;
        ASSERT_TRUE(WaitUntil([&] { return released.load(); }));
    });
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    std::thread waiter([&] {
        mutex.BlockUntilUnlocked();
        waiterDone = true;
    });
    // Gives the waiter time to reach the lock. If it is late the check below still holds, so a
    // slow machine cannot fail the test.
    LetOtherThreadsRun();
    EXPECT_FALSE(waiterDone);
    released = true;
    holder.join();
    waiter.join();
    EXPECT_TRUE(waiterDone);
    // Not held afterwards.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(MutexTests, AutoLockSerialisesCounters)
{
    Mutex mutex;
    // A plain long, so increments that overlapped could get lost and leave less than 4 * 20000.
    long counter = 0;
    std::thread threads[4];
    for (std::thread& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Mutex::AutoLock lock(mutex);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}
