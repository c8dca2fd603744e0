/*
 * Serves reads from a byte vector already in memory, either copied out by ReadRange or as direct
 * pointers from LockBlock, so locked ranges point at the caller's own bytes.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include "Runtime/Core/Containers/String.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::ReadRange(void* destination, uint64_t start, uint64_t count)
{
    const uint64_t size = m_Bytes->size();
    // Testing start first keeps size - start from wrapping. With size 10, start 8 and count 4, two
    // bytes are copied and two zeroed.
    const uint64_t available = start < size ? std::min(count, size - start) : 0;
    if (available > 0)
        memcpy(destination, m_Bytes->data() + start, available);
    memset(static_cast<uint8_t*>(destination) + available, 0, count - available);
}

void MemoryCacheReader::LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = uint64_t(block) * 256;
    const uint64_t size = m_Bytes->size();
    if (start < size)
    {
        begin = m_Bytes->data() + start;
        end = begin + std::min<uint64_t>(size - start, 256);
    }
    else
        begin = end = nullptr;
    ++m_LockCount;
}

core::string MemoryCacheReader::GetSourceName() const
{
    return core::string("MemoryStream");
}
