#pragma once
// The analytics module's HTTP face: a URL, a body the caller keeps alive until the request is
// created (it is copied then), a downloader that receives the response, and header lists. The
// one implementation runs each request as an engine web request (WebRequestRestClient).
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class RestDownloader;

// The web request module's ordered header list (names without regard to ASCII case).
using WebRequestRestHeaderMap = HeaderHelper;

class RestClient
{
public:
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    virtual WebRequestRestHeaderMap& GetRequestHeaders() = 0;
    virtual WebRequestRestHeaderMap& GetResponseHeaders() = 0;
    virtual void SetUrl(const char* url) { m_Url.assign(url); }
    // Not owned; copied when the next request is created.
    virtual void SetUploadData(const void* data, uint64_t size)
    {
        m_UploadData = data;
        m_UploadSize = size;
    }
    // Not owned.
    virtual void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    // Replaces a header of that name (any case).
    virtual void SetRequestHeader(const char* name, const char* value) { GetRequestHeaders().Set(name, value, true); }
    // Null when absent.
    virtual const core::string* GetRequestHeader(const char* name) { return GetRequestHeaders().Find(name); }
    // Null when absent under the name and under its upper-case form.
    virtual const core::string* GetResponseHeader(const char* name);

    const core::string& GetUrl() const { return m_Url; }
    RestDownloader* GetDownloader() const { return m_Downloader; }

protected:
    RestClient();
    virtual ~RestClient() = default;

    core::string m_Url;
    const void* m_UploadData = nullptr;
    uint64_t m_UploadSize = 0;
    RestDownloader* m_Downloader = nullptr;
};
