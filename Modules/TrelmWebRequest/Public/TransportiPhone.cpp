/*
 * Runs a request on the platform's web session. Send replaces the previous hop's session, copies
 * the headers, creates the new session and starts it; the platform then calls back through the
 * PlatformOperations table, and each call enters an OperationScope and reaches the response record
 * or the upload, download and certificate handlers. The end, a redirect, a timeout or a cancel all
 * go through Complete, where m_CompletionPending lets one of them report. m_SessionLock guards the
 * session pointer, and m_Aborted turns later callbacks away.
 */
#include "Modules/TrelmWebRequest/Public/TransportiPhone.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TrelmWebRequest/Public/CertificateHandler.h"
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Modules/TrelmWebRequest/Public/RedirectHelper.h"
#include "Modules/TrelmWebRequest/Public/StatusHelper.h"
#include "Modules/TrelmWebRequest/Public/TransportVFS.h"
#include "Modules/TrelmWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// The transport whose platform operation this thread is in: a completion claimed inside it is
// reported when the operation returns, since the request may destroy the transport then.
thread_local TransportiPhone* t_Operating = nullptr;
} // namespace

// Marks the thread as being inside a platform call for one transport. As a temporary in the
// table's lambdas it lives to the end of the full expression, so the On... method has returned
// before the destructor reports a deferred completion.
class TransportiPhone::OperationScope
{
public:
    // The outer value is kept because calls can nest on one thread.
    explicit OperationScope(void* transport) : m_Transport(*static_cast<TransportiPhone*>(transport)), m_Previous(t_Operating)
    {
        t_Operating = &m_Transport;
    }
    ~OperationScope()
    {
        // Restored before the report, which may destroy the transport and would leave t_Operating
        // dangling.
        t_Operating = m_Previous;
        m_Transport.ReportDeferredCompletion();
    }
    TransportiPhone* operator->() const { return &m_Transport; }

private:
    TransportiPhone& m_Transport;
    TransportiPhone* m_Previous;
};

namespace
{
using Scope = TransportiPhone::OperationScope;

const char* MethodText(const WebRequestSendParams& params)
{
    switch (params.method)
    {
        case kWebRequestGet: return "GET";
        case kWebRequestPost: return "POST";
        case kWebRequestPut: return "PUT";
        case kWebRequestHead: return "HEAD";
        case kWebRequestCustom: return params.customMethod.c_str();
        default: return "unknown";
    }
}
} // namespace

// One table serves all transports; the first argument of each call is the transport that Send gave
// to createSession.
const TrelmWebRequestTransportCalls& TransportiPhone::PlatformOperations()
{
    static const TrelmWebRequestTransportCalls s_Calls = [] {
        TrelmWebRequestTransportCalls calls;
        calls.statusCode = [](void* t, int32_t status) { Scope(t)->OnResponseStatus(status); };
        calls.responseHeader = [](void* t, const char* name, const char* value) { Scope(t)->OnResponseHeader(name, value); };
        calls.contentLength = [](void* t, int32_t length) { Scope(t)->OnResponseHeadersDone(length); };
        calls.receivedData = [](void* t, const void* bytes, int32_t length, int32_t total) { Scope(t)->OnReceiveData(bytes, length, total); };
        calls.error = [](void* t, int64_t code) { Scope(t)->OnPlatformError(code); };
        calls.complete = [](void* t) { Scope(t)->OnPlatformComplete(); };
        calls.verifyCertificate = [](void* t, const uint8_t* der, size_t length) { return Scope(t)->VerifyServerCertificate(der, length) != 0; };
        calls.uploadData = [](void* t, int32_t wanted, int32_t* available) -> const void* {
            uint32_t length = wanted > 0 ? uint32_t(wanted) : 0;
            // The scope ends with this statement and may report a timeout, so what follows uses
            // locals and no transport member.
            const uint8_t* bytes = Scope(t)->GetUploadChunk(length);
            *available = int32_t(length);
            return bytes;
        };
        calls.uploadConsumed = [](void* t, int32_t count) {
            if (count > 0)
                Scope(t)->OnUploadConsumed(uint32_t(count));
        };
        return calls;
    }();
    return s_Calls;
}

TransportiPhone::~TransportiPhone()
{
    Close();
}

void TransportiPhone::Close()
{
    void* session;
    {
        // Taking the pointer out under the lock makes a second Close do nothing, and keeps Stop
        // and Cancel from cancelling a session that is being destroyed.
        std::lock_guard hold(m_SessionLock);
        session = m_Session;
        m_Session = nullptr;
    }
    // Outside the lock: destroying waits for an operation in progress, which may cancel.
    if (session != nullptr)
        GetPlatformHooks().webRequests.destroySession(session);
}

// Unlike Cancel, this neither sets an error nor claims the completion.
void TransportiPhone::Stop()
{
    std::lock_guard hold(m_SessionLock);
    if (m_Session != nullptr)
        GetPlatformHooks().webRequests.cancel(m_Session);
}

