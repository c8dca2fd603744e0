#pragma once
// A timer tied to the screen refresh: calls its target once per refresh at the preferred rate
// while added to the run loop and not paused. With a window the ticks come every
// 1 / preferredFramesPerSecond s on the run loop's clock, ticks missed while a frame ran dropped.
// Headless (hostUseBackToBack) a tick runs in each run-loop turn, the host's clock advanced
// 1 / preferredFramesPerSecond s before it. No tick runs inside NSRunLoop::runUntilDate (the
// frame that waits there still runs). Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <functional>

class CADisplayLink : public NSObject
{
public:
    typedef std::function<void(CADisplayLink*)> Selector;

    // The link retains target until invalidate; selector is called with the link.
    static CADisplayLink* displayLinkWithTarget(NSObject* target, Selector selector);

    // The link stays in the run loop (retained by it) until invalidate.
    void addToRunLoop(NSRunLoop& runLoop, const char* mode);
    // Removes the link from the run loop and releases the target; safe inside the link's own call.
    void invalidate();
    bool isValid() const { return m_Target != nullptr; }

    bool paused() const { return m_Paused; }
    void setPaused(bool paused);
    // 0 or less: the screen's rate (60).
    long preferredFramesPerSecond() const { return m_PreferredFramesPerSecond; }
    void setPreferredFramesPerSecond(long framesPerSecond);
    // Seconds between ticks at the preferred rate.
    double tickInterval() const;

    // Headless: advance(seconds) moves the host's clock before each back-to-back tick; null gives
    // the timed ticks of a window.
    typedef void (*ClockAdvance)(double seconds);
    static void hostUseBackToBack(ClockAdvance advance);
    // Observers called at the start of every tick of every link, before the clock advance, in the
    // order they were added (a recording and a tool driving the run may both watch). Adding one
    // already there, or a fifth, does nothing and answers false; the stop takes it out.
    typedef void (*TickObserver)(void* userData);
    static bool hostObserveTicks(TickObserver observer, void* userData);
    static void hostStopObservingTicks(TickObserver observer, void* userData);
    // Links added to a run loop and not paused, and the ticks all links have run so far.
    static long hostRunningLinks();
    static long hostTicksRun();

protected:
    ~CADisplayLink() override;

private:
    void Schedule();
    void Unschedule();
    void QueueBackToBackTick();
    void Tick(bool advanceClock);

    NSObject* m_Target = nullptr;
    Selector m_Selector;
    NSRunLoop* m_RunLoop = nullptr;
    NSRunLoop::TimerToken m_Timer = 0;
    bool m_TickQueued = false;
    bool m_Paused = false;
    long m_PreferredFramesPerSecond = 0;
};
