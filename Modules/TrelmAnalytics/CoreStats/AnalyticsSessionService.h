#pragma once
// Follows the player's life cycle and numbers its play sessions: a pause of more than 30 minutes
// (or a first-scene load after anything but a fresh start) begins a new session with a new
// random identifier and the stored count plus one. The identifier and count are kept in the
// preferences ("trelm.player_sessionid", "trelm.player_session_count", decimal text) with the
// cloud user identifier ("trelm.cloud_userid"), and those three survive a script's delete-all.
// Every change is told on the analytics session callbacks and to the script notice.
// The clock is the analytics clock (GetAnalyticsTimeSinceStartup). With the connected services
// off (or no settings) nothing is stored: the identifiers live in memory only. Main thread.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnalyticsSessionService
{
public:
    enum State : uint32_t
    {
        kStopped = 0,
        kStarted = 1,
        kPaused = 2,
        kResumed = 3,
    };
    // Reasons of ChangeState.
    enum Reason : uint32_t
    {
        kReasonUnpaused = 1,
        kReasonQuit = 2,
        kReasonExit = 3,     // the core pauses
        kReasonTeardown = 4, // the core stops
        kReasonSceneLoad = 5,
    };

    // Registers on the pause, quit, exit, teardown, scene-awake and preferences delete-all
    // lists; nothing when registered already.
    void Attach();
    void Detach();
    bool IsAttached() const { return m_Registered; }

    void ChangeState(uint32_t state, uint32_t reason);
    // The session's milliseconds: the time up to the last pause, plus the running time since
    // the last resume while started or resumed.
    uint64_t GetElapsedMs() const;
    // The cached identifier, else the stored one (an all-zero one does not count), else the one
    // an older analytics values file holds, else a new random GUID's text; stored.
    const core::string& GetCloudUserId();

    uint32_t GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    uint64_t GetSessionCount() const { return m_SessionCount; }
    bool IsFirstSession() const { return m_FirstSession; }

    // A 63-bit random identifier: CityHash64 of a new GUID, the top bit cleared.
    static uint64_t NewRandomId();

private:
    void Notify(bool newSession, uint32_t reason);

    bool m_Registered = false;
    uint32_t m_State = kStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_PreviousSessionId = 0;
    uint64_t m_SessionCount = 0;
    uint64_t m_ElapsedMs = 0;
    uint64_t m_LastResumeMs = 0;
    uint64_t m_LastPauseMs = 0;
    bool m_FirstSession = false;
    core::string m_CloudUserId;
};

// (state, session id, elapsed ms, session count, reason): the core, crash and performance
// reporting listen. Registrations stay for the process.
using AnalyticsSessionCallbacks = CallbackArray<uint32_t, uint64_t, uint64_t, uint64_t, uint32_t>;
AnalyticsSessionCallbacks& GetAnalyticsSessionCallbacks();

// The service of the analytics module (null before its start-up hook and after its clean-up).
AnalyticsSessionService* GetAnalyticsSessionService();
void SetAnalyticsSessionService(AnalyticsSessionService* service);

// The scripting side's session-state notice (state, session id, elapsed ms, new session); null
// until the script API binds it.
using AnalyticsSessionScriptNotice = void (*)(uint32_t state, uint64_t sessionId, uint64_t elapsedMs, bool newSession);
void SetAnalyticsSessionScriptNotice(AnalyticsSessionScriptNotice notice);
