/*
 * Unlock hands the lock straight to a waiter, whose Lock has already counted it.
 */
#include "Runtime/Threads/SimpleLock.h"

void SimpleLock::Lock()
{
    if (m_Count.fetch_add(1) > 0)
        m_Semaphore.WaitForSignal();
}

bool SimpleLock::TryLock()
{
    int expected = 0;
    return m_Count.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SimpleLock::Unlock()
{
    // With one waiter, 2 drops to 1, so TryLock keeps failing during the hand-over.
    if (m_Count.fetch_sub(1) > 1)
        m_Semaphore.Signal();
}
