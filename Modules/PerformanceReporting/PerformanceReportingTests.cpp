// Performance reporting over an analytics core that holds its events (not started), on the test
// clock: the gating, the rendering-info events of scene and frame-rate changes, the remote switch,
// the frame-delta continuous event, scene-load times and the start-up timeline.
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/PerformanceReporting/PerformanceReportingState.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsCoreTestSupport.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/SceneLoadTimings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

using namespace TrelmEngine::Analytics;
using namespace TrelmEngine::Analytics::ContinuousEvent;

namespace PerformanceReportingTesting
{
// The first two names are used both as keys of the server's limits and as the "type" of a held
// event; the third looks up a continuous event.
constexpr const char* kRenderingInfo = "perf.renderingInfo.v3";
constexpr const char* kSceneLoading = "perf.sceneLoadingTime.v1";
constexpr const char* kFrameDelta = "perf.framDeltaTimeMS.v1";

class PerformanceReportingTests : public AnalyticsCoreTest
{
protected:
    void SetUp() override
    {
        AnalyticsCoreTest::SetUp();
        // The target frame rate is global and outlives a test. Starting from -1 is what lets a
        // test expect -1 as the previous rate.
        SetTargetFrameRate(-1);
        Settings(1);
        m_Core = std::make_unique<TestAnalyticsCore>();
        // The state is never handed the core, so the core must be published here before State() or
        // the manager makes one.
        SetTrelmAnalytics(m_Core.get());
    }
    void TearDown() override
    {
        // The state goes while the core is still published, and the global pointer is cleared
        // before the core it points to is destroyed.
        m_State.reset();
        PerformanceReportingManager::Destroy();
        SetTrelmAnalytics(nullptr);
        m_Core.reset();
        SetTargetFrameRate(-1);
        AnalyticsCoreTest::TearDown();
    }

    // Made on first use. The start-up tests never call this, so the state inside the manager is
    // the only one that hears their callbacks.
    PerformanceReportingState& State()
    {
        if (m_State == nullptr)
        {
            m_State = std::make_unique<PerformanceReportingState>();
            m_State->RegisterCallbacks();
        }
        return *m_State;
    }
    // The server's configuration: the events it enables, then the "performance" section.
    void Configure(std::initializer_list<const char*> enabledEvents, const char* section = "{\"performance\": {\"enabled\": true}}")
    {
        for (const char* name : enabledEvents)
            m_Core->m_Config.events.limits[core::string(name)].enabled = true;
        m_Core->GetConfigStore().ApplyText(core::string(section), true, true, 200);
    }
    // Frames of dt seconds each on the test clock.
    void Frames(int count, double dt)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before Update, so each update sees one whole frame: a dt of 0.02 is
            // a frame of 20 ms.
            AnalyticsTestClock::Advance(dt);
            State().Update();
        }
    }
    // The held events' messages of that type, in order.
    std::vector<rapidjson::Document> Sent(const char* type)
    {
        std::vector<rapidjson::Document> found;
        for (const std::string& text : m_Core->PendingTexts())
        {
            rapidjson::Document event;
            event.Parse(text.c_str());
            // The std::string makes this a comparison of text and not of pointers.
            if (event.IsObject() && std::string(event["type"].GetString()) == type)
            {
                rapidjson::Document msg;
                // A deep copy into the new document's own allocator, because the parsed event and
                // its memory are gone at the end of this pass.
                msg.CopyFrom(event["msg"], msg.GetAllocator());
                found.push_back(std::move(msg));
            }
        }
        return found;
    }
    // Raises the callbacks directly, with an empty queue and no scene loaded, so an event names
    // its scene "null". Mode 1 is reported as "scene_load_additive".
    static void SceneAwake(bool after, int32_t handle, int mode)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        if (after)
            GlobalCallbacks::Get().AfterSceneAwake().Invoke(handle, queue, mode);
        else
            GlobalCallbacks::Get().BeforeSceneAwake().Invoke(handle, queue, mode);
    }

    // Declared before the state, so that even without TearDown the state would be destroyed first.
    std::unique_ptr<TestAnalyticsCore> m_Core;
    std::unique_ptr<PerformanceReportingState> m_State;
};

