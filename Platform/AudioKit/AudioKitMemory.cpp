/*
 * Sends the kit's allocations and frees through a replaceable pair of hooks, with the C heap as
 * the default. The pair can be swapped only while the count of systems is zero.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <cstdlib>

namespace AudioKit
{
namespace
{
void* DefaultAllocate(uint32_t size, uint32_t)
{
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(16, (size_t(size) + 15) & ~size_t(15));
}
void DefaultFree(void* block, uint32_t) { std::free(block); }

std::atomic<AllocateHook> g_Allocate{DefaultAllocate};
std::atomic<FreeHook> g_Free{DefaultFree};
std::atomic<int> g_Systems{0};
} // namespace

void* KitAllocate(size_t size, uint32_t memoryType)
{
    // The hook takes 32 bits: 4294967296 would be cut to 0, so larger sizes fail instead.
    if (size > UINT32_MAX)
        return nullptr;
    return g_Allocate.load(std::memory_order_relaxed)(uint32_t(size == 0 ? 1 : size), memoryType);
}

void KitFree(void* block, uint32_t memoryType)
{
    if (block != nullptr)
        g_Free.load(std::memory_order_relaxed)(block, memoryType);
}

bool KitSystemsExist() { return g_Systems.load() > 0; }
void KitSystemCountChanged(int delta) { g_Systems.fetch_add(delta); }

Result SetMemoryHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free)
{
    if (KitSystemsExist())
        return ResultInitialized;
    // Both hooks or neither, since one allocator's blocks can't go to another's free. Two nulls
    // restore the defaults.
    if ((allocate == nullptr) != (free == nullptr))
        return ResultInvalidParam;
    g_Allocate.store(allocate != nullptr ? allocate : DefaultAllocate);
    g_Free.store(free != nullptr ? free : DefaultFree);
    // The kit never resizes a block, so it never calls reallocate.
    (void)reallocate;
    return ResultOk;
}
} // namespace AudioKit
