#pragma once
// Asks for a cache line that this core is about to write, in the state a write needs: job
// records and reference counts move from core to core, and a plain prefetch would bring the
// line only to be read, so the first store would still wait for the other cores to let go of
// it. Never faults.

inline void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    // Without the instruction set switch the compiler's own prefetch reads only; processors
    // that lack the instruction take it as a no-op.
    __asm__ __volatile__("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}
