#pragma once
// A non-recursive lock that sleeps on a semaphore only when contended: the uncontended
// Lock/Unlock pair is two atomic adds. Any thread; not re-entrant.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>

class SimpleLock
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

    void Lock();
    // Takes the lock only when nobody holds it.
    bool TryLock();
    void Unlock();

private:
    // Holder plus waiters; above 1 means someone sleeps on the semaphore.
    std::atomic<int> m_Count{0};
    Semaphore m_Semaphore;
};
