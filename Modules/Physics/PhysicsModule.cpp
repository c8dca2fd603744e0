/*
 * Hooks the 3-D physics classes into the engine through one module descriptor. The descriptor
 * carries the type registration, the component pairs and three frame cells. Registration attaches
 * the class start-up callbacks, and the cells then do the per-frame work: poses are reset, the
 * scene is stepped, and bodies are interpolated. The cells hold no state of their own; each asks
 * PhysicsManager whether the kit is running before it does anything.
 */
#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/CharacterController.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentRequirement.h"

#include <iterator>

namespace
{
// With auto simulation, one step of the default scene per fixed update; without it nothing. A
// frame outside play only pushes changed transforms into the kit.
void FixedUpdateCell(const ModuleFrame& frame)
{
    PhysicsManager* manager = GetPhysicsManager();
    // The object and the kit are tested separately: m_AutoSimulation and Simulate need an
    // instance, while SyncTransforms is static and does not go through one.
    if (manager == nullptr || !PhysicsManager::IsKitRunning())
        return;
    if (!frame.worldPlaying)
    {
        PhysicsManager::SyncTransforms();
        return;
    }
    // The step length comes from the time manager, so without one the step is skipped.
    const TimeManager* time = GetTimeManagerPtr();
    if (manager->m_AutoSimulation && time != nullptr)
        manager->Simulate(PhysicsManager::GetDefaultPhysicsSceneHandle(), time->GetFixedDeltaTime());
}

// Interpolated bodies between fixed steps, and back to their true poses before a step.
void UpdateCell(const ModuleFrame& frame)
{
    if (frame.worldPlaying && PhysicsManager::IsKitRunning())
        PhysicsManager::InterpolateBodies();
}

// Tests the same two conditions as UpdateCell, so poses are reset in the same kind of frame in
// which they are interpolated. Change the two together.
void ResetInterpolationCell(const ModuleFrame& frame)
{
    if (frame.worldPlaying && PhysicsManager::IsKitRunning())
        PhysicsManager::ResetInterpolatedBodies();
}

// Listed as the cycle of a playing frame: reset, step, interpolate.
const ModuleCell kCells[] = {
    {"EarlyUpdate/PhysicsResetInterpolatedTransformPosition", &ResetInterpolationCell},
    {"FixedUpdate/PhysicsFixedUpdate", &FixedUpdateCell},
    {"PreUpdate/PhysicsUpdate", &UpdateCell},
};
}

namespace
{
    // The pairs of classes this build registers (those of the left-out classes are dropped).
    const ComponentRequirementPair kPhysicsPairs[] = {
        { "Rigidbody", "Transform" }, { "Collider", "Transform" }, { "CharacterController", "Transform" }, { "MeshCollider", "Transform" },
        { "CapsuleCollider", "Transform" }, { "BoxCollider", "Transform" }, { "SphereCollider", "Transform" } };
}

// The extern declaration in the header gives this const object external linkage; without that
// include it would be private to this source file. The counts come from std::size, so they follow
// the arrays when a row is added.
const ModuleDescriptor kPhysicsModule = {.name = "Physics",
                                         .linkedRank = 5,
                                         .requirements = kPhysicsPairs,
                                         .requirementCount = std::size(kPhysicsPairs),
                                         .registerTypes = &RegisterPhysicsTypes,
                                         .cells = kCells,
                                         .cellCount = std::size(kCells)};

// Callbacks are set on the local registration before RegisterType receives it, so each class is
// handed over complete. Classes with no callback to set are passed directly.
void RegisterPhysicsTypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration manager = MakeObjectTypeRegistration<PhysicsManager>("PhysicsManager", "", "Physics", 55);
    manager.initCallback = &PhysicsManager::InitializeClass;
    // The one registration here that also has a clean-up callback, because the kit started by the
    // manager must be stopped again.
    manager.cleanupCallback = &PhysicsManager::CleanupClass;
    types.RegisterType(manager);
    TypeRegistration material = MakeObjectTypeRegistration<PhysicMaterial>("PhysicMaterial", "", "Physics", 134);
    material.initCallback = &PhysicMaterial::InitializeClass;
    types.RegisterType(material);
    // Marked abstract: it stands for the common base, and the concrete colliders are registered
    // after it.
    TypeRegistration collider = MakeObjectTypeRegistration<Collider>("Collider", "", "Physics", 56, kTypeIsAbstract);
    collider.initCallback = &Collider::InitializeClass;
    types.RegisterType(collider);
    types.RegisterType(MakeObjectTypeRegistration<BoxCollider>("BoxCollider", "", "Physics", 65));
    types.RegisterType(MakeObjectTypeRegistration<SphereCollider>("SphereCollider", "", "Physics", 135));
    types.RegisterType(MakeObjectTypeRegistration<CapsuleCollider>("CapsuleCollider", "", "Physics", 136));
    TypeRegistration meshCollider = MakeObjectTypeRegistration<MeshCollider>("MeshCollider", "", "Physics", 64);
    meshCollider.initCallback = &MeshCollider::InitializeClass;
    types.RegisterType(meshCollider);
    TypeRegistration controller = MakeObjectTypeRegistration<CharacterController>("CharacterController", "", "Physics", 143);
    controller.initCallback = &CharacterController::InitializeClass;
    types.RegisterType(controller);
    TypeRegistration body = MakeObjectTypeRegistration<Rigidbody>("Rigidbody", "", "Physics", 54);
    body.initCallback = &Rigidbody::InitializeClass;
    types.RegisterType(body);
    InstallMeshCollisionHooks();
}
