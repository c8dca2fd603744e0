#pragma once
// A fixed span (a few words of a render node, or the record a node points to) asked for line
// by line with the lines written out: the walks over thousands of nodes ask for a few lines of
// each, and a loop's count and test over them cost more than the prefetches themselves. Never
// faults, so a stale address costs only the line.

#include <cstddef>

template<size_t kBytes>
__attribute__((always_inline)) inline void PrefetchLines(const void* address)
{
    const char* const start = static_cast<const char*>(address);
#pragma GCC unroll 32
    for (size_t offset = 0; offset < kBytes; offset += 64)
        __builtin_prefetch(start + offset);
}
