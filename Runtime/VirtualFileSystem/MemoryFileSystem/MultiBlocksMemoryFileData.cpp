/*
 * Stores a file's bytes in blocks of equal size that get memory only when first written. The block
 * list may hold null entries, which read as zeros, so a file with large gaps stays small in
 * memory. Reading and writing split a range at the block borders, while SetSize drops or clears
 * what lies past the new end so that regrowth shows zeros. One mutex guards list and size.
 * LockData keeps it held until UnlockData, so the two must be called in pairs, and it locks again
 * on the same thread through ReadAt, so the mutex has to be recursive.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

// A block size of 0 selects the default, which also keeps the divisions below from dividing by
// zero.
MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockLabel(label), m_BlockSize(blockSize == 0 ? kDefaultBlockSize : blockSize),
      m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    FreeBlocksFrom(0);
}

// Leaves null entries behind and does not shorten the list. That is up to the caller.
void MultiBlocksMemoryFileData::FreeBlocksFrom(uint64_t first)
{
    for (uint64_t i = first; i < m_Blocks.size(); ++i)
    {
        TRELM_FREE(m_BlockLabel, m_Blocks[i]);
        m_Blocks[i] = nullptr;
    }
}

// Makes the list at least count entries long and never shortens it. New entries are null, so
// growing costs no block memory.
bool MultiBlocksMemoryFileData::GrowBlockList(uint64_t count)
{
    if (count <= m_Blocks.size())
        return true;
    const size_t old = m_Blocks.size();
    m_Blocks.resize_uninitialized(count);
    // A failed resize shows only in the size, so it is checked before the fill.
    if (m_Blocks.size() != count)
        return false;
    std::fill(m_Blocks.begin() + old, m_Blocks.end(), nullptr);
    return true;
}

// Gives one continuous view of the whole file: the block itself if the file fits in one, else a
// temporary copy. Writes through the pointer reach the file only in the first case.
bool MultiBlocksMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock();
    data = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize)
    {
        // The first block may be missing (never written): give it memory so the pointer holds
        // the zeros the file reads as.
        if (m_Blocks.empty() || m_Blocks[0] == nullptr)
        {
            if (!GrowBlockList(1))
                return false;
            m_Blocks[0] = static_cast<uint8_t*>(AllocateLabelledZeroed(1, m_BlockSize, 16, m_BlockLabel, kAllocateOptionMayFail, __FILE__, __LINE__));
            if (m_Blocks[0] == nullptr)
                return false;
        }
        data = m_Blocks[0];
        return true;
    }
    void* copy = AllocateLabelled(m_Size, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (copy == nullptr)
        return false;
    ReadAt(0, m_Size, copy);
    data = copy;
    return true;
}

// A pointer other than the first block must be the temporary copy and is freed. Null, as for an
// empty file, only unlocks.
void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeLabelled(data, kMemTempAlloc);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::ReadAt(uint64_t offset, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (offset >= m_Size)
        return 0;
    size = std::min(size, m_Size - offset);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t position = offset + done;
        const uint64_t block = position / m_BlockSize;
        const uint64_t inBlock = position % m_BlockSize;
        // Stops at the end of the request or of the block, whichever is nearer. With blocks of 4,
        // ten bytes from 0 go as 4, 4 and 2.
        const uint64_t take = std::min(size - done, m_BlockSize - inBlock);
        if (block < m_Blocks.size() && m_Blocks[block] != nullptr)
            memcpy(out + done, m_Blocks[block] + inBlock, take);
        else
            memset(out + done, 0, take);
        done += take;
    }
    return size;
}

// Returns how many bytes were stored, which is less than size if memory runs out on the way.
uint64_t MultiBlocksMemoryFileData::WriteAt(uint64_t offset, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    // The second test catches an end offset that wraps past 64 bits.
    if (size == 0 || offset + size < offset)
        return 0;
    if (!GrowBlockList((offset + size) / m_BlockSize + 1))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t position = offset + done;
        const uint64_t block = position / m_BlockSize;
        const uint64_t inBlock = position % m_BlockSize;
        const uint64_t take = std::min(size - done, m_BlockSize - inBlock);
        if (m_Blocks[block] == nullptr)
        {
            // Zeroed: the bytes of the block this write leaves out read as zeros, as before.
            m_Blocks[block] = static_cast<uint8_t*>(AllocateLabelledZeroed(1, m_BlockSize, 16, m_BlockLabel, kAllocateOptionMayFail, __FILE__, __LINE__));
            if (m_Blocks[block] == nullptr)
                break;
        }
        memcpy(m_Blocks[block] + inBlock, in + done, take);
        done += take;
    }
    // Counts only what was stored, so a write cut short never exposes bytes it did not reach.
    // Writing inside the file leaves the size alone.
    if (done != 0)
        m_Size = std::max(m_Size, offset + done);
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // One entry more than the full blocks, so the index of the last block below is in range even
    // when size is an exact multiple.
    const uint64_t count = size / m_BlockSize + 1;
    if (count < m_Blocks.size())
    {
        FreeBlocksFrom(count);
        m_Blocks.resize_uninitialized(count);
    }
    else if (!GrowBlockList(count))
    {
        return;
    }
    // Bytes past the new end in the last kept block must read as zeros if the file grows again.
    const uint64_t last = size / m_BlockSize;
    if (size < m_Size && m_Blocks[last] != nullptr)
    {
        // With blocks of 4 and a new size of 6, block 1 keeps 2 bytes and the other 2 are cleared.
        const uint64_t keep = size % m_BlockSize;
        memset(m_Blocks[last] + keep, 0, m_BlockSize - keep);
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(uint64_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

// Makes a deep copy under this object's lock. The copy needs none, as no one else knows it yet.
// Gaps stay gaps.
MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = TRELM_NEW(MultiBlocksMemoryFileData, GetMemoryLabel())(m_BlockLabel, m_BlockSize);
    if (copy == nullptr)
        return nullptr;
    if (!copy->GrowBlockList(m_Blocks.size()))
    {
        SharedObject::Release(copy);
        return nullptr;
    }
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(AllocateLabelled(m_BlockSize, 16, m_BlockLabel, kAllocateOptionMayFail, __FILE__, __LINE__));
        if (copy->m_Blocks[i] == nullptr)
        {
            // Releasing the half-filled copy frees the blocks it already has, since the remaining
            // entries are still null.
            SharedObject::Release(copy);
            return nullptr;
        }
        // Whole blocks are copied, so the zeros behind the end of the file come along and the
        // clone can grow correctly too.
        memcpy(copy->m_Blocks[i], m_Blocks[i], m_BlockSize);
    }
    copy->m_Size = m_Size;
    return copy;
}
