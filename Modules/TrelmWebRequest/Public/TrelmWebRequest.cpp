/*
 * Drives a request from Created to a finished state as a stack of step functions, popped last in,
 * first out, under m_StepLock. Begin stacks header setup, sending and finishing; with an
 * asynchronous transport SendStep also pushes a null entry, which pauses the chain until
 * ApplyTransportCompletion resumes it. A followable redirect stacks another send above the finish
 * step and pauses until the main thread has resolved the new URL. The steps share m_Result with
 * Abort, which takes no lock; once it holds an error, sending is skipped and the chain falls
 * through to the finish.
 */
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"

#include "Modules/TrelmWebRequest/Public/CertificateHandler.h"
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Modules/TrelmWebRequest/Public/RequestHeaderValidation.h"
#include "Modules/TrelmWebRequest/Public/TransportiPhone.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestAsyncOperation.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Modules/TrelmWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#define TRELM_LOG_SOURCE "Modules/TrelmWebRequest/Public/Prototypes/TrelmWebRequestProto"

namespace
{
// Shared by all requests and null until SetRedirectResolver is called. ResolveRedirectJob loads it
// once per redirect, so a change applies from the next redirect on.
std::atomic<WebRequestRedirectResolver> s_RedirectResolver{nullptr};

// Moves a counted reference into a handler field. The new handler gains its reference before the
// old one loses its own, so passing the handler already held cannot free it midway. Null just
// drops the old one.
template<typename Handler> void Hold(Handler*& field, Handler* handler)
{
    if (handler != nullptr)
        handler->AddRef();
    Handler* old = field;
    field = handler;
    if (old != nullptr)
        old->Release();
}
} // namespace

TrelmWebRequest* TrelmWebRequest::Create()
{
    TrelmWebRequest* request = TRELM_NEW(TrelmWebRequest, kMemWebRequest)();
    GetTrelmWebRequestManager().CreateRequest(request);
    return request;
}

TrelmWebRequest::TrelmWebRequest()
{
    m_Redirects.SetRedirectLimit(RedirectHelper::kDefaultRedirectLimit);
}

// Runs from Release once no reference is left, so no step or job can still be using the handlers
// and the transport given up here.
TrelmWebRequest::~TrelmWebRequest()
{
    GetTrelmWebRequestManager().RemoveRequest(this);
    Hold(m_UploadHandler, static_cast<UploadHandler*>(nullptr));
    Hold(m_DownloadHandler, static_cast<DownloadHandler*>(nullptr));
    Hold(m_CertificateHandler, static_cast<CertificateHandler*>(nullptr));
    if (TrelmWebRequestTransport* transport = m_Transport.exchange(nullptr))
        TRELM_DELETE(transport, kMemWebRequest);
}

void TrelmWebRequest::Release(TrelmWebRequest* request)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes writes from threads that released earlier visible to the one
    // that deletes.
    if (request == nullptr || request->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Aborting before the delete lets the virtual call still reach a derived class, and tells the
    // download handler of a request that was never sent.
    request->Abort();
    TRELM_DELETE(request, kMemWebRequest);
}

void TrelmWebRequest::SetRedirectResolver(WebRequestRedirectResolver resolver)
{
    s_RedirectResolver = resolver;
}

TrelmWebRequestTransport* TrelmWebRequest::CreateTransport()
{
    return ::CreateTransport(m_Url.c_str());
}

// Returns what m_Result holds afterwards, which need not be code: with kWebErrorAborted stored,
// StoreResult(kWebErrorOK) changes nothing and returns kWebErrorAborted. A failed exchange reloads
// expected, so the loop tests again whether an error has arrived from another thread.
TrelmWebRequestError TrelmWebRequest::StoreResult(TrelmWebRequestError code)
{
    int64_t expected = m_Result.load();
    while (expected < kWebErrorUnknown && !m_Result.compare_exchange_weak(expected, code))
    {
    }
    return TrelmWebRequestError(m_Result.load());
}

// Returns from the function that uses it, so it has to stand before the first change. The steps
// read the configuration without expecting it to move, which holds because the setters refuse from
// Sending on.
#define TRELM_REQUIRE_CREATED()                 \
    if (GetState() != kWebRequestCreated)       \
        return kWebErrorCannotModifyRequest

