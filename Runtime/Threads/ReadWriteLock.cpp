/*
 * Keeps three counts in one atomic word, so each lock or unlock is decided and recorded by a
 * single compare-and-swap. Threads that cannot enter sleep on a semaphore until a leaving thread
 * signals it; a signal sent before the wait begins is kept as a unit.
 */
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
    constexpr int kFieldBits = 21;
    constexpr int64_t kFieldMask = (int64_t(1) << kFieldBits) - 1;
    constexpr int kWaitingShift = kFieldBits;
    constexpr int kWriterShift = 2 * kFieldBits;
    constexpr int64_t kReader = 1;
    constexpr int64_t kWaitingReader = int64_t(1) << kWaitingShift;
    constexpr int64_t kWriter = int64_t(1) << kWriterShift;

    int64_t ActiveReaders(int64_t state) { return state & kFieldMask; }
    int64_t WaitingReaders(int64_t state) { return (state >> kWaitingShift) & kFieldMask; }
    int64_t Writers(int64_t state) { return (state >> kWriterShift) & kFieldMask; }
}

void ReadWriteLock::ReadLock()
{
    int64_t oldState = m_State.load();
    int64_t newState;
    do
        newState = oldState + (Writers(oldState) == 0 ? kReader : kWaitingReader);
    while (!m_State.compare_exchange_weak(oldState, newState));

    // After the swap oldState holds the value it replaced, so this matches the choice made above.
    // A woken reader is already counted as active by WriteUnlock.
    if (Writers(oldState) != 0)
        m_ReadSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    int64_t oldState = m_State.load();
    while (!m_State.compare_exchange_weak(oldState, oldState - kReader))
    {
    }

    // The last active reader hands the lock to one writer.
    if (ActiveReaders(oldState) == 1 && Writers(oldState) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    int64_t oldState = m_State.load();
    while (!m_State.compare_exchange_weak(oldState, oldState + kWriter))
    {
    }

    if (ActiveReaders(oldState) != 0 || Writers(oldState) != 0)
        m_WriteSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    int64_t oldState = m_State.load();
    int64_t newState;
    do
    {
        // With 2 writers and 3 queued readers the new state is 1 writer, 3 active and none queued;
        // the last of those readers wakes the writer.
        newState = oldState - kWriter;
        // Queued readers become active together, ahead of any waiting writer.
        if (const int64_t waiting = WaitingReaders(oldState); waiting > 0)
            newState = (newState & ~(kFieldMask | (kFieldMask << kWaitingShift))) | waiting;
    }
    while (!m_State.compare_exchange_weak(oldState, newState));

    if (const int64_t readers = ActiveReaders(newState); readers > 0)
    {
        for (int64_t i = 0; i < readers; ++i)
            m_ReadSemaphore.Signal();
    }
    else if (Writers(oldState) >= 2)
    {
        // The old count includes the leaving writer, so 2 means one is waiting.
        m_WriteSemaphore.Signal();
    }
}

int64_t ReadWriteLock::QueuedReaders() const
{
    return WaitingReaders(m_State.load());
}

int64_t ReadWriteLock::CountedWriters() const
{
    return Writers(m_State.load());
}
