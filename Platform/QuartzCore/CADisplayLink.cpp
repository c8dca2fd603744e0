#include "Platform/QuartzCore/CADisplayLink.h"

namespace
{
    constexpr long kScreenFramesPerSecond = 60;
    CADisplayLink::ClockAdvance s_BackToBackAdvance = nullptr;
    CADisplayLink::TickObserver s_TickObserver = nullptr;
    void* s_TickObserverData = nullptr;
}

void CADisplayLink::hostObserveTicks(TickObserver observer, void* userData)
{
    s_TickObserver = observer;
    s_TickObserverData = userData;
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
        m_RunLoop = nullptr;
        release();
    }
}

void CADisplayLink::setPaused(bool paused)
{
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
    if (s_TickObserver != nullptr)
        s_TickObserver(s_TickObserverData);
    if (advanceClock && s_BackToBackAdvance != nullptr)
        s_BackToBackAdvance(tickInterval());
    Selector selector = m_Selector;
    selector(this);
}
