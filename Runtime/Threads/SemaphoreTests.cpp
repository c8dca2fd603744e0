/*
 * Tests Semaphore's counting, reset, multi-unit signal and behaviour under a POSIX signal, then
 * SimpleLock's exclusion under contention. The tests that expect a thread to stay asleep give it
 * time to wake wrongly, check that it has not, and then signal enough units for it to finish, so
 * that the join returns.
 */
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <vector>

TEST(SemaphoreTests, SignalsBeforeTheWaitAreKept)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    // If a signal had been lost, one of these waits would hang rather than fail a check.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
}

TEST(SemaphoreTests, ResetDropsPendingSignals)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();

    std::atomic<bool> woke{false};
    std::thread waiter([&] { semaphore.WaitForSignal(); woke = true; });
    LetOtherThreadsRun();
    // Either of the two earlier units, had it survived the reset, would have let the waiter
    // through.
    EXPECT_FALSE(woke);
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(SemaphoreTests, OneSignalOfSeveralUnitsLetsExactlyThatManySleepersThrough)
{
    // Rounds of five sleepers, three units in one call, then the last two: a call that woke
    // only one sleeper, or let a fourth through, shows in the counts.
    for (int round = 0; round < 20; ++round)
    {
        Semaphore semaphore;
        std::atomic<int> asleep{0};
        std::atomic<int> woke{0};
        std::vector<std::thread> sleepers;
        for (int t = 0; t < 5; ++t)
            sleepers.emplace_back([&] { ++asleep; semaphore.WaitForSignal(); ++woke; });
        ASSERT_TRUE(WaitUntil([&] { return asleep.load() == 5; }));
        // asleep is raised just before the wait, so 5 means only that the threads are about to
        // sleep; this gives them time to do it.
        LetOtherThreadsRun();
        semaphore.Signal(3);
        ASSERT_TRUE(WaitUntil([&] { return woke.load() == 3; }));
        // Time for a fourth sleeper to show up, since the count passes through 3 even when too
        // many wake.
        LetOtherThreadsRun();
        EXPECT_EQ(woke.load(), 3);
        semaphore.Signal(2);
        for (std::thread& sleeper : sleepers)
            sleeper.join();
        EXPECT_EQ(woke.load(), 5);
    }
}

namespace
{
    // At namespace scope because a signal handler is a plain function and cannot capture a test's
    // locals.
    std::atomic<int> s_SignalsDelivered{0};
    void CountSignal(int) { ++s_SignalsDelivered; }
}

TEST(SemaphoreTests, InterruptedWaitKeepsWaiting)
{
    // Without SA_RESTART sem_wait returns EINTR; the wait must go on regardless.
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Semaphore semaphore;
    std::atomic<bool> started{false};
    std::atomic<bool> woke{false};
    std::thread waiter([&] { started = true; semaphore.WaitForSignal(); woke = true; });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    LetOtherThreadsRun();
    // The counter outlives the test, so delivery is measured from its present value and a repeated
    // run in the same process still works.
    const int before = s_SignalsDelivered;
    // Aimed at the waiter's thread: a signal sent to the whole process could be handled by another
    // thread and leave the wait undisturbed.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    ASSERT_TRUE(WaitUntil([&] { return s_SignalsDelivered > before; }));
    LetOtherThreadsRun();
    EXPECT_FALSE(woke);

    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
    // Restored only after the join, so the counting handler stays installed for as long as the
    // waiter runs.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(SimpleLockTests, ContendedLockIsExclusive)
{
    SimpleLock lock;
    int shared = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                lock.Lock();
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                ++shared;
                // Lowered while the lock is still held; after the unlock, the next holder could
                // find it at 1 and report a false overlap.
                inside.fetch_sub(1);
                lock.Unlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(shared, 20000);
}
