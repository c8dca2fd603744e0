/*
 * Passes a web request's response events on to a RestDownloader until the owner detaches it. Each
 * forwarding method opens a TargetCall, which refuses entry after Detach and otherwise counts the
 * call until it returns. Detach closes the entrance and waits for that count to fall, leaving out
 * calls on its own thread.
 */
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestDownloadHandler.h"

#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <utility>

// One call into the target, counted while it runs; none starts once detached. This thread's
// calls form a chain, so a detach from inside one does not wait for itself.
class WebRequestDownloadHandler::TargetCall
{
public:
    explicit TargetCall(WebRequestDownloadHandler& handler) : m_Handler(handler)
    {
        // Checking m_Detached and raising m_Calls under one lock leaves no gap in which Detach
        // could miss a call about to enter.
        std::lock_guard hold(handler.m_CallLock);
        m_Entered = !handler.m_Detached;
        if (!m_Entered)
            return;
        ++handler.m_Calls;
        m_Outer = std::exchange(t_Innermost, this);
    }
    ~TargetCall()
    {
        if (!m_Entered)
            return;
        t_Innermost = m_Outer;
        std::lock_guard hold(m_Handler.m_CallLock);
        if (--m_Handler.m_Calls == 0)
            m_Handler.m_CallsEnded.notify_all();
    }
    TargetCall(const TargetCall&) = delete;
    TargetCall& operator=(const TargetCall&) = delete;

    explicit operator bool() const { return m_Entered; }

    // This thread's calls into handler's target now.
    static int OnThisThread(const WebRequestDownloadHandler& handler)
    {
        int calls = 0;
        // Calls can nest across handlers, so only the links that belong to this handler count.
        for (const TargetCall* call = t_Innermost; call != nullptr; call = call->m_Outer)
            calls += &call->m_Handler == &handler ? 1 : 0;
        return calls;
    }

private:
    static thread_local const TargetCall* t_Innermost;

    WebRequestDownloadHandler& m_Handler;
    const TargetCall* m_Outer = nullptr;
    bool m_Entered = false;
};

thread_local const WebRequestDownloadHandler::TargetCall* WebRequestDownloadHandler::TargetCall::t_Innermost = nullptr;

WebRequestDownloadHandler* WebRequestDownloadHandler::Create(RestDownloader& target, const TrelmWebRequest& request)
{
    return TRELM_NEW(WebRequestDownloadHandler, kMemWebRequest)(target, request);
}

void WebRequestDownloadHandler::Detach()
{
    const int own = TargetCall::OnThisThread(*this);
    std::unique_lock lock(m_CallLock);
    m_Detached = true;
    // A Detach from inside CompleteContent has own = 1: with m_Calls at 1 it returns at once, with
    // 2 it waits for the other thread.
    m_CallsEnded.wait(lock, [this, own] { return m_Calls <= own; });
}

uint32_t WebRequestDownloadHandler::ReceiveData(const void* bytes, uint32_t length)
{
    const TargetCall call(*this);
    if (!call)
        return 0;
    m_ReceivedBytes += length;
    m_Target->Write(bytes, length);
    return length;
}

void WebRequestDownloadHandler::ReceiveContentLength(uint64_t length)
{
    const TargetCall call(*this);
    if (!call)
        return;
    m_ExpectedLength.store(length, std::memory_order_release);
    m_Target->OnContentLength(length);
}

void WebRequestDownloadHandler::CompleteContent()
{
    const TargetCall call(*this);
    if (!call)
        return;
    m_Complete = true;
    const int64_t code = m_Request->GetResponseCode();
    // Set before OnComplete, where RestFileDownloader reads it to decide whether to keep the file.
    // A code outside 1 to 0xFFFFFFFF becomes 0.
    m_Target->SetStatusCode(code > 0 && code <= 0xFFFFFFFF ? uint32_t(code) : 0);
    m_Target->OnComplete();
}

float WebRequestDownloadHandler::GetProgress() const
{
    if (m_Complete)
        return 1.0f;
    const uint64_t expected = m_ExpectedLength.load(std::memory_order_acquire);
    // With 5 bytes received of 20 this gives 0.25. An expected length of 0 counts as unknown.
    if (expected != 0)
        return float(double(m_ReceivedBytes) / double(expected));
    return 0.5f;
}

void WebRequestDownloadHandler::OnAbort()
{
    const TargetCall call(*this);
    // The exchange returns false only to the first caller. A detached handler stops before it and
    // leaves the flag unset.
    if (!call || m_AbortTold.exchange(true, std::memory_order_acq_rel))
        return;
    m_Target->OnAbort();
}
