#include "Platform/Host/HostInputReplay.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputDelivery.h"

#include <utility>

namespace
{
    // The back-to-back advance takes no user data.
    HostInputReplay* s_Started = nullptr;
}

HostInputReplay::HostInputReplay(HostInputFile file) : m_File(std::move(file))
{
    if (!m_File.events.empty())
        m_LastTick = m_File.events.back().tick;
    // A file that moves the device gives it an accelerometer before the sensors start.
    for (const HostInputEvent& event : m_File.events)
    {
        if (event.kind == HostInputEvent::Kind::kAccel)
        {
            CMMotionManagerFake::Install();
            m_FeedsMotion = true;
            break;
        }
    }
}

HostInputReplay::~HostInputReplay()
{
    if (m_FeedsMotion)
        CMMotionManagerFake::Remove();
    if (s_Started != this)
        return;
    s_Started = nullptr;
    CADisplayLink::hostUseBackToBack(nullptr);
    HostClock::UseReal();
}

void HostInputReplay::Start()
{
    s_Started = this;
    HostClock::UseReplayed(&Reading, this);
    CADisplayLink::hostUseBackToBack(&Advance);
}

void HostInputReplay::DeliverDue()
{
    // A window delivers the events before its first tick once the application's start-up,
    // which runs in the turns after the launch, lets its run loop turn again: here they wait
    // for the first tick's start, or the launch turn would get them before the start-up.
    if (!m_Ticking)
        return;
    // A delivery may end the application; the events stay where they are.
    while (m_Next < m_File.events.size() && m_File.events[m_Next].tick <= m_Ticks)
    {
        const HostInputEvent& event = m_File.events[m_Next++];
        if (event.kind == HostInputEvent::Kind::kClock || DeliverHostInputEvent(event))
            continue;
        if (event.kind == HostInputEvent::Kind::kTouch)
            NSLog("replay: tick %ld: touch %d refused (no key window or the finger's began was refused)", event.tick, event.finger);
        else
            NSLog("replay: tick %ld: '%s' refused (no keyboard open, or no such controller)", event.tick, FormatHostInputEvent(event).c_str());
    }
}

bool HostInputReplay::TakeAlertTap()
{
    if (m_Next >= m_File.events.size() || m_File.events[m_Next].kind != HostInputEvent::Kind::kAlert)
        return false;
    ++m_Next;
    return true;
}

void HostInputReplay::Advance(double seconds)
{
    HostInputReplay* replay = s_Started;
    if (replay == nullptr)
        return;
    // Due events not yet delivered go first; the tick's clock line is then among the passed ones.
    replay->m_Ticking = true;
    replay->DeliverDue();
    double clock = replay->m_Clock + seconds;
    const std::vector<HostInputEvent>& events = replay->m_File.events;
    for (size_t i = replay->m_Next; i-- > 0 && events[i].tick == replay->m_Ticks;)
    {
        if (events[i].kind == HostInputEvent::Kind::kClock)
        {
            clock = events[i].seconds;
            break;
        }
    }
    replay->m_Clock = clock;
    ++replay->m_Ticks;
}

double HostInputReplay::Reading(void* self)
{
    return static_cast<HostInputReplay*>(self)->m_Clock;
}
