/*
 * Declares the functions script code reaches for scenes, with a scene given as a bare handle and
 * failures raised as managed exceptions, not returned.
 */
#pragma once
// The script API's Scene and SceneManager calls ("TrelmEngine.SceneManagement.Scene::...",
// "TrelmEngine.SceneManagement.SceneManager::...").

#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

struct InternalCallBindingTable;
struct LoadSceneParameters;

bool Bind_Scene_IsValidInternal(int32_t handle);
// Null for a handle without a scene.
ScriptingStringPtr Bind_Scene_GetNameInternal(int32_t handle);
bool Bind_Scene_GetIsLoadedInternal(int32_t handle);
int32_t Bind_Scene_GetRootCountInternal(int32_t handle);
void Bind_Scene_GetRootGameObjectsInternal(int32_t handle, ScriptingObjectPtr resultRootList);
int32_t Bind_SceneManager_get_sceneCount();
void Bind_SceneManager_GetActiveScene_Injected(int32_t* result);
// Raises IndexOutOfRangeException for an index outside 0 to count - 1.
void Bind_SceneManager_GetSceneAt_Injected(int32_t index, int32_t* result);
// The twin of the queued load, or null when the scene is refused.
ScriptingObjectPtr Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                                             const LoadSceneParameters* parameters,
                                                                             Marshalling::ScriptingBool mustCompleteNextFrame);
// Raises for a null or destroyed game object, one that is not a root, and a destination that is
// invalid or not loaded.
void Bind_SceneManager_MoveGameObjectToScene_Injected(ScriptingObjectPtr go, const int32_t* scene);

const InternalCallBindingTable& GetSceneManagerBindings();
