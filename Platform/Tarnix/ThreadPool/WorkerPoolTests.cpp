// The script runtime's worker pool on its own (no collector, so ThreadSanitizer follows it): it
// never runs more threads than its bound, runs work in queue order, drains everything queued
// at shut-down before its workers end, refuses work during the drain and a shut-down from its
// own worker, runs each thread's hooks around its work, and starts again after a shut-down.
#include "Platform/Tarnix/ThreadPool/WorkerPool.h"

#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Tarnix::WorkerPool;

// A gate the work waits at until the test opens it.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        ++m_Waiting;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void WaitForWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [&] { return m_Waiting >= count; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Waiting = 0;
    bool m_Open = false;
};

// What the hooks saw: threads started and ended, and work run on a thread outside them.
struct HookLog
{
    static inline std::mutex s_Lock;
    static inline std::set<std::thread::id> s_Live;
    static inline int s_Started = 0;
    static inline int s_Ended = 0;
    static inline std::atomic<int> s_OutsideHooks{0};
    static void Reset()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Live.clear();
        s_Started = s_Ended = 0;
        s_OutsideHooks = 0;
    }
    static void Started()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Live.insert(std::this_thread::get_id());
        ++s_Started;
    }
    static void Ending()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Live.erase(std::this_thread::get_id());
        ++s_Ended;
    }
    static void CheckInside()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        if (s_Live.count(std::this_thread::get_id()) == 0)
            ++s_OutsideHooks;
    }
};

TEST(WorkerPoolTests, RunsNoMoreThreadsThanItsBoundAndDrainsEverythingAtShutDown)
{
    TestWatchdog watchdog("WorkerPoolTests bound and drain");
    HookLog::Reset();
    WorkerPool pool(3, {&HookLog::Started, &HookLog::Ending});
    EXPECT_EQ(0, pool.GetWorkerCount()) << "no thread before the first work";

    Gate gate;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    auto work = [&] {
        HookLog::CheckInside();
        const int now = ++running;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);)
        {
        }
        gate.Wait();
        --running;
        ++done;
    };
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(pool.Queue(work));
    gate.WaitForWaiters(3);
    EXPECT_EQ(3, pool.GetWorkerCount());

    // The shut-down waits for the queued work, which waits for the gate.
    std::atomic<bool> shutDown{false};
    std::thread closer([&] {
        EXPECT_TRUE(pool.Shutdown());
        shutDown = true;
    });
    EXPECT_FALSE(shutDown.load());
    gate.Open();
    closer.join();
    EXPECT_EQ(40, done.load()) << "everything queued ran before the shut-down returned";
    EXPECT_EQ(3, most.load());
    EXPECT_EQ(0, pool.GetWorkerCount());
    EXPECT_EQ(0u, pool.GetPendingCount());
    std::lock_guard<std::mutex> lock(HookLog::s_Lock);
    EXPECT_EQ(3, HookLog::s_Started);
    EXPECT_EQ(3, HookLog::s_Ended) << "every worker ended before the shut-down returned";
    EXPECT_EQ(0, HookLog::s_OutsideHooks.load());
}

TEST(WorkerPoolTests, OneWorkerRunsWorkInQueueOrder)
{
    TestWatchdog watchdog("WorkerPoolTests order");
    WorkerPool pool(1, {});
    std::mutex lock;
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(pool.Queue([&, i] {
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(i);
        }));
    ASSERT_TRUE(pool.Shutdown());
    ASSERT_EQ(100u, order.size());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i, order[i]);
    EXPECT_EQ(1u, pool.GetStartedThreadCount());
}

// Work queued while the pool drains is refused (the drain would never end otherwise); its own
// worker cannot shut the pool down (it would wait for itself); afterwards the pool starts anew.
TEST(WorkerPoolTests, RefusesWorkDuringTheDrainAndAShutDownFromItsWorker)
{
    TestWatchdog watchdog("WorkerPoolTests refusals");
    HookLog::Reset();
    WorkerPool pool(2, {&HookLog::Started, &HookLog::Ending});
    std::atomic<bool> refused{false};
    std::atomic<int> requeued{0};
    std::atomic<bool> selfShutdown{true};
    ASSERT_TRUE(pool.Queue([&] {
        selfShutdown = pool.Shutdown();
        EXPECT_TRUE(pool.IsWorkerThread());
        // Requeue until the drain starts; bounded, in case it never does.
        for (int i = 0; i < 20000 && !refused; ++i)
        {
            if (pool.Queue([] {}))
                ++requeued;
            else
                refused = true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }));
    EXPECT_FALSE(pool.IsWorkerThread());
    ASSERT_TRUE(pool.Shutdown());
    EXPECT_TRUE(refused.load());
    EXPECT_FALSE(selfShutdown.load());
    EXPECT_EQ(0u, pool.GetPendingCount()) << "what was taken before the drain ran";

    std::atomic<bool> ranAgain{false};
    ASSERT_TRUE(pool.Queue([&] { ranAgain = true; }));
    ASSERT_TRUE(pool.Shutdown());
    EXPECT_TRUE(ranAgain.load());
    std::lock_guard<std::mutex> lock(HookLog::s_Lock);
    EXPECT_EQ(HookLog::s_Started, HookLog::s_Ended);
    EXPECT_GE(HookLog::s_Started, 2);
}

TEST(WorkerPoolTests, ShuttingDownAnIdleOrUnusedPoolReturnsAtOnce)
{
    TestWatchdog watchdog("WorkerPoolTests idle");
    WorkerPool unused(2, {});
    EXPECT_TRUE(unused.Shutdown());
    EXPECT_EQ(0u, unused.GetStartedThreadCount());
    WorkerPool idle(2, {});
    std::atomic<int> ran{0};
    ASSERT_TRUE(idle.Queue([&] { ++ran; }));
    EXPECT_TRUE(idle.Shutdown());
    EXPECT_TRUE(idle.Shutdown());
    EXPECT_EQ(1, ran.load());
}
} // namespace
