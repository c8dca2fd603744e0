#pragma once
// One whole file download: its own REST client, the file it writes (see RestFileDownloader)
// and an optional request body (POST when set, GET otherwise). The listener is told the plain
// file name it was started with.
#include "Modules/TrelmAnalytics/Dispatcher/RestFileDownloader.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestRestClient.h"
#include "Runtime/Core/Containers/String.h"

class WebFileDownloader : public RestFileDownloader
{
public:
    explicit WebFileDownloader(IRestDownloaderListener* listener = nullptr);
    // Releases the client's request first, so no transport call reaches this afterwards.
    ~WebFileDownloader() override;

    // The client aimed at url with this as its downloader, then "<folder>/<fileName>" opened.
    bool Start(const char* folder, const char* fileName, const char* url);
    // POST of the body when one is set, else GET: true when it did not start.
    bool Send();
    // Remembers path as the file name, then opens it.
    bool Open(const char* path) override;

    void SetRequestBody(const char* body) { m_RequestBody.assign(body); }
    const core::string& GetFileName() const { return m_FileName; }
    WebRequestRestClient& GetClient() { return m_Client; }

private:
    WebRequestRestClient m_Client;
    core::string m_FileName;
    core::string m_RequestBody;
};
