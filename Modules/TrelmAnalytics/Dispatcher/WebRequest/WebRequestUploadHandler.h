#pragma once
// The REST client's request body: its own copy of the caller's bytes (default label, 16-byte
// aligned), handed to the transport whole from the read position.
#include "Modules/TrelmWebRequest/Public/UploadHandler.h"

#include <cstdint>

class WebRequestUploadHandler : public UploadHandler
{
public:
    static constexpr uint32_t kNoData = 4294967295u;

    // A handler (count 1) over a copy of the bytes; null when the memory is refused.
    static WebRequestUploadHandler* Create(const void* data, uint64_t size);

    void Rewind() override { m_Position = 0; }
    // kNoData without a body; 0 at the end; else up to size x count bytes copied.
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    // Every remaining byte whatever length asked for (the transport cuts to what it wants).
    const uint8_t* GetChunk(uint32_t& length) override;
    void Advance(uint64_t count) override { m_Position += count; }
    uint64_t GetRemaining() const override { return m_Position >= m_Size ? 0 : m_Size - m_Position; }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetPosition() const override { return m_Position; }
    // 1 for an empty body.
    float GetProgress() const override;

    WebRequestUploadHandler() = default;

protected:
    ~WebRequestUploadHandler() override;

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};
