#pragma once
// Asks for the cache lines of bytes from address on, to be read soon: a loop over objects
// scattered through the heap (renderers, their game objects and sheets) waits on one miss
// after another unless the objects a few steps ahead are on their way. Never faults, so a
// stale address costs only the line; the addresses are counted as integers, so a null one (an
// object without the record) asks for nothing harmful either.

#include <cstddef>
#include <cstdint>

inline void PrefetchForRead(const void* address, size_t bytes)
{
    constexpr size_t kLine = 64;
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    for (size_t offset = 0; offset < bytes; offset += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
}

// The same for a span whose size is fixed where it is asked for (a few words of a render node,
// the record a node points to), the lines written out: the walks over thousands of nodes ask for
// a few lines of each, and a loop's count and test over them cost more than the prefetches.
template<size_t kBytes>
__attribute__((always_inline)) inline void PrefetchLines(const void* address)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
#pragma GCC unroll 32
    for (size_t offset = 0; offset < kBytes; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
}

// The same for lines about to be written whole (the next few records of an array filled in
// order): asked for with ownership, so the stores find their lines held instead of each line's
// fetch filling the store buffer and stalling the loop. Where the hint is missing it is a no-op.
template<size_t kBytes>
__attribute__((always_inline)) inline void PrefetchLinesForWrite(void* address)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
#pragma GCC unroll 32
    for (size_t offset = 0; offset < kBytes; offset += 64)
    {
#if defined(__x86_64__) || defined(__i386__)
        // Encoded as a hint older cores take for a no-op, so no target flag is needed.
        asm volatile("prefetchw (%0)" : : "r"(start + offset));
#else
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset), 1);
#endif
    }
}
