#include "Runtime/Threads/AsymmetricFence.h"

#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace AsymmetricFence
{
    namespace
    {
        std::atomic<int> s_SharedWord{0};
    }

    // Registration covers the whole process, threads started later included.
    bool RegisterExpeditedBarrier()
    {
#if defined(__linux__) && defined(SYS_membarrier) && !defined(__SANITIZE_THREAD__)
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
            return false;
        return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
        return false;
#endif
    }

    void SharedWordFence()
    {
        s_SharedWord.fetch_add(0, std::memory_order_seq_cst);
    }

    void Heavy()
    {
#if defined(__SANITIZE_THREAD__)
        SharedWordFence();
#else
        if (!LightIsFree())
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return;
        }
#if defined(__linux__) && defined(SYS_membarrier)
        // Once registered it fails only if a filter installed later forbids it; the light halves
        // already ran without a fence, so a waiter could sleep past queued work: stop instead.
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        {
            fputs("The process-wide memory barrier failed after it was registered.\n", stderr);
            abort();
        }
#endif
#endif
    }
}
