#pragma once
// HandleManager: dense integer handles 0, 1, 2, ... with optional delayed reuse, plus per-handle
// bit sets and data arrays that it keeps sized to its capacity and initialises on every
// Allocate and Free. Handles stay dense, so consumers index plain arrays with them.
// One thread at a time (the graphics device wraps it in its own lock).
//
// Reuse delay d: a freed handle waits until more than d handles are queued, so a handle just
// freed stays out of circulation while consumers may still refer to it. d = 0 reuses the most
// recently freed handle at once.
//
// Registered arrays belong to the manager: it reallocates them as the capacity grows
// (label "Default") and frees them when it is destroyed, setting the owners' pointers to null.
// The registered pointers must therefore outlive the manager.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class HandleManager
{
public:
    explicit HandleManager(uint32_t reuseDelay = 0);
    ~HandleManager();
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    uint32_t Allocate();
    // A handle that is not currently allocated (never issued, or already freed) is reported
    // and ignored, so a double free cannot hand one handle out twice.
    void Free(uint32_t handle);
    // Forgets the free queue and restarts numbering at 0; capacity and arrays are kept.
    void Clear();
    bool IsAllocated(uint32_t handle) const;

    // bits: the owner's pointer to its bit array, one bit per handle. counter: incremented for
    // every set bit and decremented when a set bit is cleared by Free.
    void AddBitSet(uint32_t** bits, int32_t* counter, bool setOnAllocate);
    // array: the owner's pointer to elementSize-byte records; allocateValue and freeValue
    // (elementSize bytes each, kept by pointer) are copied into a handle's record.
    void AddDataArray(uint32_t elementSize, void** array, const void* allocateValue, const void* freeValue);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetNextNewHandle() const { return m_NextNewHandle; }
    uint32_t GetReuseDelay() const { return m_ReuseDelay; }

private:
    struct BitSet
    {
        uint32_t** bits;
        int32_t* counter;
        bool setOnAllocate;
    };

    struct DataArray
    {
        uint32_t elementSize;
        void** array;
        const void* allocateValue;
        const void* freeValue;
    };

    void Grow();
    bool TakeFreedHandle(uint32_t& handle);

    uint32_t m_Capacity;
    uint32_t m_NextNewHandle;
    uint32_t m_ReuseDelay;
    uint32_t m_QueueReadIndex;
    dynamic_array<uint32_t> m_FreeQueue;
    dynamic_array<BitSet> m_BitSets;
    dynamic_array<DataArray> m_DataArrays;
    uint32_t* m_Allocated;   // one bit per handle: issued and not freed since
};
