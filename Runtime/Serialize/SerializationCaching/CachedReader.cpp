#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializationCaching/CachedReader.cpp"

namespace
{
    // Error, with the object-less error bits the serialized-file messages use.
    constexpr int kCorruptedFileMode = 0x8011;

    // Stands for a block the source does not have (an empty source, a position past its end),
    // so cursor steps never apply an offset to a null pointer.
    uint8_t s_NoBlock[1];

    void ZeroFill(uint8_t* out, uint64_t count)
    {
        if (count != 0)
            memset(out, 0, count);
    }
}

void CachedReader::InitRead(CacheReaderBase& source, uint64_t start, uint64_t size)
{
    if (m_Block != -1 && m_Source != nullptr)
        m_Source->UnlockBlock(m_Block);
    m_Block = -1;
    m_Source = &source;
    m_BlockSize = source.GetBlockSize();
    m_RangeStart = start;
    m_RangeEnd = size > UINT64_MAX - start ? UINT64_MAX : start + size;
    const int32_t block = int32_t(start / m_BlockSize);
    LockBlock(block);
    StartInBlock(start, block);
}

void CachedReader::InitReadTakingOver(CacheReaderBase& source, uint64_t start, uint64_t size, HeldBlock& held)
{
    if (held.block == -1 || held.source != &source || m_Block != -1)
    {
        Release(held);
        InitRead(source, start, size);
        return;
    }
    m_Source = &source;
    m_BlockSize = held.blockSize;
    m_RangeStart = start;
    m_RangeEnd = size > UINT64_MAX - start ? UINT64_MAX : start + size;
    // Inside the held block without a division: the common case is one per object.
    const uint64_t heldStart = uint64_t(held.block) * m_BlockSize;
    int32_t block = held.block;
    if (start < heldStart || start - heldStart >= m_BlockSize)
    {
        block = int32_t(start / m_BlockSize);
        Release(held);
        LockBlock(block);
    }
    else
    {
        m_Block = block;
        m_BlockBegin = held.begin;
        m_BlockEnd = m_LockedEnd = held.end;
        held.block = -1;
        // As LockBlock: a source that failed since fails this read too.
        if (source.HasReadError())
            m_Failed = true;
    }
    StartInBlock(start, block);
}

void CachedReader::Release(HeldBlock& held)
{
    if (held.block != -1)
        held.source->UnlockBlock(held.block);
    held.block = -1;
}

