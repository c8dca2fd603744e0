#pragma once
// A non-recursive lock that sleeps on a semaphore only when contended: the uncontended
// Lock/Unlock pair is two atomic adds. Any thread; not re-entrant.

#include "Runtime/Threads/ScopedLock.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>

class SimpleLock
{
public:
    using AutoLock = ScopedLock<SimpleLock>;

    void Lock();
    // Takes the lock only when nobody holds it.
    bool TryLock();
    void Unlock();

private:
    // Holder plus waiters; above 1 means someone sleeps on the semaphore.
    std::atomic<int> m_Count{0};
    Semaphore m_Semaphore;
};
