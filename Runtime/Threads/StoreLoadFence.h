#pragma once
// The full fence between a thread's store of one word and its load of another, for the two
// sides of a hand-off where each stores, then loads the other's word (a scheduler publishing
// work and reading whether a worker sleeps; a worker counting itself asleep and looking for
// work once more): with the fence on both sides, at least one side sees the other's store.
// ThreadSanitizer does not follow fences: there both sides make a read-modify-write of one
// shared word instead, which it does follow. Any thread.

#include <atomic>

namespace StoreLoadFenceDetail
{
    inline std::atomic<int> s_SharedWord{0};
}

inline void StoreLoadFence()
{
#if defined(TRELM_THREAD_SANITIZER)
    StoreLoadFenceDetail::s_SharedWord.fetch_add(0, std::memory_order_seq_cst);
#elif defined(__x86_64__)
    // A locked add of nothing to the stack orders like mfence (no load passes a locked
    // instruction) and costs less: mfence also waits for weakly ordered stores and, on some
    // cores, serialises dispatch.
    __asm__ __volatile__("lock orl $0, -8(%%rsp)" ::: "memory", "cc");
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}
