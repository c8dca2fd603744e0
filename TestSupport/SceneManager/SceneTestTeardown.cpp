/*
 * Tears down what scene tests loaded, in an order where each step still finds what it needs. The
 * scene manager goes through its unloads first, the caller's callback then removes leftovers, and
 * the persistent manager is unset last. A second helper, usable as such a callback, destroys
 * loaded assets type by type.
 */
#include "TestSupport/SceneManager/SceneTestTeardown.h"

#include "Platform/Tarnix/Finalizers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/dynamic_array.h"

void EndSceneLoadingTest(const std::function<void()>& destroyLeftovers)
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // The scenes are copied into a list of their own, so unloading one doesn't disturb the loop.
    dynamic_array<TrelmScene*> scenes(kMemTempAlloc);
    GetSceneManager().GetLoadedScenes(scenes);
    for (TrelmScene* scene : scenes)
        if (scene != GetSceneManager().GetActiveScene())
            GetSceneManager().UnloadScene(scene, true);
    GetSceneManager().UnloadScenesForSingleLoad();
    destroyLeftovers();
    Tarnix::Finalizers::RunPending();
    GetSceneManager().SetBuildScenes(dynamic_array<core::string>(kMemTempAlloc));
    SetPersistentManager(nullptr);
}

void DestroyPersistentObjectsOf(std::initializer_list<const TypeRecord*> types)
{
    for (const TypeRecord* type : types)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(type, objects);
        // IDs are kept instead of pointers: the ID of an object already destroyed looks up to
        // null, while its pointer would dangle.
        dynamic_array<int32_t> assets(kMemTempAlloc);
        for (Object* object : objects)
            if (object->IsPersistent())
                assets.push_back(object->GetInstanceID());
        // Destroying one asset may take others with it.
        for (int32_t id : assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyObject(asset);
    }
}
