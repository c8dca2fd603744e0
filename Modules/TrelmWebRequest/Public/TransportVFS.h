#pragma once
// The transport of local files ("file://" with an empty host, "localhost" or "127.0.0.1"): a GET
// read through the engine's virtual file system on the sending worker, in 32,768-byte chunks,
// the download handler told the size first. No response headers.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestTransport.h"

#include <atomic>

class TransportVFS : public TrelmWebRequestTransport
{
public:
    static constexpr uint64_t kChunkSize = 32768;

    void Abort() override { m_Aborted = true; }
    void Close() override {}
    void Stop() override {}
    TrelmWebRequestError GetError() const override { return m_Aborted ? kWebErrorAborted : kWebErrorOK; }
    // kWebErrorAborted once aborted; kWebErrorInvalidMethod for anything but GET; a file that
    // cannot be opened: status 404 and kWebErrorGenericHttpError; fewer bytes than its size:
    // kWebErrorReadError. A handler that takes fewer bytes than given ends it with the next chunk.
    TrelmWebRequestError Send(const WebRequestSendParams& params) override;
    TrelmWebRequestError GetResult() const override { return kWebErrorOK; }
    int64_t GetResponseCode() const override { return m_Status; }
    bool IsSynchronous() const override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    int64_t m_Status = 0;
};
