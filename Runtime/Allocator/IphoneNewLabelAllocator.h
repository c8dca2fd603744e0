#pragma once
// A thin allocator over the system malloc family: the memory manager's start-up allocator and
// the allocator of global new/delete (label 13). Any thread. Keeps no statistics.
// The host heap cannot tell whether an arbitrary address starts one of its blocks, so the
// allocator records its live blocks itself; Contains is exact and never reads the address.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockOwnershipSet.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Blocks this allocator does not own are left alone.
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    // The requested size; 0 for blocks this allocator does not own.
    size_t GetPtrSize(const void* pointer) const override;

private:
    void* AllocateBlock(size_t size, size_t alignment);

    BlockOwnershipSet m_LiveBlocks;
};
