/*
 * Keeps Box2D worlds and engine transforms in agreement, in both directions. Simulate pushes
 * transform edits into bodies and colliders, steps the world, writes the new poses back to the
 * transforms, drops the change marks those writes made and then reports contacts. Between steps,
 * Update places interpolated bodies from their pose records and drops its own marks the same way.
 * The change-system handles taken in Register tie this together: tracking switches them on per
 * transform, and the sync functions read them to learn what moved. Transform writes made here must
 * be followed by ClearTransformChanges, or the next sync would take them for outside moves.
 */
#include "Modules/Physics2D/PhysicsManager2D.h"

#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics2D/PhysicsManager2D"

namespace
{
    // The interpolation pass needs a step it can divide by.
    constexpr float kSmallestInterpolatedStep = 1.1920929e-7f;
    // A transform within this of the pose the interpolation wrote was not moved by anyone else.
    constexpr float kOutputPoseTolerance = 1e-4f;

    // Turns a system handle into its bit in a change mask, so handle 3 gives 8. An unregistered
    // handle is -1 and gives 0, which lets callers OR handles together without checking each one
    // and avoids a shift by a negative count. Handles must stay below 64.
    uint64_t Bit(int32_t system)
    {
        return system >= 0 ? uint64_t(1) << system : 0;
    }

    bool IsFinitePose(const b2Vec2& position, float angle)
    {
        return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle);
    }

    // A hierarchy slot may have no owner, so callers must expect null.
    GameObject* GameObjectAt(const TransformAccess& access)
    {
        Transform* transform = access.hierarchy->m_Owner[access.index];
        return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }

    Rigidbody2D* RigidbodyOf(const TransformAccess& access)
    {
        GameObject* gameObject = GameObjectAt(access);
        return gameObject != nullptr ? static_cast<Rigidbody2D*>(gameObject->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic())) : nullptr;
    }

    // The instance IDs of the changed transforms' colliders: every one, or only the first that
    // is enabled and registered on each game object.
    void CollectColliders(const TransformAccess* pairs, size_t count, bool firstRegisteredOnly, dynamic_array<int32_t>& ids)
    {
        for (size_t i = 0; i < count; ++i)
        {
            GameObject* gameObject = GameObjectAt(pairs[i]);
            if (gameObject == nullptr)
                continue;
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component == nullptr || !component->IsDerivedFrom(Collider2D::GetTypeStatic()))
                    continue;
                const Collider2D& collider = *static_cast<Collider2D*>(component);
                // A disabled or unregistered collider is passed over without ending the search.
                // The break below is reached only once a usable collider has been collected.
                if (firstRegisteredOnly && !(collider.GetEnabled() && collider.IsAddedToManager()))
                    continue;
                // IDs are kept rather than pointers, because the work done for one collider may
                // affect another before its turn comes. Callers look each one up again.
                ids.push_back(collider.GetInstanceID());
                if (firstRegisteredOnly)
                    break;
            }
        }
    }

    // Before a step: the pose of the last step becomes the one interpolation starts from.
    void StorePreviousPoses(dynamic_array<Rigidbody2DPoseRecord*>& records)
    {
        for (Rigidbody2DPoseRecord* record : records)
        {
            if (record == nullptr || !record->m_Rigidbody->GetSimulated())
                continue;
            const bool interpolated = record->m_Rigidbody->GetInterpolation() != Rigidbody2D::kNoInterpolation;
            if (interpolated)
                record->m_PreviousPose = record->m_CurrentPose;
            // Cleared for bodies without interpolation, so that switching it on later does not
            // blend from an old pose. Such a body has to go through a step before Update will
            // place it.
            record->m_HasPreviousPose = interpolated;
        }
    }

    // Both passes of Update use this test, so a record whose output was not computed is not
    // written to its transform. Sleeping bodies are left out, as their pose does not change
    // between steps.
    bool IsPosedBetweenSteps(const Rigidbody2DPoseRecord& record)
    {
        const Rigidbody2D& body = *record.m_Rigidbody;
        return body.GetSimulated() && body.GetInterpolation() != Rigidbody2D::kNoInterpolation && record.m_HasPreviousPose &&
               !body.IsSleeping();
    }

    void ResetEmptyScenesAfterUnload(int32_t)
    {
        // Looked up when the scene unloads rather than captured at registration, so a physics
        // module that is gone by then is simply skipped.
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->ResetEmptyScenes();
    }
}

