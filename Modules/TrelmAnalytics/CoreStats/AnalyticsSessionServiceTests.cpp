// The analytics session service on the test clock and the file-backed preferences: the
// 30-minute window, the first-scene rule, quitting while stopped, the identifiers kept through
// a delete-all and across a restart, and the cloud user identifier.
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PreferencesCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace SessionServiceTesting
{
// One call of the session callbacks, its arguments kept in callback order, so a test can look at a
// notice after the service has moved on.
struct Notice
{
    uint32_t state;
    uint64_t sessionId;
    uint64_t elapsedMs;
    uint64_t count;
    uint32_t reason;
};
// At namespace scope because Record is registered as a plain function and has no context to reach
// the fixture; SetUp empties it, so no test sees an earlier test's notices.
std::vector<Notice> s_Notices;

void Record(uint32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t count, uint32_t reason)
{
    s_Notices.push_back({state, sessionId, elapsedMs, count, reason});
}

// The platform hands the value over as pointer and length inside the callback, so it is copied
// there. When nothing is handed over the text stays empty, which makes a missing key and an empty
// value look the same.
std::string Preference(const char* key)
{
    std::string text;
    PlatformGetPreferenceString(
        PlatformText{key, std::strlen(key)}, [](void* context, PlatformText value) { static_cast<std::string*>(context)->assign(value.data, value.size); },
        &text);
    return text;
}

void SetPreference(const char* key, const char* value)
{
    PlatformSetPreferenceString(PlatformText{key, std::strlen(key)}, PlatformText{value, std::strlen(value)});
}

class AnalyticsSessionServiceTests : public ::testing::Test
{
protected:
    // The settings are enabled and in their manager slot before the service attaches, because with
    // the services off it would store nothing and the preference checks would have nothing to
    // read.
    void SetUp() override
    {
        AnalyticsTestClock::Install();
        AnalyticsTestClock::Advance(10.0);
        m_Settings = CreateObjectFromCode<TrelmConnectSettings>();
        m_Settings->m_Enabled = true;
        SetManagerBySlot(ManagerContext::kTrelmConnectSettings, m_Settings);
        s_Notices.clear();
        GetAnalyticsSessionCallbacks().Register(&Record);
        m_Service.Attach();
    }
    // The service leaves the callback lists first, and the manager slot is emptied before the
    // settings object is destroyed, so no lookup can reach a dead object.
    void TearDown() override
    {
        m_Service.Detach();
        GetAnalyticsSessionCallbacks().Unregister(&Record);
        SetManagerBySlot(ManagerContext::kTrelmConnectSettings, nullptr);
        Object::DestroyObject(m_Settings);
        AnalyticsTestClock::Uninstall();
    }

    // A scene's load in that mode (2: the player's first scene).
    static void LoadScene(int mode = 2)
    {
        // The queue stays empty and just fills the callback's signature; the mode is what the
        // session rule looks at.
        AwakeFromLoadQueue queue(kMemTempAlloc);
        GlobalCallbacks::Get().AfterSceneAwake().Invoke(1, queue, mode);
    }

    // Declaration order matters: the preferences scope is built from this folder's path, and since
    // members are destroyed in reverse, the scope ends before the folder goes.
    ScratchFolder m_Scratch;
    AnalyticsPreferencesScope m_Preferences{m_Scratch.Path()};
    AnalyticsSessionService m_Service;
    TrelmConnectSettings* m_Settings = nullptr;
};

TEST_F(AnalyticsSessionServiceTests, AShortPauseKeepsTheSessionAndALongOneStartsTheNext)
{
    LoadScene();
    ASSERT_EQ(1u, s_Notices.size());
    const uint64_t first = m_Service.GetSessionId();
    EXPECT_NE(0u, first);
    // Identifiers have 63 bits, so the top one must read zero.
    EXPECT_EQ(0u, first >> 63);
    EXPECT_EQ(1u, m_Service.GetSessionCount());
    EXPECT_TRUE(m_Service.IsFirstSession());
    EXPECT_EQ(std::to_string(first), Preference("trelm.player_sessionid"));
    EXPECT_EQ("1", Preference("trelm.player_session_count"));

    AnalyticsTestClock::Advance(5.0);
    GlobalCallbacks::Get().Pause().Invoke(true);
    EXPECT_EQ(5000u, s_Notices.back().elapsedMs);
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kPaused), s_Notices.back().state);
    // Exactly 30 minutes, the edge of the window: a new session needs more than that, so this
    // pause still belongs to the first one.
    AnalyticsTestClock::Advance(1800.0);
    GlobalCallbacks::Get().Pause().Invoke(false);
    EXPECT_EQ(first, m_Service.GetSessionId());
    EXPECT_EQ(1u, m_Service.GetSessionCount());
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kReasonUnpaused), s_Notices.back().reason);
    AnalyticsTestClock::Advance(2.0);
    // 5 s before the pause and 2 s after it give 7000 ms; the 1800 s in between are not counted.
    EXPECT_EQ(7000u, m_Service.GetElapsedMs());

    GlobalCallbacks::Get().Pause().Invoke(true);
    // One millisecond past the window is enough for the next session.
    AnalyticsTestClock::Advance(1800.001);
    GlobalCallbacks::Get().Pause().Invoke(false);
    EXPECT_NE(first, m_Service.GetSessionId());
    EXPECT_EQ(first, m_Service.GetPreviousSessionId());
    EXPECT_EQ(2u, m_Service.GetSessionCount());
    EXPECT_FALSE(m_Service.IsFirstSession());
    // The clock has not moved since the resume, so zero here shows that the 7000 ms of the old
    // session were dropped.
    EXPECT_EQ(0u, m_Service.GetElapsedMs());
    EXPECT_EQ("2", Preference("trelm.player_session_count"));
}

