/*
 * Carves handle records out of larger chunks and keeps the unused ones on one atomic stack, while
 * a second stack remembers the chunks. Allocate pops a record and adds a chunk when the pop finds
 * nothing; Free moves the record's version on and pushes it back. Chunks are released only in the
 * destructor, so until then a stale handle can still read its record's version.
 */
#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicStack.h"

#include <new>

// A chunk's header sits in front of its records, on the chunks' own stack.
struct alignas(16) AtomicAudioHandleAllocator::Chunk : AtomicLink
{
    int32_t count = 0;
};

AtomicAudioHandleAllocator::AtomicAudioHandleAllocator(int32_t initialCount, int32_t growthCount, MemLabelId label)
    : m_GrowthCount(growthCount > 0 ? growthCount : 1)
    , m_Label(label)
    , m_FreeRecords(AtomicStack::Create())
    , m_Chunks(AtomicStack::Create())
{
    AllocateChunk(initialCount > 0 ? initialCount : m_GrowthCount);
}

AtomicAudioHandleAllocator::~AtomicAudioHandleAllocator()
{
#ifndef NDEBUG
    int32_t free = 0;
    for (AtomicLink* link = m_FreeRecords->PopAll(); link != nullptr; link = link->Next())
        ++free;
    TRELM_ASSERT_MSG(free == m_RecordCount.load(), "DSP handles still allocated when their allocator is destroyed");
#endif
    AtomicLink* chunk = m_Chunks->PopAll();
    while (chunk != nullptr)
    {
        // The link lives inside the chunk about to be freed, so it is read first.
        AtomicLink* next = chunk->Next();
        Chunk* header = static_cast<Chunk*>(chunk);
        header->~Chunk();
        TRELM_FREE(m_Label, header);
        chunk = next;
    }
    AtomicStack::Destroy(m_FreeRecords);
    AtomicStack::Destroy(m_Chunks);
}

void AtomicAudioHandleAllocator::AllocateChunk(int32_t count)
{
    static_assert(sizeof(Chunk) % alignof(AudioHandleRecord) == 0, "records follow the header aligned");
    void* memory = TRELM_MALLOC_ALIGNED(m_Label, sizeof(Chunk) + sizeof(AudioHandleRecord) * size_t(count), 16);
    Chunk* header = new (memory) Chunk();
    header->count = count;
    AudioHandleRecord* records = reinterpret_cast<AudioHandleRecord*>(header + 1);
    // Records are chained in array order, so the whole chunk joins the free stack in one PushAll;
    // with count 1, first and last are the same record.
    for (int32_t i = 0; i < count; ++i)
    {
        AudioHandleRecord* record = new (records + i) AudioHandleRecord();
        record->chunkHead = i == 0 ? 1 : 0;
        if (i > 0)
            records[i - 1].SetNext(record);
    }
    m_RecordCount.fetch_add(count, std::memory_order_relaxed);
    m_ChunkCount.fetch_add(1, std::memory_order_relaxed);
    m_Chunks->Push(header);
    m_FreeRecords->PushAll(&records[0], &records[count - 1]);
}

AudioHandle AtomicAudioHandleAllocator::Allocate()
{
    for (;;)
    {
        if (AtomicLink* link = m_FreeRecords->Pop())
        {
            AudioHandleRecord* record = static_cast<AudioHandleRecord*>(link);
            return {record, record->version.load(std::memory_order_relaxed)};
        }
        // Other threads may pop all the new records first, hence the loop. Threads that find the
        // pool empty together each add a chunk.
        AllocateChunk(m_GrowthCount);
    }
}

void AtomicAudioHandleAllocator::Free(const AudioHandle& handle)
{
    if (!handle.Matches())
        return;
    AudioHandleRecord* record = handle.record;
    // Payload before version: a reader that acquires the new version also sees -1. Version before
    // push: the next Allocate must issue the new one, say 1 after 0.
    record->payload.store(-1, std::memory_order_relaxed);
    record->version.store(handle.version + 1, std::memory_order_release);
    m_FreeRecords->Push(record);
}
