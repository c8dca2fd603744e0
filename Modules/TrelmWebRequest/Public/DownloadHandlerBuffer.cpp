/*
 * Appends each arriving piece to one growing array, with a lock around appends, size queries and
 * copies. The lock is not recursive, so code holding it reads m_Data directly and must not call
 * the locking getters.
 */
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

DownloadHandlerBuffer::DownloadHandlerBuffer()
    : m_Data(kMemWebRequest)
{
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create(ScriptingObjectPtr scriptObject)
{
    DownloadHandlerBuffer* handler = TRELM_NEW(DownloadHandlerBuffer, kMemWebRequest)();
    if (handler != nullptr)
        handler->AttachScriptObject(scriptObject);
    return handler;
}

// Taking 0 bytes means an empty piece or refused memory; in both cases the received count stays
// unchanged.
uint32_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint32_t length)
{
    if (length == 0)
        return 0;
    std::lock_guard hold(m_DataLock);
    // The larger of the size needed and twice the capacity (the array's own rule).
    if (!m_Data.reserve(m_Data.size() + length))
        return 0;
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), first, first + length);
    m_ReceivedBytes += length;
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    std::lock_guard hold(m_DataLock);
    // The largest announcement wins: 500 followed by 200 stays 500.
    m_ExpectedLength = std::max(m_ExpectedLength, length);
    uint64_t ahead = std::min(length, kMaxReserveAhead);
    if (ahead > m_Data.capacity())
        m_Data.reserve(size_t(ahead), true);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (m_Complete)
        return 1.0f;
    std::lock_guard hold(m_DataLock);
    // Capacity takes part so that progress works without an announced length: 256 bytes in a
    // capacity of 1024 give 0.25.
    uint64_t whole = std::max<uint64_t>(m_ExpectedLength, m_Data.capacity());
    if (whole == 0)
        return 0.0f;
    return std::min(1.0f, float(double(m_Data.size()) / double(whole)));
}

uint64_t DownloadHandlerBuffer::GetCapacity() const
{
    std::lock_guard hold(m_DataLock);
    return m_Data.capacity();
}

uint64_t DownloadHandlerBuffer::GetDataSize() const
{
    std::lock_guard hold(m_DataLock);
    return m_Data.size();
}

uint64_t DownloadHandlerBuffer::CopyData(uint8_t* destination, uint64_t capacity) const
{
    std::lock_guard hold(m_DataLock);
    // Reads the size directly, because GetDataSize would lock the same mutex again.
    const uint64_t count = std::min<uint64_t>(capacity, m_Data.size());
    if (count != 0)
        std::memcpy(destination, m_Data.data(), size_t(count));
    return count;
}