// A first-scene load begins a session after a short pause too, but not while started.
TEST_F(AnalyticsSessionServiceTests, AFirstSceneLoadBeginsASessionUnlessStarted)
{
    LoadScene();
    const uint64_t first = m_Service.GetSessionId();
    // The service is started already, so this load neither changes the identifier nor adds a
    // notice.
    LoadScene();
    EXPECT_EQ(first, m_Service.GetSessionId());
    EXPECT_EQ(1u, s_Notices.size());

    GlobalCallbacks::Get().Pause().Invoke(true);
    AnalyticsTestClock::Advance(1.0);
    LoadScene(1); // additive: no session
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kPaused), m_Service.GetState());
    // The pause has lasted 1 s, far inside the 30 minutes, so the new session comes from the scene
    // load alone.
    LoadScene();
    EXPECT_NE(first, m_Service.GetSessionId());
    EXPECT_EQ(2u, m_Service.GetSessionCount());
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kReasonSceneLoad), s_Notices.back().reason);
}

// Quitting while stopped still tells the listeners once; other requests from 0 are refused.
TEST_F(AnalyticsSessionServiceTests, QuittingWhileStoppedTellsOnce)
{
    // Nothing has started yet, so a resume has no session to go back to and must stay silent.
    GlobalCallbacks::Get().Pause().Invoke(false);
    EXPECT_TRUE(s_Notices.empty());
    GlobalCallbacks::Get().BeforePlayerQuit().Invoke();
    ASSERT_EQ(1u, s_Notices.size());
    EXPECT_EQ(0u, s_Notices[0].state);
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kReasonQuit), s_Notices[0].reason);
    // The quit was told already, so a further stop request from the stopped state adds no second
    // notice.
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    EXPECT_EQ(1u, s_Notices.size());

    LoadScene();
    // This time a session is running, so the same callback is a real change of state and is told.
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    EXPECT_EQ(uint32_t(AnalyticsSessionService::kReasonExit), s_Notices.back().reason);
    EXPECT_EQ(0u, m_Service.GetState());
}

