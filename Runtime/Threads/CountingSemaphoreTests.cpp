#include "Runtime/Threads/CountingSemaphore.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

TEST(CountingSemaphoreTests, SignalsAreCappedAtTheMaximum)
{
    // taken: what each signal reports it took in, the rest cut by the cap.
    struct Case { uint64_t maximum; std::vector<int> signals; int expected; std::vector<int> taken; };
    const Case cases[] = {
        {3, {5, 5}, 3, {3, 0}},
        {3, {1, 1}, 2, {1, 1}},
        {1, {1, 1, 1}, 1, {1, 0, 0}},
        {0, {4}, 0, {0}},
        {UINT64_MAX, {INT_MAX, INT_MAX}, INT_MAX, {INT_MAX, 0}},
    };
    for (const Case& c : cases)
    {
        CountingSemaphore semaphore(0, c.maximum);
        std::vector<int> taken;
        for (int n : c.signals)
            taken.push_back(semaphore.Signal(n));
        EXPECT_EQ(semaphore.GetCount(), c.expected) << "maximum " << c.maximum;
        EXPECT_EQ(taken, c.taken) << "maximum " << c.maximum;
    }
}

TEST(CountingSemaphoreTests, AvailableUnitsAreTakenWithoutSleeping)
{
    CountingSemaphore semaphore(0, 8);
    semaphore.Signal(2);
    semaphore.Wait();
    semaphore.Wait();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(CountingSemaphoreTests, WaitAtTheFloorReturnsAtOnce)
{
    CountingSemaphore semaphore(INT32_MIN + 1, 1);
    semaphore.Wait();
    EXPECT_EQ(semaphore.GetCount(), INT32_MIN + 1);
}

// Three sleepers, maximum 4: a signal wakes exactly as many as it covers.
class CountingSemaphoreWaiters : public ::testing::Test
{
protected:
    CountingSemaphore m_Semaphore{0, 4};
    std::atomic<int> m_Woken{0};
    std::vector<std::thread> m_Threads;

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            m_Threads.emplace_back([this] { m_Semaphore.Wait(); ++m_Woken; });
        ASSERT_TRUE(WaitUntil([this] { return m_Semaphore.GetCount() == -3; }));
    }
    void TearDown() override
    {
        m_Semaphore.Signal(3);
        for (std::thread& thread : m_Threads)
            thread.join();
    }
};

TEST_F(CountingSemaphoreWaiters, OneSignalWakesOneThread)
{
    m_Semaphore.Signal(1);
    ASSERT_TRUE(WaitUntil([this] { return m_Woken == 1; }));
    LetOtherThreadsRun();
    EXPECT_EQ(m_Woken, 1);
    EXPECT_EQ(m_Semaphore.GetCount(), -2);
}

TEST_F(CountingSemaphoreWaiters, LargeSignalWakesAllAndKeepsTheCappedRest)
{
    // Three woken and four kept: seven of the ten.
    EXPECT_EQ(m_Semaphore.Signal(10), 7);
    ASSERT_TRUE(WaitUntil([this] { return m_Woken == 3; }));
    EXPECT_EQ(m_Semaphore.GetCount(), 4);
}

// The upload pipeline's policy: one signal releases every sleeper and leaves the one token.
TEST(CountingSemaphoreTests, ReleaseAllWaitersWakesEverySleeperAndLeavesTheMaximum)
{
    CountingSemaphore semaphore(0, 1, CountingSemaphore::kReleaseAllWaiters);
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { semaphore.Wait(); ++woken; });
    ASSERT_TRUE(WaitUntil([&] { return semaphore.GetCount() == -3; }));
    semaphore.Signal(1);
    const bool allWoken = WaitUntil([&] { return woken == 3; });
    if (!allWoken)
        semaphore.Signal(3);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(allWoken);
    EXPECT_EQ(semaphore.GetCount(), 1);

    // Without sleepers the count stays capped at the maximum.
    semaphore.Signal(5);
    EXPECT_EQ(semaphore.GetCount(), 1);
}

TEST(CountingSemaphoreTests, ProducersAndConsumersBalance)
{
    // Every unit signalled is taken exactly once, with consumers sleeping and waking throughout.
    constexpr int kPerThread = 20000;
    CountingSemaphore semaphore(0, UINT64_MAX);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back([&] { for (int i = 0; i < kPerThread; ++i) semaphore.Signal(1); });
        threads.emplace_back([&] { for (int i = 0; i < kPerThread; ++i) { semaphore.Wait(); ++taken; } });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(taken, 3 * kPerThread);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

// A cancelled wait leaves nothing behind, whether or not a signal counted the caller in the
// meantime (then the cancel takes that wake-up): a later waiter still sleeps until it is
// signalled, and then wakes.
TEST(CountingSemaphoreTests, CancelledWaitsLeaveNoWakeUpBehind)
{
    for (bool signalledBeforeCancel : {false, true})
    {
        CountingSemaphore semaphore(0, 4);
        EXPECT_FALSE(semaphore.BeginWait());
        EXPECT_EQ(-1, semaphore.GetCount());
        if (signalledBeforeCancel)
            semaphore.Signal(1);
        EXPECT_EQ(signalledBeforeCancel, semaphore.CancelWait());
        EXPECT_EQ(0, semaphore.GetCount()) << "signalled before the cancel: " << signalledBeforeCancel;

        std::atomic<bool> woken{false};
        std::thread waiter([&] { semaphore.Wait(); woken.store(true); });
        ASSERT_TRUE(WaitUntil([&] { return semaphore.GetCount() == -1; }));
        LetOtherThreadsRun();
        EXPECT_FALSE(woken.load()) << "signalled before the cancel: " << signalledBeforeCancel;
        semaphore.Signal(1);
        EXPECT_TRUE(WaitUntil([&] { return woken.load(); }));
        waiter.join();
    }
}
