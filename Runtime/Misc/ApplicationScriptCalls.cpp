#include "Runtime/Misc/ApplicationScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    using namespace CoreScriptingClassSlot;

    ScriptingMethodPtr ReadyMethod(int slot)
    {
        const MonoManager* manager = GetMonoManager();
        if (manager == nullptr || !manager->IsScriptingReady())
            return nullptr;
        return GetCoreScriptingClasses().GetMethod(slot);
    }

    bool ScriptWantsToQuit()
    {
        ScriptingMethodPtr method = ReadyMethod(kApplication_Internal_ApplicationWantsToQuit);
        if (method == nullptr)
            return true;
        ScriptingInvocation invocation(method);
        return invocation.InvokeBoolean();
    }

    void InvokeWithoutArguments(int slot)
    {
        if (ScriptingMethodPtr method = ReadyMethod(slot))
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }

    void ScriptQuit() { InvokeWithoutArguments(kApplication_Internal_ApplicationQuit); }
    void ScriptLowMemory() { InvokeWithoutArguments(kApplication_CallLowMemory); }

    void ScriptFocusChanged(bool focus)
    {
        if (ScriptingMethodPtr method = ReadyMethod(kApplication_InvokeFocusChanged))
        {
            ScriptingInvocation invocation(method);
            invocation.AddBoolean(focus);
            invocation.Invoke();
        }
    }

    const ApplicationScriptCalls kScriptCalls = {&ScriptWantsToQuit, &ScriptQuit, &ScriptFocusChanged, &ScriptLowMemory};
    const ApplicationScriptCalls* s_Calls = &kScriptCalls;
}

const ApplicationScriptCalls& GetApplicationScriptCalls()
{
    return *s_Calls;
}

void SetApplicationScriptCalls(const ApplicationScriptCalls* calls)
{
    s_Calls = calls != nullptr ? calls : &kScriptCalls;
}
