/*
 * Keeps the player's session: its id, count and elapsed time, and a user id that outlasts
 * sessions. Attach hooks the engine's callbacks; those for pause, quit, exit, teardown and scene
 * load end in ChangeState, which decides whether the session goes on or a new one begins and has
 * Notify tell the native listeners, then the script. A stopped service leaves that state through
 * kStarted alone, which a scene load sends. The ids live in the preferences, and a delete-all of
 * these is bridged by a cache in a file static.
 */
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"

#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PreferencesCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GUID.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Changing one of these keys makes the values stored by earlier runs look absent: a known
    // player would get a new user id or count as a first session.
    constexpr const char* kSessionIdKey = "trelm.player_sessionid";
    constexpr const char* kSessionCountKey = "trelm.player_session_count";
    constexpr const char* kCloudUserIdKey = "trelm.cloud_userid";
    // 30 minutes in milliseconds.
    constexpr uint64_t kSessionResumeWindowMs = 1800000;

    AnalyticsSessionService* s_Service = nullptr;
    AnalyticsSessionScriptNotice s_ScriptNotice = nullptr;

    // What a delete-all of the preferences would take: read just before, written back just after.
    struct DeleteAllCache
    {
        core::string cloudUserId;
        uint64_t sessionId = 0;
        uint64_t sessionCount = 0;
    };
    DeleteAllCache s_DeleteAllCache;

    // Borrows the characters without copying, so the text must not be null and must outlive the
    // result.
    PlatformText TextOf(const char* text)
    {
        return PlatformText{text, std::strlen(text)};
    }

    // The callback copies the value into text through the context pointer. If it does not run, the
    // result is empty, which callers take as nothing stored.
    core::string ReadText(const char* key)
    {
        core::string text(kMemTempAlloc);
        PlatformGetPreferenceString(
            TextOf(key), [](void* context, PlatformText value) { static_cast<core::string*>(context)->assign(value.data, value.size); }, &text);
        return text;
    }

    // The identifiers reach the preferences only while the connected services are on: a player
    // shipped with them off stores nothing of its own in the user's preferences.
    bool StoresIdentifiers()
    {
        const TrelmConnectSettings* settings = GetTrelmConnectSettings();
        return settings != nullptr && settings->m_Enabled;
    }

    void WriteText(const char* key, const char* text)
    {
        if (StoresIdentifiers())
            PlatformSetPreferenceString(TextOf(key), TextOf(text));
    }

    // The stored decimal number, fallback when absent or not a number.
    uint64_t ReadNumber(const char* key, uint64_t fallback)
    {
        const core::string text = ReadText(key);
        if (text.empty())
            return fallback;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        // The number must fill the whole text: "12" gives 12, while "12x" gives the fallback.
        return end != nullptr && *end == '\0' ? value : fallback;
    }

    void WriteNumber(const char* key, uint64_t value)
    {
        // The largest 64-bit value has 20 digits, which leaves room for the terminator.
        char text[24];
        snprintf(text, sizeof(text), "%" PRIu64, value);
        WriteText(key, text);
    }

    uint64_t NowMs()
    {
        return static_cast<uint64_t>(GetAnalyticsTimeSinceStartup() * 1000.0);
    }

    // Undoes the const void* of the callback registration. It holds because Attach registers this,
    // a non-const service.
    AnalyticsSessionService& Self(const void* service)
    {
        return *const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(service));
    }

    void OnPause(const void* service, bool paused)
    {
        if (paused)
            Self(service).ChangeState(AnalyticsSessionService::kPaused, 0);
        else
            Self(service).ChangeState(AnalyticsSessionService::kResumed, AnalyticsSessionService::kReasonUnpaused);
    }

    void OnQuit(const void* service)
    {
        Self(service).ChangeState(AnalyticsSessionService::kStopped, AnalyticsSessionService::kReasonQuit);
    }

    void OnExit(const void* service)
    {
        Self(service).ChangeState(AnalyticsSessionService::kStopped, AnalyticsSessionService::kReasonExit);
    }

    void OnTeardown(const void* service)
    {
        Self(service).ChangeState(AnalyticsSessionService::kStopped, AnalyticsSessionService::kReasonTeardown);
    }

    void OnSceneAwake(const void* service, int32_t, AwakeFromLoadQueue&, int loadMode)
    {
        if (loadMode == 2 || loadMode == 4)
            Self(service).ChangeState(AnalyticsSessionService::kStarted, AnalyticsSessionService::kReasonSceneLoad);
    }

    // Called twice for one delete-all: with false before it, to fill the cache, and with true
    // after it, to write the values back.
    void OnDeleteAll(bool deleted)
    {
        if (!deleted)
        {
            s_DeleteAllCache.cloudUserId = ReadText(kCloudUserIdKey);
            s_DeleteAllCache.sessionId = ReadNumber(kSessionIdKey, 0);
            s_DeleteAllCache.sessionCount = ReadNumber(kSessionCountKey, 0);
            return;
        }
        // Empty or 0 means that nothing was stored. Such a key stays absent, since ChangeState
        // takes the mere presence of the session id as a sign of an earlier session.
        if (!s_DeleteAllCache.cloudUserId.empty())
            WriteText(kCloudUserIdKey, s_DeleteAllCache.cloudUserId.c_str());
        if (s_DeleteAllCache.sessionId != 0)
            WriteNumber(kSessionIdKey, s_DeleteAllCache.sessionId);
        if (s_DeleteAllCache.sessionCount != 0)
            WriteNumber(kSessionCountKey, s_DeleteAllCache.sessionCount);
    }
}

