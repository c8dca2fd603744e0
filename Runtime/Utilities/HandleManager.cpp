/*
 * Hands out integer handles, taking a queued freed one when the delay allows it and otherwise the
 * next new number, growing the storage when that number reaches capacity. A private bit array
 * records which handles are live and decides whether Free accepts one. Allocate and Free also
 * update every registered bit set, counter and data array through the owners' pointers, so those
 * follow each reallocation.
 */
#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Utilities/HandleManager.cpp"

namespace
{
    inline uint32_t WordCount(uint32_t capacity)
    {
        // Rounds up: 32 handles fit one word, 33 need two, and 0 needs none.
        return (capacity + 31) / 32;
    }

    inline bool TestBit(const uint32_t* bits, uint32_t handle)
    {
        return (bits[handle >> 5] & (1u << (handle & 31))) != 0;
    }

    inline void SetBit(uint32_t* bits, uint32_t handle)
    {
        bits[handle >> 5] |= 1u << (handle & 31);
    }

    inline void ClearBit(uint32_t* bits, uint32_t handle)
    {
        bits[handle >> 5] &= ~(1u << (handle & 31));
    }

    uint32_t* ReallocateBits(uint32_t* bits, uint32_t words)
    {
        return static_cast<uint32_t*>(TRELM_REALLOC_ALIGNED(kMemDefault, bits, words * sizeof(uint32_t), 16));
    }
}

HandleManager::HandleManager(uint32_t reuseDelay)
    : m_Capacity(0)
    , m_NextNewHandle(0)
    , m_ReuseDelay(reuseDelay)
    , m_QueueReadIndex(0)
    , m_FreeQueue(kMemDynamicArray)
    , m_BitSets(kMemDynamicArray)
    , m_DataArrays(kMemDynamicArray)
    , m_Allocated(nullptr)
{
}

HandleManager::~HandleManager()
{
    for (BitSet& set : m_BitSets)
    {
        TRELM_FREE(kMemDefault, *set.bits);
        *set.bits = nullptr;
    }
    for (DataArray& data : m_DataArrays)
    {
        TRELM_FREE(kMemDefault, *data.array);
        *data.array = nullptr;
    }
    TRELM_FREE(kMemDefault, m_Allocated);
}

void HandleManager::AddBitSet(uint32_t** bits, int32_t* counter, bool setOnAllocate)
{
    // With capacity already present the array must be sized now; otherwise the first Grow
    // allocates it.
    if (m_Capacity > 0)
        *bits = ReallocateBits(*bits, WordCount(m_Capacity));
    m_BitSets.push_back(BitSet { bits, counter, setOnAllocate });
}

void HandleManager::AddDataArray(uint32_t elementSize, void** array, const void* allocateValue, const void* freeValue)
{
    if (m_Capacity > 0)
        *array = TRELM_REALLOC_ALIGNED(kMemDefault, *array, size_t(m_Capacity) * elementSize, 16);
    m_DataArrays.push_back(DataArray { elementSize, array, allocateValue, freeValue });
}

void HandleManager::Grow()
{
    const uint32_t oldWords = WordCount(m_Capacity);
    m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    const uint32_t words = WordCount(m_Capacity);
    // Capacities 1 to 32 share one word, so bit arrays are reallocated only at 1, 64, 128 and so
    // on.
    if (words != oldWords)
    {
        for (BitSet& set : m_BitSets)
            *set.bits = ReallocateBits(*set.bits, words);
        m_Allocated = ReallocateBits(m_Allocated, words);
        // Only the added words are cleared; the earlier ones hold the state of live handles.
        memset(m_Allocated + oldWords, 0, (words - oldWords) * sizeof(uint32_t));
    }
    for (DataArray& data : m_DataArrays)
        *data.array = TRELM_REALLOC_ALIGNED(kMemDefault, *data.array, size_t(m_Capacity) * data.elementSize, 16);
}

bool HandleManager::TakeFreedHandle(uint32_t& handle)
{
    const uint32_t waiting = uint32_t(m_FreeQueue.size()) - m_QueueReadIndex;
    // With a delay of 2, two queued handles are held back and a third releases the oldest.
    if (waiting <= m_ReuseDelay)
        return false;
    // Without a delay the queue works as a stack, and the read index stays at 0.
    if (m_ReuseDelay == 0)
    {
        handle = m_FreeQueue.back();
        m_FreeQueue.pop_back();
        return true;
    }
    handle = m_FreeQueue[m_QueueReadIndex++];
    // Compact once the consumed front is at least as long as the delay and the live rest.
    const uint32_t left = uint32_t(m_FreeQueue.size()) - m_QueueReadIndex;
    // With a delay of 2 and 5, 6, 7 queued, taking 5 leaves index 1 and 2 waiting, so nothing
    // moves. After 8 is queued, taking 6 makes the index 2 with 2 left, and the front is erased.
    // An erase thus never moves more entries than were consumed, which keeps the average cost low.
    if (m_QueueReadIndex >= (m_ReuseDelay > left ? m_ReuseDelay : left))
    {
        m_FreeQueue.erase(m_FreeQueue.begin(), m_FreeQueue.begin() + m_QueueReadIndex);
        m_QueueReadIndex = 0;
    }
    return true;
}

uint32_t HandleManager::Allocate()
{
    uint32_t handle;
    if (!TakeFreedHandle(handle))
    {
        handle = m_NextNewHandle;
        // New numbers rise by one, so handle is at most equal to capacity and a single doubling
        // makes room.
        if (handle >= m_Capacity)
            Grow();
        ++m_NextNewHandle;
    }
    SetBit(m_Allocated, handle);

    for (BitSet& set : m_BitSets)
    {
        // The bit is written in both cases, because a reused slot or newly grown memory may hold
        // anything.
        if (set.setOnAllocate)
        {
            SetBit(*set.bits, handle);
            ++*set.counter;
        }
        else
            ClearBit(*set.bits, handle);
    }
    for (DataArray& data : m_DataArrays)
        memcpy(static_cast<char*>(*data.array) + size_t(handle) * data.elementSize, data.allocateValue, data.elementSize);
    return handle;
}

bool HandleManager::IsAllocated(uint32_t handle) const
{
    // The range test must come first: a larger handle could index past the end of the bit array,
    // which is null before the first Grow.
    return handle < m_NextNewHandle && TestBit(m_Allocated, handle);
}

void HandleManager::Free(uint32_t handle)
{
    if (!IsAllocated(handle))
    {
        TRELM_LOG_MODE(LogMode::kAssert, __LINE__, 0, "HandleManager::Free: handle %u is not allocated", handle);
        return;
    }
    ClearBit(m_Allocated, handle);

    for (BitSet& set : m_BitSets)
    {
        // Owners can change their bits between Allocate and Free, so the counter follows the bit
        // as it is now and not setOnAllocate.
        if (TestBit(*set.bits, handle))
            --*set.counter;
        ClearBit(*set.bits, handle);
    }
    for (DataArray& data : m_DataArrays)
        memcpy(static_cast<char*>(*data.array) + size_t(handle) * data.elementSize, data.freeValue, data.elementSize);
    // Queued whatever the delay is; TakeFreedHandle does the holding back.
    m_FreeQueue.push_back(handle);
}

void HandleManager::Clear()
{
    m_FreeQueue.clear_dealloc();
    m_QueueReadIndex = 0;
    m_NextNewHandle = 0;
    // Nothing has been allocated yet if no handle was ever requested.
    if (m_Allocated != nullptr)
        memset(m_Allocated, 0, WordCount(m_Capacity) * sizeof(uint32_t));
}