TrelmWebRequestError TransportiPhone::Send(const WebRequestSendParams& params)
{
    // The previous hop's session goes first: destroying it waits for a call of its task still
    // running (a 300's completion comes after its headers), which must neither claim this
    // hop's completion nor clear its handlers.
    Close();
    m_Completion = params.completion;
    m_UploadHandler = params.uploadHandler;
    m_DownloadHandler = params.downloadHandler;
    m_Response = params.response;
    m_CertificateHandler = params.certificateHandler;
    if (m_Aborted)
        return kWebErrorAborted;
    const PlatformWebRequestCalls& platform = GetPlatformHooks().webRequests;
    if (platform.createSession == nullptr || platform.start == nullptr || platform.cancel == nullptr || platform.destroySession == nullptr)
        return kWebErrorUnsupportedProtocol;
    const char* method = MethodText(params);
    m_StartTime = PlatformSecondsSinceStartup();
    // 1500 ms gives 1.5 s.
    m_Timeout = double(params.timeoutMs) / 1000.0;

    // A copy, so the length and encoding fields set below replace the caller's values without
    // changing the caller's list.
    HeaderHelper headers;
    if (params.headers != nullptr)
        for (const HeaderHelper::Header& header : *params.headers)
            headers.Set(header.name, header.value, true);
    const uint64_t bodyLength = m_UploadHandler != nullptr ? m_UploadHandler->GetRemaining() : 0;
    if (params.chunked != 0)
        headers.Set("Transfer-Encoding", "chunked", true);
    else
    {
        char length[24];
        std::snprintf(length, sizeof(length), "%llu", static_cast<unsigned long long>(bodyLength));
        headers.Set("Content-Length", length, true);
    }
    // The fields borrow the strings in headers, which must stay unchanged until createSession has
    // returned.
    std::vector<PlatformWebHeader> fields;
    fields.reserve(headers.size());
    for (const HeaderHelper::Header& header : headers)
        fields.push_back({header.name.c_str(), header.value.c_str()});

    // From here Complete can claim the completion. A Cancel before this point claims nothing and
    // is answered by Send's return value; a later one competes with Send for the flag, so just one
    // of them answers.
    m_CompletionPending = true;
    // Whole seconds, rounded down: 2500 ms gives 2. TimedOut still measures the exact time.
    const int32_t timeoutSeconds = params.timeoutMs == UINT64_MAX ? -1 : int32_t(std::min<uint64_t>(params.timeoutMs / 1000, INT32_MAX));
    // Made outside the session lock: making it takes the new delegate's lock, which the platform
    // holds around its calls into this transport, and a cancel inside one takes the session lock.
    void* session = platform.createSession(&PlatformOperations(), this, method, fields.data(), fields.size(), params.url.c_str());
    // Cancel sets m_Aborted before it takes this lock. So either the flag is seen here, or Cancel
    // finds m_Session already started, as the pointer is published and started under one hold.
    std::unique_lock hold(m_SessionLock);
    if (session == nullptr || m_Aborted)
    {
        // An abort since the early check: the session never starts.
        hold.unlock();
        if (session != nullptr)
            platform.destroySession(session);
        // A cancel that claimed the completion has reported it already.
        if (!m_CompletionPending.exchange(false))
            return kWebErrorOK;
        return session == nullptr ? kWebErrorMalformattedUrl : kWebErrorAborted;
    }
    m_Session = session;
    // The platform takes any non-zero value as "stream the body": a length past 32 bits must not
    // read as none.
    platform.start(m_Session, bodyLength != 0 ? 1 : 0, timeoutSeconds, m_CertificateHandler != nullptr);
    return kWebErrorOK;
}

TrelmWebRequestError TransportiPhone::GetResult() const
{
    // The status goes first: a timeout after a 404 still gives kWebErrorGenericHttpError.
    return GetResponseCode() >= 400 ? kWebErrorGenericHttpError : m_Error.load();
}

int64_t TransportiPhone::GetResponseCode() const
{
    return m_Response != nullptr ? m_Response->GetStatus() : 0;
}

void TransportiPhone::Cancel(TrelmWebRequestError code)
{
    // The first cancel wins; a second one changes neither the error nor the session.
    if (m_Aborted.exchange(true))
        return;
    m_Error = code;
    {
        std::lock_guard hold(m_SessionLock);
        if (m_Session != nullptr)
            GetPlatformHooks().webRequests.cancel(m_Session);
    }
    // Called with the lock released, since the completion may destroy the transport and Close
    // takes the same lock.
    Complete();
}

void TransportiPhone::Complete()
{
    bool pending = true;
    // Cancel and the platform's end can arrive on different threads; the exchange lets one through
    // for each Send.
    if (!m_CompletionPending.compare_exchange_strong(pending, false))
        return;
    if (t_Operating == this)
    {
        m_CompletionDeferred = true;
        return;
    }
    // The request may destroy this transport inside: nothing of it is touched after.
    if (m_Completion != nullptr)
        m_Completion->OnTransportComplete(m_Error.load());
}

void TransportiPhone::ReportDeferredCompletion()
{
    if (!m_CompletionDeferred)
        return;
    // Cleared before the report, after which the transport may be gone.
    m_CompletionDeferred = false;
    if (m_Completion != nullptr)
        m_Completion->OnTransportComplete(m_Error.load());
}

