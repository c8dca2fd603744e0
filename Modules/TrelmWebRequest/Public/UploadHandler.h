#pragma once
// Where a web request's body comes from: a reference-counted native handler (count 1 for its
// creator) with a script twin held weakly and a content type the request sends by default.
// The request rewinds it before each transmission; the platform transport takes chunks and
// advances.
#include "Runtime/Core/Containers/String.h"
#include "Modules/TrelmWebRequest/Public/WebRequestHandler.h"

#include <cstdint>

class UploadHandler : public WebRequestHandler
{
public:
    ~UploadHandler() override = 0;
    virtual void Rewind() = 0;
    // Copies up to size x count bytes: their count, 0 at the end, 4294967295 without data.
    virtual uint32_t Read(void* destination, uint32_t size, uint32_t count) = 0;
    // The bytes at the read position, length cut to what remains (null and 0 at the end).
    virtual const uint8_t* GetChunk(uint32_t& length) = 0;
    virtual void Advance(uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const char* text, size_t length) { m_ContentType.assign(text, length); }

protected:
    UploadHandler();

private:
    core::string m_ContentType;
};
