/*
 * Test fixtures and helpers that swap process-wide state (platform hooks, the bundle path
 * variable, the analytics clocks) and put it back afterwards. The web fixture and the preferences
 * scope each save the whole hook table, replace one group of calls in it and later restore the
 * saved table. Scopes that overlap must therefore end in reverse order, or a later restore brings
 * back stale hooks.
 */
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

void AnalyticsWebTest::SetUp()
{
    FileSystemTest::SetUp();
    // Created once and not destroyed in TearDown, so later tests find it running.
    if (GetBackgroundJobQueue() == nullptr)
        CreateBackgroundJobQueue();
    GetTrelmWebRequestManager().Initialize();
    m_Saved = GetPlatformHooks();
    PlatformHooks calls = m_Saved;
    FillWebRequestCalls(calls.webRequests);
    SetPlatformHooks(calls);
}

void AnalyticsWebTest::TearDown()
{
    // A request its owner released goes on sending on a background worker, through the hooks:
    // they are put back once every request is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Bounded at 30 seconds: a stuck request fails the expectation below instead of hanging the
    // run, and the hooks are restored either way.
    while (GetTrelmWebRequestManager().GetRequestCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0u, GetTrelmWebRequestManager().GetRequestCount()) << "web requests outlived the test";
    SetPlatformHooks(m_Saved);
    FileSystemTest::TearDown();
}

std::string AnalyticsWebTest::LoopbackUrl(uint16_t port, const char* path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void RecordingDownloadListener::OnDownloadFinished(RestDownloader& downloader)
{
    // Told under the lock: a waiter that returns and destroys this listener cannot do so while
    // the notification still runs.
    std::lock_guard hold(m_Lock);
    ++m_Finished;
    m_LastAborted = downloader.IsAborted();
    m_Changed.notify_all();
}

bool RecordingDownloadListener::WaitFor(int count)
{
    std::unique_lock hold(m_Lock);
    // Counts every finish since construction, not since this call: after two finishes WaitFor(2)
    // returns at once, while WaitFor(3) waits for one more and gives false after 30 seconds.
    return m_Changed.wait_for(hold, std::chrono::seconds(30), [&] { return m_Finished >= count; });
}

int RecordingDownloadListener::Count()
{
    std::lock_guard hold(m_Lock);
    return m_Finished;
}

bool RecordingDownloadListener::LastAborted()
{
    std::lock_guard hold(m_Lock);
    return m_LastAborted;
}

std::string ReadFileText(const std::string& path)
{
    // Binary, so the bytes come back unchanged; a file that can't be opened reads as "".
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

AnalyticsPreferencesScope::AnalyticsPreferencesScope(const std::string& folder)
{
    m_Saved = GetPlatformHooks();
    PlatformHooks calls = m_Saved;
    PlayerPrefsIPhone::Fill(calls.preferences);
    SetPlatformHooks(calls);
    setenv("TRELM_BUNDLE_PATH", (folder + "/Game.app").c_str(), 1);
    Restart();
}

AnalyticsPreferencesScope::~AnalyticsPreferencesScope()
{
    // The constructor's steps undone in reverse, the hooks last.
    NSUserDefaults::ResetStandardUserDefaults();
    unsetenv("TRELM_BUNDLE_PATH");
    SetPlatformHooks(m_Saved);
}

void AnalyticsPreferencesScope::Restart()
{
    NSUserDefaults::ResetStandardUserDefaults();
}

std::atomic<double> AnalyticsTestClock::s_Seconds{ 0.0 };
std::atomic<uint64_t> AnalyticsTestClock::s_WallMs{ 0 };

void AnalyticsTestClock::Install()
{
    s_Seconds = 0.0;
    s_WallMs = 1600000000000ull;
    AnalyticsClockHooks hooks;
    hooks.timeSinceStartup = [] { return s_Seconds.load(); };
    // The wall clock is a base plus the test seconds, so advancing the seconds moves both clocks:
    // at 2.5 it reads 1600000002500. Changing the base moves the wall clock alone.
    hooks.wallClockMs = [] { return s_WallMs.load() + static_cast<uint64_t>(s_Seconds.load() * 1000.0); };
    SetAnalyticsClockForTests(hooks);
}

void AnalyticsTestClock::Uninstall()
{
    SetAnalyticsClockForTests(AnalyticsClockHooks{});
}
