#pragma once
// The main thread's run loop, turned by the application host. One turn:
//   1. the host's pending events are delivered (as application and view callbacks);
//   2. the main-queue blocks and delay-0 performs queued before the turn run, in order (what
//      they queue waits for the next turn);
//   3. the timers and delayed performs that are due fire.
// Main thread, except dispatchMainAsync (any thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class NSObject;

extern const char* const NSDefaultRunLoopMode;
extern const char* const NSRunLoopCommonModes;

struct NSDate
{
    double timeIntervalSince1970;
    static NSDate dateWithTimeIntervalSince1970(double seconds) { return NSDate{ seconds }; }
    // seconds from now on the date clock (below).
    static NSDate dateWithTimeIntervalSinceNow(double seconds);
    // Seconds since 2001-01-01 UTC: the wall clock, or the clock a host or test set.
    static double timeIntervalSinceReferenceDate();
    static void hostSetClock(double (*now)());
};

// What delivers the host's events: window, keys, touches, focus, close.
class NSRunLoopInputSource
{
public:
    virtual ~NSRunLoopInputSource() = default;
    virtual void deliverPendingEvents() = 0;
    // Idle until events arrive or seconds pass (-1: until events); a headless host returns.
    virtual void waitForEvents(double seconds) { (void)seconds; }
};

class NSRunLoop
{
public:
    typedef std::function<void()> Block;
    typedef uint64_t TimerToken;

    static NSRunLoop& mainRunLoop();
    // This system runs one run loop, the main thread's.
    static NSRunLoop& currentRunLoop() { return mainRunLoop(); }

    void setInputSource(NSRunLoopInputSource* source) { m_InputSource = source; }
    // Delivers the host's pending events and returns at once: it never waits for input.
    bool acceptInputForMode(const char* mode, NSDate beforeDate);

    // The clock the timers read (seconds, the engine clock); set by the host before turns run.
    void setClock(double (*now)()) { m_Now.store(now, std::memory_order_release); }
    // That clock's reading; any thread once the clock is set.
    double now() const;

    // performSelector:withObject:afterDelay:: target (retained until the call) gets the call
    // once after delay seconds; with delay 0 in the next turn.
    void performAfterDelay(NSObject* target, Block call, double delay);
    // A block for the next turn; any thread.
    void dispatchMainAsync(Block block);
    // A timer firing every interval seconds (once when repeats is false) from now.
    TimerToken scheduleTimer(double interval, bool repeats, Block block);
    void invalidateTimer(TimerToken token);

    void runTurn();
    // runUntilDate: one turn from inside a call that waits on the main thread (a modal alert),
    // then idle on the input source until limit (on the date clock) or events. The frame that
    // waits is still running, so display-link ticks are held back meanwhile (nestingDepth).
    void runUntilDate(NSDate limit);
    // How many runUntilDate calls are running.
    int nestingDepth() const { return m_NestingDepth; }
    // Blocks, performs or timers are waiting.
    bool hasPendingWork();
    // Seconds until the next timer is due (0 when blocks wait; -1 when nothing is scheduled).
    double secondsUntilNextWork();
    // Forgets everything queued (releasing the targets); the host's end and tests.
    void reset();

private:
    struct Queued
    {
        NSObject* target;
        Block block;
    };
    struct Timer
    {
        TimerToken token;
        double fireTime;
        double interval; // 0: once
        NSObject* target;
        Block block;
    };

    void FireDueTimers();

    NSRunLoopInputSource* m_InputSource = nullptr;
    std::atomic<double (*)()> m_Now{nullptr};
    std::mutex m_QueueMutex;
    std::vector<Queued> m_Queue;
    std::vector<Timer> m_Timers;
    TimerToken m_NextTimer = 1;
    int m_NestingDepth = 0;
};

// dispatch_async(dispatch_get_main_queue(), block).
void dispatch_async_main(std::function<void()> block);
