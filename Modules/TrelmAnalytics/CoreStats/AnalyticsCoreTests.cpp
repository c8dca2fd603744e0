// The analytics core end to end against a loopback server that serves a configuration and takes
// the uploads: the first run, a second run, a run after an application update, a disabled
// configuration, limited tracking and the stored ETag; the server's bodies are parsed and
// compared field by field. The hourly limits and "appRunning" on the test clock.
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreTestSupport.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/Public/AnalyticsScriptCalls.h"
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

using namespace TrelmEngine::Analytics;

namespace AnalyticsCoreTesting
{
// An empty body adds no body part, so Answer("") is a reply with headers at most. The tests list
// the configuration's answer first, because the core asks for its configuration before it uploads.
LoopbackResponse Answer(const std::string& body, std::vector<std::pair<std::string, std::string>> headers = {})
{
    LoopbackResponse response;
    response.headers = std::move(headers);
    if (!body.empty())
        response.bodyParts.push_back(body);
    return response;
}

// The message type names the server received at "/events", in order, with each event's text.
struct Received
{
    // types and texts grow together, so types[i] names the event in texts[i]. In the same way
    // commons and retryCounts share an index, one entry for each upload.
    std::vector<std::string> types;
    std::vector<std::string> texts;
    std::vector<std::string> commons; // each upload's first line
    std::vector<std::string> configBodies;
    std::vector<std::string> retryCounts; // each upload's "data_retry_count"
};

// Goes through the server's whole request list anew on each call, so a wait can call it repeatedly
// and see what has come so far. Requests to other paths are left out.
Received Collect(const LoopbackHttpServer& server)
{
    Received received;
    for (const std::string& request : server.Requests())
    {
        const std::string path = RequestPath(request);
        const std::string body = RequestBody(request);
        if (path == "/config")
        {
            received.configBodies.push_back(body);
            continue;
        }
        if (path != "/events")
            continue;
        // Without a newline find gives npos, and the whole body is taken.
        received.commons.push_back(body.substr(0, body.find('\n')));
        // The leading line break ties the match to the start of a header line. The searched text
        // is 20 characters long, so the value runs from retry + 20 to the next line break; a
        // request without the header gives "-".
        const size_t retry = request.find("\r\ndata_retry_count: ");
        received.retryCounts.push_back(retry == std::string::npos ? "-" : request.substr(retry + 20, request.find("\r\n", retry + 20) - retry - 20));
        for (const std::string& line : BodyLines(body))
        {
            rapidjson::Document event;
            event.Parse(line.c_str());
            // An event that does not parse or has no type is left out of both lists, which keeps
            // their indexes in step.
            if (event.HasParseError() || !event.IsObject() || !event.HasMember("type"))
                continue;
            received.types.emplace_back(event["type"].GetString());
            received.texts.push_back(line);
        }
    }
    return received;
}

bool Has(const Received& received, const std::string& type)
{
    for (const std::string& t : received.types)
        if (t == type)
            return true;
    return false;
}

// A missing type gives types.size(), an index past every present one. In a chain of "less than"
// checks each earlier type is thereby proved present, but the last needs its own proof; for
// "apiUsage" that is the wait in Run.
size_t IndexOf(const Received& received, const std::string& type)
{
    for (size_t i = 0; i < received.types.size(); ++i)
        if (received.types[i] == type)
            return i;
    return received.types.size();
}

// Takes the first event of that type. When there is none the document stays null, and indexing a
// null value trips an assertion in RapidJSON, so a caller has to know that the event arrived.
rapidjson::Document Message(const Received& received, const std::string& type)
{
    rapidjson::Document event;
    const size_t at = IndexOf(received, type);
    if (at < received.texts.size())
        event.Parse(received.texts[at].c_str());
    return event;
}

// The 5 s container timeout is what Run's 6 s advance passes. A test that hands Run its own
// configuration has to repeat it, or the closing event may not go in time.
constexpr const char* kConfig = R"({"connect":{"enabled":true,"session":{"grouping":{"max_timeout_in_sec":5}}},"analytics":{"enabled":true}})";

// Takes the core through a whole player life against the server. The preferences belong to the
// base fixture, not to a run, so several runs in one test find what the earlier ones stored.
class AnalyticsCoreTests : public AnalyticsCoreTest
{
protected:
    // One player run: a session starts, the core asks for its configuration (beforeRun then
    // runs) and runs (whileRunning), its events are uploaded up to a closing "apiUsage" the run
    // sends last, and the player quits.
    void Run(LoopbackHttpServer& server, const std::function<void(TestAnalyticsCore&)>& whileRunning = nullptr,
             const std::function<void(TestAnalyticsCore&)>& beforeRun = nullptr)
    {
        TestWatchdog watchdog("an analytics core run");
        Settings(server.Port());
        AnalyticsSessionService session;
        SetAnalyticsSessionService(&session);
        // The service has to be attached before LoadFirstScene: the session starts from the
        // scene-awake callback that Attach registers.
        session.Attach();
        {
            // The inner scope destroys the core while the session service is still attached and
            // published; the service is taken down afterwards.
            TestAnalyticsCore core;
            core.Initialize();
            LoadFirstScene();
            if (beforeRun)
            {
                // No frame has been pumped since the scene's load, so the configuration's answer
                // is not applied yet and beforeRun finds the core still waiting.
                ASSERT_EQ(BaseTrelmAnalytics::kRequestingConfig, core.GetState());
                beforeRun(core);
            }
            ASSERT_TRUE(PumpUntil(core, [&] { return core.GetState() == BaseTrelmAnalytics::kRunning; }));
            if (whileRunning)
                whileRunning(core);
            ASSERT_TRUE(core.ReportApiUsage("Test.End"));
            // The container's timeout passes: the closing event goes.
            AnalyticsTestClock::Advance(6.0);
            ASSERT_TRUE(PumpUntil(core, [&] { return Has(Collect(server), "analytics.apiUsage.v1"); }));
            // Copied out here because the core and its values are gone after this scope.
            m_LastETag = core.GetValues().m_ConfigETag.c_str();
            core.End();
        }
        session.Detach();
        SetAnalyticsSessionService(nullptr);
    }

