/*
 * Resolves the 32-bit scene handles that script code holds into scene records, and reads or
 * changes the scenes behind them. Calls that take a handle share one lookup, so a handle without a
 * record gives a neutral answer (false, null, 0 or an untouched list) or, for a move, an argument
 * exception. Functions with an exception slot clear it on entry, which lets the caller judge the
 * outcome from the slot alone once the call returns.
 */
#include "Player/Export/SceneManager/SceneOperations.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Zero is answered before the scene manager is asked, so callers need one null test for both
    // the reserved handle and one that finds no record.
    TrelmScene* SceneRecordOf(int32_t handle)
    {
        return handle != 0 ? GetSceneManager().GetSceneByHandle(handle) : nullptr;
    }
}

bool SceneIsValid(int32_t handle)
{
    return SceneRecordOf(handle) != nullptr;
}

ScriptingStringPtr SceneGetName(int32_t handle)
{
    const TrelmScene* scene = SceneRecordOf(handle);
    if (scene == nullptr)
        return nullptr;
    return Scripting::NewStringWithLength(scene->GetName().c_str(), scene->GetName().size());
}

bool SceneGetIsLoaded(int32_t handle)
{
    const TrelmScene* scene = SceneRecordOf(handle);
    // A scene in another loading state answers false here although SceneIsValid already answers
    // true for it.
    return scene != nullptr && scene->GetLoadingState() == TrelmScene::kLoaded;
}

int32_t SceneGetRootCount(int32_t handle)
{
    const TrelmScene* scene = SceneRecordOf(handle);
    return scene != nullptr ? int32_t(scene->GetRootCount()) : 0;
}

void SceneGetRootGameObjects(int32_t handle, ScriptingObjectPtr list)
{
    const TrelmScene* scene = SceneRecordOf(handle);
    if (scene == nullptr || list == nullptr)
        return;
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    // The root count is an upper bound: the loop leaves out a root transform that has no game
    // object.
    gameObjects.reserve(scene->GetRootCount());
    const List<Transform>& roots = scene->GetRoots();
    for (const ListNode<Transform>* node = roots.first(); node != roots.end(); node = node->GetNext())
    {
        if (GameObject* gameObject = node->GetOwner()->GetGameObjectPtr())
            gameObjects.push_back(gameObject);
    }
    // Script code sizes the list to the root count, but a shorter list must not be written past.
    Marshalling::StoreObjectsInList(list, gameObjects.data(), gameObjects.size(), nullptr);
}

int32_t SceneManagerGetActiveScene()
{
    const TrelmScene* scene = GetSceneManager().GetActiveScene();
    return scene != nullptr ? scene->GetHandle() : 0;
}

int32_t SceneManagerGetSceneCount()
{
    return int32_t(GetSceneManager().GetSceneCount());
}

int32_t SceneManagerGetSceneAt(int32_t index, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    const RuntimeSceneManager& manager = GetSceneManager();
    // The sign is tested before the cast to size_t, so the unsigned comparison sees only
    // non-negative values. With two scenes, 0 and 1 pass while -1 and 2 end in the exception.
    if (index < 0 || size_t(index) >= manager.GetSceneCount())
    {
        *exception = Scripting::CreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
        return 0;
    }
    return manager.GetSceneAt(size_t(index))->GetHandle();
}

ScriptingObjectPtr SceneManagerLoadSceneAsync(const char* name, int32_t buildIndex, const LoadSceneParameters& parameters,
                                              bool mustCompleteNextFrame, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    LoadSceneOperation* operation = GetSceneManager().LoadSceneAsync(name, buildIndex, parameters, mustCompleteNextFrame);
    // The slot is still null here, so a load that could not start reaches the caller as a null
    // result without an exception.
    if (operation == nullptr)
        return nullptr;
    // The twin takes over the reference the load came with; its finaliser hands it back.
    ScriptingClassPtr twinClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kAsyncOperation);
    ScriptingObjectPtr twin = twinClass != nullptr ? Scripting::InstantiateObject(twinClass) : nullptr;
    // The conversion to the base class happens before the pointer is stored, so the twin holds the
    // address of the AsyncOperation part.
    AsyncOperation* base = operation;
    if (twin == nullptr)
    {
        // Without a twin nothing would take over the load's reference, so it is given back here.
        base->Release();
        return nullptr;
    }
    Marshalling::SetHandleBackedPtr(twin, base);
    base->SetScriptingObject(twin);
    return twin;
}

void SceneManagerMoveGameObjectToScene(GameObject& gameObject, int32_t handle, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    TrelmScene* destination = SceneRecordOf(handle);
    if (destination == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Destination scene is not valid");
        return;
    }
    // Only kNotLoaded is refused, a weaker test than SceneGetIsLoaded, which wants kLoaded.
    if (destination->GetLoadingState() == TrelmScene::kNotLoaded)
    {
        *exception = Scripting::CreateArgumentException("Destination scene is not loaded");
        return;
    }
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        *exception = Scripting::CreateArgumentException("Gameobject is not a root in a scene");
        return;
    }
    // The source is read before the detach because the notice at the end still needs it. A move
    // into the same scene ends early, so the root is not relinked and no notice goes out.
    TrelmScene* source = transform->GetRootSceneHandle();
    if (source == destination)
        return;
    // The root leaves its old scene before it joins the new one, and the notice comes last, when
    // the object already belongs to the destination.
    TrelmScene::DetachRoot(*transform);
    TrelmScene::AttachRoot(*destination, *transform);
    NotifyGameObjectSceneChange(gameObject, destination, source);
}
