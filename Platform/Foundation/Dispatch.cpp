/*
 * Runs queued blocks on small sets of worker threads and fires timers into them. A block goes from
 * dispatch_async into a DispatchQueue's deque, where a worker takes it out and runs it with no
 * queue lock held. A resumed timer is listed with the TimerScheduler, whose single thread sleeps
 * until the earliest due time and then queues Fire on the timer's own queue, so a handler does not
 * run on the timer thread. The source, the scheduler's list and a queued fire share one
 * TimerState. Nested locks are taken in the order scheduler, timer, queue.
 */
#include "Platform/Foundation/Dispatch.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A first-in, first-out deque served by up to m_WorkerCount threads. Blocks are taken in order,
// but with several workers they overlap and may end in another order.
class DispatchQueue
{
public:
    DispatchQueue(const char* name, int workers) : m_Name(name), m_WorkerCount(workers) {}
    // The blocks queued run first.
    ~DispatchQueue()
    {
        {
            // Set under the lock, so a worker between testing its condition and sleeping cannot
            // miss the notify.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        for (std::thread& worker : m_Workers)
            worker.join();
    }
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void Async(dispatch_block_t block)
    {
        {
            // The first block finds no worker and starts one; a block queued while that one is
            // busy finds m_Idle at 0 and starts another, up to m_WorkerCount. A new worker blocks
            // on this mutex until the push is done.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Blocks.push_back(std::move(block));
            // Workers start as the queue first needs them.
            if (int(m_Workers.size()) < m_WorkerCount && m_Idle == 0)
                m_Workers.emplace_back([this] { Work(); });
        }
        m_Wake.notify_one();
    }

private:
    void Work()
    {
        pthread_setname_np(pthread_self(), m_Name);
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            ++m_Idle;
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Blocks.empty(); });
            --m_Idle;
            // The wait ends with an empty deque only when stopping. While blocks remain, a
            // stopping worker goes on taking them.
            if (m_Blocks.empty())
                return;
            dispatch_block_t block = std::move(m_Blocks.front());
            m_Blocks.pop_front();
            // Unlocked while the block runs, so it can queue more blocks here and other workers
            // can take theirs.
            lock.unlock();
            block();
            block = nullptr; // what it holds goes before the lock is taken again
            lock.lock();
        }
    }

    // Only the pointer is kept, so the text must outlive the queue; string literals do.
    const char* m_Name;
    const int m_WorkerCount;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<dispatch_block_t> m_Blocks;
    std::vector<std::thread> m_Workers;
    int m_Idle = 0;
    bool m_Stopping = false;
};

namespace
{
using Clock = std::chrono::steady_clock;

struct TimerState
{
    dispatch_queue_t queue;
    std::mutex mutex;
    // Notified whenever inFlight falls back to false; dispatch_source_cancel waits on it.
    std::condition_variable idle;
    dispatch_block_t handler;
    // On the steady clock, so a change of the wall clock does not move a tick.
    Clock::time_point next;
    std::chrono::nanoseconds interval{0};
    bool armed = false;     // set and resumed
    bool resumed = false;
    bool cancelled = false;
    bool inFlight = false;  // a handler is queued or running
    std::thread::id runner; // the thread running the handler
};

// The one thread that fires the timers: each fire queues the source's handler on its queue,
// one at a time per source (fires while it is queued or running are dropped).
class TimerScheduler
{
public:
    ~TimerScheduler()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Add(const std::shared_ptr<TimerState>& timer)
    {
        {
            // The notify that follows makes Run scan again, as its present sleep may end after the
            // new timer is due.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Timers.push_back(timer);
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
        }
        m_Wake.notify_all();
    }
    void Remove(const std::shared_ptr<TimerState>& timer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Timers.erase(std::remove(m_Timers.begin(), m_Timers.end(), timer), m_Timers.end());
    }

private:
    void Run()
    {
        pthread_setname_np(pthread_self(), "DispatchTimers");
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_Stopping)
        {
            const Clock::time_point now = Clock::now();
            // With no armed timer the thread still wakes once an hour; Add and the destructor wake
            // it sooner.
            Clock::time_point wake = now + std::chrono::hours(1);
            for (const std::shared_ptr<TimerState>& timer : m_Timers)
            {
                std::lock_guard<std::mutex> timerLock(timer->mutex);
                if (timer->cancelled || !timer->armed)
                    continue;
                // With next at 8 ms, an interval of 1 ms and now at 10.5 ms, one fire is queued
                // and next moves to 11 ms. The step is at least 1 ns, since a zero interval would
                // never get past now.
                if (timer->next <= now)
                {
                    if (!timer->inFlight)
                    {
                        timer->inFlight = true;
                        // A handler may release its own source, which deletes it while Fire still
                        // uses the state; this copy keeps the state alive.
                        std::shared_ptr<TimerState> fired = timer;
                        dispatch_async(timer->queue, [fired] { Fire(*fired); });
                    }
                    // Missed ticks are not made up.
                    while (timer->next <= now)
                        timer->next += std::max(timer->interval, std::chrono::nanoseconds(1));
                }
                wake = std::min(wake, timer->next);
            }
            // Gives up the lock while asleep. Waking early is harmless: the loop only scans again.
            m_Wake.wait_until(lock, wake);
        }
    }

