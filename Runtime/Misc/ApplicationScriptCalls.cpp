#include "Runtime/Misc/ApplicationScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    ScriptingMethodPtr ReadyApplicationMethod(int slot)
    {
        const MonoManager* manager = GetMonoManager();
        if (manager == nullptr || !manager->IsScriptingReady())
            return nullptr;
        return GetCoreScriptingClasses().GetMethod(slot);
    }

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
