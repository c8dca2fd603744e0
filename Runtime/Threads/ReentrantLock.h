#pragma once
// A re-entrant lock over SimpleLock: the thread that holds it may lock it again and unlocks as
// often. The uncontended pair is two atomic adds and a look at the holder (a recursive pthread
// mutex costs several times that); a contended Lock sleeps. Any thread.

#include "Runtime/Threads/ScopedLock.h"
#include "Runtime/Threads/SimpleLock.h"

#include <atomic>
#include <cstdint>

class ReentrantLock
{
public:
    using AutoLock = ScopedLock<ReentrantLock>;

    void Lock()
    {
        if (HeldHere())
        {
            ++m_Depth;
            return;
        }
        m_Lock.Lock();
        Take();
    }
    // True when acquired, also when this thread already holds it.
    bool TryLock()
    {
        if (HeldHere())
        {
            ++m_Depth;
            return true;
        }
        if (!m_Lock.TryLock())
            return false;
        Take();
        return true;
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Holder.store(nullptr, std::memory_order_relaxed);
        m_Lock.Unlock();
    }

private:
    // Only this thread ever stores its own mark, so seeing it means this thread holds the lock.
    bool HeldHere() const { return m_Holder.load(std::memory_order_relaxed) == &t_Mark; }
    void Take()
    {
        m_Holder.store(&t_Mark, std::memory_order_relaxed);
        m_Depth = 1;
    }

    static inline thread_local char t_Mark = 0;

    SimpleLock m_Lock;
    std::atomic<const void*> m_Holder{nullptr};
    uint32_t m_Depth = 0;
};
