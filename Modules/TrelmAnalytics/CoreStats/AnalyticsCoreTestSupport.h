#pragma once
// What the analytics core's tests share: connected-service settings pointing at a loopback
// server, the file-backed preferences, the test clock, a scratch analytics folder, an
// application version the test sets, and a core whose inner state the tests may read.
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TrelmConnectSettings;

class TestAnalyticsCore : public TrelmEngine::Analytics::TrelmAnalytics
{
public:
    using BaseTrelmAnalytics::m_Config;
    using BaseTrelmAnalytics::m_Header;
    using BaseTrelmAnalytics::m_ProtocolVersion;
    using TrelmAnalytics::OnAdsIdReceived;

    // The texts of the events held until the core runs.
    std::vector<std::string> PendingTexts();
};

class AnalyticsCoreTest : public AnalyticsWebTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings with every service on, test mode with start mode 3 (no reset), both addresses at
    // the port's "/config" and "/events".
    TrelmConnectSettings& Settings(uint16_t port);
    // Runs the main-thread jobs and the core's frame until done() holds, the test clock 10 ms
    // further each time; false after 30 s.
    static bool PumpUntil(TestAnalyticsCore& core, const std::function<bool()>& done);
    // The first scene's load: a session begins and the core starts.
    static void LoadFirstScene();

    static std::string s_AppVersion;
    std::unique_ptr<AnalyticsPreferencesScope> m_Preferences;
    TrelmConnectSettings* m_Settings = nullptr;

private:
    PlatformHooks m_SavedHooks;
};

// An HTTP request's path and body.
std::string RequestPath(const std::string& request);
std::string RequestBody(const std::string& request);
// The events of a line body (after its {"common": …} line), as texts.
std::vector<std::string> BodyLines(const std::string& body);