PhysicsManager2D* GetPhysicsManager2D()
{
    IPhysics2D* physics = GetIPhysics2D();
    return physics != nullptr ? physics->AsPhysicsManager2D() : nullptr;
}

// A handle of -1 means not registered. Bit and the tracking functions check for it, so bodies and
// colliders can be tracked before Register or without it, with no effect on the dispatch. Scene
// handles count up from 0.
PhysicsManager2D::PhysicsManager2D(MemLabelId label)
    : m_MemLabel(label)
    , m_RigidbodyTransformChangeSystemHandle_T(-1)
    , m_RigidbodyTransformChangeSystemHandle_R(-1)
    , m_RigidbodyTransformChangeSystemHandle_S(-1)
    , m_RigidbodyTransformChangeSystemHandle_Anim(-1)
    , m_RigidbodyTransformChangeParentHierarchy(-1)
    , m_ColliderTransformChangeSystemHandle_TRS(-1)
    , m_ColliderTransformChangeParentHierarchy(-1)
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

// Takes a change system for each kind of transform change that matters, then creates the default
// scene. Interest is set per transform as bodies and colliders are added, and tracking added while
// the handles are still -1 is not made up for here.
void PhysicsManager2D::Register()
{
    GlobalCallbacks::Get().SceneUnloaded().Register(&ResetEmptyScenesAfterUnload);
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    // Translation, rotation, scale and animation each get their own system, since SyncBody has to
    // tell from the mask which of them happened.
    m_RigidbodyTransformChangeSystemHandle_T = changes.RegisterSystem("m_RigidbodyTransformChangeSystemHandle_T", TransformChangeDispatch::kChangeTranslation);
    m_RigidbodyTransformChangeSystemHandle_R = changes.RegisterSystem("m_RigidbodyTransformChangeSystemHandle_R", TransformChangeDispatch::kChangeRotation);
    m_RigidbodyTransformChangeSystemHandle_S = changes.RegisterSystem("m_RigidbodyTransformChangeSystemHandle_S", TransformChangeDispatch::kChangeScale);
    m_RigidbodyTransformChangeSystemHandle_Anim = changes.RegisterSystem("m_RigidbodyTransformChangeSystemHandle_Anim", TransformChangeDispatch::kChangeAnimation);
    m_RigidbodyTransformChangeParentHierarchy = GetTransformHierarchyChangeDispatch().RegisterSystem(
        "m_RigidbodyTransformChangeParentHierarchy", TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnRigidbodyParentChanged);
    // One system covers the three kinds of change for colliders: any of them leads to the same
    // NeedsRebuild check, so the kind does not matter.
    m_ColliderTransformChangeSystemHandle_TRS = changes.RegisterSystem("m_ColliderTransformChangeSystemHandle_TRS",
        TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
    m_ColliderTransformChangeParentHierarchy = GetTransformHierarchyChangeDispatch().RegisterSystem(
        "m_ColliderTransformChangeParentHierarchy", TransformHierarchyChangeDispatch::kHierarchyParentChanged, &OnColliderParentChanged);
    m_DefaultPhysicsSceneHandle = CreatePhysicsScene();
}

void PhysicsManager2D::Unregister()
{
    ReleaseScriptObjects();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    changes.UnregisterSystem(&m_RigidbodyTransformChangeSystemHandle_T);
    changes.UnregisterSystem(&m_RigidbodyTransformChangeSystemHandle_R);
    changes.UnregisterSystem(&m_RigidbodyTransformChangeSystemHandle_S);
    changes.UnregisterSystem(&m_RigidbodyTransformChangeSystemHandle_Anim);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&m_RigidbodyTransformChangeParentHierarchy);
    changes.UnregisterSystem(&m_ColliderTransformChangeSystemHandle_TRS);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&m_ColliderTransformChangeParentHierarchy);
    GlobalCallbacks::Get().SceneUnloaded().Unregister(&ResetEmptyScenesAfterUnload);
    // Only the default scene is destroyed here. Scenes made through CreatePhysicsScene stay in the
    // map until DestroyPhysicsScene or the destructor takes them.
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
    // Automatic stepping covers the default scene alone. Other scenes advance when Simulate is
    // called for them.
    Simulate(GetPhysicsScene(m_DefaultPhysicsSceneHandle), time->GetFixedDeltaTime());
}

