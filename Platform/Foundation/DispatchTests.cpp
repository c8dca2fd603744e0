/*
 * Checks that a global queue runs blocks side by side and that a cancelled timer stays silent. The
 * blocks and handlers report through Counter, which the test thread waits on instead of sleeping,
 * and a TestWatchdog covers each test because a failure here would be a hang.
 */
#include "Platform/Foundation/Dispatch.h"

#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// Counts and waits for counts across threads.
class Counter
{
public:
    void Add()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Count;
        }
        m_Changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // At least count, not exactly: a timer may have fired again before the waiter wakes.
        m_Changed.wait(lock, [&] { return m_Count >= count; });
    }
    int Get()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Count;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Count = 0;
};

// Runs on the queue after what was queued before it has started. The counter is shared: the
// block may still be leaving Add when the wait returns.
void Drain(dispatch_queue_t queue)
{
    // Blocks are taken in order, so once this one has run, each block queued earlier has been
    // taken by a worker.
    std::shared_ptr<Counter> done = std::make_shared<Counter>();
    dispatch_async(queue, [done] { done->Add(); });
    done->WaitFor(1);
}
} // namespace

TEST(DispatchTests, GlobalQueuesRunBlocksSeveralAtOnce)
{
    TestWatchdog watchdog("two blocks of the high queue waiting for each other");
    dispatch_queue_t high = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    EXPECT_EQ(high, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0));
    EXPECT_NE(high, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0));
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), dispatch_get_global_queue(7, 0)) << "an unknown priority is the default";
    // Each waits for the other: one worker alone would hang.
    auto first = std::make_shared<Counter>(), second = std::make_shared<Counter>(), done = std::make_shared<Counter>();
    dispatch_async(high, [=] { first->Add(); second->WaitFor(1); done->Add(); });
    dispatch_async(high, [=] { second->Add(); first->WaitFor(1); done->Add(); });
    done->WaitFor(2);
}

TEST(DispatchTests, ATimerFiresUntilCancelledAndNoHandlerRunsAfterTheCancel)
{
    TestWatchdog watchdog("a 1 ms timer firing three times");
    dispatch_queue_t low = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0);
    dispatch_source_t timer = dispatch_source_create_timer(low);
    // The handler holds these locals by reference. That is sound because the cancel returns only
    // after the last handler has ended.
    Counter fired;
    std::atomic<bool> cancelled{false};
    std::atomic<int> late{0};
    // 1000000 ns is 1 ms, with the first tick due at once.
    dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, 1000000, 1000000);
    dispatch_source_set_event_handler(timer, [&] {
        if (cancelled.load())
            ++late;
        fired.Add();
    });
    dispatch_resume(timer);
    fired.WaitFor(3);
    dispatch_source_cancel(timer);
    // Set only after the cancel returns, so a handler that was running during the cancel does not
    // count as late.
    cancelled.store(true);
    EXPECT_TRUE(dispatch_source_testcancel(timer));
    Drain(low);
    Drain(low);
    EXPECT_EQ(0, late.load());
    dispatch_release(timer);
}

TEST(DispatchTests, AHandlerMayCancelItsOwnSource)
{
    TestWatchdog watchdog("a handler cancelling its own timer");
    dispatch_source_t timer = dispatch_source_create_timer(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0));
    Counter fired;
    dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, 1000000, 0);
    dispatch_source_set_event_handler(timer, [&] {
        // Runs on the thread recorded as the runner, so the cancel returns instead of waiting for
        // this very handler.
        dispatch_source_cancel(timer);
        fired.Add();
    });
    dispatch_resume(timer);
    fired.WaitFor(1);
    // The handler may still be inside Add when WaitFor returns; the cancel in here waits for it
    // before fired goes out of scope.
    dispatch_release(timer);
    EXPECT_EQ(1, fired.Get());
}