    // Outlives the core, so a test can compare it after Run returns.
    std::string m_LastETag;
};

// Starts from preferences without a stored session, so the count, the previous session id and the
// installation event take their first-run values. The checks follow the traffic: the configuration
// request, the order of the events, then the fields of the messages.
TEST_F(AnalyticsCoreTests, TheFirstRunAsksForTheConfigurationThenReportsTheInstallationAndTheDevice)
{
    LoopbackHttpServer server({Answer(kConfig, {{"ETag", "\"c1\""}}), Answer("")});
    Run(server, nullptr, [](TestAnalyticsCore& core) {
        // Queued while the configuration is asked for: held, then handed over after the
        // running state's own events.
        EXPECT_TRUE(core.ReportApiUsage("Test.Api"));
        // The one held text is the call just made. "appStart" and the others are queued later yet
        // arrive before it, which the order checks below confirm.
        EXPECT_EQ(1u, core.PendingTexts().size());
    });
    const Received received = Collect(server);
    ASSERT_EQ(1u, received.configBodies.size());
    const std::string& body = received.configBodies[0];
    ASSERT_FALSE(body.empty());
    EXPECT_EQ('\n', body.back());
    EXPECT_EQ(body.find('\n'), body.size() - 1); // one line
    rapidjson::Document common;
    common.Parse(body.c_str(), body.size() - 1);
    ASSERT_TRUE(common.IsObject());
    // The configuration request carries the header object alone, with no events beside it.
    ASSERT_EQ(1u, common.MemberCount());
    const rapidjson::Value& header = common["common"];
    EXPECT_STREQ("iPhonePlayer", header["platform"].GetString());
    EXPECT_EQ(8u, header["platformid"].GetUint());
    // The header writes the engine version with a leading "u"; the install message below carries
    // it without.
    EXPECT_STREQ("u2019.1.12f1", header["sdk_ver"].GetString());
    // No count is stored yet, so the session service arrives at 0 + 1.
    EXPECT_EQ(1u, header["session_count"].GetUint64());
    EXPECT_EQ(32u, std::string(header["userid"].GetString()).size());

    ASSERT_TRUE(Has(received, "analytics.appStart.v1"));
    EXPECT_LT(IndexOf(received, "analytics.appStart.v1"), IndexOf(received, "analytics.appInstall.v1"));
    EXPECT_LT(IndexOf(received, "analytics.appInstall.v1"), IndexOf(received, "analytics.deviceInfo.v1"));
    EXPECT_LT(IndexOf(received, "analytics.deviceInfo.v1"), IndexOf(received, "analytics.apiUsage.v1"));
    EXPECT_FALSE(Has(received, "analytics.appUpdate.v1"));

    const rapidjson::Document install = Message(received, "analytics.appInstall.v1");
    EXPECT_STREQ("2019.1.12f1", install["msg"]["trelm_ver"].GetString());
    EXPECT_STREQ("1.0", install["msg"]["app_ver"].GetString());
    const rapidjson::Document start = Message(received, "analytics.appStart.v1");
    // With no stored session id the service's read falls back to 0.
    EXPECT_EQ(0u, start["msg"]["previous_sessionid"].GetUint64());
    const rapidjson::Document device = Message(received, "analytics.deviceInfo.v1");
    EXPECT_STREQ("iOS 13.0", device["msg"]["os_ver"].GetString());
    EXPECT_STREQ("1.0", device["msg"]["app_ver"].GetString());
    EXPECT_TRUE(device["msg"].HasMember("gfx_flags"));
    // The quotes are part of the ETag and are stored with it.
    EXPECT_STREQ("\"c1\"", m_LastETag.c_str());
    // Every batch went at its first try.
    EXPECT_EQ(std::vector<std::string>(received.retryCounts.size(), "1"), received.retryCounts);
    EXPECT_FALSE(received.retryCounts.empty());
}

// A second run sends "appStart" alone; a run after an application update adds "appUpdate" with
// the new version only, then the device again.
TEST_F(AnalyticsCoreTests, LaterRunsReportOnlyWhatChanged)
{
    {
        // Each block has its own server and so its own request list, while the preferences carry
        // over from block to block.
        LoopbackHttpServer first({Answer(kConfig), Answer("")});
        Run(first);
        ASSERT_TRUE(Has(Collect(first), "analytics.appInstall.v1"));
    }
    {
        AnalyticsPreferencesScope::Restart();
        LoopbackHttpServer second({Answer(kConfig), Answer("")});
        Run(second);
        const Received received = Collect(second);
        EXPECT_TRUE(Has(received, "analytics.appStart.v1"));
        EXPECT_FALSE(Has(received, "analytics.appInstall.v1"));
        EXPECT_FALSE(Has(received, "analytics.deviceInfo.v1"));
        const rapidjson::Document start = Message(received, "analytics.appStart.v1");
        // The first run wrote its session id to the preferences, and the second read it before
        // writing its own.
        EXPECT_NE(0u, start["msg"]["previous_sessionid"].GetUint64());
    }
    {
        // Set before the run begins, while the preferences still hold what the runs at 1.0 stored;
        // that difference is what makes this an update.
        s_AppVersion = "1.1";
        LoopbackHttpServer third({Answer(kConfig), Answer("")});
        Run(third);
        const Received received = Collect(third);
        ASSERT_TRUE(Has(received, "analytics.appUpdate.v1"));
        EXPECT_LT(IndexOf(received, "analytics.appUpdate.v1"), IndexOf(received, "analytics.deviceInfo.v1"));
        const rapidjson::Document update = Message(received, "analytics.appUpdate.v1");
        // The engine version is the same as in the earlier runs, so the message leaves it out.
        EXPECT_FALSE(update["msg"].HasMember("trelm_ver"));
        EXPECT_STREQ("1.1", update["msg"]["app_ver"].GetString());
    }
}

// Does not use Run, which waits for the running state that a disabled configuration keeps the core
// from reaching. The set-up order is the same: service, core, then scene.
TEST_F(AnalyticsCoreTests, ADisabledConfigurationDropsThePendingEventsAndPauses)
{
    LoopbackHttpServer server({Answer(R"({"connect":{"enabled":false}})"), Answer("")});
    Settings(server.Port());
    TestWatchdog watchdog("a disabled configuration");
    AnalyticsSessionService session;
    SetAnalyticsSessionService(&session);
    session.Attach();
    {
        TestAnalyticsCore core;
        core.Initialize();
        LoadFirstScene();
        ASSERT_TRUE(PumpUntil(core, [&] { return core.GetState() == BaseTrelmAnalytics::kRequestingConfig; }));
        EXPECT_TRUE(core.ReportApiUsage("Before.Config"));
        // Events are accepted and held before it is known whether they may be sent.
        EXPECT_EQ(1u, core.PendingTexts().size());
        ASSERT_TRUE(PumpUntil(core, [&] { return core.GetState() == BaseTrelmAnalytics::kPaused; }));
        // The held event is dropped, not sent: the last check of the test finds no event at the
        // server.
        EXPECT_TRUE(core.PendingTexts().empty());
        EXPECT_FALSE(core.IsConfigEnabled());
        // The same call that was accepted before the answer is now refused.
        EXPECT_FALSE(core.ReportApiUsage("After.Config"));
        core.End();
    }
    session.Detach();
    SetAnalyticsSessionService(nullptr);
    EXPECT_TRUE(Collect(server).types.empty());
}

// The configuration leaves out both "enabled" values and Run still needs the running state, so
// absent values must leave the services on. The limit is checked in the core's own header and
// again in the first upload's common line.
TEST_F(AnalyticsCoreTests, LimitedTrackingHidesTheDeviceInTheHeader)
{
    LoopbackHttpServer server({Answer(R"({"connect":{"limit_user_tracking":true,"session":{"grouping":{"max_timeout_in_sec":5}}}})"), Answer("")});
    Run(server, [](TestAnalyticsCore& core) { EXPECT_STREQ("unknown", core.m_Header.deviceid.c_str()); });

    const Received received = Collect(server);
    ASSERT_FALSE(received.commons.empty());
    rapidjson::Document common;
    common.Parse(received.commons[0].c_str());
    // RapidJSON asserts on a missing member, so each level is checked before it is read.
    ASSERT_TRUE(common.IsObject() && common.HasMember("common") && common["common"].HasMember("deviceid"));
    EXPECT_STREQ("unknown", common["common"]["deviceid"].GetString());
}

// The same configuration text twice: the sections hear it once.
TEST_F(AnalyticsCoreTests, AnUnchangedConfigurationReachesNoSectionTwice)
{
    TestAnalyticsCore core;
    // A static counter keeps the lambda free of captures. It is set to 0 again below because it
    // keeps its value when the test repeats in one process.
    static int s_Calls = 0;
    s_Calls = 0;
    auto count = [](const core::string&, JSONRead&, bool, bool) { ++s_Calls; };
    core.GetConfigStore().GetSectionCallbacks("analytics").Register(count);
    core.GetConfigStore().ApplyText(core::string(kConfig), true, true, 200);
    // Had this second call reached the section, the count would be 2.
    core.GetConfigStore().ApplyText(core::string(kConfig), true, true, 200);
    EXPECT_EQ(1, s_Calls);
}

// 10,001 events of one type in an hour: one "eventLimitReached" with the limit; the first
// after the hour sends "eventLimitResumed" with the count dropped. Held until the core runs.
TEST_F(AnalyticsCoreTests, TheHourlyLimitDropsTheRestOfTheHourAndSaysSo)
{
    // The core is never initialized here, so its events stay where PendingTexts reads them; port 1
    // just fills in the settings.
    Settings(1);
    TestAnalyticsCore core;
    for (int i = 0; i < 10000; ++i)
    {
        BaseAnalyticsEvent event("probe", 0);
        // The limit is inclusive: the 10,000th event is still queued.
        ASSERT_EQ(QueueOutcome::kQueued, core.QueueEventOutcome(event, "analytics", 1, false, false));
    }
    // 990 s later the same hour still counts.
    AnalyticsTestClock::Advance(1000.0 - 10.0);
    for (int i = 0; i < 3; ++i)
    {
        BaseAnalyticsEvent event("probe", 0);
        EXPECT_EQ(QueueOutcome::kDroppedByLimit, core.QueueEventOutcome(event, "analytics", 1, false, false));
        // Each pass drops the event twice, once through each call: 3 × 2 = 6, the "dropped_events"
        // checked below.
        EXPECT_TRUE(core.QueueEvent(event, "analytics", 1, false, false)); // engine callers hear true
    }
    std::vector<std::string> texts = core.PendingTexts();
    // 10,000 probes and one notice; the later drops add no second notice.
    ASSERT_EQ(10001u, texts.size());
    rapidjson::Document reached;
    reached.Parse(texts.back().c_str());
    EXPECT_STREQ("analytics.eventLimitReached.v1", reached["type"].GetString());
    EXPECT_EQ(10000u, reached["msg"]["limit"].GetUint());
    // The two times add up to the hour: 1,000,000 + 2,600,000 = 3,600,000 ms. The clock moves
    // 2,600 s further below to end that hour.
    EXPECT_EQ(1000000u, reached["msg"]["time_remaining_in_msec"].GetUint64());
    EXPECT_EQ(2600000u, reached["msg"]["limit_reached_in_msec"].GetUint64());
    // The full type name is put together from the call's prefix, the event's name and the version.
    EXPECT_STREQ("analytics.probe.v1", reached["msg"]["name"].GetString());

    AnalyticsTestClock::Advance(2600.0);
    BaseAnalyticsEvent after("probe", 0);
    EXPECT_EQ(QueueOutcome::kQueued, core.QueueEventOutcome(after, "analytics", 1, false, false));
    texts = core.PendingTexts();
    // To the 10,001 texts held before come the resume notice at index 10001 and, after it, the
    // event that caused it at 10002.
    ASSERT_EQ(10003u, texts.size());
    rapidjson::Document resumed;
    resumed.Parse(texts[10001].c_str());
    EXPECT_STREQ("analytics.eventLimitResumed.v1", resumed["type"].GetString());
    EXPECT_EQ(6u, resumed["msg"]["dropped_events"].GetUint());
}

TEST_F(AnalyticsCoreTests, RegisteredLimitsAreBoundedAndNeedTheKeyPrefix)
{
    Settings(1);
    TestAnalyticsCore core;
    // Both upper bounds are inclusive: 10,000 an hour with 1,000 items answers 0, while one more
    // gives 4 for the hourly count and 3 for the items. A zero in either number, or a key that
    // does not begin with "trelm.", gives 6.
    const struct
    {
        int perHour;
        int items;
        const char* key;
        int32_t expected;
    } rows[] = {
        {10000, 1000, "trelm.ok", 0}, {10001, 1, "trelm.a", 4}, {1, 1001, "trelm.a", 3}, {1, 1, "other.a", 6}, {0, 1, "trelm.a", 6}, {1, 0, "trelm.a", 6},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.expected, core.RegisterEventLimits("probe", row.perHour, row.items, row.key, 1, ""));
    }
}