TEST_F(PerformanceReportingTests, ReportingStartsOnlyWhenAnalyticsOrPerformanceReportingIsOn)
{
    struct Case
    {
        bool analytics;
        bool performance;
        bool starts;
    };
    const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases)
    {
        // A new state for each case, so that nothing started by one case can pass for a start in
        // the next.
        m_State.reset();
        m_Settings->m_TrelmAnalyticsSettings.m_Enabled = c.analytics;
        m_Settings->m_PerformanceReportingSettings.m_Enabled = c.performance;
        State().OnSessionStateChanged(AnalyticsSessionService::kStarted);
        // A failure prints the two switches as digits: "10" is analytics on and performance
        // reporting off.
        EXPECT_EQ(c.starts, State().IsStarted()) << c.analytics << c.performance;
        // The core's service flag must follow the same rule. The last case expects false right
        // after a case that set it, so the flag must not survive from one to the other.
        EXPECT_EQ(c.starts, m_Core->IsServiceEnabled("performance"));
        State().OnSessionStateChanged(AnalyticsSessionService::kStopped);
        EXPECT_FALSE(State().IsStarted());
    }
    // With the settings manager gone the query must answer false and not read through a null
    // pointer. The slot is global, so it is filled again afterwards.
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
    EXPECT_FALSE(IsPerformanceReportingEnabled()) << "no settings";
    SetManagerBySlot(ManagerContext::kTrelmConnectSettings, m_Settings);
}

TEST_F(PerformanceReportingTests, RenderingInfoEventsCarryTheFramesSinceTheLastOneAndTheTotals)
{
    State().Start();
    Configure({kRenderingInfo});
    Frames(3, 0.02);
    // Sending an event restarts the count since the last one but not the total: three frames give
    // 3 and 3, then two more give 2 and 5.
    State().OnActiveSceneChanged(nullptr, nullptr);
    Frames(2, 0.02);
    State().OnScenesMerged(nullptr, nullptr);
    const std::vector<rapidjson::Document> sent = Sent(kRenderingInfo);
    ASSERT_EQ(2u, sent.size());
    EXPECT_STREQ("change_active_scene", sent[0]["ctx_name"].GetString());
    // A missing scene is written as the text "null", not as a JSON null, so reading it as a string
    // is valid.
    EXPECT_STREQ("null", sent[0]["ctx_prev_scene"].GetString());
    EXPECT_STREQ("null", sent[0]["ctx_new_scene"].GetString());
    EXPECT_EQ(3, sent[0]["frames_since_reset"].GetInt());
    EXPECT_EQ(3, sent[0]["total_frames"].GetInt());
    // Three frames of 0.02 s have a mean of 20 ms.
    EXPECT_EQ(20u, sent[0]["mean_dtms"].GetUint64());
    EXPECT_STREQ("merge_scenes", sent[1]["ctx_name"].GetString());
    EXPECT_EQ(2, sent[1]["frames_since_reset"].GetInt());
    EXPECT_EQ(5, sent[1]["total_frames"].GetInt());
}

TEST_F(PerformanceReportingTests, AFrameRateChangeIsSentBeforeTheSceneChangeThatFollowsIt)
{
    State().Start();
    Configure({kRenderingInfo});
    Frames(4, 0.01);
    SetTargetFrameRate(30);
    // No frame runs between the rate change and this call, so the change cannot wait for the next
    // update to be reported.
    State().OnSceneUnloaded(12345);
    const std::vector<rapidjson::Document> sent = Sent(kRenderingInfo);
    ASSERT_EQ(2u, sent.size());
    EXPECT_STREQ("changed_target_frame_rate", sent[0]["ctx_name"].GetString());
    EXPECT_EQ(-1, sent[0]["ctx_prev_frame_rate"].GetInt());
    EXPECT_EQ(30u, sent[0]["target_frame_rate"].GetUint64());
    // The frame-rate event takes the four frames with it, which leaves 0 for the unload event
    // after it, while the total stays 4.
    EXPECT_EQ(4, sent[0]["frames_since_reset"].GetInt());
    EXPECT_STREQ("unload_scene", sent[1]["ctx_name"].GetString());
    EXPECT_STREQ("null", sent[1]["ctx_scene"].GetString()) << "a handle of no scene";
    EXPECT_EQ(0, sent[1]["frames_since_reset"].GetInt());
    // With no frames since the reset, the minimum and maximum are both 0 and not a leftover
    // starting value.
    EXPECT_EQ(0u, sent[1]["min_dtms"].GetUint64());
    EXPECT_EQ(0u, sent[1]["max_dtms"].GetUint64());
    EXPECT_EQ(4, sent[1]["total_frames"].GetInt());
}

