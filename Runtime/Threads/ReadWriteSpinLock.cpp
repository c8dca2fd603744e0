#include "Runtime/Threads/ReadWriteSpinLock.h"

#include "Runtime/Threads/CpuPause.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Pauses on most spins and gives up the time slice on every kSpinsPerYield-th.
    inline void Spin(int& spins)
    {
        if (++spins == ReadWriteSpinLock::kSpinsPerYield)
        {
            Thread::YieldProcessor();
            spins = 0;
        }
        else
        {
            CpuPause();
        }
    }
}

void ReadWriteSpinLock::ReadLock()
{
    int64_t expected = 0;
    int spins = 0;
    while (!m_Counter.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        // A writer inside: wait for the counter to come back to 0. Readers only: join them.
        if (expected == kWriterValue)
        {
            Spin(spins);
            expected = 0;
        }
    }
}

void ReadWriteSpinLock::WriteLock()
{
    int64_t expected = 0;
    int spins = 0;
    while (!m_Counter.compare_exchange_weak(expected, kWriterValue, std::memory_order_acquire, std::memory_order_relaxed))
    {
        Spin(spins);
        expected = 0;
    }
}