TEST_F(AnalyticsCoreTests, TypeNamesSplitIntoPrefixNameAndVersion)
{
    // A single part is the name, not the prefix. In "p.n.v3.x" what follows the version is
    // ignored, and in "..p..n.v2" the empty parts between dots are skipped.
    const struct
    {
        const char* text;
        const char* name;
        const char* prefix;
        uint32_t version;
    } rows[] = {{"a", "a", "", 0}, {"p.n", "n", "p", 0}, {"p.n.v3.x", "n", "p", 3}, {"..p..n.v2", "n", "p", 2}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Fresh outputs for each row, so no value carries over from the row before.
        core::string name, prefix;
        uint32_t version = 0;
        BaseTrelmAnalytics::SplitTypeName(core::string(row.text), name, version, prefix);
        EXPECT_STREQ(row.name, name.c_str());
        EXPECT_STREQ(row.prefix, prefix.c_str());
        EXPECT_EQ(row.version, version);
    }
}

// "appRunning" on an empty interval list: 3,600 s after the first running frame, not before.
TEST_F(AnalyticsCoreTests, AppRunningWaitsItsWholeIntervalOnAnEmptyList)
{
    LoopbackHttpServer server({Answer(R"({"connect":{"app_running_timeout_in_sec":[],"session":{"grouping":{"max_timeout_in_sec":5}}}})"), Answer("")});
    Run(server, [&](TestAnalyticsCore& core) {
        // Empties the list directly as well, so the test does not depend on how the
        // configuration's empty array was applied.
        core.m_Config.app_running_timeout_in_sec.clear();
        core.Update(); // the first running frame takes the tick
        AnalyticsTestClock::Advance(3590.0);
        core.Update();
        // 3,590 of the 3,600 s have passed; the next 10 s complete the interval.
        EXPECT_FALSE(Has(Collect(server), "analytics.appRunning.v1"));
        AnalyticsTestClock::Advance(10.0);
        core.Update();
        // The event now waits in its container; 6 s pass the 5 s grouping timeout so that it is
        // uploaded.
        AnalyticsTestClock::Advance(6.0);
        ASSERT_TRUE(PumpUntil(core, [&] { return Has(Collect(server), "analytics.appRunning.v1"); }));
        const rapidjson::Document running = Message(Collect(server), "analytics.appRunning.v1");
        EXPECT_TRUE(running["msg"].HasMember("duration"));
        EXPECT_TRUE(running["msg"].HasMember("local_time_offset"));
    });
}

