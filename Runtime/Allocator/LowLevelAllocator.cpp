#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Logging/LogTiers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#define TRELM_LOG_SOURCE "Runtime/Allocator/MemoryManager"

void* LowLevelAllocator::Malloc(size_t size)
{
    return malloc(size);
}

void* LowLevelAllocator::Realloc(void* pointer, size_t newSize, size_t oldSize)
{
    (void)oldSize;
    return realloc(pointer, newSize);
}

void LowLevelAllocator::Free(void* pointer, size_t size)
{
    (void)size;
    free(pointer);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (count != 0 && SIZE_MAX / count < size)
    {
        TRELM_LOG_MODE(LogMode::kFatalError, 926, 0, "Overflow in memory allocator.");
        return nullptr;
    }
    void* memory = Malloc(count * size);
    if (memory != nullptr)
        memset(memory, 0, count * size);
    return memory;
}

void LowLevelAllocator::RetainFreedMemory()
{
    // Setting either turns the heap's own moving thresholds off, so both are set. 32 MiB is
    // the largest mapping threshold the heap takes (its arenas grow in 64 MiB stretches).
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kRetainedFreeBytes));
}
