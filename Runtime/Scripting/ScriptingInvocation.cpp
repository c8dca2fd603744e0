/*
 * Resolves a script method, calls it with the collected arguments and sorts out the result and a
 * script exception. The constructors funnel into the one taking a method, so a failed lookup
 * becomes a null method that Check and Invoke deal with later. The typed variants go through
 * Invoke and turn its null into their own failure value; the two constructor helpers at the end
 * report exceptions with no context object.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/ScriptingInvocation"

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m) : method(m), object(nullptr), contextInstanceID(0), logException(true)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr m) : ScriptingInvocation(m)
{
    // The delegated constructor sets object to null, so the target can only be stored after it has
    // run.
    object = target;
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    : ScriptingInvocation(target != nullptr ? Scripting::FindMethod(Scripting::GetObjectClass(target), methodName, -1) : nullptr)
{
    object = target;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocation(klass != nullptr ? Scripting::FindMethod(klass, methodName, -1) : nullptr)
{
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
    : ScriptingInvocation(Scripting::FindClassInAssembly(assembly, nameSpace, className), methodName)
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingExceptionPtr local = nullptr;
    // LogException needs the exception even when the caller passes no slot, so a local one stands
    // in. Clearing it keeps an exception left from an earlier call from being taken for this
    // one's.
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    // A failed lookup is reported as Check reports it, instead of calling nothing.
    if (method == nullptr)
    {
        Check();
        return nullptr;
    }
    ScriptingObjectPtr result = Scripting::InvokeMethod(method, object, *this, slot, convertArguments);
    if (*slot == nullptr)
        return result;
    if (logException)
        Scripting::LogException(*slot, contextInstanceID, nullptr, true);
    // A result that came with an exception is dropped, so the typed variants need no more than a
    // null test.
    return nullptr;
}

bool ScriptingInvocation::Check()
{
    TRELM_ERROR_FAIL_COND_V(method == nullptr, false, "Failed to call function because it was null");
    return ParametersMatch(method);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (!Check())
        return nullptr;
    return Invoke(exception, false);
}

bool ScriptingInvocation::InvokeBoolean(ScriptingExceptionPtr* exception, bool convertArguments)
{
    // Invoke answers null for an exception.
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(Scripting::Unbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    // Invoke answers null for an exception.
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (result == nullptr)
        return 0;
    // The method must return a 32-bit value: its four bytes are copied as they stand, with no
    // conversion from another type.
    int32_t value;
    memcpy(&value, Scripting::Unbox(result), sizeof(value));
    return value;
}

namespace Scripting
{
    void RunDefaultConstructor(ScriptingObjectPtr object)
    {
        if (object == nullptr)
            return;
        ScriptingExceptionPtr exception = nullptr;
        if (!RunConstructor(object, &exception))
            LogException(exception, 0, nullptr, true);
    }

    // A non-null answer is no proof that the constructor ran to its end; the log record is the
    // only sign of that.
    ScriptingObjectPtr InstantiateAndConstructLogged(ScriptingClassPtr klass)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr object = InstantiateAndConstruct(klass, &exception);
        if (exception != nullptr)
            LogException(exception, 0, nullptr, true);
        return object;
    }
}