TEST_F(AnalyticsSessionServiceTests, TheIdentifiersOutliveADeleteAllAndARestart)
{
    LoadScene();
    const std::string userId = m_Service.GetCloudUserId().c_str();
    EXPECT_EQ(32u, userId.size());
    const std::string sessionId = Preference("trelm.player_sessionid");
    SetPreference("other", "x");

    // The script's delete-all is played by hand: the callbacks run with false before the wipe and
    // with true after it, the two moments around which the service has to carry its three keys
    // over.
    GetPreferencesDeleteAllCallbacks().Invoke(false);
    PlatformDeleteAllPreferences();
    GetPreferencesDeleteAllCallbacks().Invoke(true);
    PlatformSyncPreferences();
    // The unrelated key proves that the wipe took place; without it the checks below would also
    // pass if nothing had been deleted.
    EXPECT_EQ("", Preference("other"));
    EXPECT_EQ(userId, Preference("trelm.cloud_userid"));
    EXPECT_EQ(sessionId, Preference("trelm.player_sessionid"));
    EXPECT_EQ("1", Preference("trelm.player_session_count"));

    AnalyticsPreferencesScope::Restart();
    // Not attached, so it is driven through ChangeState directly. Its members start at zero, so
    // the previous identifier and the count (1 + 1 = 2) can come only from the store.
    AnalyticsSessionService next;
    EXPECT_EQ(userId, next.GetCloudUserId().c_str());
    next.ChangeState(AnalyticsSessionService::kStarted, AnalyticsSessionService::kReasonSceneLoad);
    EXPECT_EQ(std::to_string(next.GetPreviousSessionId()), sessionId);
    EXPECT_EQ(2u, next.GetSessionCount());
    EXPECT_FALSE(next.IsFirstSession());
}

// A player shipped with the services off keeps its sessions in memory only.
TEST_F(AnalyticsSessionServiceTests, WithTheServicesOffNothingIsStored)
{
    m_Settings->m_Enabled = false;
    LoadScene();
    EXPECT_NE(0u, m_Service.GetSessionId());
    EXPECT_EQ(32u, m_Service.GetCloudUserId().size());
    // The lengths are given by hand and must match the literals (22 and 18 characters); a wrong
    // one would ask for another key and the check would pass for no reason.
    EXPECT_FALSE(PlatformHasPreference(PlatformText{"trelm.player_sessionid", 22}));
    EXPECT_FALSE(PlatformHasPreference(PlatformText{"trelm.cloud_userid", 18}));
}

TEST_F(AnalyticsSessionServiceTests, AnAllZeroCloudUserIdIsReplaced)
{
    // Written before the service is first asked, because a cached identifier is returned without
    // another look at the store.
    SetPreference("trelm.cloud_userid", "00000000000000000000000000000000");
    const std::string userId = m_Service.GetCloudUserId().c_str();
    EXPECT_EQ(32u, userId.size());
    EXPECT_NE("00000000000000000000000000000000", userId);
    EXPECT_EQ(userId, Preference("trelm.cloud_userid"));
}

// A listener may end the service from inside its notice.
TEST_F(AnalyticsSessionServiceTests, AListenerMayDestroyTheServiceItHears)
{
    // Static so that the lambda can use it without a capture; a capturing lambda does not convert
    // to a plain function pointer.
    static AnalyticsSessionService* s_Doomed = nullptr;
    auto destroy = [](uint32_t, uint64_t, uint64_t, uint64_t, uint32_t) {
        // The callback list is shared by the whole process, so this may be called again after the
        // deletion; the null check keeps that from deleting twice.
        if (s_Doomed == nullptr)
            return;
        s_Doomed->Detach();
        delete s_Doomed;
        s_Doomed = nullptr;
    };
    GetAnalyticsSessionCallbacks().Register(destroy);
    s_Doomed = new AnalyticsSessionService;
    // The service is gone by the time its listeners return, so ChangeState must not touch a member
    // after telling them.
    s_Doomed->ChangeState(AnalyticsSessionService::kStarted, AnalyticsSessionService::kReasonSceneLoad);
    GetAnalyticsSessionCallbacks().Unregister(destroy);
    EXPECT_EQ(nullptr, s_Doomed);
}
}
