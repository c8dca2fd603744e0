/*
 * Copies the display handles into a script array of pointer-sized integers, hands that to one
 * script method and then calls a second one that takes no arguments. Everything both calls need is
 * looked up and checked first, so a missing method or class stops the pair before the first call.
 */
#include "Runtime/Rendering/Cameras/DisplayScripts.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

void SendDisplaysToScripts(void* const* handles, int count)
{
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    ScriptingMethodPtr recreate = table.GetMethod(CoreScriptingClassSlot::kDisplay_RecreateDisplayList);
    ScriptingMethodPtr fire = table.GetMethod(CoreScriptingClassSlot::kDisplay_FireDisplaysUpdated);
    ScriptingManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr intPtr = manager != nullptr ? manager->GetCommonClasses().intPtr : nullptr;
    // A count of 0 passes: scripts then get an empty array, which clears their list.
    if (recreate == nullptr || fire == nullptr || intPtr == nullptr || count < 0)
        return;
    constexpr int kHandleSize = int(sizeof(void*));
    ScriptingArrayPtr array = Scripting::NewArray(intPtr, kHandleSize, count);
    if (array == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        *static_cast<void**>(Scripting::GetArrayElementAddress(array, i, kHandleSize)) = handles[i];
    ScriptingInvocation replace(recreate);
    replace.AddArray(array);
    replace.Invoke();
    ScriptingInvocation(fire).Invoke();
}