void PhysicsManager2D::Update()
{
    PhysicsScene2D* scene = GetPhysicsScene(m_DefaultPhysicsSceneHandle);
    // A last step of zero length would make the division below meaningless, so the transforms are
    // then left as they are. Simulate accepts a time of 0, so this case does occur.
    if (scene == nullptr || scene->IsEmpty() || scene->m_LastStep < kSmallestInterpolatedStep || scene->m_InterpolationList.empty())
        return;
    // Moves made since the last step must reach the records before anything is written. SyncBody
    // drops the previous pose of a body that was moved, which makes the passes below skip it;
    // without this, interpolation would overwrite the move.
    SyncTransforms();
    const TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene->m_LastSimulationTime;
    // The share of the last step that has passed since it ran. With a step of 0.02 s taken at time
    // 1.000 and a current time of 1.005, t is 0.25. Clamping holds an interpolated body at its
    // current pose when the next step is late.
    const float t = std::clamp(float(elapsed / double(scene->m_LastStep)), 0.0f, 1.0f);

    // Only the records change here; the transforms are written after.
    for (Rigidbody2DPoseRecord* record : scene->m_InterpolationList)
    {
        if (record == nullptr || !IsPosedBetweenSteps(*record))
            continue;
        const Rigidbody2DPose& previous = record->m_PreviousPose;
        const Rigidbody2DPose& current = record->m_CurrentPose;
        Rigidbody2DPose& output = record->m_OutputPose;
        if (record->m_Rigidbody->GetInterpolation() == Rigidbody2D::kInterpolate)
        {
            // Interpolation shows the body up to one step late, moving between two known poses.
            // From x = 2 to x = 4 with t = 0.25 this gives 2.5.
            output.position.x = previous.position.x * (1.0f - t) + current.position.x * t;
            output.position.y = previous.position.y * (1.0f - t) + current.position.y * t;
            output.rotation = QuaternionSlerp(previous.rotation, current.rotation, t);
        }
        else
        {
            // The rotation stays the step's: turning it by the angular velocity is not asked for.
            const Vector2f velocity = record->m_Rigidbody->GetVelocity();
            // Extrapolation uses the elapsed time itself, not the clamped t, so the body keeps
            // moving if the next step is late. At a velocity of 4 and 0.005 s after the step it
            // stands 0.02 ahead of the current pose.
            output.position.x = current.position.x + velocity.x * float(elapsed);
            output.position.y = current.position.y + velocity.y * float(elapsed);
            output.rotation = current.rotation;
        }
        // Box2D has no z, so the depth is carried over from the stored pose whichever mode is
        // used.
        output.position.z = previous.position.z;
    }
    for (Rigidbody2DPoseRecord* record : scene->m_InterpolationList)
    {
        if (record == nullptr || !IsPosedBetweenSteps(*record))
            continue;
        record->m_Rigidbody->GetGameObject().GetTransformPtr()->SetPositionAndRotation(record->m_OutputPose.position, record->m_OutputPose.rotation);
    }
    // The writes above marked these transforms as changed. Left in place, the marks would make the
    // next sync treat interpolated poses as moves and push them into the bodies.
    ClearTransformChanges();
}

