/*
 * Builds the surroundings an analytics core needs in a test: a clock the test moves, scratch
 * folders, fixed platform facts and connect settings that point at a loopback server. SetUp
 * installs them over the web test's fixture and TearDown takes them away again before that fixture
 * ends. PumpUntil plays the main loop, and the free functions take recorded HTTP requests apart.
 */
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreTestSupport.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

// Read by the platform hook on each call, so a test can change it to play an app update. The hook
// hands out a pointer into this string, which an assignment may invalidate.
std::string AnalyticsCoreTest::s_AppVersion = "1.0";

std::vector<std::string> TestAnalyticsCore::PendingTexts()
{
    std::vector<std::string> texts;
    // The list belongs to the core and is guarded by its mutex; the texts are copied so the caller
    // can compare them after the lock is gone.
    std::lock_guard hold(m_Mutex);
    for (const DispatchEventData* event : m_PendingEvents)
        texts.emplace_back(event->text.c_str());
    return texts;
}

void AnalyticsCoreTest::SetUp()
{
    AnalyticsWebTest::SetUp();
    AnalyticsTestClock::Install();
    AnalyticsTestClock::Advance(10.0);
    m_Preferences = std::make_unique<AnalyticsPreferencesScope>(m_Scratch.Path());
    std::filesystem::create_directories(m_Scratch / "Documents");
    SetAnalyticsBaseFolderForTests((m_Scratch / "Documents").c_str());
    // The whole table is kept for TearDown; only two entries of the copy are replaced, and the
    // rest still answer as before.
    m_SavedHooks = GetPlatformHooks();
    PlatformHooks hooks = m_SavedHooks;
    hooks.systemInfo.analyticsFacts = [](PlatformAnalyticsFacts* facts) { facts->applicationVersion = s_AppVersion.c_str(); };
    hooks.systemInfo.operatingSystem = [] { return "iOS 13.0"; };
    SetPlatformHooks(hooks);
    s_AppVersion = "1.0";
}

void AnalyticsCoreTest::TearDown()
{
    SetPlatformHooks(m_SavedHooks);
    // The slot is emptied before the object is destroyed, so a lookup in between gets null and not
    // a dead object.
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
    if (m_Settings != nullptr)
        Object::DestroyObject(m_Settings);
    m_Settings = nullptr;
    // What the last core queued for the main thread finds no core and frees itself.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
    SetAnalyticsBaseFolderForTests(nullptr);
    m_Preferences.reset();
    AnalyticsTestClock::Uninstall();
    AnalyticsWebTest::TearDown();
}

TrelmConnectSettings& AnalyticsCoreTest::Settings(uint16_t port)
{
    // The object is made once per test, but the fields below are set again on each call. A test
    // that wants other values has to change them after its last call.
    if (m_Settings == nullptr)
    {
        m_Settings = CreateObjectFromCode<TrelmConnectSettings>();
        SetManagerBySlot(ManagerContext::kTrelmConnectSettings, m_Settings);
    }
    TrelmConnectSettings& s = *m_Settings;
    s.m_Enabled = true;
    s.m_TestMode = true;
    s.m_TestInitMode = 3;
    s.m_ConfigUrl = LoopbackUrl(port, "/config").c_str();
    s.m_EventUrl = LoopbackUrl(port, "/events").c_str();
    s.m_EventOldUrl = "";
    s.m_TrelmAnalyticsSettings.m_Enabled = true;
    s.m_TrelmAnalyticsSettings.m_InitializeOnStartup = true;
    return s;
}

bool AnalyticsCoreTest::PumpUntil(TestAnalyticsCore& core, const std::function<bool()>& done)
{
    // The deadline uses the real clock, because the loop itself moves the test clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        core.Update();
        // The dispatcher's retry waits read the test clock.
        AnalyticsTestClock::Advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void AnalyticsCoreTest::LoadFirstScene()
{
    // No scene is loaded: the callbacks registered for that moment are run with an empty queue.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    GlobalCallbacks::Get().AfterSceneAwake().Invoke(1, queue, 2);
}

std::string RequestPath(const std::string& request)
{
    // For "GET /config HTTP/1.1" the first space is at 3, so start is 4; the next is at 11, and
    // the 7 characters between are "/config".
    const size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

std::string RequestBody(const std::string& request)
{
    const size_t end = request.find("\r\n\r\n");
    // The 4 skips the blank line that ends the headers. A request without one yields an empty
    // body.
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

std::vector<std::string> BodyLines(const std::string& body)
{
    std::vector<std::string> lines;
    std::istringstream stream(body);
    std::string line;
    bool first = true;
    while (std::getline(stream, line))
    {
        // The first line is dropped whatever it holds, and empty lines are left out:
        // "head\nA\n\nB\n" gives A and B.
        if (first)
        {
            first = false;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}
