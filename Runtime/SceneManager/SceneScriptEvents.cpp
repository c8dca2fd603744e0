/*
 * Turns each notification into one call of a static script method: a shared helper looks the
 * method up by its slot in the core scripting table, checks its parameter count, adds one or two
 * integers and invokes it. The lookup is repeated for each event and nothing is queued, so an
 * event without a fitting method is simply dropped.
 */
#include "Runtime/SceneManager/SceneScriptEvents.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace
{
    // A method that does not take the callback's arguments is not called: its invoker would read
    // arguments never given.
    ScriptingMethodPtr SceneManagerMethod(int slot, int argumentCount)
    {
        ScriptingMethodPtr method = GetReadyCoreScriptingMethod(slot);
        return method != nullptr && Scripting::GetMethodParamCount(method) == argumentCount ? method : nullptr;
    }

    // A scene argument is the scene's handle.
    void InvokeSceneManagerMethod(int slot, int32_t first, int32_t second, int argumentCount, bool secondIsEnum)
    {
        ScriptingMethodPtr method = SceneManagerMethod(slot, argumentCount);
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddInt(first);
        if (argumentCount == 2)
        {
            // SceneLoaded(12, 1) passes the integer 12 and then 1 as an enum value;
            // ActiveSceneChanged(0, 12) passes two plain integers, as both are handles.
            if (secondIsEnum)
                invocation.AddEnum(second);
            else
                invocation.AddInt(second);
        }
        invocation.Invoke();
    }
}

namespace SceneScriptEvents
{
    void SceneLoaded(int32_t sceneHandle, int32_t loadMode)
    {
        InvokeSceneManagerMethod(CoreScriptingClassSlot::kSceneManager_Internal_SceneLoaded, sceneHandle, loadMode, 2, true);
    }

    void SceneUnloaded(int32_t sceneHandle)
    {
        // The 0 is only a filler: with an argument count of 1 it is never added.
        InvokeSceneManagerMethod(CoreScriptingClassSlot::kSceneManager_Internal_SceneUnloaded, sceneHandle, 0, 1, false);
    }

    void ActiveSceneChanged(int32_t previousHandle, int32_t activeHandle)
    {
        InvokeSceneManagerMethod(CoreScriptingClassSlot::kSceneManager_Internal_ActiveSceneChanged, previousHandle, activeHandle, 2, false);
    }
}