bool PhysicsManager2D::GetRayIntersection(int32_t handle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2D* hit,
                                          float distance)
{
    // Room for a single hit is passed, so the count is either 0 or 1 and can be turned straight
    // into the result.
    return PhysicsQuery2D::GetRayIntersection(GetPhysicsScene(handle), origin, direction, distance, layerMask, hit, 1) == 1;
}

void PhysicsManager2D::CollideParticles(int32_t handle, const float stepTimes[4], const ParticleSweepGroup* groups, size_t groupCount,
                                        int32_t particleCountLimit, const ParticleCollisionParameters& parameters,
                                        dynamic_array<ParticleCollisionRecord>& collisions, dynamic_array<ParticleForceRecord>& forces)
{
    ParticleCollisions2D::CollideParticles(GetPhysicsScene(handle), stepTimes, groups, groupCount, particleCountLimit, parameters, collisions, forces);
}

void PhysicsManager2D::TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const* colliders, int32_t colliderCount)
{
    ParticleCollisions2D::TestParticleTriggers(groups, groupCount, colliders, colliderCount);
}

void PhysicsManager2D::ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces)
{
    ParticleCollisions2D::ApplyParticleForces(forces);
}

GameObject* PhysicsManager2D::GetHitGameObject(const RaycastHit2D& hit) const
{
    // The hit stores an instance ID, so a collider destroyed since the query yields null here
    // instead of a dangling pointer.
    const Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(hit.collider));
    if (collider == nullptr)
        return nullptr;
    // A collider attached to a body reports the body's game object, which may be a parent of the
    // collider's own.
    if (const Rigidbody2D* body = collider->GetAttachedRigidbody(false))
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

Vector2f PhysicsManager2D::GetRigidbodyVelocity(const Rigidbody2D& body) const
{
    return body.GetVelocity();
}

bool PhysicsManager2D::IsRigidbodyKinematic(const Rigidbody2D& body) const
{
    return body.GetBodyType() == Rigidbody2D::kKinematic;
}

void PhysicsManager2D::AutoSyncTransforms()
{
    if (GetAutoSyncTransforms())
        SyncTransforms();
}

void PhysicsManager2D::SetAutoSyncTransforms(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetAutoSyncTransforms(value);
}

bool PhysicsManager2D::GetAutoSyncTransforms() const
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Without settings, syncing on demand counts as off.
    return settings != nullptr && settings->m_AutoSyncTransforms;
}

int32_t PhysicsManager2D::CreatePhysicsScene()
{
    // Handles come from a rising counter and are not reused, so an old handle finds no scene
    // rather than a newer one.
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
    // Taken out of the map first, so the map does not hold a scene whose world is being torn down.
    // An unknown handle has already returned above, which makes a second destroy harmless.
    m_PhysicsScenes.erase(found);
    scene->DestroyWorld();
    TRELM_DELETE(scene, m_MemLabel);
}

