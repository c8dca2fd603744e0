#pragma once
// The engine operations behind the script API's Scene and SceneManager calls. A scene crosses
// as its 32-bit handle; handle 0 is never a scene. Failures are stored in the caller's
// exception slot, never raised here. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class GameObject;
struct LoadSceneParameters;

bool SceneIsValid(int32_t handle);
// Null without a scene record.
ScriptingStringPtr SceneGetName(int32_t handle);
// Only a scene that finished loading.
bool SceneGetIsLoaded(int32_t handle);
int32_t SceneGetRootCount(int32_t handle);
// The wrappers of the roots' game objects, in root order, into the list's backing array: at
// most as many as the array holds. Then the list's count is the number stored and its version
// moves on. Nothing for a null list or a handle without a record.
void SceneGetRootGameObjects(int32_t handle, ScriptingObjectPtr list);

// 0 without an active scene.
int32_t SceneManagerGetActiveScene();
int32_t SceneManagerGetSceneCount();
// Outside 0..count-1: IndexOutOfRangeException "Scene index "<index>" is out of range.", 0.
int32_t SceneManagerGetSceneAt(int32_t index, ScriptingExceptionPtr* exception);
// The load's managed twin (class AsyncOperation), which owns the caller's reference of the
// operation; null when the scene cannot be loaded (the scene manager logs why).
ScriptingObjectPtr SceneManagerLoadSceneAsync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters,
                                              bool mustCompleteNextFrame, ScriptingExceptionPtr* exception);
// A root game object into another loaded scene. ArgumentException "Destination scene is not
// valid", "Destination scene is not loaded" or "Gameobject is not a root in a scene".
void SceneManagerMoveGameObjectToScene(GameObject& gameObject, int32_t handle, ScriptingExceptionPtr* exception);