void AnalyticsSessionService::Attach()
{
    // A second Attach does nothing, so no callback is registered twice.
    if (m_Registered)
        return;
    m_Registered = true;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.Pause().Register(&OnPause, this);
    callbacks.BeforePlayerQuit().Register(&OnQuit, this);
    callbacks.ExitPlayMode().Register(&OnExit, this);
    callbacks.BeforeObjectCleanup().Register(&OnTeardown, this);
    callbacks.AfterSceneAwake().Register(&OnSceneAwake, this);
    GetPreferencesDeleteAllCallbacks().Register(&OnDeleteAll);
}

// Has to run before the service is destroyed, because the callbacks hold its address. Each pair of
// function and pointer must match the one given in Attach.
void AnalyticsSessionService::Detach()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.Pause().Unregister(&OnPause, this);
    callbacks.BeforePlayerQuit().Unregister(&OnQuit, this);
    callbacks.ExitPlayMode().Unregister(&OnExit, this);
    callbacks.BeforeObjectCleanup().Unregister(&OnTeardown, this);
    callbacks.AfterSceneAwake().Unregister(&OnSceneAwake, this);
    GetPreferencesDeleteAllCallbacks().Unregister(&OnDeleteAll);
}

uint64_t AnalyticsSessionService::NewRandomId()
{
    const GUID guid = GUID::Generate();
    // Clears the top bit, so the id also fits a signed 64-bit integer.
    return CityHash64(guid.data, sizeof(guid.data)) & ~(uint64_t(1) << 63);
}