// Goes from a game object or component through its transform to the scene at the root. Other kinds
// of object, and objects without a transform or scene, give 0, the number handed to the first
// physics scene created.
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
        // Only empty scenes get a new world, since destroying a world frees its bodies and live
        // components would be left pointing at them. The scene object and its handle stay the
        // same, so handles held elsewhere still work.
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
    // Runs ahead of the checks, so pending transform moves reach the bodies even when the step is
    // refused or the scene is empty. The sync is not limited to this scene.
    SyncTransforms();
    // Having nothing to simulate counts as success, whatever the time passed in.
    if (scene == nullptr || scene->IsEmpty())
        return true;
    // A NaN step would turn every awake body's pose into NaN; an infinite one as well.
    if (!(time >= 0.0f) || !std::isfinite(time))
    {
        // NaN and infinite times end here too and get the same message.
        TRELM_WARNING_AT_LINE(611, 0, "2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run.");
        return false;
    }
    if (scene->m_Simulating)
    {
        TRELM_WARNING_AT_LINE(619, 0, "2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many side effects therefore the simulation was not run.");
        return false;
    }

    // Stays set through the step, the write-back and the contact report, so a nested call for this
    // scene is turned away until the handlers have returned.
    scene->m_Simulating = true;
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Update measures its elapsed time from this moment, and m_LastStep gives the length it
    // divides by.
    scene->m_LastSimulationTime = timeManager != nullptr ? timeManager->GetFixedTime() : 0.0;
    scene->m_LastStep = time;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int32_t velocityIterations = settings != nullptr ? settings->m_VelocityIterations : 8;
    const int32_t positionIterations = settings != nullptr ? settings->m_PositionIterations : 3;
    // The records are the world step's neighbours, not its inputs: stored before it.
    StorePreviousPoses(scene->m_InterpolationList);
    scene->Step(time, velocityIterations, positionIterations);

    // Read once, before the loop, so the list is either rebuilt from scratch in this pass or left
    // alone. The rebuild shares the write-back loop and needs no second walk over the bodies.
    const bool rebuild = scene->m_InterpolationListDirty;
    if (rebuild)
    {
        scene->m_InterpolationList.clear_dealloc();
        scene->m_InterpolationList.reserve(size_t(scene->GetWorld()->GetBodyCount() - 1));
    }
    // Lower depths go first. Moving a parent transform carries its children along, so a child's
    // own pose has to be written after its parent's or it would be dragged away from where the
    // step put it.
    for (int depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
    {
        List<Rigidbody2D>& list = scene->GetDepthList(depth);
        for (ListNode<Rigidbody2D>* node = list.first(); node != list.end(); node = node->GetNext())
        {
            Rigidbody2D& body = *node->GetOwner();
            WriteBackPose(body, depth);
            // The moves of this step are over.
            body.m_PoseRecord.ApplyPendingLinearVelocity();
            body.m_PoseRecord.ApplyPendingAngularVelocity();
            if (rebuild && body.GetBodyType() != Rigidbody2D::kStatic && body.GetInterpolation() != Rigidbody2D::kNoInterpolation)
            {
                // The size before the push is the slot this record is about to take: the first one
                // stores 0, the second 1.
                body.m_PoseRecord.m_InterpolationIndex = int32_t(scene->m_InterpolationList.size());
                scene->m_InterpolationList.push_back(&body.m_PoseRecord);
            }
        }
    }
    scene->m_InterpolationListDirty = false;
    // Done after the write-back and before the contact report. The marks from this step's own
    // writes go, while moves made by message handlers keep theirs and are picked up by the next
    // sync.
    ClearTransformChanges();
    // Message handlers may destroy anything, this scene's objects included; a Simulate of the
    // scene from one is refused by m_Simulating.
    const int32_t handle = scene->GetHandle();
    scene->GetContacts()->Report(nullptr, true);
    // The scene pointer may be dead after the handlers, so the scene is looked up again by the
    // handle saved before the report.
    if (PhysicsScene2D* still = GetPhysicsScene(handle))
        still->m_Simulating = false;
    return true;
}

