#pragma once
// TrelmEngine.Analytics.AnalyticsSessionInfo: the analytics session's changes raised to scripts.
// The engine calls CallSessionStateChanged on the main thread; it raises stateChanged with the
// same values, its handlers in the order they were added.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Analytics
{
enum class AnalyticsSessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};
TARNIX_ENUM(AnalyticsSessionState)

class AnalyticsSessionInfo : public Tarnix::Object
{
    TARNIX_CLASS(AnalyticsSessionInfo, Tarnix::Object)
public:
    // void(AnalyticsSessionState sessionState, long sessionId, long sessionElapsedTime, bool sessionChanged)
    class SessionStateHandler : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(SessionStateHandler, Tarnix::MulticastDelegate)
    public:
        void Invoke(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged);
    };

    static void AddStateChanged(SessionStateHandler* handler);
    static void RemoveStateChanged(SessionStateHandler* handler);
    // The engine's entry: nothing without a handler.
    static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged);

    static SessionStateHandler* s_StateChanged;
};

void RegisterAnalyticsSessionInfo(Tarnix::Image* module);
} // namespace TrelmEngine::Analytics
