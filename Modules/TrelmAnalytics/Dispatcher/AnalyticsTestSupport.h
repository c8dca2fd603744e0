#pragma once
// What the analytics tests share: a fixture with the file system (a scratch folder), the
// background job queue and the web request manager, the platform's web calls installed so
// requests reach a loopback server; and a downloader listener a test can wait on.
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <atomic>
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

// The player's file-backed preferences (the user defaults stand-in) in a folder of the test's,
// installed for the scope's life; Restart reads the file again as a new process would.
class AnalyticsPreferencesScope
{
public:
    explicit AnalyticsPreferencesScope(const std::string& folder);
    ~AnalyticsPreferencesScope();
    AnalyticsPreferencesScope(const AnalyticsPreferencesScope&) = delete;
    AnalyticsPreferencesScope& operator=(const AnalyticsPreferencesScope&) = delete;

    static void Restart();

private:
    PlatformHooks m_Saved;
};

// A clock the analytics code reads (both hooks, web requests' completions on job threads too),
// set by the test.
struct AnalyticsTestClock
{
    static std::atomic<double> s_Seconds;
    static std::atomic<uint64_t> s_WallMs;
    // Installs the hooks at seconds 0 and wall clock 1,600,000,000,000 ms.
    static void Install();
    static void Uninstall();
    static void Advance(double seconds) { s_Seconds.store(s_Seconds.load() + seconds); }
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