// Copies a stepped body's pose to its transform, except for a kinematic body carried by an awake
// parent, where the transform leads and the body follows.
void PhysicsManager2D::WriteBackPose(Rigidbody2D& body, int depth)
{
    b2Body* b2 = body.GetBody();
    Rigidbody2D* parent = body.GetParentRigidbody();
    if (!body.GetSimulated() || b2 == nullptr)
        return;
    // A sleeping body without a parent has not moved, so its transform is left untouched. A body
    // with a parent goes on even when asleep, because the parent may have shifted its transform,
    // and so does a static body below depth 0.
    if (parent == nullptr && !(depth != 0 && body.GetBodyType() == Rigidbody2D::kStatic) && body.IsSleeping())
        return;
    Transform& transform = *body.GetGameObject().GetTransformPtr();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Rigidbody2DPoseRecord& record = body.m_PoseRecord;
    if (body.GetBodyType() == Rigidbody2D::kKinematic && parent != nullptr && !parent->IsSleeping())
    {
        // Carried by an awake parent: the body follows its transform.
        b2->SetTransform(b2Vec2(position.x, position.y), ZAngleOf(rotation));
        b2->SetAwake(true);
        // Both poses are set to the carried one, so interpolation ends at the spot the parent
        // brought the body to.
        record.m_CurrentPose = record.m_OutputPose = Rigidbody2DPose { position, rotation };
        return;
    }
    // A NaN or infinite pose must be replaced before the transform is written, as it would
    // otherwise spread to the children and come back through the next sync.
    if (!IsFinitePose(b2->GetPosition(), b2->GetAngle()))
        body.ResetBodyPose();
    const b2Vec2 at = b2->GetPosition();
    // Only the turn about z is taken from the body; z position and any tilt about x or y stay with
    // the transform. With the transform at 0.5 rad and the body at 0.7, a turn of 0.2 about world
    // z is put in front of the existing rotation.
    const Rigidbody2DPose pose = { Vector3f(at.x, at.y, position.z), ZRotation(b2->GetAngle() - ZAngleOf(rotation)) * rotation };
    transform.SetPositionAndRotation(pose.position, pose.rotation);
    // m_CurrentPose is what interpolation moves towards, and m_OutputPose is what SyncBody
    // compares against to recognise a position written from here.
    record.m_CurrentPose = record.m_OutputPose = pose;
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    const b2Vec2 value(gravity.x, gravity.y);
    // Sleeping bodies are left out of the solver and would not notice new gravity, so they have to
    // be woken. Zero gravity pulls on nothing, so sleepers can stay asleep then.
    const bool wakes = gravity.x != 0.0f || gravity.y != 0.0f;
    for (const auto& entry : m_PhysicsScenes)
    {
        b2World* world = entry.value()->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(value);
        if (!wakes)
            continue;
        // Static and kinematic bodies, and dynamic ones with a gravity scale of 0, do not respond
        // to gravity and are not woken.
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake(true);
    }
}

void PhysicsManager2D::SetVelocityThreshold(float threshold)
{
    for (const auto& entry : m_PhysicsScenes)
    {
        b2World* world = entry.value()->GetWorld();
        if (world == nullptr)
            continue;
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                fixture->SetRestitutionThreshold(threshold);
        // A contact holds a threshold mixed from its two fixtures when it was created. Existing
        // contacts must mix it again, and only after the fixtures above have the new value.
        for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
            contact->ResetRestitutionThreshold();
    }
}

// --- Tracking --------------------------------------------------------------------------------

uint64_t PhysicsManager2D::RigidbodySystems() const
{
    return Bit(m_RigidbodyTransformChangeSystemHandle_T) | Bit(m_RigidbodyTransformChangeSystemHandle_R) |
           Bit(m_RigidbodyTransformChangeSystemHandle_S) | Bit(m_RigidbodyTransformChangeSystemHandle_Anim);
}

void PhysicsManager2D::AddRigidbodyTracking(Rigidbody2D& body)
{
    // Interest belongs to a slot in the transform hierarchy, so the body needs a game object with
    // a live transform at this point.
    const TransformAccess access = body.GetGameObject().GetTransformPtr()->GetTransformAccess();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    for (int32_t system : { m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
                            m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim })
        if (system >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, system, true);
    if (m_RigidbodyTransformChangeParentHierarchy >= 0)
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_RigidbodyTransformChangeParentHierarchy, true);
}

