#include "Modules/TrelmAnalytics/TrelmAnalyticsScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    const char* const kAnalytics = "TrelmEngine.Analytics";
    const char* const kEngine = "TrelmEngine";
    typedef ScriptingClassTableEntry E;
    const E kEntries[] = {
        { E::kClass, true, kAnalytics, "AnalyticsSessionInfo", nullptr },
        { E::kMethod, true, kAnalytics, "AnalyticsSessionInfo", "CallSessionStateChanged" },
        { E::kClass, true, kAnalytics, "AnalyticsSessionState", nullptr },
        { E::kClass, true, kAnalytics, "ContinuousEvent", nullptr },
        { E::kMethod, true, kEngine, "RemoteConfigSettings", "RemoteConfigSettingsUpdated" },
        { E::kMethod, true, kEngine, "RemoteSettings", "RemoteSettingsBeforeFetchFromServer" },
        { E::kMethod, true, kEngine, "RemoteSettings", "RemoteSettingsUpdateCompleted" },
        { E::kMethod, true, kEngine, "RemoteSettings", "RemoteSettingsUpdated" },
    };
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == TrelmAnalyticsScriptingClassSlot::kCount, "one entry per slot");

    ScriptingClassTable s_Table("TrelmEngine.TrelmAnalyticsModule.dll", "artifacts/iOS/codegenerator/TrelmAnalyticsScriptingClasses", kEntries,
                                TrelmAnalyticsScriptingClassSlot::kCount, &InitTrelmAnalyticsScriptingClasses,
                                &CleanupTrelmAnalyticsScriptingClasses);

    // Null while the table is absent or the method is a placeholder.
    ScriptingMethodPtr CallableMethod(size_t slot)
    {
        ScriptingMethodPtr method = GetTrelmAnalyticsScriptingClasses().GetMethod(slot);
        return method != nullptr && !Scripting::IsPlaceholderMethod(method) ? method : nullptr;
    }
}

ScriptingClassTable& GetTrelmAnalyticsScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitTrelmAnalyticsScriptingClasses()
{
    s_Table.Build();
}

void CleanupTrelmAnalyticsScriptingClasses()
{
    s_Table.Free();
}

using namespace TrelmAnalyticsScriptingClassSlot;

void Invoke_AnalyticsSessionInfo_CallSessionStateChanged(int32_t sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                                         bool sessionChanged, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kAnalyticsSessionInfo_CallSessionStateChanged);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddEnum(sessionState);
    invocation.AddInt64(sessionId);
    invocation.AddInt64(sessionElapsedTime);
    invocation.AddBoolean(sessionChanged);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kRemoteSettings_RemoteSettingsBeforeFetchFromServer);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse,
                                                         ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kRemoteSettings_RemoteSettingsUpdateCompleted);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(wasUpdatedFromServer);
    invocation.AddBoolean(settingsChanged);
    invocation.AddInt(serverResponse);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = CallableMethod(kRemoteSettings_RemoteSettingsUpdated);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(wasLastUpdatedFromServer);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}
