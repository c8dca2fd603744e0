#pragma once
// The allocator RapidJSON builds JSON documents, parse stacks and output buffers with: engine
// memory under the temporary label (1), aligned to 16. Stateless; the memory must be freed on
// the thread that allocated it, like every temporary block.

#include <cstddef>

class JSONAllocator
{
public:
    // RapidJSON frees values, members and strings through the allocator (no pooling).
    static const bool kNeedFree = true;

    // Size 0 gives null.
    void* Malloc(size_t size);
    // New size 0 frees and gives null; the contents up to the smaller size are kept.
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* pointer);
};
