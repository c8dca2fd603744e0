#pragma once
// The allocators' shard locks: short holds, so waiters spin on loads (not on the exchange, which
// would take the cache line from the holder) and give up the processor every 100 spins.

#include "Runtime/Threads/CpuPause.h"

#include <atomic>
#include <cstdint>
#include <sched.h>

inline void AcquireShardLock(std::atomic<uint32_t>& lock)
{
    int spins = 0;
    while (lock.exchange(1, std::memory_order_acquire) != 0)
    {
        while (lock.load(std::memory_order_relaxed) != 0)
        {
            if (++spins == 100)
            {
                sched_yield();
                spins = 0;
            }
            else
            {
                CpuPause();
            }
        }
    }
}
