#pragma once
// The interface behind every memory label. Allocators are constructed in the memory manager's
// static arena; their statistics are guarded by a reader/writer spin lock (writers: the
// allocator; readers: reports on any thread) unless the allocator is thread-local.

#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name, bool isThreadLocal = false);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // alignment: a power of two (at least 16 through the memory manager).
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // Frees the block when this allocator owns it; false (and nothing done) otherwise.
    virtual bool TryDeallocate(void* pointer);
    virtual bool Contains(const void* pointer) const = 0;
    // The size that was requested for the block.
    virtual size_t GetPtrSize(const void* pointer) const = 0;
    // False only for the thread-local temp allocator on a thread without a stack allocator.
    virtual bool IsAssigned() const { return true; }

    virtual size_t GetAllocatedMemorySize() const;
    virtual size_t GetReservedMemorySize() const;
    virtual size_t GetPeakAllocatedMemorySize() const;
    virtual size_t GetBookKeepingMemorySize() const;
    virtual int GetNumberOfAllocations() const;

    // Per-thread set-up and tear-down (the temp allocator binds the thread's stack allocator).
    virtual void ThreadInitialize(BaseAllocator* stackAllocator) { (void)stackAllocator; }
    virtual void ThreadCleanup() {}
    // Once per frame with false; with true at shutdown.
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    bool IsThreadLocal() const { return m_IsThreadLocal; }

protected:
    // Statistics updates; take the spin lock as writer unless thread-local. reserved: bytes
    // the block adds to (or, freed, takes from) the reserved total.
    void RegisterAllocationData(size_t requestedSize, size_t overhead, size_t reserved = 0);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead, size_t reserved = 0);
    // A block changed size in place: used bytes (and peak) move by delta, the count stays.
    void AdjustAllocationData(int64_t delta);
    void AddReservedMemory(int64_t bytes);
    // Reallocation by moving: a new block of this allocator gets the common bytes and the old
    // one is freed. Null, with the old block kept, when no new block could be had.
    void* MoveToNewBlock(void* pointer, size_t oldSize, size_t size, size_t alignment);

    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    mutable ReadWriteSpinLock m_StatisticsLock;
    // One writer at a time (the lock's, or a thread-local allocator's own thread); readers of a
    // thread-local allocator take no lock, so the fields are atomics, read and written relaxed.
    std::atomic<int32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_TotalRequestedBytes{0};
    std::atomic<uint64_t> m_TotalReservedBytes{0};
    std::atomic<uint64_t> m_PeakRequestedBytes{0};
    std::atomic<uint64_t> m_BookKeepingBytes{0};
    bool m_IsThreadLocal;
};
