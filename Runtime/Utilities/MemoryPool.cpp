/*
 * Hands out fixed-size blocks by popping a linked list stored inside the free blocks themselves,
 * and takes them back by pushing. When the list is empty, Allocate has AddChunk get a chunk and
 * thread its blocks onto the list; the destructor returns the chunks. Callers must pass a block
 * back once, to the pool it came from, since Deallocate links whatever it is given.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Utilities/MemoryPool.cpp"

namespace
{
    const int kMinimumElementSize = 8;   // room for the free-list link
    const int kChunkGranularity = 4096;

    // Blocks need not be 8-byte aligned (element sizes are arbitrary), so links are copied.
    inline void* ReadLink(const void* block)
    {
        void* next;
        memcpy(&next, block, sizeof(next));
        return next;
    }

    inline void WriteLink(void* block, void* next)
    {
        memcpy(block, &next, sizeof(next));
    }
}

MemoryPool::MemoryPool(MemLabelId label, bool, const char*, int elementSize, int chunkSize, int alignment)
    : m_ElementSize(elementSize > kMinimumElementSize ? elementSize : kMinimumElementSize)
    , m_ChunkSize((chunkSize + kChunkGranularity - 1) / kChunkGranularity * kChunkGranularity)
    , m_BlocksPerChunk(0)
    , m_Chunks(label)
    , m_FreeHead(nullptr)
    , m_Alignment(alignment)
    , m_Label(label)
{
    // An element of 5,000 with a chunk of 4,096 would give zero blocks, and AddChunk would then
    // write its last link in front of the chunk. Rounding the element size up gives 8,192 and one
    // block.
    if (m_ChunkSize < m_ElementSize)
        m_ChunkSize = (m_ElementSize + kChunkGranularity - 1) / kChunkGranularity * kChunkGranularity;
    m_BlocksPerChunk = m_ChunkSize / m_ElementSize;
}

MemoryPool::~MemoryPool()
{
    for (void* chunk : m_Chunks)
        TRELM_FREE(m_Label, chunk);
    m_Chunks.clear_dealloc();
    m_FreeHead = nullptr;
}

void* MemoryPool::Allocate(size_t size)
{
    // Checked first, so a refused request never takes a chunk.
    TRELM_ERROR_FAIL_COND_V(size > size_t(m_ElementSize), nullptr, "requested larger amount than block size! requested: %d, blocksize: %d", int(size), m_ElementSize);
    if (m_FreeHead == nullptr && !AddChunk())
        return nullptr;
    void* block = m_FreeHead;
    m_FreeHead = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    WriteLink(block, m_FreeHead);
    m_FreeHead = block;
}

bool MemoryPool::AddChunk()
{
    char* chunk = static_cast<char*>(AllocateLabelled(size_t(m_ChunkSize), size_t(m_Alignment), m_Label, kAllocateOptionMayFail, __FILE__, __LINE__));
    TRELM_ERROR_FAIL_COND_V(chunk == nullptr, false, "out of memory!");
    m_Chunks.push_back(chunk);
    // Linking in address order makes a fresh chunk hand out its blocks from the lowest address up.
    for (int i = 0; i + 1 < m_BlocksPerChunk; ++i)
        WriteLink(chunk + i * m_ElementSize, chunk + (i + 1) * m_ElementSize);
    WriteLink(chunk + (m_BlocksPerChunk - 1) * m_ElementSize, m_FreeHead);
    m_FreeHead = chunk;
    return true;
}
