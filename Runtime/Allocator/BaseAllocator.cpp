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
}

BaseAllocator::BaseAllocator(const char* name, bool isThreadLocal)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1) + 1)
    , m_IsThreadLocal(isThreadLocal)
{
}

BaseAllocator::~BaseAllocator() = default;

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
    return m_TotalRequestedBytes;
}

size_t BaseAllocator::GetReservedMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_TotalReservedBytes;
}

size_t BaseAllocator::GetPeakAllocatedMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_PeakRequestedBytes;
}

size_t BaseAllocator::GetBookKeepingMemorySize() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_BookKeepingBytes;
}

int BaseAllocator::GetNumberOfAllocations() const
{
    StatisticsReadGuard guard(m_StatisticsLock, m_IsThreadLocal);
    return m_NumAllocations;
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead, size_t reserved)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    m_TotalReservedBytes += reserved;
    m_TotalRequestedBytes += requestedSize;
    m_BookKeepingBytes += overhead;
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    ++m_NumAllocations;
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead, size_t reserved)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    m_TotalReservedBytes -= reserved;
    m_TotalRequestedBytes -= requestedSize;
    m_BookKeepingBytes -= overhead;
    --m_NumAllocations;
}

void BaseAllocator::AdjustAllocationData(int64_t delta)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    m_TotalRequestedBytes += static_cast<uint64_t>(delta);
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
}

void BaseAllocator::AddReservedMemory(int64_t bytes)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    m_TotalReservedBytes += static_cast<uint64_t>(bytes);
}

void BaseAllocator::AddBookKeepingMemory(int64_t bytes)
{
    StatisticsWriteGuard guard(m_StatisticsLock, m_IsThreadLocal);
    m_BookKeepingBytes += static_cast<uint64_t>(bytes);
}

void* BaseAllocator::MoveToNewBlock(void* pointer, size_t oldSize, size_t size, size_t alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}
