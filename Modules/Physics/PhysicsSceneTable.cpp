#include "Modules/Physics/PhysicsSceneTable.h"

#include "Modules/Physics/PhysicsCollision.h"
#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// After a scene unload, scenes left without actors start afresh under their handles.
void RecreateEmptyScenesAfterUnload(int32_t)
{
    for (auto& entry : GetPhysicsGlobals().scenes)
    {
        PhysicsScene& scene = *entry.second;
        if (!scene.IsEmpty() || scene.IsSimulating())
            continue;
        scene.Teardown();
        scene.CreateScene();
    }
}
}

void StartSceneTable()
{
    PhysicsGlobals& globals = GetPhysicsGlobals();
    globals.defaultSceneHandle = PhysicsManager::CreatePhysicsScene();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    globals.colliderScaleSystem = changes.RegisterSystem("gColliderChangeHandle_S", TransformChangeDispatch::kChangeScale);
    globals.colliderPoseSystem = changes.RegisterSystem("gColliderChangeHandle_TR", TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation);
    globals.bodyPositionSystem = changes.RegisterSystem("gBodyChangeHandleT", TransformChangeDispatch::kChangeTranslation);
    globals.bodyRotationSystem = changes.RegisterSystem("gBodyChangeHandleR", TransformChangeDispatch::kChangeRotation);
    GlobalCallbacks::Get().SceneUnloaded().Register(&RecreateEmptyScenesAfterUnload);
    globals.initialized = true;
}

void StopSceneTable()
{
    PhysicsGlobals& globals = GetPhysicsGlobals();
    if (!globals.initialized)
        return;
    globals.initialized = false;
    ReleaseCollisionScriptObjects();
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&RecreateEmptyScenesAfterUnload);
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    changes.UnregisterSystem(&globals.colliderScaleSystem);
    changes.UnregisterSystem(&globals.colliderPoseSystem);
    changes.UnregisterSystem(&globals.bodyPositionSystem);
    changes.UnregisterSystem(&globals.bodyRotationSystem);
    while (!globals.scenes.empty())
        PhysicsManager::ReleasePhysicsScene(globals.scenes.begin()->first);
    globals.defaultSceneHandle = -1;
    globals.colliderCounts.clear();
}

int32_t PhysicsManager::CreatePhysicsScene()
{
    if (!IsKitRunning())
        return -1;
    PhysicsGlobals& globals = GetPhysicsGlobals();
    const int32_t handle = globals.nextHandle++;
    PhysicsScene* scene = TRELM_NEW(PhysicsScene, kMemPhysics)();
    scene->Construct(handle);
    if (!scene->CreateScene())
    {
        TRELM_DELETE(scene, kMemPhysics);
        return -1;
    }
    globals.scenes[handle] = scene;
    return handle;
}

void PhysicsManager::ReleasePhysicsScene(int32_t handle)
{
    PhysicsGlobals& globals = GetPhysicsGlobals();
    auto found = globals.scenes.find(handle);
    if (found == globals.scenes.end())
        return;
    PhysicsScene* scene = found->second;
    globals.scenes.erase(found);
    scene->Teardown();
    TRELM_DELETE(scene, kMemPhysics);
}

bool PhysicsManager::IsDefaultPhysicsScene(int32_t handle)
{
    return handle == GetPhysicsGlobals().defaultSceneHandle;
}

int32_t PhysicsManager::GetDefaultPhysicsSceneHandle()
{
    return GetPhysicsGlobals().defaultSceneHandle;
}

PhysicsScene* PhysicsManager::GetPhysicsScene(int32_t handle)
{
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    auto found = globals.scenes.find(handle);
    return found != globals.scenes.end() ? found->second : nullptr;
}

PhysicsScene* PhysicsManager::GetPhysicsSceneForObject(const Object&)
{
    return GetPhysicsScene(GetDefaultPhysicsSceneHandle());
}

bool PhysicsManager::IsPairIgnored(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b)
{
    const Collider* colliderA = Collider::FromFilterData(a);
    const Collider* colliderB = Collider::FromFilterData(b);
    return colliderA != nullptr && colliderB != nullptr && colliderA->IsIgnoring(*colliderB);
}

void PhysicsManager::CompletePendingJobs()
{
    ScheduleBatchedJobsScripting();
}

void PhysicsManager::SetColliderTransformInterest(Collider& collider, bool add)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    PhysicsGlobals& globals = GetPhysicsGlobals();
    const int32_t id = gameObject->GetInstanceID();
    int32_t& count = globals.colliderCounts[id];
    const int32_t before = count;
    count = add ? count + 1 : (count > 0 ? count - 1 : 0);
    const bool changed = (before == 0) != (count == 0);
    if (count == 0)
        globals.colliderCounts.erase(id);
    Transform* transform = gameObject->GetTransformPtr();
    if (!changed || transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    for (int32_t system : {globals.colliderScaleSystem, globals.colliderPoseSystem})
        if (system >= 0 && changes.IsSystemInterested(*access.hierarchy, access.index, system) != add)
            changes.SetSystemInterested(*access.hierarchy, access.index, system, add);
}

void PhysicsManager::SetBodyTransformInterest(Rigidbody& body, bool add)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    const PhysicsGlobals& globals = GetPhysicsGlobals();
    const TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    for (int32_t system : {globals.bodyPositionSystem, globals.bodyRotationSystem})
        if (system >= 0 && changes.IsSystemInterested(*access.hierarchy, access.index, system) != add)
            changes.SetSystemInterested(*access.hierarchy, access.index, system, add);
}
