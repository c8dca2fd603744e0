/*
 * Makes and frees the two heap blocks a batch record points to: the item array, which has a single
 * owner, and the instance array, a counted header with its data in the same block, freed by
 * whichever holder releases last.
 */
#include "Runtime/GfxDevice/DrawBatchRecord.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>
#include <new>

DrawBatchInstances* DrawBatchInstances::Create(uint32_t count, uint32_t elementSize, const void* data)
{
    // Multiplied in 64 bits so the product cannot wrap: 0x10000 elements of 0x10000 bytes give
    // 0x100000000, which is refused, where 32 bits would give 0.
    const uint64_t bytes = uint64_t(count) * elementSize;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* memory = TRELM_MALLOC(kMemGfxDevice, sizeof(DrawBatchInstances) + size_t(bytes));
    if (memory == nullptr)
        return nullptr;
    DrawBatchInstances* instances = new (memory) DrawBatchInstances();
    instances->holders.store(1, std::memory_order_relaxed);
    instances->count = count;
    instances->elementSize = elementSize;
    if (bytes != 0 && data != nullptr)
        std::memcpy(static_cast<void*>(instances + 1), data, size_t(bytes)); // the bytes after the header
    return instances;
}

void DrawBatchInstances::Release()
{
    // fetch_sub returns the count before the drop, so 1 marks the last holder; acquire-release
    // orders the other holders' accesses before the free.
    if (holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    this->~DrawBatchInstances();
    TRELM_FREE(kMemGfxDevice, this);
}

DrawBatchItem* AllocateDrawBatchItems(uint32_t count)
{
    if (count == 0)
        return nullptr;
    void* memory = TRELM_MALLOC(kMemGfxDevice, sizeof(DrawBatchItem) * count);
    if (memory == nullptr)
        return nullptr;
    DrawBatchItem* items = static_cast<DrawBatchItem*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (items + i) DrawBatchItem();
    return items;
}

void FreeDrawBatchItems(DrawBatchItem* items)
{
    if (items != nullptr)
        TRELM_FREE(kMemGfxDevice, items);
}