void AnalyticsSessionService::ChangeState(uint32_t state, uint32_t reason)
{
    // A repeated state changes nothing. Quitting when already stopped, for example after leaving
    // play mode, is still announced so that listeners hear the quit reason.
    if (state == m_State)
    {
        if (state == kStopped && reason == kReasonQuit)
            Notify(false, reason);
        return;
    }
    // Pausing or resuming a stopped service has no effect.
    if (m_State == kStopped && state != kStarted)
        return;
    const uint64_t now = NowMs();
    m_State = state;
    if (state == kStopped || state == kPaused)
    {
        if (m_LastResumeMs != 0)
            m_ElapsedMs += now - m_LastResumeMs;
        m_LastPauseMs = now;
        Notify(false, reason);
        return;
    }
    m_LastResumeMs = now;
    // A resume continues the session up to and including 30 minutes after the pause: paused at
    // 60,000 ms, it goes on at 1,860,000 and is replaced at 1,860,001. kStarted coming from
    // another state begins a new session however short the gap.
    if (now - m_LastPauseMs <= kSessionResumeWindowMs && state != kStarted && m_SessionId != 0)
    {
        Notify(false, reason);
        return;
    }
    m_ElapsedMs = 0;
    m_SessionId = NewRandomId();
    // The stored values are read before the writes below; afterwards the key would be present in
    // any case while identifiers are stored, and the previous id would be the new one.
    m_FirstSession = !PlatformHasPreference(TextOf(kSessionIdKey));
    m_PreviousSessionId = ReadNumber(kSessionIdKey, 0);
    // With nothing stored, as when the connected services are off, the count goes on from the one
    // in memory.
    m_SessionCount = ReadNumber(kSessionCountKey, m_SessionCount) + 1;
    WriteNumber(kSessionCountKey, m_SessionCount);
    WriteNumber(kSessionIdKey, m_SessionId);
    if (StoresIdentifiers())
        PlatformSyncPreferences();
    Notify(true, reason);
}

void AnalyticsSessionService::Notify(bool newSession, uint32_t reason)
{
    // A listener may detach or destroy the service: what the script hears is copied first.
    const uint32_t state = m_State;
    const uint64_t sessionId = m_SessionId;
    const uint64_t elapsed = GetElapsedMs();
    // Native listeners hear the change before the script does; whether the session is new is told
    // to the script alone.
    GetAnalyticsSessionCallbacks().Invoke(state, sessionId, elapsed, m_SessionCount, reason);
    if (s_ScriptNotice != nullptr)
        s_ScriptNotice(state, sessionId, elapsed, newSession);
}

// While running, the time since the last resume is added to the stored total: 15,000 ms stored,
// resumed at 40,000 and asked at 42,000 gives 17,000.
uint64_t AnalyticsSessionService::GetElapsedMs() const
{
    uint64_t elapsed = m_ElapsedMs;
    if ((m_State == kStarted || m_State == kResumed) && m_LastResumeMs != 0)
        elapsed += NowMs() - m_LastResumeMs;
    return elapsed;
}

// Looks in memory, then in the preferences, then in the older analytics values, and at last
// generates an id. With the connected services off nothing is written, so a generated id lasts as
// long as this object. The returned reference points into the service.
const core::string& AnalyticsSessionService::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    core::string stored = ReadText(kCloudUserIdKey);
    if (!stored.empty() && stored != "00000000000000000000000000000000")
    {
        m_CloudUserId = stored;
        return m_CloudUserId;
    }
    core::string older = ReadCloudUserIdFromAnalyticsValues();
    if (!older.empty())
    {
        m_CloudUserId = older;
        // Copied to this service's own key, so the next run finds it at the first read.
        WriteText(kCloudUserIdKey, m_CloudUserId.c_str());
        return m_CloudUserId;
    }
    m_CloudUserId = GUIDToString(GUID::Generate());
    WriteText(kCloudUserIdKey, m_CloudUserId.c_str());
    if (StoresIdentifiers())
        PlatformSyncPreferences();
    return m_CloudUserId;
}

AnalyticsSessionCallbacks& GetAnalyticsSessionCallbacks()
{
    // Built on first use, so it exists for whoever registers first.
    static AnalyticsSessionCallbacks s_Callbacks;
    return s_Callbacks;
}

AnalyticsSessionService* GetAnalyticsSessionService()
{
    return s_Service;
}

void SetAnalyticsSessionService(AnalyticsSessionService* service)
{
    // The pointer is borrowed: whoever sets it must clear it before the service is destroyed.
    s_Service = service;
}

void SetAnalyticsSessionScriptNotice(AnalyticsSessionScriptNotice notice)
{
    // There is one notice at a time; a new one replaces the last, and null turns it off.
    s_ScriptNotice = notice;
}
