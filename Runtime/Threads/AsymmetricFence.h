#pragma once
// A full fence split unevenly between two threads that each store one word and then load the
// other's (a scheduler publishing work and reading whether a worker watches; a worker leaving
// the watch and looking for work once more before it sleeps). The side that runs on every
// publish takes the light half: no instruction, only a compiler barrier. The side that runs
// seldom takes the heavy half: the kernel runs a full barrier on every running thread of the
// process. Either the light side's load sees the heavy side's store, or the heavy side's load
// sees the light side's store, as with full fences on both.
// The kernel is asked once, on the first use of either half, so both halves agree on the answer
// for the whole run; where it refuses, the light half is a real fence. ThreadSanitizer follows
// neither the kernel's barrier nor fences: there both halves are read-modify-writes of one
// shared word. Any thread.

#include <atomic>

namespace AsymmetricFence
{
    // Asks the kernel for its process-wide barrier; true when granted.
    bool RegisterExpeditedBarrier();
    void SharedWordFence();

    // Whether the kernel's barrier backs the heavy half, so the light half may be free.
    inline bool LightIsFree()
    {
        static const bool s_Registered = RegisterExpeditedBarrier();
        return s_Registered;
    }

    inline void Light()
    {
#if defined(__SANITIZE_THREAD__)
        SharedWordFence();
#else
        if (LightIsFree())
            std::atomic_signal_fence(std::memory_order_seq_cst);
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
    }

    void Heavy();
}