TEST_F(PerformanceReportingTests, SceneAndFrameRateEventsWaitForThePerformanceSection)
{
    State().Start();
    // The event is enabled by hand here because Configure would also apply the section whose
    // absence is being tested.
    m_Core->m_Config.events.limits[core::string(kRenderingInfo)].enabled = true;
    SetTargetFrameRate(30);
    Frames(2, 0.01);
    SceneAwake(true, 1, 1);
    EXPECT_TRUE(Sent(kRenderingInfo).empty()) << "no section read yet";

    // Names no events, so this applies only the default section, which turns performance on.
    Configure({});
    SceneAwake(true, 1, 1);
    // The change made while the events were off is still new to them, and goes first.
    const std::vector<rapidjson::Document> sent = Sent(kRenderingInfo);
    // Two and not three: the scene awake raised before the section arrived was dropped, not
    // queued.
    ASSERT_EQ(2u, sent.size());
    EXPECT_STREQ("changed_target_frame_rate", sent[0]["ctx_name"].GetString());
    // The two frames ran before the section was read, so frames are counted from the start even
    // while the events still wait.
    EXPECT_EQ(2, sent[0]["frames_since_reset"].GetInt());
    EXPECT_STREQ("scene_loaded_after_awake", sent[1]["ctx_name"].GetString());
    EXPECT_STREQ("null", sent[1]["ctx_scene"].GetString());
    EXPECT_STREQ("scene_load_additive", sent[1]["ctx_mode"].GetString());
}

TEST_F(PerformanceReportingTests, TheRemoteSwitchOffStopsCountingButKeepsReportingStarted)
{
    State().Start();
    Configure({kRenderingInfo}, "{\"performance\": {\"enabled\": false}}");
    EXPECT_FALSE(State().IsRemoteSwitchOn());
    Frames(5, 0.01);
    State().OnActiveSceneChanged(nullptr, nullptr);
    EXPECT_TRUE(State().IsStarted());
    // None of the five frames counts while the switch is off, although reporting itself stays
    // started.
    EXPECT_EQ(0, State().GetFrameStatistics().GetTotalFrames());
    EXPECT_TRUE(Sent(kRenderingInfo).empty());

    // A section without "enabled" keeps the switch as it is; turned on, frames count again.
    Configure({}, "{\"performance\": {}, \"x\": 1}");
    EXPECT_FALSE(State().IsRemoteSwitchOn());
    Configure({}, "{\"performance\": {\"enabled\": true}}");
    Frames(2, 0.01);
    // The count is 2 and not 7: frames passed while the switch was off are not made up for later.
    EXPECT_EQ(2, State().GetFrameStatistics().GetTotalFrames());
}

TEST_F(PerformanceReportingTests, EveryStartResetsTheFrameDeltaEventToDisabledWithItsNineThresholds)
{
    const std::vector<unsigned long long> builtIn = {0, 8, 11, 16, 22, 33, 66, 142, 250, 1000};
    auto thresholds = [this] {
        // The cast itself checks nothing; the type tag compared below is what bears it out. A
        // missing event gives an empty list, so the comparison fails without a crash.
        auto* event = static_cast<EventDataT<unsigned long long>*>(m_Core->GetContinuousEvents().FindEventData(core::string(kFrameDelta)));
        std::vector<unsigned long long> values;
        if (event != nullptr)
            values.assign(event->GetThresholds().begin(), event->GetThresholds().end());
        return values;
    };
    State().Start();
    EventData* event = m_Core->GetContinuousEvents().FindEventData(core::string(kFrameDelta));
    // Fatal on purpose, since the pointer is used throughout the rest of the test.
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(EventDataT<unsigned long long>::TypeTag(), event->GetTypeTag());
    EXPECT_FALSE(event->IsEnabled());
    EXPECT_EQ(builtIn, thresholds());

    // A configuration enabling it with no thresholds of its own keeps the built-in ones.
    EventDataConfig enabled;
    enabled.collector_name = "col_framDeltaTimeMS";
    enabled.period = 60.0f;
    // Configuring returns the very object found before, so the event is changed in place and the
    // pointer stays good.
    EXPECT_EQ(event, m_Core->GetContinuousEvents().ConfigureEvent(core::string(kFrameDelta), true, enabled));
    EXPECT_TRUE(event->IsEnabled());
    EXPECT_EQ(builtIn, thresholds());

    // A restart undoes what the configuration did: the event enabled above is disabled again, and
    // it is still the same object.
    State().Stop();
    State().Start();
    EXPECT_FALSE(event->IsEnabled());
    EXPECT_EQ(builtIn, thresholds());
    // After the restart each memory collector can be bound by its name. The event made for it here
    // simply shares that name.
    for (const char* collector : {"col_native_memory_used", "col_native_memory_reserved", "col_managed_memory_used", "col_managed_memory_reserved"})
    {
        EventDataConfig config;
        config.collector_name = collector;
        config.period = 10.0f;
        EXPECT_NE(nullptr, m_Core->GetContinuousEvents().ConfigureEvent(core::string(collector), true, config)) << collector;
    }
}

