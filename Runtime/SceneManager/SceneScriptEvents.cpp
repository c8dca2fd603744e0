#include "Runtime/SceneManager/SceneScriptEvents.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // A scene argument is the scene's handle.
    void InvokeSceneManagerMethod(const char* methodName, int32_t first, int32_t second, int argumentCount, bool secondIsEnum)
    {
        ScriptingInvocation invocation("TrelmEngine.CoreModule.dll", "TrelmEngine.SceneManagement", "SceneManager", methodName);
        if (invocation.method == nullptr)
            return;
        invocation.AddInt(first);
        if (argumentCount == 2)
        {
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
        InvokeSceneManagerMethod("Internal_SceneLoaded", sceneHandle, loadMode, 2, true);
    }

    void SceneUnloaded(int32_t sceneHandle)
    {
        InvokeSceneManagerMethod("Internal_SceneUnloaded", sceneHandle, 0, 1, false);
    }

    void ActiveSceneChanged(int32_t previousHandle, int32_t activeHandle)
    {
        InvokeSceneManagerMethod("Internal_ActiveSceneChanged", previousHandle, activeHandle, 2, false);
    }
}
