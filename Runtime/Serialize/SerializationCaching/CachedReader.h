#pragma once
// A read cursor over a block source. A read inside the current block is a copy and a pointer
// step; only reads that cross a block end or lie outside the block take the slow path.
// Use: construct, InitRead, reads, End. One thread.
//
// Reading outside the range, or past the source, logs the corrupted-file error and sets the
// failed flag; so does a block the source could not read. From then on every slow-path read
// yields zeros and the position stops, so End answers short of the expected size.

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <cstdint>
#include <cstring>

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // A block a finished read left locked for the next read of the same source: a file's
    // objects lie one after another, many to a block, and each read locked and unlocked it anew.
    // Whoever keeps one owns the lock (Release); the block's bytes stay put until then.
    struct HeldBlock
    {
        CacheReaderBase* source = nullptr;
        int32_t block = -1;
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        uint64_t blockSize = 0;
        // The block's first position, and the source's length when the block was kept.
        uint64_t blockStart = 0;
        uint64_t sourceLength = 0;
    };
    static void Release(HeldBlock& held);

    // Binds source and the byte range [start, start + size).
    void InitRead(CacheReaderBase& source, uint64_t start, uint64_t size);
    // The same, taking over held when it is the start's block of source (else it is released).
    // Inline for the common case, the start among the held block's bytes: a file's next object.
    void InitRead(CacheReaderBase& source, uint64_t start, uint64_t size, HeldBlock& held)
    {
        const uint64_t offset = start - held.blockStart;
        if (held.block != -1 && held.source == &source && m_Block == -1 && start >= held.blockStart
            && offset <= uint64_t(held.end - held.begin) && start <= held.sourceLength && size <= UINT64_MAX - start
            && !m_Failed && !source.HasReadError())
        {
            // The start lies in the source and the range, as the general path's check would find.
            m_Source = &source;
            m_Block = m_FirstBlock = held.block;
            m_BlockSize = held.blockSize;
            m_BlockStart = held.blockStart;
            m_SourceLength = held.sourceLength;
            m_RangeStart = start;
            m_RangeEnd = start + size;
            m_BlockBegin = held.begin;
            m_BlockEnd = m_LockedEnd = held.end;
            held.block = -1;
            if (size < uint64_t(m_BlockEnd - m_BlockBegin) - offset)
                m_BlockEnd = m_BlockBegin + offset + size;
            m_Cursor = m_BlockBegin + offset;
            return;
        }
        InitReadTakingOver(source, start, size, held);
    }

    void Read(void* destination, uint64_t count)
    {
        if (m_Cursor >= m_BlockBegin && m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= count)
        {
            if (count != 0)
                memcpy(destination, m_Cursor, count);
            m_Cursor += count;
        }
        else
            ReadSlow(destination, count);
    }
    // count bytes where they lie, when the current block holds them all, the cursor moved past
    // them; else null and nothing moved (the caller reads them with Read).
    const uint8_t* ReadInPlace(uint64_t count)
    {
        if (m_Cursor >= m_BlockBegin && m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= count)
        {
            const uint8_t* bytes = m_Cursor;
            m_Cursor += count;
            return bytes;
        }
        return nullptr;
    }
    // The slow path of a read of at most one block.
    void UpdateReadCache(void* destination, uint64_t count);
    // width bytes at an absolute position; the cursor ends after them.
    void ReadAt(uint64_t position, void* destination, uint64_t width);
    // A skip out of the range or source fails and leaves the position where it was.
    void Skip(uint64_t count);
    void SetPosition(uint64_t position);
    // To the next multiple of 4 (block sizes are multiples of 4); no range check. Inline:
    // every stored string and byte array ends with one.
    void Align4() { m_Cursor = m_BlockBegin + ((uint64_t(m_Cursor - m_BlockBegin) + 3) & ~uint64_t(3)); }
    uint64_t GetPosition() const { return uint64_t(m_Cursor - m_BlockBegin) + uint64_t(m_Block) * m_BlockSize; }
    // Unlocks the block and answers the final position.
    uint64_t End();
    // The same, the block left locked in held (an earlier one there released) unless the read failed.
    // Inline for the common case, a read that ended among its first block's bytes.
    uint64_t End(HeldBlock& held)
    {
        if (m_Block == m_FirstBlock && !m_Failed && m_Cursor >= m_BlockBegin && m_Cursor <= m_LockedEnd
            && m_LockedEnd != m_BlockBegin && held.block == -1)
        {
            const uint64_t position = uint64_t(m_Cursor - m_BlockBegin) + m_BlockStart;
            if (position >= m_RangeStart && position <= m_RangeEnd && position <= m_SourceLength)
            {
                held = HeldBlock{ m_Source, m_Block, m_BlockBegin, m_LockedEnd, m_BlockSize, m_BlockStart, m_SourceLength };
                m_Block = -1;
                return position;
            }
        }
        return EndKeeping(held);
    }
    bool HasFailed() const { return m_Failed; }
    // The end of the range InitRead bound (saturated at UINT64_MAX).
    uint64_t GetRangeEnd() const { return m_RangeEnd; }

    void SetResourceImageGroup(void* first, void* second, void* third)
    {
        m_ResourceImageGroup[0] = first;
        m_ResourceImageGroup[1] = second;
        m_ResourceImageGroup[2] = third;
    }
    void* GetResourceImage(int i) const { return m_ResourceImageGroup[i]; }

private:
    void ReadSlow(void* destination, uint64_t count);
    // Logs and sets the failed flag when [position, position + count) leaves the source or range.
    void CheckRange(uint64_t position, uint64_t count);
    void ReportOutside(uint64_t position, uint64_t count);
    // Copies the part of [position, position + count) the current block holds into destination
    // (which stands for position).
    void CopyFromBlock(uint64_t position, uint64_t count, uint8_t* destination) const;
    // The same, the rest of destination zeroed: only what the block does not hold is written twice.
    void CopyFromBlockZeroingRest(uint64_t position, uint64_t count, uint8_t* destination) const;
    void LockBlock(int32_t block);
    void InitReadTakingOver(CacheReaderBase& source, uint64_t start, uint64_t size, HeldBlock& held);
    uint64_t EndKeeping(HeldBlock& held);
    // InitRead's part after its first block is locked.
    void StartInBlock(uint64_t start, int32_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    // The locked block's end before InitRead clipped it to the range.
    uint8_t* m_LockedEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int32_t m_Block = -1;
    // The block InitRead started in (its first position, the source's length then): End keeps
    // it without a second look at the source when the read ended among its bytes.
    int32_t m_FirstBlock = -1;
    uint64_t m_BlockStart = 0;
    uint64_t m_SourceLength = 0;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_Failed = false;
    void* m_ResourceImageGroup[3] = {};
};
