/*
 * Turns a log record into a call of the scripts' log callback, run at once on the thread that
 * logged.
 */
#include "Runtime/Scripting/ScriptLogCallback.h"

#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    void ForwardToScripts(const LogRecord& record, LogType type, bool isMainThread)
    {
        if (type == kLogTypeDebug || !Scripting::IsCurrentThreadAttached())
            return;
        ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_CallLogCallback);
        // Until the method is resolved, messages are dropped for scripts, not queued for later.
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddString(record.message);
        invocation.AddString(record.stackTrace != nullptr ? record.stackTrace : "");
        invocation.AddEnum(type);
        invocation.AddBoolean(isMainThread);
        // What a callback raises is logged (one level deeper, so not handed back here).
        invocation.Invoke();
    }
}

void RegisterScriptLogCallback()
{
    // Removing first lets a repeated call end with one registration. It relies on the removal
    // accepting a callback that is not registered.
    UnregisterLogCallback(&ForwardToScripts);
    RegisterLogCallback(&ForwardToScripts);
}

void UnregisterScriptLogCallback()
{
    UnregisterLogCallback(&ForwardToScripts);
}
