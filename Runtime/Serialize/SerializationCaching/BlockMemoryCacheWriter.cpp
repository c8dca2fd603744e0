/*
 * Grows a list of blocks as they are locked and trims it when the stream is finished, all through
 * ResizeBlocks. A lock that fails is remembered until the next FinishWriting, which reports it and
 * resets the flag.
 */
#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Size(0)
    , m_LockedBlockCount(0)
    , m_Label(label)
    , m_Blocks(label)
    , m_Failed(false)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

// On failure the blocks allocated so far stay in the list, so a later shrink or the destructor
// frees them.
bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        TRELM_FREE(m_Label, m_Blocks[i]);
    if (count <= m_Blocks.size())
    {
        m_Blocks.resize_uninitialized(count);
        return true;
    }
    // At least doubles the capacity, so locking blocks one by one seldom regrows the list.
    if (m_Blocks.capacity() < count && !m_Blocks.reserve(2 * m_Blocks.capacity() >= count ? 2 * m_Blocks.capacity() : count, true))
        return false;
    while (m_Blocks.size() < count)
    {
        uint8_t* block = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(m_Label, kBlockSize, 16));
        if (block == nullptr)
            return false;
        m_Blocks.push_back(block);
    }
    return true;
}

bool BlockMemoryCacheWriter::FinishWriting(uint64_t length)
{
    m_Size = size_t(length);
    // The next stream starts afresh.
    const bool written = !m_Failed;
    m_Failed = false;
    // Length 255 keeps one block, 256 keeps two and 0 keeps one. The resize stands first so that
    // it runs even after a failed lock.
    return ResizeBlocks(size_t(length / kBlockSize + 1)) && written;
}

void BlockMemoryCacheWriter::LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end)
{
    // Passing the larger count keeps a lock of an earlier block from freeing later ones.
    if (block < 0 || !ResizeBlocks(m_Blocks.size() > size_t(block) ? m_Blocks.size() : size_t(block) + 1))
    {
        m_Failed = true;
        begin = end = nullptr;
        return;
    }
    begin = m_Blocks[size_t(block)];
    end = begin + kBlockSize;
    ++m_LockedBlockCount;
}

core::string BlockMemoryCacheWriter::GetSourceName() const
{
    return core::string("MemoryStream");
}
