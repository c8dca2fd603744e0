#include "Player/Input/NativeInputScriptHooks.h"

#include "Player/Input/NativeInputSystemState.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

// The four methods the engine calls on "TrelmEngineInternal.Input.NativeInputSystem". A method
// missing, a placeholder, or not taking the call's arguments is not called.
namespace
{
    enum Entry : size_t
    {
        kShouldRunUpdate,
        kNotifyDeviceDiscovered,
        kNotifyBeforeUpdate,
        kNotifyUpdate,
        kEntryCount
    };

    const char* const kNamespace = "TrelmEngineInternal.Input";
    typedef ScriptingClassTableEntry E;
    const E kEntries[kEntryCount] = {
        { E::kMethod, false, kNamespace, "NativeInputSystem", "ShouldRunUpdate" },
        { E::kMethod, false, kNamespace, "NativeInputSystem", "NotifyDeviceDiscovered" },
        { E::kMethod, false, kNamespace, "NativeInputSystem", "NotifyBeforeUpdate" },
        { E::kMethod, false, kNamespace, "NativeInputSystem", "NotifyUpdate" },
    };

    void BuildTable();
    void FreeTable();
    ScriptingClassTable s_Table("TrelmEngine.InputModule.dll", "Modules/Input/Private/InputSystem/NativeInputScriptCalls", kEntries, kEntryCount,
                                &BuildTable, &FreeTable);
    void BuildTable() { s_Table.Build(); }
    void FreeTable() { s_Table.Free(); }

    ScriptingMethodPtr ReadyMethod(Entry entry, int argumentCount)
    {
        const MonoManager* manager = GetMonoManager();
        if (manager == nullptr || !manager->IsScriptingReady() || s_Table.Get() == nullptr)
            return nullptr;
        ScriptingMethodPtr method = s_Table.GetMethod(entry);
        if (method == nullptr || Scripting::IsPlaceholderMethod(method) || Scripting::GetMethodParamCount(method) != argumentCount)
            return nullptr;
        return method;
    }

    bool ShouldRunUpdate(uint32_t updateType)
    {
        bool run = false;
        if (ScriptingMethodPtr method = ReadyMethod(kShouldRunUpdate, 2))
        {
            ScriptingInvocation invocation(method);
            invocation.AddEnum(int32_t(updateType));
            invocation.AddOutReference(&run);
            invocation.Invoke();
        }
        return run;
    }

    void NotifyDeviceDiscovered(int32_t deviceId, const char* description)
    {
        if (ScriptingMethodPtr method = ReadyMethod(kNotifyDeviceDiscovered, 2))
        {
            ScriptingInvocation invocation(method);
            invocation.AddInt(deviceId);
            invocation.AddString(description);
            invocation.Invoke();
        }
    }

    void NotifyBeforeUpdate(uint32_t updateType)
    {
        if (ScriptingMethodPtr method = ReadyMethod(kNotifyBeforeUpdate, 1))
        {
            ScriptingInvocation invocation(method);
            invocation.AddEnum(int32_t(updateType));
            invocation.Invoke();
        }
    }

    void NotifyUpdate(uint32_t updateType, NativeInputEventBuffer* buffer)
    {
        if (ScriptingMethodPtr method = ReadyMethod(kNotifyUpdate, 2))
        {
            ScriptingInvocation invocation(method);
            invocation.AddEnum(int32_t(updateType));
            invocation.AddIntPtr(buffer);
            invocation.Invoke();
        }
    }
}

const NativeInputScriptHooks& GetScriptingNativeInputScriptHooks()
{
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
