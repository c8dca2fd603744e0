/*
 * Implements what the concrete allocators share: identifiers, statistics counters, and two
 * operations built on the virtual Allocate, Deallocate and Contains. The protected update
 * functions change the counters under a write guard, and each getter reads one counter under a
 * read guard. For a thread-local allocator both guards do nothing. Two getter calls take the lock
 * separately, so their results can belong to different moments.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstring>

namespace
{
    // The first allocator gets 17.
    std::atomic<int32_t> s_NextAllocatorIdentifier{16};

    // Holds the statistics lock, unless the allocator is thread-local.
    template <void (ReadWriteSpinLock::*Lock)(), void (ReadWriteSpinLock::*Unlock)()>
    class StatisticsGuard
    {
    public:
        // A null m_Lock stands for a thread-local allocator. The destructor tests the same
        // pointer, so an unlock happens exactly when a lock did.
        StatisticsGuard(ReadWriteSpinLock& lock, bool threadLocal) : m_Lock(threadLocal ? nullptr : &lock)
        {
            if (m_Lock != nullptr)
                (m_Lock->*Lock)();
        }
        ~StatisticsGuard()
        {
            if (m_Lock != nullptr)
                (m_Lock->*Unlock)();
        }
        StatisticsGuard(const StatisticsGuard&) = delete;
        StatisticsGuard& operator=(const StatisticsGuard&) = delete;

    private:
        ReadWriteSpinLock* m_Lock;
    };

    using StatisticsReadGuard = StatisticsGuard<&ReadWriteSpinLock::ReadLock, &ReadWriteSpinLock::ReadUnlock>;
    using StatisticsWriteGuard = StatisticsGuard<&ReadWriteSpinLock::WriteLock, &ReadWriteSpinLock::WriteUnlock>;

    // The only writer adds: a plain load and store, no read-modify-write needed.
    template<class T, class D>
    T AddTo(std::atomic<T>& field, D delta)
    {
        // Decreases arrive as unsigned two's complement and the sum wraps: 100 plus (0 - 40) gives
        // 60. Two writers at once could lose an update between the load and the store, hence the
        // write guard in the callers.
        const T value = static_cast<T>(field.load(std::memory_order_relaxed) + static_cast<T>(delta));
        field.store(value, std::memory_order_relaxed);
        return value;
    }

    void RaisePeak(std::atomic<uint64_t>& peak, uint64_t requested)
    {
        if (requested > peak.load(std::memory_order_relaxed))
            peak.store(requested, std::memory_order_relaxed);
    }
}

// fetch_add returns the value before the increment, so 1 is added to get this allocator's own
// number. The name is kept as a pointer and must outlive the allocator.
BaseAllocator::BaseAllocator(const char* name, bool isThreadLocal)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1) + 1)
    , m_IsThreadLocal(isThreadLocal)
{
}

BaseAllocator::~BaseAllocator() = default;

// Ownership is tested first, so a foreign pointer never reaches Deallocate.
bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

size_t BaseAllocator::GetAllocatedMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_TotalRequestedBytes.load(std::memory_order_relaxed);
}

size_t BaseAllocator::GetReservedMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_TotalReservedBytes.load(std::memory_order_relaxed);
}

size_t BaseAllocator::GetPeakAllocatedMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_PeakRequestedBytes.load(std::memory_order_relaxed);
}

size_t BaseAllocator::GetBookKeepingMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_BookKeepingBytes.load(std::memory_order_relaxed);
}

int BaseAllocator::GetNumberOfAllocations() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_NumAllocations.load(std::memory_order_relaxed);
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead, size_t reserved)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    AddTo(m_TotalReservedBytes, reserved);
    AddTo(m_BookKeepingBytes, overhead);
    AddTo(m_NumAllocations, 1);
    // The new total returned by AddTo feeds the peak within the same guard, so the two stay
    // consistent.
    RaisePeak(m_PeakRequestedBytes, AddTo(m_TotalRequestedBytes, requestedSize));
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead, size_t reserved)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    // The peak is left alone here: it is a high-water mark and does not fall when blocks are
    // freed.
    AddTo(m_TotalReservedBytes, 0 - static_cast<uint64_t>(reserved));
    AddTo(m_TotalRequestedBytes, 0 - static_cast<uint64_t>(requestedSize));
    AddTo(m_BookKeepingBytes, 0 - static_cast<uint64_t>(overhead));
    AddTo(m_NumAllocations, -1);
}

void BaseAllocator::AdjustAllocationData(int64_t delta)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    // A shrink passes a negative delta: a total of 100 with -30 becomes 70, which cannot exceed
    // the peak, so one call serves both directions.
    RaisePeak(m_PeakRequestedBytes, AddTo(m_TotalRequestedBytes, static_cast<uint64_t>(delta)));
}

void BaseAllocator::AddReservedMemory(int64_t bytes)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    AddTo(m_TotalReservedBytes, static_cast<uint64_t>(bytes));
}

void* BaseAllocator::MoveToNewBlock(void* pointer, size_t oldSize, size_t size, size_t alignment)
{
    // The new block must exist before the old one is freed, since the bytes are copied between
    // them and a failure has to leave the old block usable. Shrinking from 64 to 16 bytes copies
    // 16.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}
