#pragma once
// The allocator of label 1: forwards every request to the calling thread's own stack
// allocator, bound by ThreadInitialize and released by ThreadCleanup of that thread. A thread
// without one gets null (the memory manager then serves the request under label 2).
// Only one instance may exist: the thread slot is process-wide.
// A registered stack keeps its state (TempStackState, what the thread slot points at) here,
// not in the stack allocator: destroying the allocator empties that state and leaves it in
// place, so a thread whose stack the main thread's shutdown destroyed still points at valid
// memory, where every request fails over to the route. A stack beyond the registry is not
// reached inline: the route finds it through a thread slot of its own.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TempStackFastPath.h"

// The calling thread's stack allocator when the registry was full as it was bound, or null.
extern __thread BaseAllocator* t_UnregisteredTempStack;

template<class Allocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    // Destroys and frees every registered stack allocator.
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }

    // Sums over the registered stack allocators (threads beyond kMaxThreads are not counted);
    // the peak is the sum of their peaks.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Binds stackAllocator (an Allocator made under label 17) to the calling thread.
    void ThreadInitialize(BaseAllocator* stackAllocator) override;
    // Unbinds the calling thread's stack allocator, destroys it and frees it under label 17.
    void ThreadCleanup() override;

    // The thread slots (t_TempStack, t_UnregisteredTempStack) are shared by every instance.
    static Allocator* GetCurrentAllocator()
    {
        TempStackState* state = t_TempStack;
        return static_cast<Allocator*>(state != nullptr ? state->owner : t_UnregisteredTempStack);
    }

private:
    // One statistic summed over every thread's allocator, under the registry mutex.
    size_t SumOverThreads(size_t (Allocator::*statistic)() const) const;

    Allocator* m_Registry[kMaxThreads] = {};
    // The state of registry entry i's stack.
    TempStackState m_States[kMaxThreads] = {};
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
