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
};
