#pragma once
// An HTTP(S) request: configured while Created, sent once, redirects followed by itself, ended
// in Done, NetworkError or HttpError with a result code. Its work runs as a stack of steps on
// the background job queue's workers, one run at a time under the step lock; the transport
// reports from the platform's threads. Reference-counted: Begin holds a reference until the
// steps run out, so a request released by its creator while sending completes.
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Modules/TrelmWebRequest/Public/RedirectHelper.h"
#include "Modules/TrelmWebRequest/Public/StatusHelper.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestTransport.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CertificateHandler;
class DownloadHandler;
class TrelmWebRequestAsyncOperation;
class UploadHandler;

enum WebRequestState : int32_t
{
    kWebRequestCreated = 1,
    kWebRequestSending = 2,
    kWebRequestDone = 3,
    kWebRequestNetworkError = 4,
    kWebRequestHttpError = 5,
};

// Resolves a redirect's Location against the URL it answered: true with the new URL, false
// after logging why it could not. The script API installs WebRequestUtils.RedirectTo.
using WebRequestRedirectResolver = bool (*)(const char* url, const char* location, core::string& resolved);

class TrelmWebRequest : public WebRequestCompletion
{
public:
    // A new request (the caller's reference), registered with the manager.
    static TrelmWebRequest* Create();
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero: aborted, unregistered, freed. Any thread.
    static void Release(TrelmWebRequest* request);

    // Configuration: kWebErrorCannotModifyRequest outside Created, nothing changed.
    TrelmWebRequestError SetUrl(const char* url);
    TrelmWebRequestError SetMethod(int32_t method);
    TrelmWebRequestError SetCustomMethod(const char* method);
    TrelmWebRequestError SetChunkedTransfer(bool chunked);
    TrelmWebRequestError SetRequestHeader(const char* name, const char* value);
    // The request holds one reference on the handler (null detaches).
    TrelmWebRequestError SetUploadHandler(UploadHandler* handler);
    TrelmWebRequestError SetDownloadHandler(DownloadHandler* handler);
    TrelmWebRequestError SetRedirectLimit(int32_t limit);

    // kWebErrorAlreadySent outside Created; an earlier Abort: its result, state NetworkError.
    virtual TrelmWebRequestError Begin();
    // The script path's begin: the operation (the caller's reference), completed on the main
    // thread after the request's last step; or null with the script exception's message set
    // (left empty for a request aborted before, which begins silently).
    TrelmWebRequestAsyncOperation* BeginWebRequest(core::string& exceptionMessage);
    // Any thread, any state: the result becomes kWebErrorAborted unless it is an error already.
    virtual void Abort();
    // 1 once finished.
    virtual float GetDownloadProgress() const;
    virtual uint64_t GetDownloadedBytes() const;
    virtual float GetUploadProgress() const;
    virtual uint64_t GetUploadedBytes() const;

    WebRequestState GetState() const { return m_State.load(); }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    TrelmWebRequestError GetResult() const { return TrelmWebRequestError(m_Result.load()); }
    // The last response's status, 0 before one.
    int64_t GetResponseCode() const;
    core::string GetUrl() const;
    int32_t GetMethod() const { return m_Method; }
    const core::string& GetCustomMethod() const { return m_CustomMethod; }
    int32_t GetRedirectLimit() const { return m_Redirects.GetRedirectLimit(); }
    // The last response's value of the header, null when none. After the request finished.
    const core::string* GetResponseHeader(const char* name) const;
    // The first response's headers (after a redirect, the redirect's own) into headers, each
    // replacing one of its name; nothing before a response.
    void CopyFirstResponseHeaders(HeaderHelper& headers) const;
    const HeaderHelper& GetRequestHeaders() const { return m_Headers; }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }

    static void SetRedirectResolver(WebRequestRedirectResolver resolver);

    // The transport's one report per transmission. Any thread.
    void OnTransportComplete(TrelmWebRequestError code) override;

    // Made by Create and ended by Release only (the allocator needs them public).
    TrelmWebRequest();
    virtual ~TrelmWebRequest();

protected:
    // A new transport for the current URL.
    virtual TrelmWebRequestTransport* CreateTransport();

private:
    using Step = void (*)(TrelmWebRequest& request);

    // The first error sticks: code replaces the result only while that is a success.
    TrelmWebRequestError StoreResult(TrelmWebRequestError code);
    bool Failed() const { return m_Result.load() >= kWebErrorUnknown; }
    // Callers hold m_StepLock.
    void Push(Step step) { m_Steps.push_back(step); }
    void ScheduleRun();
    static void RunSteps(void* request);
    static void AddDefaultHeaders(TrelmWebRequest& request);
    static void SendStep(TrelmWebRequest& request);
    static void OnRedirect(TrelmWebRequest& request);
    static void FinishStep(TrelmWebRequest& request);
    static void Finalize(TrelmWebRequest& request);
    static void CompleteContentOnMainThread(void* request);
    static void ResolveRedirectJob(void* request);
    static void CompleteOperation(void* operation);
    // The transport's report, then the steps it resumes.
    static void ApplyTransportCompletion(void* request);
    TrelmWebRequestError OnResponseComplete();
    StatusHelper* LastResponse() { return m_Responses.empty() ? nullptr : m_Responses.back().get(); }

    std::atomic<int32_t> m_RefCount{1};
    std::atomic<TrelmWebRequestTransport*> m_Transport{nullptr};
    RedirectHelper m_Redirects;
    HeaderHelper m_Headers;
    std::vector<std::unique_ptr<StatusHelper>> m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_Url;
    int32_t m_Method = kWebRequestGet;
    core::string m_CustomMethod;
    std::atomic<int64_t> m_Result{kWebErrorOK};
    std::atomic<WebRequestState> m_State{kWebRequestCreated};
    std::vector<Step> m_Steps; // a null entry pauses the chain
    std::atomic<TrelmWebRequestError> m_TransportCompletion{kWebErrorOK}; // until its job applies it
    TrelmWebRequestAsyncOperation* m_AsyncOperation = nullptr; // one reference, until Finalize
    mutable std::recursive_mutex m_StepLock;
    uint64_t m_TimeoutMs = 0; // the platform's own silence timeout ends a stalled connection
    bool m_ChunkedTransfer = false;
};
