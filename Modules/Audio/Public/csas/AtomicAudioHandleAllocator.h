#pragma once
// AtomicAudioHandleAllocator: hands out AudioHandle records from a lock-free pool, so that the
// main thread can name an object before the mixing side makes it. Records come in chunks: one
// of the initial count at construction, then one of the growth count each time the pool runs
// dry. Allocate and Free from any thread.

#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class AtomicStack;

class AtomicAudioHandleAllocator
{
public:
    AtomicAudioHandleAllocator(int32_t initialCount, int32_t growthCount, MemLabelId label);
    // Frees every chunk: by then no handle may be used any more (every record should be free).
    ~AtomicAudioHandleAllocator();
    AtomicAudioHandleAllocator(const AtomicAudioHandleAllocator&) = delete;
    AtomicAudioHandleAllocator& operator=(const AtomicAudioHandleAllocator&) = delete;

    // A record with its current version; its payload is -1 for the owner to set.
    AudioHandle Allocate();
    // Payload -1, version + 1, back to the pool. A null or stale handle is ignored.
    void Free(const AudioHandle& handle);

    int32_t GetChunkCount() const { return m_ChunkCount.load(std::memory_order_relaxed); }

private:
    struct Chunk;
    void AllocateChunk(int32_t count);

    int32_t m_GrowthCount;
    MemLabelId m_Label;
    AtomicStack* m_FreeRecords;
    // Every chunk made, for the destructor; pushed by whichever thread grew the pool.
    AtomicStack* m_Chunks;
    std::atomic<int32_t> m_ChunkCount{0};
    std::atomic<int32_t> m_RecordCount{0};
};
