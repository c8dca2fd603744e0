/*
 * Carries the script side's scene calls over to the scene operations and turns their results into
 * what script code expects. Calls that can fail get an exception slot, and the exception is raised
 * here once the operation has returned. Structs that script code passes by reference arrive as
 * pointers, and results of that kind are written through them. The table near the end pairs every
 * managed signature with its function and is handed out by the accessor.
 */
#include "Player/Export/SceneManager/SceneManagerExport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/SceneManager/SceneOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdint>

// A Scene crosses as its one 32-bit handle, by value or by address.

bool Bind_Scene_IsValidInternal(int32_t handle)
{
    return SceneIsValid(handle);
}

ScriptingStringPtr Bind_Scene_GetNameInternal(int32_t handle)
{
    return SceneGetName(handle);
}

bool Bind_Scene_GetIsLoadedInternal(int32_t handle)
{
    return SceneGetIsLoaded(handle);
}

int32_t Bind_Scene_GetRootCountInternal(int32_t handle)
{
    return SceneGetRootCount(handle);
}

void Bind_Scene_GetRootGameObjectsInternal(int32_t handle, ScriptingObjectPtr resultRootList)
{
    SceneGetRootGameObjects(handle, resultRootList);
}

int32_t Bind_SceneManager_get_sceneCount()
{
    return SceneManagerGetSceneCount();
}

void Bind_SceneManager_GetActiveScene_Injected(int32_t* result)
{
    *result = SceneManagerGetActiveScene();
}

void Bind_SceneManager_GetSceneAt_Injected(int32_t index, int32_t* result)
{
    ScriptingExceptionPtr exception = nullptr;
    *result = SceneManagerGetSceneAt(index, &exception);
    // Raised only after the result was written, so on a bad index the caller's handle is
    // overwritten too and should not be used.
    Marshalling::RaiseIfSet(exception);
}

ScriptingObjectPtr Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                                             const LoadSceneParameters* parameters,
                                                                             Marshalling::ScriptingBool mustCompleteNextFrame)
{
    // Declared outside the block, as is the operation, because both are still needed after the
    // name is gone.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr operation = nullptr;
    {
        // The block ends the life of the converted name before anything is raised, so no local
        // with a destructor is left when the raise leaves the function.
        Marshalling::StringArgument name(sceneName);
        // The load works on its own copy, whatever happens to the caller's struct during the call.
        const LoadSceneParameters copy = *parameters;
        // The temporary string lives until the whole call has returned, so its characters stay
        // valid for the operation but not beyond it.
        operation = SceneManagerLoadSceneAsync(name.ToCoreString().c_str(), sceneBuildIndex, copy,
                                               Marshalling::BoolArgument(mustCompleteNextFrame), &exception);
    }
    Marshalling::RaiseIfSet(exception);
    // Null without an exception is a normal answer: a scene that can't be loaded is logged, not
    // raised.
    return operation;
}

void Bind_SceneManager_MoveGameObjectToScene_Injected(ScriptingObjectPtr go, const int32_t* scene)
{
    ::Object* native = Scripting::GetNativePtrFromScriptWrapper(go);
    // Covers a null argument as well as a wrapper whose game object was destroyed. Both raise the
    // same exception, naming "go".
    if (native == nullptr)
        Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("go"));
    ScriptingExceptionPtr exception = nullptr;
    // The cast is unchecked and relies on the managed signature, which admits only a GameObject.
    // The destination is read through its pointer without a null test.
    SceneManagerMoveGameObjectToScene(*static_cast<GameObject*>(native), *scene, &exception);
    Marshalling::RaiseIfSet(exception);
}

namespace
{
    // Each signature has to agree with its function in the order and kind of arguments. A type
    // ending in "&" is a pointer here: Scene& is an int32_t*, since a scene is just its handle.
    const InternalCallBinding kSceneManagerBindings[] = {
        {"TrelmEngine.SceneManagement.Scene::IsValidInternal(System.Int32)", BindingFunction(&Bind_Scene_IsValidInternal)},
        {"TrelmEngine.SceneManagement.Scene::GetNameInternal(System.Int32)", BindingFunction(&Bind_Scene_GetNameInternal)},
        {"TrelmEngine.SceneManagement.Scene::GetIsLoadedInternal(System.Int32)", BindingFunction(&Bind_Scene_GetIsLoadedInternal)},
        {"TrelmEngine.SceneManagement.Scene::GetRootCountInternal(System.Int32)", BindingFunction(&Bind_Scene_GetRootCountInternal)},
        {"TrelmEngine.SceneManagement.Scene::GetRootGameObjectsInternal(System.Int32,System.Object)",
         BindingFunction(&Bind_Scene_GetRootGameObjectsInternal)},
        {"TrelmEngine.SceneManagement.SceneManager::get_sceneCount()", BindingFunction(&Bind_SceneManager_get_sceneCount)},
        {"TrelmEngine.SceneManagement.SceneManager::GetActiveScene_Injected(TrelmEngine.SceneManagement.Scene&)",
         BindingFunction(&Bind_SceneManager_GetActiveScene_Injected)},
        {"TrelmEngine.SceneManagement.SceneManager::GetSceneAt_Injected(System.Int32,TrelmEngine.SceneManagement.Scene&)",
         BindingFunction(&Bind_SceneManager_GetSceneAt_Injected)},
        {"TrelmEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,"
         "TrelmEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
         BindingFunction(&Bind_SceneManager_LoadSceneAsyncNameIndexInternal_Injected)},
        {"TrelmEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected(TrelmEngine.GameObject,TrelmEngine.SceneManagement.Scene&)",
         BindingFunction(&Bind_SceneManager_MoveGameObjectToScene_Injected)},
    };
    // The count comes from the array itself, so a new entry needs no second change.
    const InternalCallBindingTable kSceneManagerTable = {"Runtime/Export/SceneManager/SceneManagerExport", kSceneManagerBindings,
                                                         sizeof(kSceneManagerBindings) / sizeof(kSceneManagerBindings[0])};
}

const InternalCallBindingTable& GetSceneManagerBindings()
{
    // The table is a static constant, so the reference stays valid while the program runs.
    return kSceneManagerTable;
}
