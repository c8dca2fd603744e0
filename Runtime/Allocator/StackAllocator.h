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
    // Every live block carries one header.
    size_t GetBookKeepingMemorySize() const override { return sizeof(Header) * static_cast<size_t>(GetNumberOfAllocations()); }

    // Marks every live allocation freed and empties the stack (abandoned job scratch memory).
    void FreeAll();

    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    // The allocator of a label 1 block that spilled from any thread's stack (or was served
    // without one), so that such blocks can be reallocated and freed on any thread.
    static BaseAllocator* GetSpillOwner(const void* pointer);
    bool IsInBlock(const void* pointer) const { return static_cast<const char*>(pointer) >= m_Block && static_cast<const char*>(pointer) < m_Block + m_Capacity; }
    bool IsEmpty() const { return m_Top == nullptr; }

    // The memory manager's label 1 route, inlined there (the engine's most frequent request):
    // a block from the stack, or null when it does not fit (Allocate then takes the fallback).
    inline void* AllocateInBlock(size_t size, size_t alignment);
    // Frees a block of this stack (IsInBlock true).
    inline void FreeInBlock(void* pointer);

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
    static uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1); }
    BaseAllocator* GetFallbackAllocator() const;
    // The stack's figures: one writer (this thread), so a plain load and store each.
    inline void CountAllocation(size_t size);
    inline void CountFree(size_t size);

    char* m_Block;
    uint64_t m_Capacity;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr;
    char* m_TopEnd; // end of the top block, or the block start when the stack is empty
};

// The header keeps 31 bits of size.
inline void* StackAllocator::AllocateInBlock(size_t size, size_t alignment)
{
    const uintptr_t p = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), alignment);
    const size_t headerRoom = AlignUp(sizeof(Header), alignment);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(m_Block) + m_Capacity;
    if (size > 0x7FFFFFFF || p >= limit || limit - p < AlignUp(size + headerRoom, alignment))
        return nullptr;
    char* result = reinterpret_cast<char*>(p + headerRoom);
    Header* header = HeaderOf(result);
    header->previous = m_Top;
    header->sizeAndFreed = static_cast<uint32_t>(size << 1);
    m_Top = result;
    m_TopEnd = result + size;
    CountAllocation(size);
    return result;
}

inline void StackAllocator::FreeInBlock(void* pointer)
{
    Header* header = HeaderOf(pointer);
    if (header->sizeAndFreed & 1)
        return; // already freed, waiting to be popped
    CountFree(header->sizeAndFreed >> 1);
    header->sizeAndFreed |= 1;
    if (pointer != m_Top)
        return;
    char* top = header->previous;
    while (top != nullptr && (HeaderOf(top)->sizeAndFreed & 1) != 0)
        top = HeaderOf(top)->previous;
    m_Top = top;
    m_TopEnd = top != nullptr ? top + SizeOf(top) : m_Block;
}

inline void StackAllocator::CountAllocation(size_t size)
{
    const uint64_t used = m_TotalRequestedBytes.load(std::memory_order_relaxed) + size;
    m_TotalRequestedBytes.store(used, std::memory_order_relaxed);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (used > m_PeakRequestedBytes.load(std::memory_order_relaxed))
        m_PeakRequestedBytes.store(used, std::memory_order_relaxed);
}

inline void StackAllocator::CountFree(size_t size)
{
    m_TotalRequestedBytes.store(m_TotalRequestedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