// The clock is read only when a callback asks, and a true result has already cancelled the
// request. Started at 10.0 with 1.5 s, it is false at 11.4 and true at 11.5; a timeout of 0
// doesn't expire here.
bool TransportiPhone::TimedOut()
{
    if (m_Timeout <= 0 || PlatformSecondsSinceStartup() - m_StartTime < m_Timeout)
        return false;
    Cancel(kWebErrorTimeout);
    return true;
}

void TransportiPhone::OnResponseStatus(int32_t status)
{
    if (m_Aborted)
        return;
    if (m_Response != nullptr)
        m_Response->SetStatus(status);
    if (status >= 400)
    {
        TrelmWebRequestError none = kWebErrorOK;
        // Keeps the first error: a platform error after a 404 does not replace it.
        m_Error.compare_exchange_strong(none, kWebErrorGenericHttpError);
    }
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    if (m_Aborted || TimedOut())
        return;
    // Without replace, a header sent twice is joined: "a" and "b" are stored as "a,b".
    if (m_Response != nullptr)
        m_Response->GetHeaders().Set(name, value, false);
}

void TransportiPhone::OnResponseHeadersDone(int32_t expectedLength)
{
    if (m_Aborted || TimedOut())
        return;
    if (m_DownloadHandler != nullptr && m_Response != nullptr)
    {
        m_DownloadHandler->SetHeadersReceived();
        m_DownloadHandler->OnHeadersReceived(m_Response->GetHeaders());
    }
    // Comes after the handler has seen the headers. A redirect to follow completes here without
    // waiting for its body; a 300 without "Location" goes on as an ordinary response.
    if (m_Response != nullptr && RedirectHelper::IsFollowableRedirect(*m_Response))
        return Complete();
    // The cast through uint32_t prevents sign extension: -1 arrives as 4294967295, not as a 64-bit
    // maximum.
    if (expectedLength != 0 && m_DownloadHandler != nullptr)
        m_DownloadHandler->ReceiveContentLength(uint64_t(uint32_t(expectedLength)));
}

void TransportiPhone::OnReceiveData(const void* bytes, int32_t length, int32_t expectedLength)
{
    if (m_Aborted || TimedOut())
        return;
    // Completion was already claimed at the headers, so the redirect's own body is kept from the
    // download handler.
    if (m_Response != nullptr && RedirectHelper::IsFollowableRedirect(*m_Response))
        return;
    if (m_DownloadHandler == nullptr || length <= 0)
        return;
    // The expected length is repeated before each block.
    m_DownloadHandler->ReceiveContentLength(uint64_t(uint32_t(expectedLength)));
    m_DownloadHandler->ReceiveData(bytes, uint32_t(length));
}

// On entry length is what the platform wants, on return what it may read: 1000 wanted and 5000
// offered gives 1000. Advancing is left to OnUploadConsumed, as the platform may take less than it
// was shown.
const uint8_t* TransportiPhone::GetUploadChunk(uint32_t& length)
{
    if (m_Aborted || TimedOut() || m_UploadHandler == nullptr)
    {
        length = 0;
        return nullptr;
    }
    uint32_t wanted = length;
    const uint8_t* bytes = m_UploadHandler->GetChunk(length);
    length = std::min(length, wanted);
    return bytes;
}

void TransportiPhone::OnUploadConsumed(uint32_t count)
{
    if (m_Aborted || m_UploadHandler == nullptr)
        return;
    m_UploadHandler->Advance(count);
}

void TransportiPhone::OnPlatformError(int64_t code)
{
    TrelmWebRequestError none = kWebErrorOK;
    // No check of m_Aborted is needed after a timeout: Cancel has stored its code, and the
    // exchange replaces nothing but kWebErrorOK.
    m_Error.compare_exchange_strong(none, MapPlatformError(code));
}

void TransportiPhone::OnPlatformComplete()
{
    // Dropped before the completion is claimed, so later data finds no handler.
    m_DownloadHandler = nullptr;
    Complete();
}

int TransportiPhone::VerifyServerCertificate(const uint8_t* der, size_t length)
{
    if (m_Aborted || m_CertificateHandler == nullptr)
        return 0;
    TLSErrorState es{kTLSErrorStateMagic, 0, 0};
    TLSCertificateList* chain = TLS::ParseCertificateList(der, length, &es);
    if (chain == nullptr)
        return 0;
    // The handler is asked only about a chain that parsed without an error; otherwise the answer
    // is 0, which the table passes on as false. The chain is freed after the call, so the handler
    // must not keep it.
    int answer = es.code == kTLSErrorNone ? m_CertificateHandler->ValidateCertificate(chain) : 0;
    TLS::FreeCertificateList(chain);
    return answer;
}

TrelmWebRequestTransport* CreateTransport(const char* url)
{
    if (IsLocalFileUrl(url))
        return TRELM_NEW(TransportVFS, kMemWebRequest)();
    return TRELM_NEW(TransportiPhone, kMemWebRequest)();
}