void CachedReader::StartInBlock(uint64_t start, int32_t block)
{
    // Only the first block is clipped to the range: the fast path stops at the range end.
    const uint64_t inBlock = m_RangeEnd - uint64_t(block) * m_BlockSize;
    if (inBlock < uint64_t(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + inBlock;
    m_FirstBlock = block;
    m_BlockStart = uint64_t(block) * m_BlockSize;
    m_SourceLength = m_Source->GetLength();
    // SetPosition(start) with the block just locked: no second division, no block compare.
    CheckRange(start, 0);
    if (!m_Failed)
        m_Cursor = m_BlockBegin + (start - uint64_t(block) * m_BlockSize);
}

void CachedReader::LockBlock(int32_t block)
{
    if (m_Block != -1)
        m_Source->UnlockBlock(m_Block);
    m_Source->LockBlock(block, m_BlockBegin, m_BlockEnd);
    m_Block = block;
    if (m_BlockBegin == nullptr)
        m_BlockBegin = m_BlockEnd = s_NoBlock;
    m_LockedEnd = m_BlockEnd;
    if (!m_Failed && m_Source->HasReadError())
        m_Failed = true;
}

void CachedReader::CheckRange(uint64_t position, uint64_t count)
{
    if (m_Failed)
        return;
    // Inside the range and the source: the common case, without the report's set-up.
    if (position >= m_RangeStart && count <= m_RangeEnd && position <= m_RangeEnd - count)
    {
        const uint64_t length = m_Source->GetLength();
        if (count <= length && position <= length - count)
            return;
    }
    ReportOutside(position, count);
}

void CachedReader::ReportOutside(uint64_t position, uint64_t count)
{
    const uint64_t length = m_Source->GetLength();
    const bool pastSource = count > length || position > length - count;
    const bool pastRange = count > m_RangeEnd || position > m_RangeEnd - count;
    const bool beforeRange = position < m_RangeStart;
    for (bool outside : { pastSource, pastRange, beforeRange })
    {
        if (!outside)
            continue;
        core::string message("The file '");
        message.append(m_Source->GetSourceName());
        message.append("' is corrupted! Remove it and launch trelm again!\n[Position out of bounds!]");
        TRELM_LOG_MODE(kCorruptedFileMode, __LINE__, 0, "%s", message.c_str());
        m_Failed = true;
    }
}

void CachedReader::SetPosition(uint64_t position)
{
    CheckRange(position, 0);
    if (m_Failed)
        return;
    const int32_t block = int32_t(position / m_BlockSize);
    if (block != m_Block)
        LockBlock(block);
    m_Cursor = m_BlockBegin + (position - uint64_t(block) * m_BlockSize);
}

void CachedReader::CopyFromBlock(uint64_t position, uint64_t count, uint8_t* destination) const
{
    const uint64_t blockStart = uint64_t(m_Block) * m_BlockSize;
    const uint64_t blockEnd = blockStart + uint64_t(m_BlockEnd - m_BlockBegin);
    const uint64_t from = std::max(position, blockStart);
    const uint64_t to = std::min(position + count, blockEnd);
    if (from < to)
        memcpy(destination + (from - position), m_BlockBegin + (from - blockStart), to - from);
}

void CachedReader::CopyFromBlockZeroingRest(uint64_t position, uint64_t count, uint8_t* destination) const
{
    const uint64_t blockStart = uint64_t(m_Block) * m_BlockSize;
    const uint64_t blockEnd = blockStart + uint64_t(m_BlockEnd - m_BlockBegin);
    const uint64_t from = std::max(position, blockStart);
    const uint64_t to = std::min(position + count, blockEnd);
    if (from >= to)
    {
        ZeroFill(destination, count);
        return;
    }
    ZeroFill(destination, from - position);
    memcpy(destination + (from - position), m_BlockBegin + (from - blockStart), to - from);
    ZeroFill(destination + (to - position), position + count - to);
}

void CachedReader::ReadSlow(void* destination, uint64_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    CheckRange(position, count);
    if (m_Failed)
    {
        ZeroFill(out, count);
        return;
    }

    // The rest of the current block.
    if (position % m_BlockSize != 0)
    {
        if (uint64_t(m_Block) != position / m_BlockSize)
            SetPosition(position);
        const uint64_t piece = std::min(count, m_BlockSize - position % m_BlockSize);
        CopyFromBlockZeroingRest(position, piece, out);
        m_Cursor += piece;
        position += piece;
        out += piece;
        count -= piece;
    }

    // Whole blocks straight into the destination; the cursor may pass the block.
    const uint64_t whole = count / m_BlockSize * m_BlockSize;
    if (whole > 0)
    {
        m_Source->ReadRange(out, position, whole);
        if (m_Source->HasReadError())
            m_Failed = true;
        m_Cursor += whole;
        out += whole;
        count -= whole;
    }
    if (count > 0)
        UpdateReadCache(out, count);
}

void CachedReader::UpdateReadCache(void* destination, uint64_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t position = GetPosition();
    CheckRange(position, count);
    if (m_Failed)
    {
        ZeroFill(out, count);
        return;
    }
    SetPosition(position);
    CopyFromBlockZeroingRest(position, count, out);
    if (m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= count)
    {
        m_Cursor += count;
        return;
    }
    SetPosition(position + count);
    if (m_Failed)
        return;
    CopyFromBlock(position, count, out);
}

void CachedReader::ReadAt(uint64_t position, void* destination, uint64_t width)
{
    // The offset into the block is worked out as an integer: the cursor only ever points into it.
    const uint64_t blockStart = uint64_t(m_Block) * m_BlockSize;
    const uint64_t blockLength = uint64_t(m_BlockEnd - m_BlockBegin);
    if (m_Block != -1 && position >= blockStart && position - blockStart <= blockLength)
    {
        m_Cursor = m_BlockBegin + (position - blockStart);
        if (blockLength - (position - blockStart) >= width)
        {
            if (width != 0)
                memcpy(destination, m_Cursor, width);
            m_Cursor += width;
            return;
        }
    }
    else if (m_Block != -1)
    {
        SetPosition(position);
        if (m_Failed)
        {
            ZeroFill(static_cast<uint8_t*>(destination), width);
            return;
        }
    }
    // A wide read (a plain array's elements) may reach over many blocks.
    ReadSlow(destination, width);
}

void CachedReader::Skip(uint64_t count)
{
    if (m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= count)
    {
        m_Cursor += count;
        return;
    }
    // A count that wraps the position saturates, so it fails instead of landing back in the range;
    // a skip out of the range stops the position as failed reads do, and the cursor never
    // strays further than the source's length.
    const uint64_t here = GetPosition();
    const uint64_t position = count > UINT64_MAX - here ? UINT64_MAX : here + count;
    SetPosition(position);
}

uint64_t CachedReader::EndKeeping(HeldBlock& held)
{
    const uint64_t position = GetPosition();
    CheckRange(position, 0);
    if (m_Block == -1)
        return position;
    // A failed read's block, or an empty one, is not worth keeping.
    if (m_Failed || m_BlockBegin == s_NoBlock)
        m_Source->UnlockBlock(m_Block);
    else
    {
        Release(held);
        held = HeldBlock{ m_Source, m_Block, m_BlockBegin, m_LockedEnd, m_BlockSize, uint64_t(m_Block) * m_BlockSize, m_Source->GetLength() };
    }
    m_Block = -1;
    return position;
}

uint64_t CachedReader::End()
{
    const uint64_t position = GetPosition();
    CheckRange(position, 0);
    if (m_Block != -1)
        m_Source->UnlockBlock(m_Block);
    m_Block = -1;
    return position;
}
