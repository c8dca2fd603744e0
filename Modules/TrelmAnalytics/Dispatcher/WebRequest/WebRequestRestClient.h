#pragma once
// The REST client over engine web requests: each Get or Post releases the previous request and
// runs a new one with the client's URL, a copy of its body, its downloader and its headers
// (which travel with every later request too). Driven from the cloud job worker; Abort may also
// come from the thread that shuts the service down.
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/RestClient.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class TrelmWebRequest;
class WebRequestDownloadHandler;
class WebRequestUploadHandler;

class WebRequestRestClient : public RestClient
{
public:
    WebRequestRestClient();
    // Releases the request.
    ~WebRequestRestClient() override;

    WebRequestRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    // Once the request is done (or its download has completed): the first response's headers,
    // kept until the client goes.
    WebRequestRestHeaderMap& GetResponseHeaders() override;
    // "Content-Type" in exactly that spelling is also the body's content type.
    void SetRequestHeader(const char* name, const char* value) override;

    // Lets go of the request and the handlers (the download handler detached first).
    void Release();
    // Copies the headers into the request and begins it: true when it did not start.
    bool Send();
    // A new GET or POST: true when it could not be made or started (nothing sent then).
    bool Get();
    bool Post();
    // The request ended (done, network error or HTTP error).
    bool IsDone() const;
    // A sending request is aborted; any request released.
    void Abort();
    // The last response's status; 0 (asked again next time) before one.
    uint32_t GetResponseCode();
    // Redirects each later request follows (negative: the web request's own default).
    void SetRedirectLimit(int32_t limit) { m_RedirectLimit = limit; }
    // The body's content type: the last value set for "Content-Type" in exactly that spelling.
    const core::string& GetContentType() const { return m_ContentType; }

private:
    bool CreateRequest();
    bool Start(int32_t method);

    // One reference each. Abort may come from another thread: the request is let go and aborted
    // under the lock (recursive: an abort's notice may release from inside).
    std::recursive_mutex m_RequestLock;
    std::atomic<TrelmWebRequest*> m_Request{nullptr};
    WebRequestUploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    uint32_t m_ResponseCode = 0;
    int32_t m_RedirectLimit = -1;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    core::string m_ContentType;
};
