#pragma once
// Where a web request's response body goes: a reference-counted native handler (count 1 for its
// creator) with a script twin held weakly. The transports call ReceiveContentLength,
// ReceiveData and OnHeadersReceived (on the platform's web queue or a job worker); the request
// calls OnStart, OnAbort and the completion steps. No lock of its own: the request's step order
// separates writing the data from reading it; the flags are published with release stores.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"
#include "Runtime/Core/Containers/String.h"
#include "Modules/TrelmWebRequest/Public/WebRequestHandler.h"

#include <atomic>
#include <cstdint>

class HeaderHelper;

class DownloadHandler : public WebRequestHandler
{
public:
    ~DownloadHandler() override = 0;
    // Before the held script object's handle is released (newObject: what replaces it).
    // After a script object was attached.
    // Bytes taken; fewer than given ends a local-file transfer.
    virtual uint32_t ReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void PrepareCompleteContent() {}
    virtual void CompleteContent() = 0;
    virtual bool NeedsMainThreadCompletion() const { return false; }
    // After the transfer only: the bytes move while data arrives (CopyData is safe meanwhile).
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetCapacity() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual float GetProgress() const = 0;
    // Copies up to capacity bytes of the data received so far: their count. Any thread, also
    // while the transfer runs.
    virtual uint64_t CopyData(uint8_t* destination, uint64_t capacity) const;
    // Notes the start time.
    virtual TrelmWebRequestError OnStart();
    virtual void OnAbort();
    // The content type from "Content-Type"; the content length from "Content-Length".
    virtual void OnHeadersReceived(const HeaderHelper& headers);
    virtual bool IsDone() const { return m_Complete; }
    virtual TrelmWebRequestError GetErrorCode() const { return kWebErrorOK; }
    virtual bool IsBusy() const { return false; }
    // The data still to come at the rate so far (infinite before a byte, NaN with nothing at all).
    virtual double GetSecondsRemaining() const;


    bool HeadersReceived() const { return m_HeadersReceived; }
    void SetHeadersReceived() { m_HeadersReceived = true; }
    bool IsContentLengthKnown() const { return m_LengthKnown.load(std::memory_order_acquire) != 0; }
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire) != 0; }
    uint64_t GetReceivedBytes() const { return m_ReceivedBytes; }
    uint64_t GetContentLength() const { return m_ContentLength; }
    const core::string& GetContentType() const { return m_ContentType; }

    // The "Content-Length" rule: white space skipped, one sign, digits to the first other byte;
    // a minus or no digits give 0.
    static uint64_t ParseContentLength(const char* text, size_t length);

protected:
    DownloadHandler();

    bool m_Complete = false;
    uint64_t m_ReceivedBytes = 0;

private:
    bool m_HeadersReceived = false;
    std::atomic<uint64_t> m_LengthKnown{0};
    std::atomic<uint64_t> m_Aborted{0};
    uint64_t m_ContentLength = 0;
    double m_StartTime = 0;
    core::string m_ContentType;
};