TrelmWebRequestError TrelmWebRequest::SetUrl(const char* url)
{
    TRELM_REQUIRE_CREATED();
    m_Url = url != nullptr ? url : "";
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetMethod(int32_t method)
{
    TRELM_REQUIRE_CREATED();
    m_Method = method;
    m_CustomMethod = "";
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetCustomMethod(const char* method)
{
    TRELM_REQUIRE_CREATED();
    m_CustomMethod = method != nullptr ? method : "";
    // The transport is given both the method number and the text, so the two are set together here
    // and in SetMethod.
    m_Method = kWebRequestCustom;
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetChunkedTransfer(bool chunked)
{
    TRELM_REQUIRE_CREATED();
    m_ChunkedTransfer = chunked;
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetRequestHeader(const char* name, const char* value)
{
    TRELM_REQUIRE_CREATED();
    // A null name or value is validated as an empty string, and the validator's verdict goes back
    // to the caller unchanged.
    return ValidateRequestHeader(m_Headers, name != nullptr ? name : "", value != nullptr ? value : "", true);
}

TrelmWebRequestError TrelmWebRequest::SetUploadHandler(UploadHandler* handler)
{
    TRELM_REQUIRE_CREATED();
    if (handler != m_UploadHandler)
        Hold(m_UploadHandler, handler);
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    TRELM_REQUIRE_CREATED();
    if (handler != m_DownloadHandler)
        Hold(m_DownloadHandler, handler);
    return kWebErrorOK;
}

TrelmWebRequestError TrelmWebRequest::SetRedirectLimit(int32_t limit)
{
    TRELM_REQUIRE_CREATED();
    return m_Redirects.SetRedirectLimit(limit);
}

int64_t TrelmWebRequest::GetResponseCode() const
{
    // SendStep appends to m_Responses on a worker thread, so readers on other threads need the
    // lock. It is recursive, so a step that already holds it may call these getters too.
    std::lock_guard hold(m_StepLock);
    return m_Responses.empty() ? 0 : m_Responses.back()->GetStatus();
}

core::string TrelmWebRequest::GetUrl() const
{
    std::lock_guard hold(m_StepLock);
    return m_Url;
}

const core::string* TrelmWebRequest::GetResponseHeader(const char* name) const
{
    std::lock_guard hold(m_StepLock);
    // The pointer leads into the stored response and outlives the lock taken here, hence the rule
    // to call this after the request finished.
    return m_Responses.empty() ? nullptr : m_Responses.back()->GetHeaders().Find(name);
}

void TrelmWebRequest::CopyFirstResponseHeaders(HeaderHelper& headers) const
{
    std::lock_guard hold(m_StepLock);
    if (m_Responses.empty())
        return;
    for (const HeaderHelper::Header& header : m_Responses.front()->GetHeaders())
        headers.Set(std::string_view(header.name.c_str(), header.name.size()), std::string_view(header.value.c_str(), header.value.size()), true);
}

TrelmWebRequestError TrelmWebRequest::Begin()
{
    if (GetState() != kWebRequestCreated)
        return kWebErrorAlreadySent;
    // An Abort before Begin lands here: nothing is scheduled, the operation's reference is dropped
    // and the request goes straight to a finished state.
    if (Failed())
    {
        SharedObject::Release(m_AsyncOperation);
        m_State = GetResult() == kWebErrorGenericHttpError ? kWebRequestHttpError : kWebRequestNetworkError;
        return GetResult();
    }
    {
        std::lock_guard hold(m_StepLock);
        // Pushed in reverse, as the stack pops from the back: AddDefaultHeaders runs first, then
        // SendStep, then FinishStep.
        Push(&FinishStep);
        Push(&SendStep);
        Push(&AddDefaultHeaders);
    }
    m_State = kWebRequestSending;
    // The chain's own reference. It must exist before the job is scheduled, because a worker could
    // run all steps and release it before this function returns.
    AddRef();
    ScheduleRun();
    return kWebErrorOK;
}

TrelmWebRequestAsyncOperation* TrelmWebRequest::BeginWebRequest(core::string& exceptionMessage)
{
    if (GetState() != kWebRequestCreated)
    {
        exceptionMessage = "TrelmWebRequest has already been sent; cannot begin sending the request again";
        return nullptr;
    }
    TrelmWebRequestAsyncOperation* operation = TRELM_NEW(TrelmWebRequestAsyncOperation, kMemWebRequest)(this);
    // Two references are needed: one for m_AsyncOperation, which Finalize passes on to the
    // completion job, and one for the caller.
    operation->AddRef();
    m_AsyncOperation = operation;
    TrelmWebRequestError code = Begin();
    if (code < kWebErrorUnknown)
        return operation;
    // Begin let go of the field's reference; this one goes too.
    SharedObject::Release(operation);
    if (code != kWebErrorAborted)
        exceptionMessage = GetWebErrorString(code);
    return nullptr;
}

void TrelmWebRequest::ScheduleRun()
{
    GetBackgroundJobQueue()->ScheduleJob(&RunSteps, this);
}

// Runs steps until a null entry or the end of the stack. With an asynchronous transport the first
// run leaves just FinishStep behind: SendStep pushes null, the loop pops it and stops, and the run
// after the transport's report goes on from there.
void TrelmWebRequest::RunSteps(void* data)
{
    TrelmWebRequest& request = *static_cast<TrelmWebRequest*>(data);
    bool emptied = false;
    {
        std::lock_guard hold(request.m_StepLock);
        while (!request.m_Steps.empty())
        {
            // Popped before it is called, since a step may push entries of its own and those have
            // to come out next.
            Step step = request.m_Steps.back();
            request.m_Steps.pop_back();
            if (step == nullptr)
                break;
            step(request);
        }
        // Read under the lock but acted on after it: Release may delete the request, and the mutex
        // with it, so the guard must be gone by then.
        emptied = request.m_Steps.empty();
    }
    // Only the run that empties the stack drops the chain's reference: a paused chain keeps it.
    if (emptied)
        Release(&request);
}

void TrelmWebRequest::AddDefaultHeaders(TrelmWebRequest& request)
{
    if (request.Failed())
        return;
    if (request.m_UploadHandler != nullptr)
    {
        request.m_UploadHandler->Rewind();
        // A Content-Type set by the caller wins; otherwise the upload handler's type is used, or
        // the default if it has none.
        if (request.m_Headers.Find("Content-Type") == nullptr)
        {
            const core::string& type = request.m_UploadHandler->GetContentType();
            request.m_Headers.Set("Content-Type", type.empty() ? kWebRequestDefaultContentType : type.c_str(), true);
        }
    }
    request.m_Headers.Set(kWebRequestVersionHeader, kWebRequestVersion, true);
    if (request.Failed())
        return;
    if (request.m_DownloadHandler != nullptr)
    {
        // The handler is started before a transport exists, so its refusal ends the request
        // without anything being sent.
        TrelmWebRequestError started = request.m_DownloadHandler->OnStart();
        if (started != kWebErrorOK)
        {
            request.StoreResult(started);
            return;
        }
    }
    TrelmWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr)
    {
        transport = request.CreateTransport();
        request.m_Transport.store(transport, std::memory_order_release);
        // Tested again after the store: an Abort that came while m_Transport was still null set
        // the result but had no transport to stop.
        if (request.Failed())
            transport->Abort();
    }
    request.StoreResult(transport->GetError());
}

// Starts one transmission, the first or the one after a redirect. It does nothing once a result
// other than kWebErrorOK is stored or the last response is final; the loop then goes on to
// FinishStep.
void TrelmWebRequest::SendStep(TrelmWebRequest& request)
{
    StatusHelper* last = request.LastResponse();
    if (request.m_Result.load() != kWebErrorOK || (last != nullptr && last->IsFinal()))
        return;
    TrelmWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (request.m_UploadHandler != nullptr)
        request.m_UploadHandler->Rewind();
    // The body travels again only after a 307.
    bool withBody = last == nullptr || !RedirectHelper::IsFollowableRedirect(*last) || last->GetStatus() == 307;
    // Each transmission gets its own response, added before Send because the transport fills it
    // through params.response. The unique_ptr keeps that address valid when the vector grows.
    request.m_Responses.push_back(std::make_unique<StatusHelper>());
    WebRequestSendParams params;
    params.url = request.m_Url;
    params.timeoutMs = request.m_TimeoutMs;
    params.method = request.m_Method;
    params.customMethod = request.m_CustomMethod;
    params.chunked = request.m_ChunkedTransfer ? 1 : 0;
    params.headers = &request.m_Headers;
    params.uploadHandler = withBody ? request.m_UploadHandler : nullptr;
    params.downloadHandler = request.m_DownloadHandler;
    params.response = request.m_Responses.back().get();
    params.certificateHandler = request.m_CertificateHandler;
    params.request = &request;
    params.completion = &request;
    TrelmWebRequestError sent = transport->Send(params);
    const bool synchronous = transport->IsSynchronous();
    request.StoreResult(sent);
    // An asynchronous transport is judged by Send's own code alone. If an Abort set m_Result
    // meanwhile, the accepted transmission still reports its completion, so the chain has to pause
    // for it; going on would let the request finish and be freed before that job runs.
    TrelmWebRequestError effective = synchronous ? request.GetResult() : sent;
    if (effective >= kWebErrorUnknown)
    {
        request.m_Responses.back()->SetStatus(transport->GetResponseCode());
        return;
    }
    if (synchronous)
        request.StoreResult(request.OnResponseComplete());
    else
        request.Push(nullptr);
}

void TrelmWebRequest::OnTransportComplete(TrelmWebRequestError code)
{
    // Applied by a job, not here: the platform reports from inside its call into the transport,
    // holding its session's lock, which the steps take (making and ending sessions) under
    // m_StepLock. The paused chain keeps the request alive until the job runs.
    m_TransportCompletion.store(code);
    GetBackgroundJobQueue()->ScheduleJob(&ApplyTransportCompletion, this);
}

// Turns the transport's report into a result and resumes the chain. The merged result decides, not
// the reported code: after an Abort, a transmission reported as successful is not examined and no
// redirect is followed.
void TrelmWebRequest::ApplyTransportCompletion(void* data)
{
    TrelmWebRequest& request = *static_cast<TrelmWebRequest*>(data);
    {
        std::lock_guard hold(request.m_StepLock);
        if (request.StoreResult(request.m_TransportCompletion.load()) >= kWebErrorUnknown)
        {
            if (StatusHelper* last = request.LastResponse())
                last->SetStatus(request.m_Transport.load()->GetResponseCode());
        }
        else
            request.StoreResult(request.OnResponseComplete());
    }
    // Called outside the lock's scope, because this run may drop the last reference and delete the
    // request together with its mutex.
    RunSteps(data);
}

// Judges a response that arrived without a transport error. One that is no followable redirect
// ends in the transport's result, so a 404 gives kWebErrorGenericHttpError. A redirect is counted
// against the limit before its Location is looked for; with either check failed nothing is pushed,
// and FinishStep comes next.
TrelmWebRequestError TrelmWebRequest::OnResponseComplete()
{
    TrelmWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire);
    StatusHelper& last = *LastResponse();
    last.SetStatus(transport->GetResponseCode());
    if (!RedirectHelper::IsFollowableRedirect(last))
        return transport->GetResult();
    TrelmWebRequestError counted = m_Redirects.CountRedirect(last.GetStatus());
    if (counted >= kWebErrorUnknown)
        return counted;
    if (last.GetHeaders().Find("Location") == nullptr)
        return kWebErrorInvalidRedirect;
    // Popped in the order null, OnRedirect, SendStep. Two runs follow, the current one and the one
    // ResolveRedirectJob schedules: the first to get the lock takes the null, the second runs the
    // steps. The job stores the URL before scheduling its run, so the steps see it either way.
    Push(&SendStep);
    Push(&OnRedirect);
    Push(nullptr);
    // Without a script domain the resolution runs on the main thread.
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&ResolveRedirectJob, this);
    return kWebErrorOK;
}

// Runs while the chain is paused, whose reference keeps the request alive. The URL and Location
// are copied out so that the resolver, which may run script code, is called without m_StepLock
// held.
void TrelmWebRequest::ResolveRedirectJob(void* data)
{
    TrelmWebRequest& request = *static_cast<TrelmWebRequest*>(data);
    core::string url, location;
    {
        std::lock_guard hold(request.m_StepLock);
        url = request.m_Url;
        const core::string* found = request.LastResponse()->GetHeaders().Find("Location");
        location = found != nullptr ? *found : core::string();
    }
    core::string resolved;
    WebRequestRedirectResolver resolver = s_RedirectResolver.load();
    if (resolver == nullptr)
        TRELM_ERROR("TrelmWebRequest redirect failed: no redirect resolver is installed");
    if (resolver == nullptr || !resolver(url.c_str(), location.c_str(), resolved))
        resolved = "";
    {
        std::lock_guard hold(request.m_StepLock);
        request.m_Url = resolved;
    }
    // Scheduled after a failed resolution as well; otherwise the chain would stay paused and its
    // reference would never be dropped.
    request.ScheduleRun();
}

void TrelmWebRequest::OnRedirect(TrelmWebRequest& request)
{
    StatusHelper& last = *request.LastResponse();
    if (IsRedirectToGet(last.GetStatus()))
    {
        // The change is kept for the rest of the request, so later redirects start from GET too.
        request.m_Method = kWebRequestGet;
        if (request.m_DownloadHandler == nullptr)
            TRELM_WARNING_AT_LINE(211, 0, "Redirect to %s expects a GET, but DownloadHandler is not set", request.m_Url.c_str());
    }
    // An error the transport met while the URL was being resolved is stored here, which makes the
    // SendStep that follows return at once.
    request.StoreResult(request.m_Transport.load()->GetResult());
}

// Closes the transport and lets the download handler complete or abort its content before the
// final state is set. It is the bottom entry of the stack, so it runs once, after the last
// transmission.
void TrelmWebRequest::FinishStep(TrelmWebRequest& request)
{
    if (TrelmWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire))
    {
        if (request.m_Result.load() <= kWebErrorOKCached)
            transport->Stop();
        transport->Close();
    }
    if (DownloadHandler* handler = request.m_DownloadHandler)
    {
        // The step lock is held during this wait, so whatever makes the handler idle must not need
        // that lock.
        while (handler->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (request.Failed())
        {
            // An Abort told it already: once is enough.
            if (!handler->IsAborted())
                handler->OnAbort();
        }
        else
        {
            handler->PrepareCompleteContent();
            if (handler->NeedsMainThreadCompletion())
            {
                // Finalize lies under the null: this run stops at the pause, and the run scheduled
                // by CompleteContentOnMainThread executes it and drops the chain's reference.
                request.Push(&Finalize);
                request.Push(nullptr);
                GetBackgroundJobQueue()->ScheduleMainThreadJob(&CompleteContentOnMainThread, &request);
                return;
            }
            handler->CompleteContent();
        }
    }
    Finalize(request);
}

void TrelmWebRequest::CompleteContentOnMainThread(void* data)
{
    TrelmWebRequest& request = *static_cast<TrelmWebRequest*>(data);
    request.m_DownloadHandler->CompleteContent();
    request.ScheduleRun();
}

void TrelmWebRequest::Finalize(TrelmWebRequest& request)
{
    // Content can fail to complete after a good transmission. The handler's code counts only if no
    // error is stored yet.
    if (request.m_DownloadHandler != nullptr)
        request.StoreResult(request.m_DownloadHandler->GetErrorCode());
    TrelmWebRequestError result = request.GetResult();
    // Set before the completion is scheduled, so the operation reports done by the time its
    // callbacks run. For example, a 404 ends in kWebRequestHttpError and an abort in
    // kWebRequestNetworkError.
    request.m_State = result < kWebErrorUnknown ? kWebRequestDone : result == kWebErrorGenericHttpError ? kWebRequestHttpError : kWebRequestNetworkError;
    // The field's reference passes to the job, and CompleteOperation releases it.
    if (TrelmWebRequestAsyncOperation* operation = std::exchange(request.m_AsyncOperation, nullptr))
        GetBackgroundJobQueue()->ScheduleMainThreadJob(&CompleteOperation, operation);
}

void TrelmWebRequest::CompleteOperation(void* data)
{
    auto* operation = static_cast<TrelmWebRequestAsyncOperation*>(data);
    operation->InvokeCompletion();
    SharedObject::Release(operation);
}

// Takes no step lock, so it does not wait for a running step. Setting the result is enough to make
// the steps skip sending; the transport is told as well, to end a transmission under way.
void TrelmWebRequest::Abort()
{
    int64_t old = m_Result.load();
    // Afterwards old holds the value found before this call: a success that was replaced, or the
    // error that was left in place.
    while (old <= kWebErrorOKCached && !m_Result.compare_exchange_weak(old, kWebErrorAborted))
    {
    }
    WebRequestState state = GetState();
    if (state == kWebRequestSending)
        if (TrelmWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire))
            transport->Abort();
    // The test on old keeps a second Abort from notifying the handler again. A finished request
    // does not notify it at all.
    if ((state == kWebRequestCreated || state == kWebRequestSending) && old != kWebErrorAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

float TrelmWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t TrelmWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

float TrelmWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t TrelmWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetPosition() : 0;
}
