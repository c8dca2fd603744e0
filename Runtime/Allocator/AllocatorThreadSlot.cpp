#include "Runtime/Allocator/AllocatorThreadSlot.h"

namespace AllocatorThreadSlot
{
    namespace
    {
        // Bit s set: slot s is held. The shared slot is never handed out as anyone's own.
        std::atomic<uint32_t> s_Taken{1u << kShared};

        int Acquire()
        {
            uint32_t taken = s_Taken.load(std::memory_order_relaxed);
            for (;;)
            {
                uint32_t free = ~taken & ((1u << kCount) - 1);
                if (free == 0)
                {
                    g_UsedSlots.fetch_or(1u << kShared, std::memory_order_relaxed);
                    return kShared;
                }
                int slot = __builtin_ctz(free);
                // Acquire: the slot's figures as its previous holder left them.
                if (s_Taken.compare_exchange_weak(taken, taken | 1u << slot, std::memory_order_acquire, std::memory_order_relaxed))
                {
                    g_UsedSlots.fetch_or(1u << slot, std::memory_order_relaxed);
                    return slot;
                }
            }
        }

        struct ReleaseAtThreadExit
        {
            ~ReleaseAtThreadExit()
            {
                if (t_Slot >= 0 && t_Slot != kShared)
                    s_Taken.fetch_and(~(1u << t_Slot), std::memory_order_release);
                // Whatever this thread still frees from here on goes to the shared slot.
                g_UsedSlots.fetch_or(1u << kShared, std::memory_order_relaxed);
                t_Slot = kShared;
            }
        };
    }

    __thread int t_Slot = -1;
    std::atomic<uint32_t> g_UsedSlots{0};

    int TakeSlot()
    {
        static thread_local ReleaseAtThreadExit release;
        (void)release;
        t_Slot = Acquire();
        return t_Slot;
    }
}