TEST_F(PerformanceReportingTests, EachSceneLoadIsSentInNanosecondsWhileReportingIsStarted)
{
    // The times are in milliseconds and are sent multiplied by 1,000,000, so 2.5 becomes 2500000.
    // All four are exact in binary, which allows an exact comparison.
    const SceneLoadTimings timings = {3, 2.5f, 1.0f, 0.25f, 4.0f};
    // No state exists yet, so nothing is listening to this one.
    GlobalCallbacks::Get().SceneLoadTimed().Invoke(timings, "Level");
    State().Start();
    GlobalCallbacks::Get().SceneLoadTimed().Invoke(timings, "Level");
    EXPECT_TRUE(Sent(kSceneLoading).empty()) << "the event is not enabled yet";
    Configure({kSceneLoading});
    GlobalCallbacks::Get().SceneLoadTimed().Invoke(timings, "Level");
    // Sent by nobody even though the event is enabled: its scene index is -1.
    GlobalCallbacks::Get().SceneLoadTimed().Invoke({-1, 1.0f, 1.0f, 1.0f, 1.0f}, "Unlisted");
    State().Stop();
    GlobalCallbacks::Get().SceneLoadTimed().Invoke(timings, "Level");

    const std::vector<rapidjson::Document> sent = Sent(kSceneLoading);
    // Of the five loads raised, only the third came while reporting was started, with the event
    // enabled and a valid index.
    ASSERT_EQ(1u, sent.size());
    EXPECT_STREQ("Level", sent[0]["scene_name"].GetString());
    EXPECT_EQ(3, sent[0]["scene_index"].GetInt());
    EXPECT_EQ(2500000u, sent[0]["background_time"].GetUint64());
    EXPECT_EQ(1000000u, sent[0]["integrate_time"].GetUint64());
    EXPECT_EQ(250000u, sent[0]["ts_integrate_time"].GetUint64());
    EXPECT_EQ(4000000u, sent[0]["total_time"].GetUint64());
}

// Runs the start-up timeline through the real manager and the state it owns. The manager is made
// after the core is published and before a test raises any moment, because its callbacks are what
// record the times.
class StartupTimeTests : public PerformanceReportingTests
{
protected:
    void SetUp() override
    {
        PerformanceReportingTests::SetUp();
        PerformanceReportingManager::Create();
    }
    static void At(double seconds)
    {
        // Sets the clock to an absolute time, where Frames moves it on by steps.
        AnalyticsTestClock::s_Seconds = seconds;
    }
    static void StartSession()
    {
        // Goes through the session callbacks, the way the manager's own state learns that a
        // session has started.
        GetAnalyticsSessionCallbacks().Invoke(AnalyticsSessionService::kStarted, 1, 0, 1, 0);
    }
};

