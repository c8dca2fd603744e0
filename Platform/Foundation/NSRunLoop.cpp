/*
 * Turns the main thread's loop: a turn delivers host events, runs the blocks queued before it,
 * then fires the due timers. Work enters through performAfterDelay, dispatchMainAsync and
 * scheduleTimer, and waits in a queue guarded by a mutex or in a timer list without one, which is
 * for the main thread. Targets are retained on entry and released once their call has run or has
 * been dropped. Timers read the loop's own clock, while dates and the limit of runUntilDate read
 * the date clock.
 */
#include "Platform/Foundation/NSRunLoop.h"

#include "Platform/Foundation/NSObject.h"

#include <algorithm>
#include <atomic>
#include <time.h>

const char* const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const char* const NSRunLoopCommonModes = "kCFRunLoopCommonModes";

namespace
{
    std::atomic<double (*)()> s_DateClock{ nullptr };
    // 2001-01-01 00:00:00 UTC in seconds since 1970.
    constexpr double kReferenceDateSince1970 = 978307200.0;
}

double NSDate::timeIntervalSinceReferenceDate()
{
    if (double (*now)() = s_DateClock.load(std::memory_order_acquire))
        return now();
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    // With tv_sec 978307210 and tv_nsec 500000000 this gives 10.5.
    return static_cast<double>(wall.tv_sec) - kReferenceDateSince1970 + static_cast<double>(wall.tv_nsec) * 1e-9;
}

NSDate NSDate::dateWithTimeIntervalSinceNow(double seconds)
{
    return NSDate{ timeIntervalSinceReferenceDate() + kReferenceDateSince1970 + seconds };
}

void NSDate::hostSetClock(double (*now)())
{
    s_DateClock.store(now, std::memory_order_release);
}

NSRunLoop& NSRunLoop::mainRunLoop()
{
    static NSRunLoop runLoop;
    return runLoop;
}

bool NSRunLoop::acceptInputForMode(const char*, NSDate)
{
    if (m_InputSource != nullptr)
        m_InputSource->deliverPendingEvents();
    return true;
}

double NSRunLoop::now() const
{
    if (double (*clock)() = m_Now.load(std::memory_order_acquire))
        return clock();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void NSRunLoop::performAfterDelay(NSObject* target, Block call, double delay)
{
    if (target != nullptr)
        target->retain();
    // A perform without delay joins the same queue as the main-thread blocks, so the two kinds run
    // in the order they were queued.
    if (delay <= 0.0)
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.push_back({ target, std::move(call) });
        return;
    }
    m_Timers.push_back({ m_NextTimer++, now() + delay, 0.0, target, std::move(call) });
}

void NSRunLoop::dispatchMainAsync(Block block)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back({ nullptr, std::move(block) });
}

NSRunLoop::TimerToken NSRunLoop::scheduleTimer(double interval, bool repeats, Block block)
{
    const TimerToken token = m_NextTimer++;
    // Interval 0 marks a timer that fires once, so a repeating timer asked for 0 gets 1e-6, which
    // also lets the catch-up loop in FireDueTimers move forward.
    m_Timers.push_back({ token, now() + interval, repeats ? std::max(interval, 1e-6) : 0.0, nullptr, std::move(block) });
    return token;
}

void NSRunLoop::invalidateTimer(TimerToken token)
{
    auto found = std::find_if(m_Timers.begin(), m_Timers.end(), [token](const Timer& t) { return t.token == token; });
    if (found == m_Timers.end())
        return;
    // The timer leaves the list before its target is released, because that release may destroy
    // the target and its destructor may call the loop again.
    Timer removed = std::move(*found);
    m_Timers.erase(found);
    if (removed.target != nullptr)
        removed.target->release();
}

void NSRunLoop::runTurn()
{
    acceptInputForMode(NSDefaultRunLoopMode, NSDate{ 0.0 });

    std::vector<Queued> queued;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // The swap lets the blocks run without the mutex, so a block can call dispatchMainAsync
        // without deadlock, and its work lands in the emptied m_Queue for the next turn.
        queued.swap(m_Queue);
    }
    for (Queued& entry : queued)
    {
        entry.block();
        // The block's captures are destroyed while the target is still retained.
        entry.block = nullptr;
        if (entry.target != nullptr)
            entry.target->release();
    }

    FireDueTimers();
}

void NSRunLoop::runUntilDate(NSDate limit)
{
    ++m_NestingDepth;
    runTurn();
    // Measured after the turn, so its own time counts: with a limit 10 seconds away and a turn of
    // 2 seconds, 8 are left. The constant moves the limit from 1970 to the 2001 base.
    const double left = limit.timeIntervalSince1970 - kReferenceDateSince1970 - NSDate::timeIntervalSinceReferenceDate();
    if (left > 0.0 && m_InputSource != nullptr)
    {
        const double work = secondsUntilNextWork();
        // Work due in 0.2 with 5 left waits 0.2; a result of -1 means nothing is scheduled and
        // waits the whole 5.
        m_InputSource->waitForEvents(work >= 0.0 ? std::min(work, left) : left);
    }
    --m_NestingDepth;
}

void NSRunLoop::FireDueTimers()
{
    const double now = this->now();
    // Tokens are collected, not iterators, since callbacks may grow or shrink m_Timers. A timer
    // scheduled by a callback is not in this list and waits for a later turn.
    std::vector<TimerToken> due;
    for (const Timer& timer : m_Timers)
        if (timer.fireTime <= now)
            due.push_back(timer.token);
    for (TimerToken token : due)
    {
        // An earlier callback may have invalidated this timer or scheduled others.
        auto found = std::find_if(m_Timers.begin(), m_Timers.end(), [token](const Timer& t) { return t.token == token; });
        if (found == m_Timers.end())
            continue;
        if (found->interval == 0.0)
        {
            // Taken out before the call, so the block may schedule timers freely, and invalidating
            // its own token finds nothing.
            Timer once = std::move(*found);
            m_Timers.erase(found);
            once.block();
            once.block = nullptr;
            if (once.target != nullptr)
                once.target->release();
            continue;
        }
        // Ticks missed while the loop was busy are dropped.
        while (found->fireTime <= now)
            found->fireTime += found->interval;
        Block block = found->block; // the timer may be invalidated inside its own call
        block();
    }
}

bool NSRunLoop::hasPendingWork()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return !m_Queue.empty() || !m_Timers.empty();
}

double NSRunLoop::secondsUntilNextWork()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (!m_Queue.empty())
            return 0.0;
    }
    if (m_Timers.empty())
        return -1.0;
    double next = m_Timers.front().fireTime;
    for (const Timer& timer : m_Timers)
        next = std::min(next, timer.fireTime);
    // An overdue timer gives 0, as a negative result would read as nothing scheduled.
    return std::max(0.0, next - now());
}

void NSRunLoop::reset()
{
    // Both lists are emptied before the first release, so a destructor that calls the loop meets
    // no half-released entries. m_NextTimer goes on counting, so an old token does not match a new
    // timer.
    std::vector<Queued> queued;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        queued.swap(m_Queue);
    }
    std::vector<Timer> timers;
    timers.swap(m_Timers);
    for (Queued& entry : queued)
        if (entry.target != nullptr)
            entry.target->release();
    for (Timer& timer : timers)
        if (timer.target != nullptr)
            timer.target->release();
}

void dispatch_async_main(std::function<void()> block)
{
    NSRunLoop::mainRunLoop().dispatchMainAsync(std::move(block));
}