void PhysicsManager2D::RemoveRigidbodyTracking(Rigidbody2D& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // A body may be removed while its object is being taken apart. With no transform or hierarchy
    // left, there is no slot on which to switch interest off.
    if (transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    for (int32_t system : { m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
                            m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim })
        if (system >= 0)
            changes.SetSystemInterested(*access.hierarchy, access.index, system, false);
    if (m_RigidbodyTransformChangeParentHierarchy >= 0)
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_RigidbodyTransformChangeParentHierarchy, false);
}

void PhysicsManager2D::SyncTransforms()
{
    const uint64_t systems = RigidbodySystems();
    if (systems != 0)
    {
        TransformChangeDispatch::AccessArray pairs;
        TransformChangeDispatch::MaskArray masks;
        GetTransformChangeDispatch().GatherChangedWithMasks(systems, pairs, masks);
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            Rigidbody2D* body = RigidbodyOf(pairs[i]);
            // A component without a Box2D body has nothing to move, and SyncBody dereferences the
            // body without a check.
            if (body != nullptr && body->GetBody() != nullptr)
                SyncBody(*body, *pairs[i].hierarchy->m_Owner[pairs[i].index], masks[i]);
        }
    }
    // Colliders come after the bodies, so shapes are rebuilt against body poses that are already
    // up to date.
    SyncColliders();
}

void PhysicsManager2D::SyncColliders()
{
    if (m_ColliderTransformChangeSystemHandle_TRS < 0)
        return;
    TransformChangeDispatch::AccessArray pairs;
    GetTransformChangeDispatch().GatherChanged(m_ColliderTransformChangeSystemHandle_TRS, pairs);
    // Rebuilding calls no script, but a collider's rebuild may move another's body: each is
    // found again through the registry.
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    // Enabled or not, each collider on a changed object is listed. Whether it counts is decided
    // below, when its turn comes, as an earlier rebuild may have changed the answer.
    CollectColliders(pairs.data(), pairs.size(), false, colliders);
    for (int32_t id : colliders)
    {
        Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(id));
        if (collider != nullptr && collider->GetEnabled() && collider->IsAddedToManager() && collider->NeedsRebuild())
            collider->RecreateShapes(nullptr);
    }
}

// Interest is held per transform, not per collider. Colliders on one game object share it, which
// is why the callers count them before switching it.
void PhysicsManager2D::SetColliderInterest(Collider2D& collider, bool interested)
{
    Transform* transform = collider.GetGameObject().GetTransformPtr();
    if (transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (m_ColliderTransformChangeSystemHandle_TRS >= 0)
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeSystemHandle_TRS, interested);
    if (m_ColliderTransformChangeParentHierarchy >= 0)
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeParentHierarchy, interested);
}

void PhysicsManager2D::AddColliderTracking(Collider2D& collider)
{
    const int32_t id = collider.GetGameObject().GetInstanceID();
    // A missing entry starts at 0, so the first collider on an object makes it 1 and turns
    // interest on. Later ones only raise the count.
    if (++m_ColliderGameObjects[id] == 1)
        SetColliderInterest(collider, true);
}

void PhysicsManager2D::RemoveColliderTracking(Collider2D& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto found = m_ColliderGameObjects.find(gameObject->GetInstanceID());
    if (found == m_ColliderGameObjects.end())
        return;
    // Interest must outlast the other colliders on the object. With two of them, removing one
    // leaves 1 and returns here; removing the second reaches 0, erases the entry and turns
    // interest off.
    if (--found->second > 0)
        return;
    m_ColliderGameObjects.erase(found);
    SetColliderInterest(collider, false);
}

