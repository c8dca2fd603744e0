/*
 * Runs one web request at a time for a client that can be used again. Get and Post go through
 * Start, which has CreateRequest let go of the old request and build the next one with its
 * handlers, then sets the method and hands over to Send. The new pointer is stored in m_Request
 * only after both handlers are attached, so a reader that loads it finds a fully set up request.
 * The bool results report failure: true means that nothing was started.
 */
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestRestClient.h"

#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestDownloadHandler.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestUploadHandler.h"
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"

#include <cstring>

WebRequestRestClient::WebRequestRestClient()
    : m_ContentType(kMemCloudService)
{
}

WebRequestRestClient::~WebRequestRestClient()
{
    Release();
}

WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    // Also while the downloader hears the end: the request is done only after that notice.
    const bool ended = request != nullptr && (request->IsDone() || (m_DownloadHandler != nullptr && m_DownloadHandler->IsDone()));
    // Copied once and then served from m_ResponseHeaders, so the headers can still be read after
    // the request has been released.
    if (ended && m_ResponseHeaders.size() == 0)
        request->CopyFirstResponseHeaders(m_ResponseHeaders);
    return m_ResponseHeaders;
}

void WebRequestRestClient::SetRequestHeader(const char* name, const char* value)
{
    // The match is case-sensitive while the header itself is stored below in any spelling. After
    // "Content-Type" and then "content-type", m_ContentType still holds the first value.
    if (std::strcmp(name, "Content-Type") == 0)
        m_ContentType.assign(value);
    RestClient::SetRequestHeader(name, value);
}

void WebRequestRestClient::Release()
{
    std::lock_guard hold(m_RequestLock);
    // The exchange empties m_Request before the reference is dropped, so a nested or second
    // Release finds null and cannot drop the same reference twice.
    if (TrelmWebRequest* request = m_Request.exchange(nullptr, std::memory_order_acq_rel))
        TrelmWebRequest::Release(request);
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Release();
        m_UploadHandler = nullptr;
    }
    if (m_DownloadHandler != nullptr)
    {
        m_DownloadHandler->Detach();
        m_DownloadHandler->Release();
        m_DownloadHandler = nullptr;
    }
}

bool WebRequestRestClient::CreateRequest()
{
    Release();
    // Release keeps the old status readable; it is cleared here so that GetResponseCode asks the
    // new request instead of answering from the cache.
    m_ResponseCode = 0;
    TrelmWebRequest* request = TrelmWebRequest::Create();
    if (request == nullptr)
        return false;
    request->SetUrl(m_Url.c_str());
    if (m_RedirectLimit >= 0)
        request->SetRedirectLimit(m_RedirectLimit);
    if (m_UploadData != nullptr && m_UploadSize != 0)
    {
        m_UploadHandler = WebRequestUploadHandler::Create(m_UploadData, m_UploadSize);
        if (m_UploadHandler == nullptr)
        {
            // The request is still only in the local variable, where the client's own Release
            // cannot reach it, so it has to be released by hand on each failure path.
            TrelmWebRequest::Release(request);
            return false;
        }
        m_UploadHandler->SetContentType(m_ContentType.c_str(), m_ContentType.size());
    }
    if (m_Downloader != nullptr)
    {
        m_DownloadHandler = WebRequestDownloadHandler::Create(*m_Downloader, *request);
        if (m_DownloadHandler == nullptr)
        {
            TrelmWebRequest::Release(request);
            // Drops the upload handler that may have been made just above.
            Release();
            return false;
        }
    }
    request->SetUploadHandler(m_UploadHandler);
    request->SetDownloadHandler(m_DownloadHandler);
    std::lock_guard hold(m_RequestLock);
    m_Request.store(request, std::memory_order_release);
    return true;
}

bool WebRequestRestClient::Start(int32_t method)
{
    if (!CreateRequest())
        return true;
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    request->SetMethod(method);
    return Send();
}

bool WebRequestRestClient::Get()
{
    return Start(kWebRequestGet);
}

bool WebRequestRestClient::Post()
{
    return Start(kWebRequestPost);
}

bool WebRequestRestClient::Send()
{
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    if (request == nullptr)
        return true;
    // Headers are handed over only before the request has begun.
    if (request->GetState() == kWebRequestCreated)
        for (const HeaderHelper::Header& header : m_RequestHeaders)
            request->SetRequestHeader(header.name.c_str(), header.value.c_str()); // a refused header is left out
    return request->Begin() != kWebErrorOK;
}

bool WebRequestRestClient::IsDone() const
{
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    return request != nullptr && request->IsDone();
}

void WebRequestRestClient::Abort()
{
    std::lock_guard hold(m_RequestLock);
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    if (request == nullptr)
        return;
    if (request->GetState() == kWebRequestSending)
        request->Abort();
    // Runs for a finished request too, so after Abort the client holds no request and IsDone
    // answers false.
    Release();
}

uint32_t WebRequestRestClient::GetResponseCode()
{
    TrelmWebRequest* request = m_Request.load(std::memory_order_acquire);
    if (m_ResponseCode != 0 || request == nullptr)
        return m_ResponseCode;
    const int64_t code = request->GetResponseCode();
    // Anything outside 1 to 0xFFFFFFFF reads as 0: 200 stays 200, -1 becomes 0. As 0 also means
    // "not known yet", it is not cached and the next call asks again.
    m_ResponseCode = code > 0 && code <= 0xFFFFFFFF ? uint32_t(code) : 0;
    return m_ResponseCode;
}
