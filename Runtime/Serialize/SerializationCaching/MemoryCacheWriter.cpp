/*
 * Lends out 256-byte windows of a growing vector, then cuts it to its final length. Growth may
 * move the bytes, so each LockBlock can invalidate pointers from earlier ones. A refused growth
 * sets m_Failed, which FinishWriting checks first.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

#include "Runtime/Core/Containers/String.h"

#include <algorithm>

void MemoryCacheWriter::LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t needed = (uint64_t(block) + 1) * 256;
    constexpr uint64_t kLarge = uint64_t(1) << 30;
    constexpr uint64_t kLargeStep = uint64_t(1) << 28;
    bool ok;
    uint64_t size;
    if (m_Bytes->size() < kLarge)
    {
        size = needed;
        ok = size <= m_Bytes->capacity() || m_Bytes->reserve(size_t(std::max<uint64_t>(size, 2 * m_Bytes->capacity())), true);
    }
    else
    {
        // Rounds up to the next step, even from an exact multiple: needed at 1 GiB gives 1.25 GiB.
        size = (needed / kLargeStep + 1) * kLargeStep;
        ok = size <= m_Bytes->size() || m_Bytes->reserve(size_t(size), true);
        size = std::max<uint64_t>(size, m_Bytes->size());
    }
    if (!ok)
    {
        m_Failed = true;
        begin = end = nullptr;
        return;
    }
    m_Bytes->resize_uninitialized(size_t(size));
    begin = m_Bytes->data() + (needed - 256);
    end = begin + 256;
    ++m_LockCount;
}

bool MemoryCacheWriter::FinishWriting(uint64_t length)
{
    if (m_Failed || (length > m_Bytes->capacity() && !m_Bytes->reserve(size_t(length), true)))
        return false;
    m_Bytes->resize_uninitialized(size_t(length));
    // Spare capacity is given back only when the vector owns its memory.
    if (m_Bytes->owns_data())
        m_Bytes->set_capacity(m_Bytes->size());
    return true;
}

core::string MemoryCacheWriter::GetSourceName() const
{
    return core::string("MemoryStream");
}
