#pragma once
// The transport of every URL that is no local file: one platform URL session per transmission
// (the platform calls' web-request entries), whose operations arrive here on the platform's web
// queue. Completion is reported to the request exactly once per transmission, by whichever of
// a cancel, a redirect's headers or the platform's completion claims it first.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestTransport.h"

#include <atomic>
#include <mutex>

struct TrelmWebRequestTransportCalls;

class TransportiPhone : public TrelmWebRequestTransport
{
public:
    TransportiPhone() = default;
    ~TransportiPhone() override;

    void Abort() override { Cancel(kWebErrorAborted); }
    void Close() override;
    void Stop() override;
    TrelmWebRequestError GetError() const override { return m_Error.load(); }
    // kWebErrorAborted once aborted; kWebErrorUnsupportedProtocol without the platform's calls.
    TrelmWebRequestError Send(const WebRequestSendParams& params) override;
    // kWebErrorGenericHttpError for a status of 400 or more, else the error.
    TrelmWebRequestError GetResult() const override;
    int64_t GetResponseCode() const override;
    bool IsSynchronous() const override { return false; }

    // Ends the transmission with code unless it was aborted already. Any thread.
    void Cancel(TrelmWebRequestError code);

    // What the platform session calls, on its queue, one at a time.
    void OnResponseStatus(int32_t status);
    void OnResponseHeader(const char* name, const char* value);
    void OnResponseHeadersDone(int32_t expectedLength);
    void OnReceiveData(const void* bytes, int32_t length, int32_t expectedLength);
    // At most length bytes at the upload's read position; length becomes their count (0: none).
    const uint8_t* GetUploadChunk(uint32_t& length);
    void OnUploadConsumed(uint32_t count);
    void OnPlatformError(int64_t code);
    void OnPlatformComplete();
    // Non-zero accepts the server's leaf certificate (DER).
    int VerifyServerCertificate(const uint8_t* der, size_t length);

    static const TrelmWebRequestTransportCalls& PlatformOperations();
    class OperationScope;

private:
    // A completion claimed inside one of this transport's platform operations, reported as the
    // operation returns.
    void ReportDeferredCompletion();
    // True (after cancelling with 14) once the transmission's time is up.
    bool TimedOut();
    // Reports completion unless another path did.
    void Complete();

    WebRequestCompletion* m_Completion = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    std::mutex m_SessionLock; // the handle, against a cancel from another thread
    void* m_Session = nullptr;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_CompletionPending{false};
    std::atomic<TrelmWebRequestError> m_Error{kWebErrorOK};
    bool m_CompletionDeferred = false; // the web queue's thread only
    double m_StartTime = 0;
    double m_Timeout = 0;
};

// A transport for the URL: TransportVFS for a local file, else TransportiPhone. The caller
// deletes it (TRELM_DELETE under the web-request label).
TrelmWebRequestTransport* CreateTransport(const char* url);