TEST_F(StartupTimeTests, TheTimelineIsSentOnceAtTheFirstSceneDoneWithTheMomentsThatHappened)
{
    // These moments come before the session starts and must be kept until the event can be sent.
    // The event is not enabled through Configure here, yet it is sent.
    At(0.5);
    GlobalCallbacks::Get().BeforeGfxDeviceCreation().Invoke();
    At(0.75);
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    At(1.0);
    GlobalCallbacks::Get().ScriptAssembliesLoaded().Invoke();
    At(1.25);
    GlobalCallbacks::Get().BeforeFirstSceneLoad().Invoke();
    At(1.5);
    SceneAwake(false, 7, 1);
    At(2.0);
    // A second scene reaches its awake calls before any is done, so its 2.0 s replaces the 1.5 s
    // of the first.
    SceneAwake(false, 8, 2);
    StartSession();
    // In microseconds this is 2000002.5, sent as 2000002 with the fraction dropped.
    At(2.0000025);
    SceneAwake(true, 8, 2);
    At(3.0);
    // A later scene done neither sends a second event nor changes the first.
    SceneAwake(true, 9, 1);

    const std::vector<rapidjson::Document> sent = Sent("perf.startupTime.v1");
    ASSERT_EQ(1u, sent.size());
    const rapidjson::Value& msg = sent[0];
    EXPECT_EQ(500000u, msg["gfx_before_init"].GetUint64());
    EXPECT_EQ(750000u, msg["gfx_initialized"].GetUint64());
    EXPECT_EQ(1000000u, msg["assemblies_done"].GetUint64());
    EXPECT_EQ(1250000u, msg["first_scene"].GetUint64());
    EXPECT_EQ(2000000u, msg["scene_init"].GetUint64()) << "the latest scene to reach its awake calls";
    EXPECT_EQ(2000002u, msg["scene_done"].GetUint64());
    // A moment that never came is left out of the message and not sent as 0.
    for (const char* absent : {"gfx_done", "domain_done", "splash_begin", "splash_fading_out", "splash_done"})
        EXPECT_FALSE(msg.HasMember(absent)) << absent;
}

TEST_F(StartupTimeTests, AFirstSceneDoneBeforeReportingStartsIsNeverSent)
{
    At(1.0);
    // The first scene is done with no session started, which uses up the only chance to send the
    // timeline.
    SceneAwake(true, 1, 2);
    StartSession();
    EXPECT_TRUE(PerformanceReportingManager::Get()->GetState().IsStarted());
    SceneAwake(true, 2, 1);
    EXPECT_TRUE(Sent("perf.startupTime.v1").empty());
    // The flag is true although nothing was sent: it means the chance is spent, and so the second
    // scene above sends nothing.
    EXPECT_TRUE(PerformanceReportingManager::Get()->IsStartupEventSent());
}

TEST_F(StartupTimeTests, TheSplashStatesGiveTheirThreeMoments)
{
    const int32_t states[] = {kSplashShowingLogos, kSplashFadingOut, kSplashFinished};
    for (size_t i = 0; i < 3; ++i)
    {
        // The three states fall at 1, 2 and 3 seconds, so each expected value points to one state.
        At(1.0 + double(i));
        SetSplashScreenState(states[i]);
    }
    // Puts the global splash state back. It comes after the three moments and must leave them as
    // they are.
    SetSplashScreenState(kSplashNotStarted);
    StartSession();
    SceneAwake(true, 1, 2);
    const std::vector<rapidjson::Document> sent = Sent("perf.startupTime.v1");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1000000u, sent[0]["splash_begin"].GetUint64());
    EXPECT_EQ(2000000u, sent[0]["splash_fading_out"].GetUint64());
    EXPECT_EQ(3000000u, sent[0]["splash_done"].GetUint64());
}

TEST_F(StartupTimeTests, DestroyRemovesEveryCallback)
{
    // Other code may have callbacks in the same lists, so the test compares the difference and not
    // an absolute count.
    const int before = GlobalCallbacks::Get().GetRegisteredCount();
    // TearDown calls Destroy again, so a second call with no manager left has to be harmless.
    PerformanceReportingManager::Destroy();
    EXPECT_EQ(nullptr, PerformanceReportingManager::Get());
    EXPECT_EQ(before - 13, GlobalCallbacks::Get().GetRegisteredCount()) << "eight timestamps and five state lists";
    // Raised after the manager is gone, these must reach no destroyed state and send nothing.
    StartSession();
    SceneAwake(true, 1, 2);
    EXPECT_TRUE(Sent("perf.startupTime.v1").empty());
}
}
