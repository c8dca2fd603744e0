#include "Runtime/Scripting/ScriptingMethodInvoker.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    // With a slot the caller handles the exception; without one it is logged (the invocation
    // then uses its own slot).
    ScriptingExceptionPtr* PrepareSlot(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
    {
        invocation.logException = exception == nullptr;
        return exception;
    }
}

void ScriptingMethodInvoker::AddText(ScriptingInvocation& invocation, const core::string& text)
{
    // Borrowed text is not terminated: convert by length, never by the terminating zero.
    invocation.AddString(Scripting::NewStringWithLength(text.c_str(), text.size()));
}

ScriptingObjectPtr ScriptingMethodInvoker::Invoke(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    return invocation.Invoke(PrepareSlot(invocation, exception), false);
}

int32_t ScriptingMethodInvoker::InvokeInt(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    return invocation.InvokeInt(PrepareSlot(invocation, exception), false);
}

bool ScriptingMethodInvoker::InvokeBoolean(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    return invocation.InvokeBoolean(PrepareSlot(invocation, exception), false);
}

bool ScriptingMethodInvoker::ReadBackBoolean(const ScriptingInvocation& invocation, int index)
{
    return invocation.GetBooleanAt(index);
}
