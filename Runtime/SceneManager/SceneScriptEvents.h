#pragma once
// The script scene manager's notifications ("Internal_SceneLoaded", "Internal_SceneUnloaded",
// "Internal_ActiveSceneChanged"). Nothing is called before scripting is ready, nor when the loaded
// assemblies have only a placeholder of the method or none taking the notification's arguments.
// Main thread.

#include <cstdint>

namespace SceneScriptEvents
{
    void SceneLoaded(int32_t sceneHandle, int32_t loadMode);
    void SceneUnloaded(int32_t sceneHandle);
    // previousHandle 0: there was no active scene.
    void ActiveSceneChanged(int32_t previousHandle, int32_t activeHandle);
}
