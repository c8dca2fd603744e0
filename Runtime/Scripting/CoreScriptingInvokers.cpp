/*
 * Runs script methods of the core module on behalf of engine code. A call picks its method by
 * slot, wraps it in a ScriptingInvocation, adds the arguments in the script method's parameter
 * order and hands it to ScriptingMethodInvoker together with the caller's exception slot. No state
 * is kept here between calls, and object arguments are passed on without a null check. The debug
 * handler alone is taken from GetCoreTableSlots instead of the class table.
 */
#include "Runtime/Scripting/CoreScriptingInvokers.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"

namespace
{
    // The table is asked on each call, so no method pointer is held here that could outlive a
    // rebuilt table.
    ScriptingMethodPtr CoreMethod(size_t slot)
    {
        return GetCoreScriptingClasses().GetMethod(slot);
    }

    // Fits methods that need no target object and no arguments; whatever Invoke returns is
    // dropped.
    void InvokeWithoutArguments(size_t slot, ScriptingExceptionPtr* exception)
    {
        ScriptingInvocation invocation(CoreMethod(slot));
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

using namespace CoreScriptingClassSlot;

bool Invoke_Application_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kApplication_Internal_ApplicationWantsToQuit));
    // False can mean that the script method answered false or that it threw; the exception slot
    // tells the two apart.
    return ScriptingMethodInvoker::InvokeBoolean(invocation, exception);
}

void Invoke_Application_Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kApplication_Internal_ApplicationQuit, exception);
}

void Invoke_Application_InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kApplication_InvokeFocusChanged));
    invocation.AddBoolean(focus);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

bool Invoke_Debug_CallOverridenDebugHandler(ScriptingObjectPtr loggedException, ScriptingObjectPtr context, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr handler = GetCoreTableSlots().callOverridenDebugHandler;
    // Having no handler is an ordinary case, so the call ends before there is an invocation that
    // would report a missing method. The exception slot is left untouched.
    if (handler == nullptr)
        return false;
    ScriptingInvocation invocation(handler);
    invocation.AddObject(loggedException);
    invocation.AddObject(context);
    return ScriptingMethodInvoker::InvokeBoolean(invocation, exception);
}

ScriptingObjectPtr Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kBuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New));
    return ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(ScriptingObjectPtr system,
                                                                                                                 ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system));
    invocation.AddObject(system);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

ScriptingObjectPtr Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
    ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance));
    return ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(ScriptingObjectPtr wrapper,
                                                                                                                        bool* changed,
                                                                                                                        ScriptingExceptionPtr* exception)
{
    // The wrapper is the target and not an argument, so the flag is argument 0, the index read
    // back after the call.
    ScriptingInvocation invocation(wrapper, CoreMethod(kScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes));
    // The flag's present value goes in with the call, so changed must point to an initialised
    // bool.
    invocation.AddBoolean(*changed);
    ScriptingMethodInvoker::Invoke(invocation, exception);
    *changed = ScriptingMethodInvoker::ReadBackBoolean(invocation, 0);
}

void Invoke_BatchRendererGroup_InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingContext, void* cullingOutput,
                                                      ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kBatchRendererGroup_InvokeOnPerformCulling));
    // The group goes in as the first argument and not as the target, unlike the wrapper above.
    invocation.AddObject(group);
    // Both records must stay alive until Invoke returns, since the script method works on the
    // caller's memory.
    invocation.AddStruct(cullingContext);
    invocation.AddStruct(cullingOutput);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* answer, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(CoreMethod(kSupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef));
    invocation.AddEnum(bakeType);
    // The method gets the address itself and nothing is read back here. If it throws before
    // writing, the bool keeps the value it had, so a caller that reads it afterwards must set a
    // default first.
    invocation.AddIntPtr(answer);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_SendMouseEvents_SetMouseMoved(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kSendMouseEvents_SetMouseMoved, exception);
}

void Invoke_TrelmSynchronizationContext_ExecuteTasks(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kTrelmSynchronizationContext_ExecuteTasks, exception);
}

void Invoke_TrelmSynchronizationContext_InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    InvokeWithoutArguments(kTrelmSynchronizationContext_InitializeSynchronizationContext, exception);
}
