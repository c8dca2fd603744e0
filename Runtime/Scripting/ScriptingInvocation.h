#pragma once
// ScriptingInvocation: one call of a script method from native code: the arguments, the
// method, the target and what happens to a script exception. Built on the caller's stack,
// invoked once. A script exception never leaves as a native exception: it lands in the
// caller's slot and, while logException is set (the default), is reported through
// Scripting::LogException with contextInstanceID; the result is then null (false, 0).

#include "Runtime/ScriptingBackend/ScriptCallArguments.h"

#include <cstdint>

class ScriptingInvocation : public ScriptCallArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method);
    // The first method of that name (any parameter count) in the object's class or its bases.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // Class by assembly file, namespace and name, then the method by name; null when missing.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

    // exception may be null. convertArguments: convert each argument to its parameter's type.
    // A null method is reported as Check reports it, and nothing is called.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false);
    // A null method logs "Failed to call function because it was null" and fails; otherwise
    // whether the parameter count matches (silently).
    bool Check();
    // Check, then Invoke without conversion; null without calling when Check fails.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception = nullptr);
    // False for a false result and for an exception.
    bool InvokeBoolean(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false);
    // 0 for an exception.
    int32_t InvokeInt(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false);
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false)
    {
        return Invoke(exception, convertArguments);
    }
    ScriptingStringPtr InvokeString(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false)
    {
        return reinterpret_cast<ScriptingStringPtr>(Invoke(exception, convertArguments));
    }
    void AdjustArgumentsToMatchMethod() { ScriptCallArguments::AdjustArgumentsToMatchMethod(method); }

    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    int32_t contextInstanceID; // the engine object the call is made for; 0 = none
    bool logException;
};

namespace Scripting
{
    // Runs the object's parameterless constructor (nothing for null); its exception is logged.
    void RunDefaultConstructor(ScriptingObjectPtr object);
    // Allocates and constructs; a constructor exception is logged and the object still answered.
    ScriptingObjectPtr InstantiateAndConstructLogged(ScriptingClassPtr klass);
}
