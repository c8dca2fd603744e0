#pragma once
// MemoryPool: fixed-size blocks carved from page-rounded chunks, with an intrusive free list
// (a free block's first 8 bytes point to the next free block). Allocation and free are O(1);
// chunks are released only when the pool is destroyed. Blocks are not zeroed, and the most
// recently freed block is handed out first. One thread at a time.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class MemoryPool
{
public:
    // elementSize is raised to 8 and chunkSize rounded up to a multiple of 4,096 bytes.
    // threadSafe and name are accepted for the callers' records and not used. No chunk is
    // allocated until the first Allocate.
    MemoryPool(MemLabelId label, bool threadSafe, const char* name, int elementSize, int chunkSize, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block, or null (logged) when size exceeds the element size or no chunk can be had.
    void* Allocate() { return Allocate(size_t(m_ElementSize)); }
    void* Allocate(size_t size);
    // Null is ignored.
    void Deallocate(void* block);

    int GetElementSize() const { return m_ElementSize; }
    int GetChunkSize() const { return m_ChunkSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_Chunks.size(); }

private:
    bool AddChunk();

    int m_ElementSize;
    int m_ChunkSize;
    int m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeHead;
    int m_Alignment;
    MemLabelId m_Label;
};
