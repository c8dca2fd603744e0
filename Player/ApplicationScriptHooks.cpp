#include "Player/ApplicationScriptHooks.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // Without the method no script objects, so the quit goes on; a real method's exception
    // counts as an objection.
    bool ScriptWantsToQuit()
    {
        ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationWantsToQuit);
        if (method == nullptr)
            return true;
        ScriptingInvocation invocation(method);
        return invocation.InvokeBoolean();
    }

    void InvokeApplicationMethod(int slot)
    {
        if (ScriptingMethodPtr method = GetReadyCoreScriptingMethod(slot))
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }

    void ScriptQuit() { InvokeApplicationMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationQuit); }
    void ScriptLowMemory() { InvokeApplicationMethod(CoreScriptingClassSlot::kApplication_CallLowMemory); }

    void ScriptFocusChanged(bool focus)
    {
        if (ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_InvokeFocusChanged))
        {
            ScriptingInvocation invocation(method);
            invocation.AddBoolean(focus);
            invocation.Invoke();
        }
    }

    const ApplicationScriptHooks kApplicationScriptMethods = {&ScriptWantsToQuit, &ScriptQuit, &ScriptFocusChanged, &ScriptLowMemory};
    ApplicationScriptHooks s_ApplicationScriptHooks = kApplicationScriptMethods;
}

const ApplicationScriptHooks& GetApplicationScriptHooks()
{
    return s_ApplicationScriptHooks;
}

const ApplicationScriptHooks& GetApplicationScriptMethods()
{
    return kApplicationScriptMethods;
}

void SetApplicationScriptHooks(const ApplicationScriptHooks& hooks)
{
    s_ApplicationScriptHooks = hooks;
}
