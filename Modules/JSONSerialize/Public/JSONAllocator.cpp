/*
 * Passes RapidJSON's memory requests to the engine's labelled allocator, with the same temporary
 * label for allocating, resizing and freeing. The source tag and line numbers are fixed constants
 * handed along with each request, independent of where the calls stand here.
 */
#include "Modules/JSONSerialize/Public/JSONAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    const char* const kAllocatorSourceTag = "Modules/JSONSerialize/Public/JSONAllocator";
    const int kAllocatorLineMalloc = 13;
    const int kAllocatorLineRealloc = 19;
    const size_t kAllocatorAlignment = 16;
}

void* JSONAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocateLabelled(size, kAllocatorAlignment, kMemTempAlloc, kAllocateOptionNone, kAllocatorSourceTag, kAllocatorLineMalloc);
}

void* JSONAllocator::Realloc(void* original, size_t originalSize, size_t newSize)
{
    (void)originalSize;
    return ReallocateLabelled(original, newSize, kAllocatorAlignment, kMemTempAlloc, kAllocateOptionNone, kAllocatorSourceTag, kAllocatorLineRealloc);
}

void JSONAllocator::Free(void* pointer)
{
    FreeLabelled(pointer, kMemTempAlloc);
}
