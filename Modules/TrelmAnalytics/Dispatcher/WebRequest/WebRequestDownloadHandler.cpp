#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestDownloadHandler.h"

#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"

WebRequestDownloadHandler* WebRequestDownloadHandler::Create(RestDownloader& target, const TrelmWebRequest& request)
{
    return TRELM_NEW(WebRequestDownloadHandler, kMemWebRequest)(target, request);
}

void WebRequestDownloadHandler::Detach()
{
    std::lock_guard hold(m_TargetLock);
    m_Detached = true;
}

uint32_t WebRequestDownloadHandler::ReceiveData(const void* bytes, uint32_t length)
{
    std::lock_guard hold(m_TargetLock);
    if (m_Detached)
        return 0;
    m_ReceivedBytes += length;
    m_Target->Write(bytes, length);
    return length;
}

void WebRequestDownloadHandler::ReceiveContentLength(uint64_t length)
{
    std::lock_guard hold(m_TargetLock);
    if (m_Detached)
        return;
    m_ExpectedLength.store(length, std::memory_order_release);
    m_Target->OnContentLength(length);
}

void WebRequestDownloadHandler::CompleteContent()
{
    std::lock_guard hold(m_TargetLock);
    if (m_Detached)
        return;
    m_Complete = true;
    const int64_t code = m_Request->GetResponseCode();
    m_Target->SetStatusCode(code > 0 && code <= 0xFFFFFFFF ? uint32_t(code) : 0);
    m_Target->OnComplete();
}

float WebRequestDownloadHandler::GetProgress() const
{
    if (m_Complete)
        return 1.0f;
    const uint64_t expected = m_ExpectedLength.load(std::memory_order_acquire);
    if (expected != 0)
        return float(double(m_ReceivedBytes) / double(expected));
    return 0.5f;
}

void WebRequestDownloadHandler::OnAbort()
{
    std::lock_guard hold(m_TargetLock);
    if (m_Detached || m_AbortTold.exchange(true, std::memory_order_acq_rel))
        return;
    m_Target->OnAbort();
}
