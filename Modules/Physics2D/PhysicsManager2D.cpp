#include "Modules/Physics2D/PhysicsManager2D.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/LoadingCallbacks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace
{
    const char* const kManagerSourceFile = "Modules/Physics2D/PhysicsManager2D";

    void ResetEmptyScenesAfterUnload(int32_t)
    {
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->ResetEmptyScenes();
    }
}

PhysicsManager2D* GetPhysicsManager2D()
{
    IPhysics2D* physics = GetIPhysics2D();
    return physics != nullptr ? physics->AsPhysicsManager2D() : nullptr;
}

PhysicsManager2D::PhysicsManager2D(MemLabelId label)
    : m_MemLabel(label)
    , m_PhysicsScenes(label)
    , m_DefaultPhysicsSceneHandle(-1)
    , m_NextPhysicsSceneHandle(0)
{
}

PhysicsManager2D::~PhysicsManager2D()
{
    // Scenes still held (the settings class never cleaned up) would otherwise leak their worlds.
    for (const auto& entry : m_PhysicsScenes)
        TRELM_DELETE(entry.value(), m_MemLabel);
}

void PhysicsManager2D::InitializeClass()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->Register();
}

void PhysicsManager2D::CleanupClass()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->Unregister();
}

void PhysicsManager2D::Register()
{
    LoadingCallbacks::SceneUnloaded().Register(&ResetEmptyScenesAfterUnload);
    m_DefaultPhysicsSceneHandle = CreatePhysicsScene();
}

void PhysicsManager2D::Unregister()
{
    LoadingCallbacks::SceneUnloaded().Unregister(&ResetEmptyScenesAfterUnload);
    DestroyPhysicsScene(m_DefaultPhysicsSceneHandle);
    m_DefaultPhysicsSceneHandle = -1;
}

// --- IPhysics2D ------------------------------------------------------------------------------

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const TimeManager* time = GetTimeManagerPtr();
    if (settings == nullptr || !settings->m_AutoSimulation || time == nullptr)
        return;
    Simulate(GetPhysicsScene(m_DefaultPhysicsSceneHandle), time->GetFixedDeltaTime());
}

void PhysicsManager2D::Update()
{
    // Poses between fixed steps are interpolated for the rigid bodies that ask for it; no body
    // is simulated until the rigid-body component registers bodies with a scene.
}

void PhysicsManager2D::SetAutoSyncTransforms(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetAutoSyncTransforms(value);
}

bool PhysicsManager2D::GetAutoSyncTransforms() const
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->m_AutoSyncTransforms;
}

int32_t PhysicsManager2D::CreatePhysicsScene()
{
    const int32_t handle = m_NextPhysicsSceneHandle++;
    PhysicsScene2D* scene = TRELM_NEW(PhysicsScene2D, m_MemLabel)(m_MemLabel, handle);
    scene->CreateWorld();
    m_PhysicsScenes.insert(handle, scene);
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(int32_t handle)
{
    auto found = m_PhysicsScenes.find(handle);
    if (found == m_PhysicsScenes.end())
        return;
    PhysicsScene2D* scene = found.value();
    m_PhysicsScenes.erase(found);
    scene->DestroyWorld();
    TRELM_DELETE(scene, m_MemLabel);
}

int32_t PhysicsManager2D::GetPhysicsSceneHandle(const Object& object) const
{
    const Transform* transform = nullptr;
    if (object.IsDerivedFrom(GameObject::GetTypeStatic()))
        transform = static_cast<const GameObject&>(object).GetTransformPtr();
    else if (object.IsDerivedFrom(Component::GetTypeStatic()))
    {
        const GameObject* gameObject = static_cast<const Component&>(object).GetGameObjectPtr();
        transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }
    const TrelmScene* scene = transform != nullptr ? transform->GetRootSceneHandle() : nullptr;
    return scene != nullptr ? scene->GetPhysics2DSceneHandle() : 0;
}

// --- Scenes ----------------------------------------------------------------------------------

void PhysicsManager2D::ResetEmptyScenes()
{
    for (const auto& entry : m_PhysicsScenes)
    {
        PhysicsScene2D* scene = entry.value();
        if (scene->IsEmpty())
        {
            scene->DestroyWorld();
            scene->CreateWorld();
        }
    }
}

// --- Stepping --------------------------------------------------------------------------------

bool PhysicsManager2D::Simulate(PhysicsScene2D* scene, float time)
{
    if (scene == nullptr || scene->IsEmpty())
        return true;
    // A NaN step would turn every awake body's pose into NaN; an infinite one as well.
    if (!(time >= 0.0f) || !std::isfinite(time))
    {
        DebugStringToFile("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run.",
            kManagerSourceFile, 611, LogMode::kWarning);
        return false;
    }
    if (scene->m_Simulating)
    {
        DebugStringToFile("2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many side effects therefore the simulation was not run.",
            kManagerSourceFile, 619, LogMode::kWarning);
        return false;
    }

    scene->m_Simulating = true;
    const TimeManager* timeManager = GetTimeManagerPtr();
    scene->m_LastSimulationTime = timeManager != nullptr ? timeManager->GetFixedTime() : 0.0;
    scene->m_LastStep = time;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int32_t velocityIterations = settings != nullptr ? settings->m_VelocityIterations : 8;
    const int32_t positionIterations = settings != nullptr ? settings->m_PositionIterations : 3;
    scene->Step(time, velocityIterations, positionIterations);
    scene->m_Simulating = false;
    return true;
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    const b2Vec2 value(gravity.x, gravity.y);
    const bool wakes = gravity.x != 0.0f || gravity.y != 0.0f;
    for (const auto& entry : m_PhysicsScenes)
    {
        b2World* world = entry.value()->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(value);
        if (!wakes)
            continue;
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake(true);
    }
}
