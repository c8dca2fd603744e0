#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

UploadHandlerRaw::UploadHandlerRaw()
    : m_Data(kMemWebRequest)
{
}

UploadHandlerRaw* UploadHandlerRaw::Create(ScriptingObjectPtr scriptObject, const uint8_t* bytes, size_t length)
{
    UploadHandlerRaw* handler = TRELM_NEW(UploadHandlerRaw, kMemWebRequest)();
    if (handler == nullptr)
        return nullptr;
    if (bytes != nullptr && length != 0)
    {
        if (!handler->m_Data.reserve(length, true))
        {
            handler->Release();
            return nullptr;
        }
        handler->m_Data.insert(handler->m_Data.end(), bytes, bytes + length);
    }
    handler->AttachScriptObject(scriptObject);
    return handler;
}

UploadHandlerRaw* UploadHandlerRaw::CreateFromBytes(const void* bytes, size_t length)
{
    return Create(nullptr, static_cast<const uint8_t*>(bytes), length);
}

uint32_t UploadHandlerRaw::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Data.empty())
        return kNoData;
    uint64_t remaining = GetRemaining();
    if (remaining == 0)
        return 0;
    uint64_t copied = std::min<uint64_t>(uint64_t(size) * count, remaining);
    std::memcpy(destination, m_Data.data() + m_Position, size_t(copied));
    m_Position += copied;
    return uint32_t(copied);
}

const uint8_t* UploadHandlerRaw::GetChunk(uint32_t& length)
{
    uint64_t remaining = GetRemaining();
    if (m_Data.empty() || remaining == 0)
    {
        length = 0;
        return nullptr;
    }
    length = uint32_t(std::min<uint64_t>(length, remaining));
    return m_Data.data() + m_Position;
}

uint64_t UploadHandlerRaw::GetRemaining() const
{
    return m_Position >= m_Data.size() ? 0 : m_Data.size() - m_Position;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Data.empty())
        return 1.0f;
    return float(double(m_Position) / double(m_Data.size()));
}
