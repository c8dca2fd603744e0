#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Logging/LogTiers.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#define TRELM_LOG_SOURCE "Runtime/Allocator/MemoryManager"

namespace
{
    constexpr uintptr_t kSystemPage = 4096;

    // The main heap's end as last advised; 0 until the manager starts.
    std::atomic<uintptr_t> s_AdvisedHeapEnd{ 0 };

    // The main heap grows by moving its end, and the kernel gives a grown stretch none of the
    // huge-page advice of the stretch before it, so each growth is advised as it is seen.
    // Reading the end is a load, not a system call.
    void AdviseHeapGrowth()
    {
        uintptr_t advised = s_AdvisedHeapEnd.load(std::memory_order_relaxed);
        if (advised == 0)
            return;
        const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
        if (end == advised || !s_AdvisedHeapEnd.compare_exchange_strong(advised, end, std::memory_order_relaxed))
            return;
        // A trimmed heap is advised again from its new end when it grows back.
        if (end > advised)
        {
            const uintptr_t from = advised & ~(kSystemPage - 1);
            madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
        }
    }
}

void* LowLevelAllocator::Malloc(size_t size)
{
    void* block = malloc(size);
    AdviseHeapGrowth();
    return block;
}

void* LowLevelAllocator::Realloc(void* pointer, size_t newSize, size_t oldSize)
{
    (void)oldSize;
    void* block = realloc(pointer, newSize);
    AdviseHeapGrowth();
    return block;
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
    // The heap grows in steps of many huge pages: a 2 MiB page is only given to a stretch
    // wholly inside the heap, and a heap grown a little at a time has touched each stretch in
    // small pages before its end passes it.
    mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowthBytes));
    s_AdvisedHeapEnd.store(reinterpret_cast<uintptr_t>(sbrk(0)), std::memory_order_relaxed);
}
