/*
 * Calls one script method with a device name, finding it through a one-row table. The table is
 * handed the functions that build and free it, and the call asks the accessor for it and picks its
 * method by slot.
 */
#include "Modules/VR/VRScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    typedef ScriptingClassTableEntry E;
    const E kEntries[] = {
        { E::kMethod, true, "TrelmEngine.XR", "XRDevice", "InvokeDeviceLoaded" },
    };
    // The slot enum indexes the rows, so both must keep the same order; the count alone would not
    // show two swapped rows.
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == VRScriptingClassSlot::kCount, "one entry per slot");

    ScriptingClassTable s_Table("TrelmEngine.VRModule.dll", "artifacts/iOS/codegenerator/VRScriptingClasses", kEntries, VRScriptingClassSlot::kCount,
                                &InitVRScriptingClasses, &CleanupVRScriptingClasses);
}

ScriptingClassTable& GetVRScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitVRScriptingClasses()
{
    s_Table.Build();
}

void CleanupVRScriptingClasses()
{
    s_Table.Free();
}

void InvokeVRDeviceLoaded(const core::string& deviceName)
{
    ScriptingMethodPtr method = GetVRScriptingClasses().GetMethod(VRScriptingClassSlot::kXRDevice_InvokeDeviceLoaded);
    // No invocation is built unless there is a real method to call.
    if (method == nullptr || Scripting::IsPlaceholderMethod(method))
        return;
    ScriptingInvocation invocation(method);
    ScriptingMethodInvoker::AddText(invocation, deviceName);
    ScriptingMethodInvoker::Invoke(invocation, nullptr);
}