    static void Fire(TimerState& timer)
    {
        // A copy, called with no lock held, so the handler can cancel its source or replace the
        // handler without destroying the one running.
        dispatch_block_t handler;
        {
            std::lock_guard<std::mutex> lock(timer.mutex);
            // Cancelled while waiting on the queue. inFlight must still be cleared, or the cancel
            // would wait forever.
            if (timer.cancelled)
            {
                timer.inFlight = false;
                timer.idle.notify_all();
                return;
            }
            handler = timer.handler;
            timer.runner = std::this_thread::get_id();
        }
        if (handler)
            handler();
        // The runner is cleared too, so a later block on this same thread is not taken for the
        // handler.
        std::lock_guard<std::mutex> lock(timer.mutex);
        timer.inFlight = false;
        timer.runner = std::thread::id();
        timer.idle.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<std::shared_ptr<TimerState>> m_Timers;
    std::thread m_Thread;
    bool m_Stopping = false;
};

TimerScheduler& Scheduler()
{
    static TimerScheduler s_Scheduler;
    return s_Scheduler;
}
} // namespace

class DispatchSource
{
public:
    explicit DispatchSource(dispatch_queue_t queue) : m_Timer(std::make_shared<TimerState>()) { m_Timer->queue = queue; }
    std::shared_ptr<TimerState> m_Timer;
};

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long)
{
    // Made before the scheduler, so they outlive it: no fire reaches a stopped queue.
    Scheduler();
    // Building a queue starts no thread; its first block does.
    static DispatchQueue s_High("DispatchHigh", 4);
    static DispatchQueue s_Default("DispatchDefault", 4);
    static DispatchQueue s_Low("DispatchLow", 2);
    static DispatchQueue s_Background("DispatchBackground", 1);
    switch (priority)
    {
        case DISPATCH_QUEUE_PRIORITY_HIGH: return &s_High;
        case DISPATCH_QUEUE_PRIORITY_LOW: return &s_Low;
        case DISPATCH_QUEUE_PRIORITY_BACKGROUND: return &s_Background;
        default: return &s_Default;
    }
}

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block)
{
    if (queue != nullptr && block)
        queue->Async(std::move(block));
}

dispatch_source_t dispatch_source_create_timer(dispatch_queue_t queue)
{
    return queue != nullptr ? new DispatchSource(queue) : nullptr;
}

void dispatch_source_set_timer(dispatch_source_t source, uint64_t start, uint64_t interval, uint64_t)
{
    if (source == nullptr)
        return;
    TimerState& timer = *source->m_Timer;
    {
        // The start counts from this call, not from the resume: with a start of 5 ms and a resume
        // 8 ms later, the first tick is already due.
        std::lock_guard<std::mutex> lock(timer.mutex);
        timer.next = Clock::now() + std::chrono::nanoseconds(start);
        timer.interval = std::chrono::nanoseconds(interval);
        timer.armed = timer.resumed;
    }
    if (timer.resumed)
        Scheduler().Add(source->m_Timer);
}

void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler)
{
    if (source == nullptr)
        return;
    std::lock_guard<std::mutex> lock(source->m_Timer->mutex);
    source->m_Timer->handler = std::move(handler);
}

void dispatch_resume(dispatch_source_t source)
{
    if (source == nullptr)
        return;
    TimerState& timer = *source->m_Timer;
    {
        // The scope ends before Add is called: Run takes the scheduler's lock and then the
        // timer's, so holding this one across Add could deadlock.
        std::lock_guard<std::mutex> lock(timer.mutex);
        if (timer.resumed || timer.cancelled)
            return;
        timer.resumed = true;
        timer.armed = true;
    }
    Scheduler().Add(source->m_Timer);
}

void dispatch_source_cancel(dispatch_source_t source)
{
    if (source == nullptr)
        return;
    TimerState& timer = *source->m_Timer;
    // Done before the timer's lock is taken, for the same lock order. A caller must not hold a
    // lock the handler needs, as the wait below lasts until that handler has ended.
    Scheduler().Remove(source->m_Timer);
    std::unique_lock<std::mutex> lock(timer.mutex);
    timer.cancelled = true;
    // A handler cancelling its own source does not wait for itself.
    timer.idle.wait(lock, [&timer] { return !timer.inFlight || timer.runner == std::this_thread::get_id(); });
}

bool dispatch_source_testcancel(dispatch_source_t source)
{
    if (source == nullptr)
        return true;
    std::lock_guard<std::mutex> lock(source->m_Timer->mutex);
    return source->m_Timer->cancelled;
}

void dispatch_release(dispatch_source_t source)
{
    if (source == nullptr)
        return;
    // Cancelling twice does no harm: nothing is left to remove, and the wait returns once no fire
    // is in flight.
    dispatch_source_cancel(source);
    delete source;
}
