#pragma once
// A write cursor over a block sink. After any write the cursor stands inside a locked block,
// never at its end. Use: InitWrite, writes, FinishWriting. One thread.

#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Binds sink and locks block 0.
    void InitWrite(CacheWriterBase& sink);
    void Write(const void* source, uint64_t count)
    {
        // A write that would exactly fill the block takes the slow path, which moves on.
        if (m_Cursor >= m_BlockBegin && m_Cursor < m_BlockEnd && count < uint64_t(m_BlockEnd - m_Cursor))
        {
            if (count != 0)
                memcpy(m_Cursor, source, count);
            m_Cursor += count;
        }
        else
            WriteSlow(source, count);
    }
    // The slow path of a write of at most one block.
    void UpdateWriteCache(const void* source, uint64_t count);
    // Zero bytes up to the next multiple of 4.
    void Align4();
    uint64_t GetPosition() const { return uint64_t(m_Cursor - m_BlockBegin) + uint64_t(m_Block) * m_BlockSize; }
    // Moves to the block holding position when it is another one.
    void LockBlockAt(uint64_t position);
    // Unlocks the block and tells the sink the length; the sink's answer.
    bool FinishWriting();

private:
    void WriteSlow(const void* source, uint64_t count);
    // Copies the part of [position, position + count) the current block holds from source.
    void CopyIntoBlock(uint64_t position, uint64_t count, const uint8_t* source);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_Block = 0;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Sink = nullptr;
};
