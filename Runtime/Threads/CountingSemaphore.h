#pragma once
// A counting semaphore whose count never rises above a maximum. A negative count is the number
// of threads asleep in Wait, so Signal wakes no more threads than are waiting and unclaimed units
// never exceed the maximum. Any thread.
//
// kReleaseAllWaiters (the upload pipeline's semaphores, maximum 1): a signal that leaves the sum
// still negative sets the count to the maximum, so it wakes every sleeper and leaves the token;
// each woken thread looks again at what it waits for.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class CountingSemaphore
{
public:
    enum SignalPolicy
    {
        kWakeAsManyAsSignalled,
        kReleaseAllWaiters
    };

    CountingSemaphore(int initialCount, uint64_t maximumCount, SignalPolicy policy = kWakeAsManyAsSignalled);
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Adds count units (capped at the maximum) and wakes as many sleepers as they cover.
    // Returns how many of them it took: fewer than count only where the cap cut the sum.
    int Signal(int count = 1);
    // Takes one unit, sleeping until one is signalled.
    void Wait();

    // Wait in two steps, for a thread that must look once more for what it waits for after
    // others can see that it waits (a signaller that reads GetCount after publishing then either
    // sees the waiter or is seen by its last look). BeginWait takes a unit (true: no need to
    // sleep) or counts the caller as waiting (false); then exactly one of CancelWait (the last
    // look found something) or FinishWait (sleep until signalled). CancelWait is true when a
    // signal had counted the caller already, and it took that signal's wake-up.
    bool BeginWait();
    bool CancelWait();
    void FinishWait();

    // Units available (positive) or threads waiting (negative); a snapshot.
    int GetCount() const { return m_Count.load(); }

private:
    std::atomic<int32_t> m_Count;
    uint64_t m_MaximumCount;
    SignalPolicy m_Policy;
    Semaphore m_Semaphore;
};