// Moves a body to where its transform was put and decides whether its interpolation history
// survives. The body must have a Box2D body. Bits in the mask that belong to no rigidbody system
// are ignored.
void PhysicsManager2D::SyncBody(Rigidbody2D& body, Transform& transform, uint64_t changed)
{
    b2Body& b2 = *body.GetBody();
    Rigidbody2DPoseRecord& record = body.m_PoseRecord;
    const bool animated = (changed & Bit(m_RigidbodyTransformChangeSystemHandle_Anim)) != 0 && b2.GetType() != b2_staticBody;
    const bool positionChanged = (changed & Bit(m_RigidbodyTransformChangeSystemHandle_T)) != 0;
    const bool rotationChanged = (changed & Bit(m_RigidbodyTransformChangeSystemHandle_R)) != 0;
    // Scale or animation bits alone do not move a body; the animation bit only changes how a move
    // is treated further down.
    if (!positionChanged && !rotationChanged)
        return;

    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // A position the interpolation wrote itself is no move.
    bool moved = positionChanged;
    // For example, with an output x of 2.5, a transform at 2.50005 is within 0.0001 and counts as
    // unmoved, while 2.51 is a real move. Both x and y must match, and extrapolated bodies do not
    // get this test.
    if (moved && record.m_HasPreviousPose && body.GetInterpolation() == Rigidbody2D::kInterpolate &&
        std::fabs(position.x - record.m_OutputPose.position.x) <= kOutputPoseTolerance &&
        std::fabs(position.y - record.m_OutputPose.position.y) <= kOutputPoseTolerance)
        moved = false;
    record.m_OutputPose = Rigidbody2DPose { position, rotation };
    if (!rotationChanged && !moved)
        return;
    // The part that did not change is read back from the body, so turning a transform does not
    // shift the body to a position that was merely drawn.
    const b2Vec2 target = positionChanged ? b2Vec2(position.x, position.y) : b2.GetPosition();
    b2.SetTransform(target, rotationChanged ? ZAngleOf(rotation) : b2.GetAngle());
    // An outside move is a jump, so the history is dropped. Kept, a body moved from x = 0 to 100
    // would be drawn at 50 halfway through the step. Moves by animation keep their history and go
    // on being blended; static bodies are not treated as animated.
    if (!animated)
    {
        record.m_HasPreviousPose = false;
        record.m_PreviousPose = record.m_CurrentPose = Rigidbody2DPose { position, rotation };
    }
}

void PhysicsManager2D::ClearTransformChanges()
{
    const uint64_t systems = RigidbodySystems() | Bit(m_ColliderTransformChangeSystemHandle_TRS);
    // The result is dropped on purpose: the call is made to use up the pending changes of these
    // systems. The mask includes the collider system, since the poses written here mark collider
    // transforms too.
    if (systems != 0)
        GetTransformChangeDispatch().AnyChanged(systems);
}

// Runs when a transform with colliders gets a new parent, which may put a different body above it.
// One enabled, registered collider per object is refreshed, found again by ID in case an earlier
// refresh affected it.
void PhysicsManager2D::OnColliderParentChanged(const TransformAccess* pairs, uint32_t count)
{
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    CollectColliders(pairs, count, true, colliders);
    for (int32_t id : colliders)
        if (Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(id)))
            collider->RefreshAttachedBody();
}

void PhysicsManager2D::OnRigidbodyParentChanged(const TransformAccess* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = GameObjectAt(pairs[i]);
        if (gameObject == nullptr)
            continue;
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
            // Compares the exact type, unlike the collider search, which accepts derived types.
            if (component == nullptr || component->GetType() != Rigidbody2D::GetTypeStatic())
                continue;
            Rigidbody2D& body = *static_cast<Rigidbody2D*>(component);
            body.FindParentRigidbody();
            body.UpdateBodyDepth();
            // The stored pose dates from before the change of parent, so Update must not blend
            // from it. Placement between steps resumes after the next step stores a new one.
            body.m_PoseRecord.m_HasPreviousPose = false;
            break;
        }
    }
}
