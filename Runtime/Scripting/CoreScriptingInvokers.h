#pragma once
// The core module's script methods that engine code calls, one function each: the method comes
// from its slot of the core scripting-class table, the arguments follow the script method's
// parameters, and the exception slot comes last. Given a slot, a script exception lands there
// and nothing is logged; given null, the exception is logged. Results after an exception:
// null or false. A missing method is reported by the invocation and nothing is called. Callers
// that skip placeholder methods check the slot first (GetReadyCoreScriptingMethod). Main
// thread, or a thread attached to the script runtime.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

// Application
bool Invoke_Application_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception);
void Invoke_Application_Internal_ApplicationQuit(ScriptingExceptionPtr* exception);
void Invoke_Application_InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception);

// Exception logging: true when the script handler took the exception. The handler comes from
// the core table's slots as the bridge holds them (CoreTableSlots); false when there is none.
bool Invoke_Debug_CallOverridenDebugHandler(ScriptingObjectPtr loggedException, ScriptingObjectPtr context, ScriptingExceptionPtr* exception);

// Reflection systems
ScriptingObjectPtr Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception);
void Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(ScriptingObjectPtr system,
                                                                                                                 ScriptingExceptionPtr* exception);
ScriptingObjectPtr Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
    ScriptingExceptionPtr* exception);
// An instance method of the wrapper; *changed is passed by reference and read back after the
// call, exception or not: true only when the method left exactly 1 in it.
void Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(ScriptingObjectPtr wrapper,
                                                                                                                        bool* changed,
                                                                                                                        ScriptingExceptionPtr* exception);

// Rendering: the two records stay in the caller's memory and are passed by address.
void Invoke_BatchRendererGroup_InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingContext, void* cullingOutput,
                                                      ScriptingExceptionPtr* exception);
// The method writes its answer through the pointer (passed as a pointer-sized value); this
// function writes nothing there itself.
void Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* answer, ScriptingExceptionPtr* exception);

// Input, tasks, start-up
void Invoke_SendMouseEvents_SetMouseMoved(ScriptingExceptionPtr* exception);
void Invoke_TrelmSynchronizationContext_ExecuteTasks(ScriptingExceptionPtr* exception);
void Invoke_TrelmSynchronizationContext_InitializeSynchronizationContext(ScriptingExceptionPtr* exception);