// Sends script calls to a core that is never initialized, with no server and no session service.
// Accepted events therefore stay held, and Held counts them by type.
class AnalyticsScriptCallTests : public AnalyticsCoreTest
{
protected:
    void SetUp() override
    {
        AnalyticsCoreTest::SetUp();
        Settings(1);
        m_Core = std::make_unique<TestAnalyticsCore>();
        // The script calls reach the core through this global.
        SetTrelmAnalytics(m_Core.get());
    }
    void TearDown() override
    {
        // The order matters: the global is cleared before the core it points at is destroyed, and
        // the core goes before the base fixture takes down what it was built on.
        SetTrelmAnalytics(nullptr);
        m_Core.reset();
        AnalyticsCoreTest::TearDown();
    }

    // How many held events name that type.
    size_t Held(const std::string& type)
    {
        size_t n = 0;
        for (const std::string& text : m_Core->PendingTexts())
        {
            rapidjson::Document event;
            event.Parse(text.c_str());
            // A match adds 1, anything else 0. IsObject comes first so that a text that failed to
            // parse is not indexed.
            n += event.IsObject() && type == event["type"].GetString();
        }
        return n;
    }

    std::unique_ptr<TestAnalyticsCore> m_Core;
};

// The answers tell the causes apart: 4 for too long, 3 for too many parameters, 6 for no event.
TEST_F(AnalyticsScriptCallTests, CustomEventsKeepTheirSizeAndParameterLimits)
{
    EXPECT_EQ(4, Analytics::SendCustomEventName(std::string(101, 'n').c_str()));
    // 100 characters are still accepted, one fewer than the refused name above.
    EXPECT_EQ(0, Analytics::SendCustomEventName(std::string(100, 'n').c_str()));

    UserCustomEvent many("many");
    for (int i = 0; i < 11; ++i)
        many.AddInt32(("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(3, Analytics::SendCustomEvent(&many));

    UserCustomEvent big("big");
    big.AddString("k", std::string(500, 'v').c_str()); // 1 + 500
    EXPECT_EQ(4, Analytics::SendCustomEvent(&big));
    EXPECT_EQ(6, Analytics::SendCustomEvent(nullptr));
    // Just the 100-character name was held; the refused calls left no custom event behind.
    EXPECT_EQ(1u, Held("analytics.custom.v1"));
}

// 100 an hour over every name without its own entry; the 101st is refused with one
// "customLimitReached" (no "name"), the 102nd with nothing more.
TEST_F(AnalyticsScriptCallTests, NamesWithoutTheirOwnLimitShareOneHourlyCounter)
{
    // "a" and "b" take 50 each, so neither name comes near 100 by itself and the refusals below
    // come from the shared counter.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, Analytics::SendCustomEventName(i % 2 == 0 ? "a" : "b"));
    // "c" was not sent before, yet it is refused.
    EXPECT_EQ(5, Analytics::SendCustomEventName("c"));
    EXPECT_EQ(5, Analytics::SendCustomEventName("a"));
    EXPECT_EQ(100u, Held("analytics.custom.v1"));
    ASSERT_EQ(1u, Held("analytics.customLimitReached.v1"));
    // Neither refused call queued its own event, so the notice is the last text held.
    const std::string last = m_Core->PendingTexts().back();
    rapidjson::Document reached;
    reached.Parse(last.c_str());
    EXPECT_EQ(100u, reached["msg"]["limit"].GetUint());
    EXPECT_FALSE(reached["msg"].HasMember("name"));
}

TEST_F(AnalyticsScriptCallTests, TransactionsNeedAProductAndACurrencyAndHearTheLimit)
{
    EXPECT_EQ(6, Analytics::Transaction("gems", "", "", "", false, 1.0));
    EXPECT_EQ(6, Analytics::Transaction("", "EUR", "", "", false, 1.0));
    EXPECT_EQ(0, Analytics::Transaction("gems", "EUR", "receipt", "", true, 0.99));
    // The two refused calls, one without a currency and one without a product, held nothing.
    ASSERT_EQ(1u, Held("analytics.transaction.v1"));
    rapidjson::Document transaction;
    transaction.Parse(m_Core->PendingTexts().back().c_str());
    const rapidjson::Value& msg = transaction["msg"];
    EXPECT_TRUE(msg["receipt"].HasMember("data"));
    // An empty signature is left out of the message instead of being sent as empty text.
    EXPECT_FALSE(msg["receipt"].HasMember("signature"));
    // The top bit is clear, so the id also fits a signed 64-bit integer, as NewRandomId arranges
    // for session ids.
    EXPECT_EQ(0u, msg["transactionid"].GetUint64() >> 63);

    // Over the hourly limit the script hears 5, not that its purchase went.
    NamedLimitEventConfig one;
    // The transaction accepted above already counts toward this hour, so a limit of 1 is used up
    // although it is set afterwards.
    one.max_event_per_hour = 1;
    // Limits are keyed by the full type name, prefix and version included.
    m_Core->m_Config.events.limits[core::string("analytics.transaction.v1")] = one;
    EXPECT_EQ(5, Analytics::Transaction("gems", "EUR", "", "", false, 1.0));
    EXPECT_EQ(1u, Held("analytics.transaction.v1"));
}

TEST_F(AnalyticsScriptCallTests, WithAnalyticsOffInTheSettingsEveryCallAnswersOne)
{
    // Switched off after the core was set, so the calls have to look at the setting when they are
    // made.
    m_Settings->m_TrelmAnalyticsSettings.m_Enabled = false;
    UserCustomEvent event("x");
    EXPECT_EQ(1, Analytics::SendCustomEventName("x"));
    EXPECT_EQ(1, Analytics::SendCustomEvent(&event));
    EXPECT_EQ(1, Analytics::Transaction("gems", "EUR", "", "", false, 1.0));
    // A core being set counts as initialized, whatever the settings say.
    EXPECT_TRUE(IsAnalyticsInitialized());
    SetTrelmAnalytics(nullptr);
    EXPECT_FALSE(IsAnalyticsInitialized());
    // Having no core gives the same answer as having analytics switched off.
    EXPECT_EQ(1, Analytics::SendCustomEventName("x"));
}
}
