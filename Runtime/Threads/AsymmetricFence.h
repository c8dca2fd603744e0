#pragma once
// A full fence split unevenly between two threads that each store one word and then load the
// other's (a scheduler publishing work and reading whether a worker watches; a worker leaving
// the watch and looking for work once more before it sleeps). The side that runs on every
// publish takes the light half: no instruction, only a compiler barrier. The side that runs
// seldom takes the heavy half: the kernel runs a full barrier on every running thread of the
// process. Either the light side's load sees the heavy side's store, or the heavy side's load
// sees the light side's store, as with full fences on both.
// The kernel is asked once, while the process starts (before any thread that could use the pair);
// where it refuses, the light half is a real fence. ThreadSanitizer follows neither the kernel's
// barrier nor fences: there both halves are read-modify-writes of one shared word. Any thread.

#include <atomic>

namespace AsymmetricFence
{
    // False (a real fence) until the kernel agreed, also before static initialisation reached it.
    extern std::atomic<bool> g_LightIsFree;
    void SharedWordFence();

    inline void Light()
    {
#if defined(__SANITIZE_THREAD__)
        SharedWordFence();
#else
        if (g_LightIsFree.load(std::memory_order_relaxed))
            std::atomic_signal_fence(std::memory_order_seq_cst);
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
    }

    void Heavy();
}
