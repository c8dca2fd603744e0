/*
 * Ties a REST client to the file its response is written to, and picks GET or POST by the request
 * body.
 */
#include "Modules/TrelmAnalytics/Dispatcher/WebFileDownloader.h"

WebFileDownloader::WebFileDownloader(IRestDownloaderListener* listener)
    : RestFileDownloader(listener)
    , m_FileName(kMemCloudService)
    , m_RequestBody(kMemCloudService)
{
}

WebFileDownloader::~WebFileDownloader()
{
    // The base destructor closes the file afterwards, when the client can no longer write to it.
    m_Client.Release();
}

bool WebFileDownloader::Start(const char* folder, const char* fileName, const char* url)
{
    m_Client.SetUrl(url);
    m_Client.SetDownloader(this);
    m_FileName.assign(fileName);
    core::string path(folder, kMemTempAlloc);
    path.append("/");
    path.append(fileName);
    // Names the base version because this class's Open would overwrite m_FileName, "config" for
    // example, with the full path.
    return RestFileDownloader::Open(path.c_str());
}

bool WebFileDownloader::Send()
{
    if (m_RequestBody.empty())
        return m_Client.Get();
    m_Client.SetUploadData(m_RequestBody.c_str(), m_RequestBody.size());
    return m_Client.Post();
}

bool WebFileDownloader::Open(const char* path)
{
    m_FileName.assign(path);
    return RestFileDownloader::Open(path);
}
