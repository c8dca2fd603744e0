#pragma once
// The system-heap back end of the default allocators. One of the few places that call the
// system allocator directly.

#include <cstddef>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size);
    static void* Realloc(void* pointer, size_t newSize, size_t oldSize);
    static void Free(void* pointer, size_t size); // null ignored
    // Zero-filled count * size bytes; an overflowing product is logged and gives null.
    static void* Calloc(size_t count, size_t size);

    // Process-wide, once, when the memory manager starts: the system heap keeps up to
    // kRetainedFreeBytes of freed memory at the top of each of its arenas instead of handing
    // it back after every large free, and serves blocks below kLargestHeapBlock from the heap
    // rather than from fresh mappings. Without it, every load after objects were destroyed
    // takes a page fault per 4 KiB it touches again.
    static void RetainFreedMemory();
    static constexpr size_t kRetainedFreeBytes = size_t(64) << 20;
    static constexpr size_t kLargestHeapBlock = size_t(32) << 20;
    // From then on the main heap's growth is advised for 2 MiB pages (the system gives them
    // only to memory so advised), so a large heap's walks are not bound by the address
    // translation cache's reach of 4 KiB pages (8 MiB here); it grows at least this much a time.
    static constexpr size_t kHeapGrowthBytes = size_t(32) << 20;
};
