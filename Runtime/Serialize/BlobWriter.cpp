#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace
{
    uint64_t RoundUp(uint64_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~uint64_t(alignment - 1);
    }
}

BlobWriter::BlobWriter(dynamic_array<uint8_t>& buffer, uint32_t transferFlags, int32_t targetPlatform)
    : m_Flags(transferFlags)
    , m_Reserved {}
    , m_Buffer(buffer)
    , m_TargetPlatform(targetPlatform)
    , m_NewBlock(true)
    , m_ShareDuplicates(false)
    , m_WideOffsets(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 || targetPlatform == kRunningPlatform)
    , m_Blocks(kMemTempAlloc)
{
    m_Blocks.reserve(15);
}

void BlobWriter::Push(size_t size, const void* value, size_t alignment)
{
    (void)value;
    const uint64_t start = RoundUp(m_Buffer.size(), alignment);
    m_Blocks.push_back(BlockRecord { start, 0 });
    m_Buffer.resize_zeroed(size_t(start + size));
    m_NewBlock = false;
}

uint64_t BlobWriter::GetWritePosition() const
{
    const BlockRecord& top = m_Blocks.back();
    return top.start + top.written;
}

void BlobWriter::AlignWritePosition(size_t alignment)
{
    BlockRecord& top = m_Blocks.back();
    top.written = RoundUp(top.start + top.written, alignment) - top.start;
}

void BlobWriter::WriteBytes(const void* data, size_t size, size_t alignment)
{
    AlignWritePosition(alignment);
    const uint64_t position = GetWritePosition();
    // A block is pushed with its measured size; writing past it is a routine's mistake, and must
    // not write past the buffer.
    TRELM_ASSERT_MSG(position + size <= m_Buffer.size(), "BlobWriter: write past the current block");
    if (position + size > m_Buffer.size())
        m_Buffer.resize_zeroed(size_t(position + size));
    memcpy(m_Buffer.data() + position, data, size);
    m_Blocks.back().written += size;
}

void BlobWriter::StoreOffset(uint64_t fieldPosition, int64_t offset)
{
    const size_t width = m_WideOffsets ? 8 : 4;
    TRELM_ASSERT_MSG(fieldPosition + width <= m_Buffer.size(), "BlobWriter: offset pointer past the current block");
    if (fieldPosition + width > m_Buffer.size())
        m_Buffer.resize_zeroed(size_t(fieldPosition + width));
    if (m_WideOffsets)
    {
        memcpy(m_Buffer.data() + fieldPosition, &offset, 8);
    }
    else
    {
        const int32_t narrow = int32_t(offset);
        memcpy(m_Buffer.data() + fieldPosition, &narrow, 4);
    }
}

void BlobWriter::WriteOffset(bool hasTarget, PointerRecord* record, size_t alignment)
{
    m_NewBlock = hasTarget;
    const uint64_t fieldPosition = GetWritePosition();
    const uint64_t targetStart = RoundUp(m_Buffer.size(), alignment);
    StoreOffset(fieldPosition, hasTarget ? int64_t(targetStart - fieldPosition) : 0);
    if (record != nullptr)
    {
        if (hasTarget)
            *record = PointerRecord { fieldPosition, targetStart, m_Buffer.size() };
        else
            *record = PointerRecord { kNoTarget, kNoTarget, kNoTarget };
    }
    m_Blocks.back().written += m_WideOffsets ? 8 : 4;
}

void BlobWriter::ShareDuplicate(const PointerRecord& record, size_t alignment)
{
    if (!m_ShareDuplicates || record.targetStart == kNoTarget || record.targetStart == 0)
        return;
    const uint64_t size = m_Buffer.size();
    const uint64_t length = size - record.targetStart;
    const uint8_t* target = m_Buffer.data() + record.targetStart;
    for (uint64_t candidate = 0; candidate < record.targetStart; candidate += alignment)
    {
        // The earlier copy must survive the shrink and must not hold the pointer being rewritten.
        if (candidate + length > record.sizeBeforeTarget)
            break;
        if (candidate < record.fieldPosition + kOffsetPtrSize && record.fieldPosition < candidate + length)
            continue;
        if (memcmp(m_Buffer.data() + candidate, target, size_t(length)) != 0)
            continue;
        StoreOffset(record.fieldPosition, int64_t(candidate) - int64_t(record.fieldPosition));
        m_Buffer.resize_uninitialized(size_t(record.sizeBeforeTarget));
        return;
    }
}

void BlobWriter::TransferOffsetPtr(const void* target, size_t targetSize, WriteTarget writeTarget)
{
    const bool ownBlock = m_NewBlock;
    if (ownBlock)
        Push(kOffsetPtrSize, nullptr, 8);
    AlignWritePosition(8);
    PointerRecord record;
    WriteOffset(target != nullptr, &record, 8);
    if (target != nullptr && m_NewBlock)
    {
        Push(targetSize, target, 8);
        writeTarget(*this, target);
        PopBlock();
    }
    ShareDuplicate(record, 8);
    if (ownBlock)
        PopBlock();
    else
        m_Blocks.back().written += kOffsetPtrSize - (m_WideOffsets ? 8 : 4);
}
