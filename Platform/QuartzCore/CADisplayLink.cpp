#include "Platform/QuartzCore/CADisplayLink.h"

#include <algorithm>
#include <array>

namespace
{
    constexpr long kScreenFramesPerSecond = 60;
    CADisplayLink::ClockAdvance s_BackToBackAdvance = nullptr;
    struct Observer
    {
        CADisplayLink::TickObserver call = nullptr;
        void* userData = nullptr;
    };
    constexpr size_t kMostObservers = 4;
    std::array<Observer, kMostObservers> s_TickObservers;
    // Links in a run loop and not paused; ticks run by any link.
    long s_RunningLinks = 0;
    long s_TicksRun = 0;
}

long CADisplayLink::hostRunningLinks()
{
    return s_RunningLinks;
}

long CADisplayLink::hostTicksRun()
{
    return s_TicksRun;
}

// The observers fill the first slots, in the order they were added.
bool CADisplayLink::hostObserveTicks(TickObserver observer, void* userData)
{
    for (Observer& slot : s_TickObservers)
    {
        if (slot.call == observer && slot.userData == userData)
            return false;
        if (slot.call == nullptr)
        {
            if (observer == nullptr)
                return false;
            slot = Observer{observer, userData};
            return true;
        }
    }
    return false;
}

void CADisplayLink::hostStopObservingTicks(TickObserver observer, void* userData)
{
    auto last = std::remove_if(s_TickObservers.begin(), s_TickObservers.end(),
                               [&](const Observer& slot) { return slot.call == observer && slot.userData == userData; });
    std::fill(last, s_TickObservers.end(), Observer{});
}

void CADisplayLink::hostUseBackToBack(ClockAdvance advance)
{
    s_BackToBackAdvance = advance;
}

CADisplayLink* CADisplayLink::displayLinkWithTarget(NSObject* target, Selector selector)
{
    CADisplayLink* link = new CADisplayLink();
    link->m_Target = target != nullptr ? target->retain() : nullptr;
    link->m_Selector = std::move(selector);
    link->autorelease();
    return link;
}

CADisplayLink::~CADisplayLink()
{
    if (m_Target != nullptr)
        m_Target->release();
}

double CADisplayLink::tickInterval() const
{
    const long rate = m_PreferredFramesPerSecond > 0 ? m_PreferredFramesPerSecond : kScreenFramesPerSecond;
    return 1.0 / static_cast<double>(rate);
}

void CADisplayLink::addToRunLoop(NSRunLoop& runLoop, const char*)
{
    if (m_RunLoop != nullptr || m_Target == nullptr)
        return;
    m_RunLoop = &runLoop;
    retain(); // the run loop's reference, dropped by invalidate
    if (!m_Paused)
        ++s_RunningLinks;
    Schedule();
}

void CADisplayLink::invalidate()
{
    if (m_Target == nullptr)
        return;
    NSStrong<CADisplayLink> self(this); // the run loop's reference may be the last
    Unschedule();
    NSObject* target = m_Target;
    m_Target = nullptr;
    m_Selector = nullptr;
    target->release();
    if (m_RunLoop != nullptr)
    {
        if (!m_Paused)
            --s_RunningLinks;
        m_RunLoop = nullptr;
        release();
    }
}

void CADisplayLink::setPaused(bool paused)
{
    if (m_RunLoop != nullptr && paused != m_Paused)
        s_RunningLinks += paused ? -1 : 1;
    m_Paused = paused;
    // A paused headless link queues no turns; resuming queues the next one.
    if (!paused && m_RunLoop != nullptr && s_BackToBackAdvance != nullptr)
        QueueBackToBackTick();
}

void CADisplayLink::setPreferredFramesPerSecond(long framesPerSecond)
{
    if (framesPerSecond == m_PreferredFramesPerSecond)
        return;
    m_PreferredFramesPerSecond = framesPerSecond;
    if (m_RunLoop != nullptr && m_Timer != 0)
    {
        Unschedule();
        Schedule();
    }
}

void CADisplayLink::Schedule()
{
    if (s_BackToBackAdvance != nullptr)
    {
        if (!m_Paused)
            QueueBackToBackTick();
        return;
    }
    // The timer drops the ticks missed while a frame ran.
    m_Timer = m_RunLoop->scheduleTimer(tickInterval(), true, [this] { Tick(false); });
}

void CADisplayLink::Unschedule()
{
    if (m_Timer != 0 && m_RunLoop != nullptr)
        m_RunLoop->invalidateTimer(m_Timer);
    m_Timer = 0;
}

void CADisplayLink::QueueBackToBackTick()
{
    if (m_TickQueued)
        return;
    m_TickQueued = true;
    NSStrong<CADisplayLink> self(this);
    m_RunLoop->dispatchMainAsync([self] {
        CADisplayLink* link = self.get();
        link->m_TickQueued = false;
        if (link->m_RunLoop == nullptr || link->m_Paused)
            return;
        link->Tick(true);
        if (link->m_RunLoop != nullptr && !link->m_Paused)
            link->QueueBackToBackTick();
    });
}

void CADisplayLink::Tick(bool advanceClock)
{
    // Inside a wait of the running frame (a modal alert's runUntilDate) no other frame starts:
    // the tick is held (back to back, it comes in the next outer turn) or dropped (timed).
    if (m_Paused || m_Target == nullptr || (m_RunLoop != nullptr && m_RunLoop->nestingDepth() > 0))
        return;
    NSStrong<CADisplayLink> self(this); // the call may invalidate the link
    ++s_TicksRun;
    // A copy: an observer may stop (or add) observers as it runs; one stopped by an earlier one
    // in this tick is not called.
    const std::array<Observer, kMostObservers> observers = s_TickObservers;
    for (const Observer& observer : observers)
    {
        if (observer.call == nullptr)
            continue;
        const bool still = std::any_of(s_TickObservers.begin(), s_TickObservers.end(),
                                       [&](const Observer& slot) { return slot.call == observer.call && slot.userData == observer.userData; });
        if (still)
            observer.call(observer.userData);
    }
    if (advanceClock && s_BackToBackAdvance != nullptr)
        s_BackToBackAdvance(tickInterval());
    Selector selector = m_Selector;
    selector(this);
}
