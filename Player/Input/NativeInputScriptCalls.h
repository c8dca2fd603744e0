#pragma once
// The input module's scripting-class table ("TrelmEngine.InputModule.dll": the four methods of
// TrelmEngineInternal.Input.NativeInputSystem) and the invokers the native input update calls
// them through. Each invoker takes the exception slot last: given one, a script exception lands
// there and nothing is logged; given null, it is logged. Main thread.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class ScriptingClassTable;

namespace InputScriptingClassSlot
{
enum : size_t
{
    kNotifyBeforeUpdate,
    kNotifyDeviceDiscovered,
    kNotifyUpdate,
    kShouldRunUpdate,
    kCount
};
}

ScriptingClassTable& GetInputScriptingClasses();
void InitInputScriptingClasses();
void CleanupInputScriptingClasses();

void Invoke_NativeInputSystem_NotifyBeforeUpdate(int32_t updateType, ScriptingExceptionPtr* exception);
void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description, ScriptingExceptionPtr* exception);
// eventBuffer: the native event-buffer record, passed as a pointer-sized value.
void Invoke_NativeInputSystem_NotifyUpdate(int32_t updateType, void* eventBuffer, ScriptingExceptionPtr* exception);
// *run is passed by reference and read back after the call, exception or not: true only when
// the method left exactly 1 in it.
void Invoke_NativeInputSystem_ShouldRunUpdate(int32_t updateType, bool* run, ScriptingExceptionPtr* exception);
