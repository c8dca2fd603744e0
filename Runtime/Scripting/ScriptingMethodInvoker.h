#pragma once
// The shared steps of the generated Invoke_<Class>_<Method> functions: each takes its method
// from its module's table, adds its arguments and runs one of these. A caller that passes an
// exception slot gets the exception there and nothing is logged; without one the exception is
// logged. Results after an exception: null, 0, false.
//
//     bool Invoke_Application_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
//     {
//         ScriptingInvocation invocation(GetCoreScriptingClasses().GetMethod(kSlot...));
//         return ScriptingMethodInvoker::InvokeBoolean(invocation, exception);
//     }

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class ScriptingInvocation;

namespace ScriptingMethodInvoker
{
    // An engine string's text, by its length (the text need not be terminated).
    void AddText(ScriptingInvocation& invocation, const core::string& text);

    ScriptingObjectPtr Invoke(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
    int32_t InvokeInt(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
    bool InvokeBoolean(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);

    // After the call, exception or not: the by-reference bool argument at index reads true
    // only when the method left exactly 1 in it.
    bool ReadBackBoolean(const ScriptingInvocation& invocation, int index);
}
