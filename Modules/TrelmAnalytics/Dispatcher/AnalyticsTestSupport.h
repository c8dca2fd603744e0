#pragma once
// What the analytics tests share: a fixture with the file system (a scratch folder), the
// background job queue and the web request manager, the platform's web calls installed so
// requests reach a loopback server; and a downloader listener a test can wait on.
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <condition_variable>
#include <mutex>
#include <string>

class AnalyticsWebTest : public FileSystemTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // "http://127.0.0.1:<port><path>".
    static std::string LoopbackUrl(uint16_t port, const char* path = "/");

private:
    PlatformHooks m_Saved;
};

// A file's bytes ("" when missing).
std::string ReadFileText(const std::string& path);

// Counts the downloads that ended and keeps the last one's end; WaitFor gives up after 30 s.
class RecordingDownloadListener : public IRestDownloaderListener
{
public:
    void OnDownloadFinished(RestDownloader& downloader) override;
    bool WaitFor(int count);
    int Count();
    bool LastAborted();

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Finished = 0;
    bool m_LastAborted = false;
};
