/*
 * Keeps the set of functions the player calls on quit, focus change and low memory. It starts out
 * as the script side's own set, whose functions look up their core method at the time of the call
 * and do nothing, or let the quit go on, when there is none.
 */
#include "Player/ApplicationScriptHooks.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // Without the method no script objects, so the quit goes on; a real method's exception
    // counts as an objection.
    bool ScriptWantsToQuit()
    {
        if (GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationWantsToQuit) == nullptr)
            return true;
        return Invoke_Application_Internal_ApplicationWantsToQuit(nullptr);
    }

    void ScriptQuit()
    {
        if (GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_Internal_ApplicationQuit) != nullptr)
            Invoke_Application_Internal_ApplicationQuit(nullptr);
    }

    // Called by its reader directly: the low-memory call has no invoker of its own.
    void ScriptLowMemory()
    {
        if (ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_CallLowMemory))
            ScriptingInvocation(method).Invoke();
    }

    void ScriptFocusChanged(bool focus)
    {
        if (GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kApplication_InvokeFocusChanged) != nullptr)
            Invoke_Application_InvokeFocusChanged(focus, nullptr);
    }

    // The order follows the struct's members; quit and lowMemory have the same type, so swapping
    // them would still compile.
    const ApplicationScriptHooks kApplicationScriptMethods = {&ScriptWantsToQuit, &ScriptQuit, &ScriptFocusChanged, &ScriptLowMemory};
    // A separate copy, so replacing the hooks leaves GetApplicationScriptMethods unchanged.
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
    // Replaces the whole set, null members included; nothing is merged with the earlier one.
    s_ApplicationScriptHooks = hooks;
}
