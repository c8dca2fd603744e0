/*
 * Carries calls from the native input update to four script methods. The hooks handed out by
 * GetScriptingNativeInputScriptHooks first ask ReadyMethod whether their method can be called,
 * then use the matching invoker, which packs the arguments and runs the method. Both sides find
 * methods by slot number in one shared class table, which the Init and Cleanup functions build and
 * free. A hook whose method is not ready does nothing, or answers false where an answer is due.
 */
#include "Player/Input/NativeInputScriptHooks.h"

#include "Player/Input/NativeInputScriptCalls.h"
#include "Player/Input/NativeInputSystemState.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

// The four methods the engine calls on "TrelmEngineInternal.Input.NativeInputSystem", all
// required; the hooks skip a method that is missing, a placeholder, or does not take the call's
// arguments.
namespace
{
    using namespace InputScriptingClassSlot;

    const char* const kNamespace = "TrelmEngineInternal.Input";
    typedef ScriptingClassTableEntry E;
    // Rows are looked up by InputScriptingClassSlot value, so they have to stay in the enum's
    // order: NotifyBeforeUpdate at 0 through ShouldRunUpdate at 3.
    const E kEntries[kCount] = {
        { E::kMethod, true, kNamespace, "NativeInputSystem", "NotifyBeforeUpdate" },
        { E::kMethod, true, kNamespace, "NativeInputSystem", "NotifyDeviceDiscovered" },
        { E::kMethod, true, kNamespace, "NativeInputSystem", "NotifyUpdate" },
        { E::kMethod, true, kNamespace, "NativeInputSystem", "ShouldRunUpdate" },
    };

    // The table receives its own build and free functions, which in turn act on this same object.
    ScriptingClassTable s_Table("TrelmEngine.InputModule.dll", "artifacts/iOS/codegenerator/InputScriptingClasses", kEntries, kCount,
                                &InitInputScriptingClasses, &CleanupInputScriptingClasses);

    // Returns the slot's method only if it can be called right now, else null. The hooks use the
    // result just as a yes or no; the invoker looks the method up again.
    ScriptingMethodPtr ReadyMethod(size_t slot, int argumentCount)
    {
        const MonoManager* manager = GetMonoManager();
        // The order matters: the manager is tested for null before it is asked for readiness, and
        // the table is obtained before a slot is read from it.
        if (manager == nullptr || !manager->IsScriptingReady() || s_Table.Get() == nullptr)
            return nullptr;
        ScriptingMethodPtr method = s_Table.GetMethod(slot);
        // The count guards against a script method whose signature differs: a ShouldRunUpdate with
        // one parameter is skipped, because its invoker passes two arguments.
        if (method == nullptr || Scripting::IsPlaceholderMethod(method) || Scripting::GetMethodParamCount(method) != argumentCount)
            return nullptr;
        return method;
    }

    bool ShouldRunUpdate(uint32_t updateType)
    {
        // The answer when no method is ready, so without script support the update is not
        // approved.
        bool run = false;
        if (ReadyMethod(kShouldRunUpdate, 2) != nullptr)
            Invoke_NativeInputSystem_ShouldRunUpdate(int32_t(updateType), &run, nullptr);
        return run;
    }

    void NotifyDeviceDiscovered(int32_t deviceId, const char* description)
    {
        // The null exception slot passed here and in the other hooks means that a script exception
        // is logged and does not come back to the native caller.
        if (ReadyMethod(kNotifyDeviceDiscovered, 2) != nullptr)
            Invoke_NativeInputSystem_NotifyDeviceDiscovered(deviceId, core::string(description), nullptr);
    }

    void NotifyBeforeUpdate(uint32_t updateType)
    {
        if (ReadyMethod(kNotifyBeforeUpdate, 1) != nullptr)
            Invoke_NativeInputSystem_NotifyBeforeUpdate(int32_t(updateType), nullptr);
    }

    void NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer)
    {
        // The buffer is handed over by address, so the script method works on the caller's record
        // and not on a copy.
        if (ReadyMethod(kNotifyUpdate, 2) != nullptr)
            Invoke_NativeInputSystem_NotifyUpdate(int32_t(updateType), buffer, nullptr);
    }
}

ScriptingClassTable& GetInputScriptingClasses()
{
    // The result is dropped; the call is made so that the table has been obtained before a caller
    // reads a method from it, as ReadyMethod does too.
    s_Table.Get();
    return s_Table;
}

void InitInputScriptingClasses()
{
    s_Table.Build();
}

void CleanupInputScriptingClasses()
{
    s_Table.Free();
}

void Invoke_NativeInputSystem_NotifyBeforeUpdate(int32_t updateType, ScriptingExceptionPtr* exception)
{
    // The invokers do not repeat the readiness test; a direct caller has to make sure that the
    // slot holds a callable method with the right parameters.
    ScriptingInvocation invocation(GetInputScriptingClasses().GetMethod(kNotifyBeforeUpdate));
    invocation.AddEnum(updateType);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_NativeInputSystem_NotifyDeviceDiscovered(int32_t deviceId, const core::string& description, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetInputScriptingClasses().GetMethod(kNotifyDeviceDiscovered));
    invocation.AddInt(deviceId);
    // Text goes through the invoker's helper and not a plain Add call, because the script side
    // takes a string object.
    ScriptingMethodInvoker::AddText(invocation, description);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_NativeInputSystem_NotifyUpdate(int32_t updateType, void* eventBuffer, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetInputScriptingClasses().GetMethod(kNotifyUpdate));
    invocation.AddEnum(updateType);
    invocation.AddIntPtr(eventBuffer);
    ScriptingMethodInvoker::Invoke(invocation, exception);
}

void Invoke_NativeInputSystem_ShouldRunUpdate(int32_t updateType, bool* run, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetInputScriptingClasses().GetMethod(kShouldRunUpdate));
    invocation.AddEnum(updateType);
    // Adds the caller's current value as the starting content of the by-reference argument, so
    // *run has to be initialised before the call.
    invocation.AddBoolean(*run);
    // The read-back that follows uses index 1 because arguments count from 0: updateType is 0 and
    // run is 1.
    ScriptingMethodInvoker::Invoke(invocation, exception);
    *run = ScriptingMethodInvoker::ReadBackBoolean(invocation, 1);
}

const NativeInputScriptHooks& GetScriptingNativeInputScriptHooks()
{
    // Filled once, on the first call, and kept for the life of the program, so callers may hold on
    // to the reference.
    static const NativeInputScriptHooks hooks = [] {
        NativeInputScriptHooks h;
        h.shouldRunUpdate = &ShouldRunUpdate;
        h.notifyDeviceDiscovered = &NotifyDeviceDiscovered;
        h.notifyBeforeUpdate = &NotifyBeforeUpdate;
        h.notifyUpdate = &NotifyUpdate;
        return h;
    }();
    return hooks;
}
