#pragma once
// Per-thread scratch memory (label 1): a bump allocator over one system-heap block, freed by
// the same thread, mostly in reverse order. A block freed below the top is marked and
// reclaimed once everything above it is gone. Requests that do not fit, and pointers outside
// the block, go to the fallback label's allocator. Owning thread only (statistics unlocked);
// blocks that spilled into the fallback may be freed anywhere.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/TempStackFastPath.h"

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

    // The figures live in the state the inline label 1 path writes.
    size_t GetAllocatedMemorySize() const override { return TempStackLoad(m_State->usedBytes); }
    size_t GetPeakAllocatedMemorySize() const override { return TempStackLoad(m_State->peakBytes); }
    int GetNumberOfAllocations() const override { return __atomic_load_n(&m_State->count, __ATOMIC_RELAXED); }
    // Every live block carries one header.
    size_t GetBookKeepingMemorySize() const override { return sizeof(Header) * static_cast<size_t>(GetNumberOfAllocations()); }

    // Marks every live allocation freed and empties the stack (abandoned job scratch memory).
    void FreeAll();

    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    // The allocator of a label 1 block that spilled from any thread's stack (or was served
    // without one), so that such blocks can be reallocated and freed on any thread.
    static BaseAllocator* GetSpillOwner(const void* pointer);
    bool IsInBlock(const void* pointer) const { return TempStackContains(*m_State, pointer); }
    bool IsEmpty() const { return m_State->top == nullptr; }
    // What a thread binds to take its label 1 requests inline.
    TempStackState& GetState() { return *m_State; }
    // The state moves to `place` (which must outlive the allocator); the allocator goes on
    // with it there.
    void MoveStateTo(TempStackState* place);

    using Header = TempStackHeader;

private:
    static size_t SizeOf(const void* pointer) { return TempStackHeaderOf(pointer)->sizeAndFreed >> 1; }
    static uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1); }
    BaseAllocator* GetFallbackAllocator() const;

    // Its own, or where MoveStateTo put it.
    TempStackState m_OwnState;
    TempStackState* m_State = &m_OwnState;
    MemLabelId m_FallbackLabel;
};
