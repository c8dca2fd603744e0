#pragma once
// Per-thread figures without read-modify-writes. Each running thread holds one of kCount slots
// of its own, so a figure kept per slot is written only by its holder (a plain load and store,
// no contention) and read by anyone as the sum over the slots. Threads beyond the first
// kCount - 1 share the last slot, which is then updated atomically. A slot keeps its figures
// when its thread exits and passes them on to the next thread that takes it.

#include <atomic>
#include <cstdint>

namespace AllocatorThreadSlot
{
    constexpr int kCount = 16;
    constexpr int kShared = kCount - 1;
    static_assert(kCount <= 32, "slots are bits of one 32-bit word");

    // The calling thread's slot, or -1 before its first use.
    extern __thread int t_Slot; // __thread: no initialiser to run, one load to read
    int TakeSlot();
    // Bit s set: slot s has had a thread (the shared one included), so its figures may not be 0.
    // Set before the thread's first figure; never cleared.
    extern std::atomic<uint32_t> g_UsedSlots;

    // The calling thread's slot: taken on first use, given back when the thread exits.
    inline int Current()
    {
        const int slot = t_Slot;
        return __builtin_expect(slot >= 0, 1) ? slot : TakeSlot();
    }

    // Adds delta to the counter of slot `slot` of the calling thread; the new value.
    template<class T>
    __attribute__((always_inline)) inline T Add(std::atomic<T>& counter, T delta, int slot)
    {
        if (slot == kShared)
            return counter.fetch_add(delta, std::memory_order_relaxed) + delta;
        T value = counter.load(std::memory_order_relaxed) + delta;
        counter.store(value, std::memory_order_relaxed);
        return value;
    }
}
