/*
 * Turns writes of any length into copies into one locked sink block at a time. Writes that reach a
 * block's end arrive in WriteSlow, which cuts them into pieces for UpdateWriteCache; that fills
 * the current block, has LockBlockAt swap blocks and puts the rest into the new one. The position
 * is derived from block number and cursor, so the two must change together.
 */
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = sink.GetBlockSize();
    m_Block = 0;
    sink.LockBlock(0, m_BlockBegin, m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::CopyIntoBlock(uint64_t position, uint64_t count, const uint8_t* source)
{
    if (m_BlockBegin == nullptr)
        return;
    const uint64_t blockStart = uint64_t(m_Block) * m_BlockSize;
    const uint64_t blockEnd = blockStart + uint64_t(m_BlockEnd - m_BlockBegin);
    const uint64_t from = std::max(position, blockStart);
    const uint64_t to = std::min(position + count, blockEnd);
    if (from < to)
        memcpy(m_BlockBegin + (from - blockStart), source + (from - position), to - from);
}

void CachedWriter::WriteSlow(const void* source, uint64_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (count > 0)
    {
        // A piece of at most one block touches at most two blocks, which is all that the two
        // copies in UpdateWriteCache cover.
        const uint64_t piece = std::min(m_BlockSize, count);
        UpdateWriteCache(in, piece);
        in += piece;
        count -= piece;
    }
}

void CachedWriter::UpdateWriteCache(const void* source, uint64_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint64_t position = GetPosition();
    CopyIntoBlock(position, count, in);
    const int32_t before = m_Block;
    // With 256-byte blocks, 10 bytes at 250 put 6 into block 0; then block 1 is locked with the
    // cursor at 4, and the second copy adds the other 4.
    LockBlockAt(position + count);
    if (m_Block == before)
        m_Cursor = m_BlockBegin + (position + count - uint64_t(m_Block) * m_BlockSize);
    else
        CopyIntoBlock(position, count, in);
}

void CachedWriter::LockBlockAt(uint64_t position)
{
    const int32_t block = int32_t(position / m_BlockSize);
    if (block == m_Block)
        return;
    m_Sink->UnlockBlock(m_Block);
    m_Block = block;
    m_Sink->LockBlock(block, m_BlockBegin, m_BlockEnd);
    m_Cursor = m_BlockBegin + (position - uint64_t(block) * m_BlockSize);
}

void CachedWriter::Align4()
{
    const uint32_t offset = uint32_t(m_Cursor - m_BlockBegin);
    const uint32_t pad = ((offset + 3) & ~uint32_t(3)) - offset;
    const uint8_t zero = 0;
    for (uint32_t i = 0; i < pad; ++i)
    {
        // The block's last byte goes through UpdateWriteCache, which locks the next block, so the
        // cursor does not rest at the end.
        if (m_Cursor + 1 < m_BlockEnd)
            *m_Cursor++ = 0;
        else
            UpdateWriteCache(&zero, 1);
    }
}

bool CachedWriter::FinishWriting()
{
    m_Sink->UnlockBlock(m_Block);
    return m_Sink->FinishWriting(GetPosition());
}
