#include "Runtime/Misc/ApplicationScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    // Null before scripting is ready and for the placeholder of a script API not built yet,
    // which would only log its NotImplementedException on every call.
    ScriptingMethodPtr ReadyApplicationMethod(int slot)
    {
        const MonoManager* manager = GetMonoManager();
        if (manager == nullptr || !manager->IsScriptingReady())
            return nullptr;
        ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(slot);
        return Scripting::IsPlaceholderMethod(method) ? nullptr : method;
    }

    // Without the method no script objects, so the quit goes on; a real method's exception
    // counts as an objection.
    bool ScriptWantsToQuit()
    {
        ScriptingMethodPtr method = ReadyApplicationMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationWantsToQuit);
        if (method == nullptr)
            return true;
        ScriptingInvocation invocation(method);
        return invocation.InvokeBoolean();
    }

    void InvokeApplicationMethod(int slot)
    {
        if (ScriptingMethodPtr method = ReadyApplicationMethod(slot))
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }

    void ScriptQuit() { InvokeApplicationMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationQuit); }
    void ScriptLowMemory() { InvokeApplicationMethod(CoreScriptingClassSlot::kApplication_CallLowMemory); }

    void ScriptFocusChanged(bool focus)
    {
        if (ScriptingMethodPtr method = ReadyApplicationMethod(CoreScriptingClassSlot::kApplication_InvokeFocusChanged))
        {
            ScriptingInvocation invocation(method);
            invocation.AddBoolean(focus);
            invocation.Invoke();
        }
    }

    const ApplicationScriptCalls kApplicationScriptMethods = {&ScriptWantsToQuit, &ScriptQuit, &ScriptFocusChanged, &ScriptLowMemory};
    const ApplicationScriptCalls* s_ApplicationScriptCalls = &kApplicationScriptMethods;
}

const ApplicationScriptCalls& GetApplicationScriptCalls()
{
    return *s_ApplicationScriptCalls;
}

void SetApplicationScriptCalls(const ApplicationScriptCalls* calls)
{
    s_ApplicationScriptCalls = calls != nullptr ? calls : &kApplicationScriptMethods;
}
