/*
 * Keeps cooked mesh bytes in one block with separate positions for writing and reading. Write
 * appends to an owned buffer and Read takes from the front, so both can be used on one stream.
 * Only an owned buffer is freed.
 */
#include "Modules/Physics/MemoryStream.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream(const void* buffer, size_t size, MemLabelId label)
    : m_OwnsBuffer(buffer == nullptr)
    , m_Label(label)
    , m_ReadPosition(0)
    , m_WrittenLength(0)
    , m_Capacity(size)
    , m_Buffer(static_cast<uint8_t*>(const_cast<void*>(buffer)))
{
    if (m_OwnsBuffer)
        m_Buffer = size != 0 ? static_cast<uint8_t*>(AllocateLabelled(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)) : nullptr;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeLabelledNoThrow(m_Buffer, m_Label);
}

uint32_t MemoryStream::Write(const void* data, uint32_t size)
{
    if (!m_OwnsBuffer)
        return 0;
    // An exact fit grows too: with 100 of 128 bytes written, 28 more make the capacity 128 + 4096
    // = 4224.
    if (m_WrittenLength + size >= m_Capacity)
    {
        const size_t grow = size <= 4096 ? 4096 : 2 * size_t(size);
        auto* grown = static_cast<uint8_t*>(AllocateLabelled(m_Capacity + grow, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        // On failure the old buffer and its contents stay as they were.
        if (grown == nullptr)
            return 0;
        if (m_WrittenLength != 0)
            std::memcpy(grown, m_Buffer, m_WrittenLength);
        FreeLabelled(m_Buffer, m_Label);
        m_Buffer = grown;
        m_Capacity += grow;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_WrittenLength, data, size);
    m_WrittenLength += size;
    return size;
}

uint32_t MemoryStream::Read(void* data, uint32_t size)
{
    // A read past the end is cut short: asking for 10 with 4 left returns 4.
    const uint32_t count = uint32_t(std::min<uint64_t>(size, Remaining()));
    if (count != 0)
        std::memcpy(data, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}

uint64_t MemoryStream::Remaining() const
{
    return m_ReadPosition < ReadEnd() ? ReadEnd() - m_ReadPosition : 0;
}
