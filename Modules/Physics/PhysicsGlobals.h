#pragma once
// The module's process-wide state: the kit with its adapters (PhysicsKitState) and the scene
// table with the interests and the step's completion task (PhysicsGlobals). Both live from the
// manager's class start-up to its clean-up. Main thread, except what the kit's tasks touch.

#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/ErrorStream.h"
#include "Modules/Physics/NovodexAllocator.h"
#include "Modules/Physics/PhysxJobDispatcher.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <cstdint>
#include <map>

class PhysicsScene;
namespace PhysicsKit
{
class Cooking;
}

// The kit counts as running while the physics object exists.
struct PhysicsKitState
{
    PhysxJobDispatcher dispatcher;
    ErrorStream errors;
    NovodexAllocator allocator;
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* physics = nullptr;
    PhysicsKit::Cooking* cooking = nullptr;
};

// Serves as the completion task of every step.
struct PhysicsGlobals : CompletionTask
{
    using SceneTable = std::map<int32_t, PhysicsScene*, std::less<int32_t>, stl_allocator<std::pair<const int32_t, PhysicsScene*>, kMemPhysicsId>>;
    using CountMap = std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemPhysicsId>>;

    SceneTable scenes;
    int32_t defaultSceneHandle = -1;
    int32_t nextHandle = 0;
    bool initialized = false;
    // Game-object instance ID -> colliders of it that subscribed to its transform's changes.
    CountMap colliderCounts;

    // The change systems' bits (-1 unregistered).
    int32_t colliderScaleSystem = -1;     // "gColliderChangeHandle_S"
    int32_t colliderPoseSystem = -1;      // "gColliderChangeHandle_TR"
    int32_t bodyPositionSystem = -1;      // "gBodyChangeHandleT"
    int32_t bodyRotationSystem = -1;      // "gBodyChangeHandleR"
    int32_t bodyAnimationSystem = -1;     // "gBodyPhysisAnimationHandle"
    int32_t colliderHierarchySystem = -1; // "gColliderHierarchyChangeHandle"
    int32_t bodyHierarchySystem = -1;     // "gRigidbodyHierarchyChangeHandle"
    // The Collision object and contact array that reused collision callbacks refill.
    ScriptingGCHandle reusedCollision;
    ScriptingGCHandle reusedContacts;
};

PhysicsKitState& GetPhysicsKitState();
PhysicsGlobals& GetPhysicsGlobals();
PhysicsKit::CpuDispatcher& GetPhysicsKitDispatcher();
