#pragma once
// The analytics module's script classes and methods, from "TrelmEngine.TrelmAnalyticsModule.dll",
// looked up once per script-runtime start (all required: a missing one is logged at every
// start), and the four invokers the analytics services call scripts through. Each invoker takes
// the exception slot last: given one, a script exception lands there and nothing is logged;
// given null, it is logged. A placeholder method (the script API not built yet) is not called,
// and nothing is called before the script runtime is up. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class ScriptingClassTable;

namespace TrelmAnalyticsScriptingClassSlot
{
enum : size_t
{
    kAnalyticsSessionInfo,
    kAnalyticsSessionInfo_CallSessionStateChanged,
    kAnalyticsSessionState,
    kContinuousEvent,
    kRemoteConfigSettings_RemoteConfigSettingsUpdated,
    kRemoteSettings_RemoteSettingsBeforeFetchFromServer,
    kRemoteSettings_RemoteSettingsUpdateCompleted,
    kRemoteSettings_RemoteSettingsUpdated,
    kCount
};
}

// The table; absent (no slots) before the script runtime starts.
ScriptingClassTable& GetTrelmAnalyticsScriptingClasses();
void InitTrelmAnalyticsScriptingClasses();
void CleanupTrelmAnalyticsScriptingClasses();

// sessionState: the script enumeration's value; sessionId and sessionElapsedTime as the
// session tracking keeps them; sessionChanged: a new session began.
void Invoke_AnalyticsSessionInfo_CallSessionStateChanged(int32_t sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                                         bool sessionChanged, ScriptingExceptionPtr* exception);
void Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception);
// The three values of the finished download, in its order.
void Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse,
                                                         ScriptingExceptionPtr* exception);
void Invoke_RemoteSettings_RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception);
