/*
 * Serves a private copy of a request body from a read position that Read and Advance move forward
 * and Rewind sets back to the start. GetChunk only shows the remaining bytes, so its caller has to
 * report what it used through Advance or it gets the same bytes again.
 */
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestUploadHandler.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

WebRequestUploadHandler* WebRequestUploadHandler::Create(const void* data, uint64_t size)
{
    WebRequestUploadHandler* handler = TRELM_NEW(WebRequestUploadHandler, kMemWebRequest)();
    if (handler == nullptr)
        return nullptr;
    // Without bytes the handler is still made, just with no buffer; Read then answers kNoData, not
    // 0.
    if (data != nullptr && size != 0)
    {
        handler->m_Data = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemDefault, size_t(size), 16));
        if (handler->m_Data == nullptr)
        {
            handler->Release();
            return nullptr;
        }
        std::memcpy(handler->m_Data, data, size_t(size));
        handler->m_Size = size;
    }
    return handler;
}

WebRequestUploadHandler::~WebRequestUploadHandler()
{
    TRELM_FREE(kMemDefault, m_Data);
}

uint32_t WebRequestUploadHandler::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Data == nullptr || m_Size == 0)
        return kNoData;
    const uint64_t remaining = GetRemaining();
    if (remaining == 0)
        return 0;
    // Widened before multiplying so that size x count cannot wrap at 32 bits. With 10 bytes left,
    // a Read of 1 x 4096 copies 10 and the next one returns 0.
    const uint64_t copied = std::min<uint64_t>(uint64_t(size) * count, remaining);
    std::memcpy(destination, m_Data + m_Position, size_t(copied));
    m_Position += copied;
    return uint32_t(copied);
}

const uint8_t* WebRequestUploadHandler::GetChunk(uint32_t& length)
{
    const uint64_t remaining = GetRemaining();
    if (m_Data == nullptr || remaining == 0)
    {
        length = 0;
        return nullptr;
    }
    // The length is 32 bits wide, so a larger remainder is offered in several chunks.
    length = uint32_t(std::min<uint64_t>(remaining, std::numeric_limits<uint32_t>::max()));
    return m_Data + m_Position;
}

float WebRequestUploadHandler::GetProgress() const
{
    // Divided as doubles, since an integer division would give 0 until the end: 25 of 100 bytes
    // gives 0.25.
    return m_Size == 0 ? 1.0f : float(double(m_Position) / double(m_Size));
}
