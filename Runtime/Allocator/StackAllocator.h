#pragma once
// Per-thread scratch memory (label 1): a bump allocator over one system-heap block, freed by
// the same thread, mostly in reverse order. A block freed below the top is marked and
// reclaimed once everything above it is gone. Requests that do not fit, and pointers outside
// the block, go to the fallback label's allocator. Owning thread only (statistics unlocked);
// blocks that spilled into the fallback may be freed anywhere.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

class StackAllocator final : public BaseAllocator
{
public:
    // Takes the block (blockSize bytes) from the system heap at once.
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override { TryDeallocate(pointer); }
    // Always true: blocks outside the stack go to the fallback allocator.
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

    // Marks every live allocation freed and empties the stack (abandoned job scratch memory).
    void FreeAll();

    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    // The allocator of a label 1 block that spilled from any thread's stack (or was served
    // without one), so that such blocks can be reallocated and freed on any thread.
    static BaseAllocator* GetSpillOwner(const void* pointer);
    bool IsInBlock(const void* pointer) const;
    bool IsEmpty() const { return m_Top == nullptr; }

    // 16 bytes in front of every block handed out.
    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed; // size << 1 | freed
        uint32_t unused;
    };
    static_assert(sizeof(Header) == 16, "stack allocation header");

private:
    static Header* HeaderOf(const void* pointer) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(Header)); }
    static size_t SizeOf(const void* pointer) { return HeaderOf(pointer)->sizeAndFreed >> 1; }
    char* TopEnd() const;
    BaseAllocator* GetFallbackAllocator() const;
    void Pop();

    char* m_Block;
    uint64_t m_Capacity;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr;
};
