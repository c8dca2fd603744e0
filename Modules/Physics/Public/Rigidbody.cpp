/*
 * Keeps one actor of the physics kit in step with a body's stored settings and its Transform.
 * AwakeFromLoad drives the set-up: Create builds or replaces the actor, ApplySettings pushes the
 * fields into it, the Transform supplies the pose, and the body then finds its parent body and
 * links into the scene by depth. Deactivate takes the actor out of the scene unless the whole
 * object is going, and ReleaseActor frees it. PhysicsManager::CompletePendingJobs has to run
 * before the actor is changed; small helpers such as ApplyCcdFlags leave that call to their
 * callers.
 */
#include "Modules/Physics/Public/Rigidbody.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/Rigidbody.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(Rigidbody)

namespace
{
const char* const kKinematicCcdWarning = "Kinematic body only supports Speculative Continuous collision detection";
// Awake mode bits.
constexpr int kAwakeSkipSettings = 0x1;
// Makes the nearest bodies below look for their parent body again. The bits combine: a mode of 0xC
// rebuilds the colliders and then re-parents the child bodies.
constexpr int kAwakeChildBodies = 0x4;
// Broadcasts a forced collider rebuild through the whole hierarchy, after settings and pose are in
// place.
constexpr int kAwakeRecreateColliders = 0x8;
// Leaves m_ParentBody as it is; without this bit the search still runs only when no parent body is
// known.
constexpr int kAwakeSkipParentBody = 0x20;

// The receiver is cast without a check because InitializeClass registers this callback for the
// Rigidbody type, with RootMotionData as the type of the data.
void OnAnimatorMoveBuiltin(Object* receiver, int, void* data)
{
    if (data != nullptr)
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(data));
}

// Returns the first component of the type, or null when there is none. The scan is linear in the
// number of components, and the hierarchy walks below repeat it for each game object they visit.
Rigidbody* BodyOf(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Trelm::Component* component = gameObject.GetComponentPtrAtIndex(i))
            if (component->IsDerivedFrom(Rigidbody::GetTypeStatic()))
                return static_cast<Rigidbody*>(component);
    return nullptr;
}

// The bodies below transform, not entering the subtree of a body found.
void CollectChildBodies(Transform& transform, dynamic_array<Rigidbody*>& bodies)
{
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform& child = transform.GetChild(size_t(i));
        GameObject* gameObject = child.GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        // A found body ends the descent, as the bodies under it have it as their nearest body
        // above. With A over B over C, a call for A's transform collects B and not C.
        if (Rigidbody* body = BodyOf(*gameObject))
            bodies.push_back(body);
        else
            CollectChildBodies(child, bodies);
    }
}

// Zeroes the components whose axis is frozen. The X, Y and Z bits must be consecutive, starting at
// xBit: with only xBit << 1 set, (3, 4, 5) becomes (3, 0, 5). Passing the position or the rotation
// X bit selects which group of constraints applies.
Vector3f Frozen(const Vector3f& v, uint32_t constraints, uint32_t xBit)
{
    return Vector3f((constraints & xBit) ? 0.0f : v.x, (constraints & (xBit << 1)) ? 0.0f : v.y, (constraints & (xBit << 2)) ? 0.0f : v.z);
}

// Inside this namespace the name hides the global FromKit, so vector conversions have to be
// written ::FromKit.
Quaternionf FromKit(const PhysicsKit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Tells whether a pose is close enough to the Transform that writing it again would change nothing
// useful. The limits are on squared lengths, so 1e-10 means a distance of 0.00001: an offset of
// 0.00002 squares to 4e-10 and counts as moved. A NaN fails the comparisons and so counts as
// different.
bool PoseMatchesTransform(const Vector3f& position, const Quaternionf& rotation, const PhysicsKit::Transform& pose)
{
    const Vector3f dp = position - ::FromKit(pose.p);
    const Quaternionf q = FromKit(pose.q);
    // q and -q describe the same rotation, so the difference and the sum are both tested; either
    // one near zero is a match.
    const Quaternionf minus = rotation - q, plus = rotation + q;
    return Dot(dp, dp) <= 1e-10f && (Dot(minus, minus) <= 1e-10f || Dot(plus, plus) <= 1e-10f);
}

// The game objects of transform and below, by ID: a receiver may destroy any of them.
void CollectHierarchy(Transform& transform, dynamic_array<int32_t>& ids)
{
    // A parent's ID goes in before those of its children, so receivers are called from the top
    // down.
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        ids.push_back(gameObject->GetInstanceID());
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectHierarchy(transform.GetChild(size_t(i)), ids);
}

void BroadcastMessage(Transform& transform, const MessageIdentifier& message)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectHierarchy(transform, ids);
    // Each ID is looked up only when its turn comes, so an object destroyed by an earlier receiver
    // is skipped. Objects added during the broadcast are not in the list and get no message.
    for (int32_t id : ids)
        if (GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            gameObject->SendMessageAny(message, nullptr);
}

// Gives a writable reference, so the constraint loops can index a vector by axis. Any index other
// than 0 or 1 selects z.
float& At(Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

PhysicsManager* Manager()
{
    return GetPhysicsManager();
}
}

// Accepts a length within 0.01 of 1, so 1.005 passes and 1.02 does not. SetRotation and
// MoveRotation reject what fails here and normalise what passes, which removes the small remaining
// error before the kit sees the rotation.
bool IsUnitQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

// Callers may pass m_Actor unchecked: null, kinematic actors and actors outside a scene are
// filtered out here.
void WakeUpIfSleeping(PhysicsKit::Actor* actor)
{
    if (actor == nullptr || actor->GetType() != PhysicsKit::ActorType::kRigidDynamic || (actor->GetRigidBodyFlags() & PhysicsKit::kKinematic)
        || actor->GetScene() == nullptr)
        return;
    if (actor->IsSleeping())
        actor->WakeUp();
}

Rigidbody* Rigidbody::FromActor(const PhysicsKit::Actor* actor)
{
    // Create stores the body in userData, so the cast holds only for actors made there. The result
    // is a plain pointer without ownership.
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// A new body has no actor; Create makes it later. The applied copies of collision detection and
// detect collisions start equal to the wanted values, and the setters compare against the applied
// copies to see whether the actor still has to be told.
Rigidbody::Rigidbody(MemLabelId label)
    : Super(label)
    , m_SceneListNode(this)
    , m_Actor(nullptr)
    , m_PhysicsScene(nullptr)
    , m_Mass(1.0f)
    , m_Drag(0.0f)
    , m_AngularDrag(0.05f)
    , m_InScene(false)
    , m_AutoInertiaTensor(true)
    , m_AutoCenterOfMass(true)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_DetectCollisions(true)
    , m_AppliedDetectCollisions(true)
    , m_TargetFromTransform(false)
    , m_ParentBody(nullptr)
    , m_Interpolate(0)
    , m_InterpolationRecord(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // No colliders are rebuilt, since the body they would attach to is going away.
    ReleaseActor(false);
}

void Rigidbody::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorMoveBuiltinMessage, &OnAnimatorMoveBuiltin,
                                                &NonObjectTypes::RootMotionData);
}

void Rigidbody::Reset()
{
    Super::Reset();
    // Without an actor the fields are simply assigned, and the applied copies are reset with them
    // so that both agree. With an actor the setters are used, because they also update the
    // simulation.
    if (m_Actor == nullptr)
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Interpolate = 0;
        m_Constraints = 0;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = true;
        m_AppliedDetectCollisions = true;
        return;
    }
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
    SetInterpolation(0);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that a NaN mass is caught too: NaN > kMinimumMass is
    // false, and the minimum is stored.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

// ---- life cycle ----------------------------------------------------------------------------

void Rigidbody::ApplyCcdFlags(int32_t mode)
{
    // Both flags are cleared first, so that a change from one mode to another never leaves the old
    // flag on beside the new one.
    m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableCcd, false);
    m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableSpeculativeCcd, false);
    // The kinematic state is read from the actor and not from m_IsKinematic, so the flag must be
    // set before this runs. Modes 1 and 2 on a kinematic actor give speculative detection, the
    // same flag as mode 3; other modes, such as 0, leave both flags off.
    const bool kinematic = (m_Actor->GetRigidBodyFlags() & PhysicsKit::kKinematic) != 0;
    if (mode == 1 || mode == 2)
        m_Actor->SetRigidBodyFlag(kinematic ? PhysicsKit::kEnableSpeculativeCcd : PhysicsKit::kEnableCcd, true);
    else if (mode == 3)
        m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableSpeculativeCcd, true);
}

void Rigidbody::ApplySettings()
{
    // Kinematic comes first because later setters depend on it: SetCollisionDetectionMode reads
    // the actor's kinematic flag, and SetMass can reach UpdateMassDistribution, which treats
    // kinematic bodies differently.
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
}

// Ensures there is an actor, inside or outside the scene as asked. Changing between the two builds
// a new actor and carries the state of the old one over. When the kit or the new actor is not
// available it returns early and leaves the existing actor untouched.
void Rigidbody::Create(bool addToScene)
{
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    PhysicsKit::Physics* physics = PhysicsManager::GetKitPhysics();
    if (physics == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    PhysicsKit::Actor* actor = physics->CreateRigidDynamic(PhysicsKit::Transform());
    if (actor == nullptr)
        return;
    const PhysicsManager* manager = Manager();
    // Without a manager the counts are 6 and 1. The clamp keeps a configured value in 1 to 255, so
    // 0 becomes 1 and 400 becomes 255.
    actor->SetSolverIterationCounts(uint32_t(std::clamp(manager != nullptr ? manager->GetDefaultSolverIterations() : 6, 1, 255)),
                                    uint32_t(std::clamp(manager != nullptr ? manager->GetDefaultSolverVelocityIterations() : 1, 1, 255)));
    // A negative threshold is not passed on, and the actor keeps the kit's own value.
    if (manager != nullptr && manager->GetSleepThreshold() >= 0.0f)
        actor->SetSleepThreshold(manager->GetSleepThreshold());
    actor->userData = this;

    if (PhysicsKit::Actor* old = m_Actor)
    {
        // All state is copied out before ReleaseActor, because the old actor is gone after that
        // call. Only then does m_Actor switch to the new one.
        const PhysicsKit::Transform cmass = old->GetCMassLocalPose();
        const PhysicsKit::Vec3 tensor = old->GetMassSpaceInertiaTensor();
        const PhysicsKit::Vec3 velocity = old->GetLinearVelocity(), angular = old->GetAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        old->GetSolverIterationCounts(positionIterations, velocityIterations);
        const float sleep = old->GetSleepThreshold();
        const float maxAngular = old->GetMaxAngularVelocity(), maxDepenetration = old->GetMaxDepenetrationVelocity();
        const PhysicsKit::Transform pose = old->GetGlobalPose();
        ReleaseActor(true);
        m_Actor = actor;
        m_InScene = addToScene;
        m_Actor->SetGlobalPose(pose, false);
        ApplyCcdFlags(m_CollisionDetection);
        // Only values that were set by hand are carried over; automatic ones are derived from the
        // shapes again. The rotation and the tensor are stored apart: the rotation is part of the
        // local mass pose, the tensor is a separate vector.
        if (!m_AutoInertiaTensor)
        {
            SetInertiaTensorRotation(FromKit(cmass.q));
            SetInertiaTensor(::FromKit(tensor));
        }
        if (!m_AutoCenterOfMass)
            SetCenterOfMass(::FromKit(cmass.p));
        SetVelocity(::FromKit(velocity));
        SetAngularVelocity(::FromKit(angular));
        SetSolverIterations(int32_t(positionIterations));
        SetSolverVelocityIterations(int32_t(velocityIterations));
        m_Actor->SetSleepThreshold(sleep);
        // The new actor starts without the body's settings, so they are pushed here. The speed
        // limits follow afterwards, from the copies taken off the old actor.
        ApplySettings();
        m_Actor->SetMaxAngularVelocity(maxAngular);
        m_Actor->SetMaxDepenetrationVelocity(maxDepenetration);
    }
    else
    {
        m_Actor = actor;
        m_InScene = addToScene;
        // A first actor has no earlier state to keep, so the fields are written straight into it.
        // The unit tensor matches what UpdateMassDistribution uses for a body without solid
        // shapes.
        m_Actor->SetMassSpaceInertiaTensor({1.0f, 1.0f, 1.0f});
        m_Actor->SetMass(m_Mass);
        m_Actor->SetLinearDamping(m_Drag);
        m_Actor->SetAngularDamping(m_AngularDrag);
        m_Actor->SetActorFlag(PhysicsKit::kDisableGravity, !m_UseGravity);
        // The kinematic flag has to be on the actor before ApplyCcdFlags, which reads it to choose
        // between the two kinds of continuous detection.
        m_Actor->SetRigidBodyFlag(PhysicsKit::kKinematic, m_IsKinematic);
        ApplyCcdFlags(m_CollisionDetection);
        if (manager != nullptr)
            m_Actor->SetMaxAngularVelocity(manager->GetDefaultMaxAngularSpeed());
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    if (addToScene)
    {
        m_PhysicsScene = PhysicsManager::GetPhysicsSceneForObject(*this);
        if (m_PhysicsScene != nullptr && m_PhysicsScene->GetKitScene() != nullptr)
        {
            m_PhysicsScene->GetKitScene()->AddActor(*m_Actor);
            // The shapes get their contact report bits from the messages the game object handles,
            // so this is repeated for the new actor.
            if (GameObject* gameObject = GetGameObjectPtr())
                SupportedMessagesDidChange(gameObject->GetSupportedMessages());
        }
        else
        {
            // Without a usable scene the actor is kept but stays outside. m_InScene is false
            // again, so a later Create(true) does not return early and tries once more.
            m_PhysicsScene = nullptr;
            m_InScene = false;
        }
    }
    UpdateInterpolationRecord();
}

// Reads the colliders from the shapes on the actor, not from m_AttachedColliders, so a collider
// without a shape there is missing. There is one entry for each shape that has a collider, with no
// check for repeats.
void Rigidbody::GetAttachedColliders(dynamic_array<Collider*>& colliders) const
{
    colliders.clear();
    if (m_Actor == nullptr)
        return;
    const uint32_t count = m_Actor->GetShapeCount();
    dynamic_array<PhysicsKit::Shape*> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(count);
    m_Actor->GetShapes(shapes.data(), count);
    for (PhysicsKit::Shape* shape : shapes)
        if (Collider* collider = Collider::FromShape(shape))
            colliders.push_back(collider);
}

// Frees the actor in a fixed order: shapes first, then removal from the scene, then the actor
// itself. With recreateColliders the active, enabled colliders among those found on the actor are
// built again for this body. Calling it without an actor is allowed and still unlinks the body
// from its scene.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        PhysicsManager::CompletePendingJobs();
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        // Colliders are found again by ID: a release may end in a callback.
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (Collider* collider : colliders)
        {
            ids.push_back(collider->GetInstanceID());
            collider->ReleaseShape();
        }
        if (m_InScene && m_Actor->GetScene() != nullptr)
            m_Actor->GetScene()->RemoveActor(*m_Actor);
        m_Actor->Release();
        // The pointer is cleared before any collider is rebuilt, so code called from there cannot
        // reach the released actor through this body.
        m_Actor = nullptr;
        m_InScene = false;
        if (recreateColliders)
            for (int32_t id : ids)
                if (Collider* collider = dynamic_cast<Collider*>(Object::IDToPointer(id)))
                    if (collider->IsActive() && collider->GetEnabled())
                        collider->Create(this);
        if (m_InterpolationRecord != nullptr)
        {
            TRELM_DELETE(m_InterpolationRecord, kMemPhysics);
            m_InterpolationRecord = nullptr;
        }
        // With no actor left nothing is out of date, so the applied copies take the wanted values.
        // The next actor gets its collision detection flags from m_CollisionDetection in Create.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    UnlinkFromScene();
    m_PhysicsScene = nullptr;
}

// Makes the interpolation record exist exactly when the mode is non-zero and the body is in a
// scene. It can be called after any change to those; switching between two non-zero modes keeps
// the same record.
void Rigidbody::UpdateInterpolationRecord()
{
    const bool wanted = m_Interpolate != 0 && m_InScene && m_PhysicsScene != nullptr;
    if (wanted && m_InterpolationRecord == nullptr)
    {
        m_InterpolationRecord = TRELM_NEW(InterpolationRecord, kMemPhysics)(this);
        m_PhysicsScene->LinkInterpolationRecord(*m_InterpolationRecord);
    }
    else if (!wanted && m_InterpolationRecord != nullptr)
    {
        TRELM_DELETE(m_InterpolationRecord, kMemPhysics);
        m_InterpolationRecord = nullptr;
    }
}

// Finds the nearest body above and leaves m_ParentBody null when there is none. The walk starts at
// the parent, so a body never finds itself. Deactivate passes the leaving body as skip, because it
// is still a component of its game object and would be found again.
void Rigidbody::FindParentBody(const Rigidbody* skip)
{
    m_ParentBody = nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
        if (GameObject* above = parent->GetGameObjectPtr())
            if (Rigidbody* body = BodyOf(*above); body != nullptr && body != skip)
            {
                m_ParentBody = body;
                return;
            }
}

// Files the body under its depth in the hierarchy. It unlinks first, so a repeated call moves the
// node instead of linking it twice.
void Rigidbody::LinkIntoScene()
{
    UnlinkFromScene();
    if (!m_InScene || m_PhysicsScene == nullptr)
        return;
    Transform* transform = GetGameObject().GetTransformPtr();
    int depth = 0;
    // Depth is the number of ancestors, capped at 63: a root gives 0, an object with two ancestors
    // gives 2, and one with 100 gives 63.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr && depth < 63; parent = parent->GetParent())
        ++depth;
    m_PhysicsScene->LinkBody(m_SceneListNode, depth);
}

void Rigidbody::UnlinkFromScene()
{
    m_SceneListNode.RemoveFromList();
}

void Rigidbody::AwakeFromLoad(int mode)
{
    PhysicsManager::CompletePendingJobs();
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && IsActive();
    PhysicsManager::SetBodyTransformInterest(*this, active);
    // An inactive body gets an actor too, only outside the scene, so its settings and mass values
    // have somewhere to live.
    Create(active);
    if (m_Actor == nullptr)
        return;
    // Create returns early when a fitting actor exists, so values freshly loaded into the fields
    // reach that actor only through this call.
    if (!(mode & kAwakeSkipSettings))
        ApplySettings();
    UpdateInterpolationRecord();
    if (active)
    {
        Transform& transform = *gameObject->GetTransformPtr();
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        const PhysicsKit::Transform pose = {ToKit(rotation), ToKit(position)};
        // A kinematic body gets the pose as its target as well as its current pose; otherwise a
        // target left from before could pull it away from the Transform.
        if (m_IsKinematic)
        {
            SetKinematicTarget(pose);
            m_TargetFromTransform = true;
        }
        m_Actor->SetGlobalPose(pose, true);
    }
    if (!m_IsKinematic)
        m_TargetFromTransform = false;
    if ((mode & kAwakeRecreateColliders) && gameObject != nullptr)
        BroadcastMessage(*gameObject->GetTransformPtr(), EngineMessages::kForceRecreateColliderMessage);
    // The broadcast may have destroyed this body.
    if (m_Actor == nullptr)
        return;
    // Runs only while no parent body is known. Deactivate clears m_ParentBody, which makes the
    // next activation search again.
    if (!(mode & kAwakeSkipParentBody) && gameObject != nullptr && m_ParentBody == nullptr)
        FindParentBody(nullptr);
    if ((mode & kAwakeChildBodies) && gameObject != nullptr)
    {
        dynamic_array<Rigidbody*> children(kMemTempAlloc);
        CollectChildBodies(*gameObject->GetTransformPtr(), children);
        for (Rigidbody* child : children)
            child->FindParentBody(nullptr);
    }
    LinkIntoScene();
}

void Rigidbody::Deactivate(int operation)
{
    PhysicsManager::CompletePendingJobs();
    // This comes before Create(false), which clears m_PhysicsScene by way of ReleaseActor.
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->DropTriggerPairs(*this);
    PhysicsManager::SetBodyTransformInterest(*this, false);
    // The destroy operation also comes for a body removed alone: only while its game object's
    // components are deactivated does the whole object go, colliders and all.
    GameObject* owner = GetGameObjectPtr();
    const bool objectGoes = operation == GameObject::kWillDestroyDeactivate && owner != nullptr
        && (owner->GetActivationState() & GameObject::kDeactivatingComponents) != 0;
    // When the body leaves but its object may stay, the bodies below are handed to the next body
    // above and the actor moves out of the scene. When the whole object goes, that work is
    // skipped, and CleanupOnUnregister or the destructor frees the actor.
    if (!objectGoes)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            dynamic_array<Rigidbody*> children(kMemTempAlloc);
            CollectChildBodies(*gameObject->GetTransformPtr(), children);
            for (Rigidbody* child : children)
                child->FindParentBody(this);
        }
        m_ParentBody = nullptr;
        Create(false);
    }
    UnlinkFromScene();
    Super::Deactivate(operation);
}

void Rigidbody::CleanupOnUnregister()
{
    // The actor goes while the base class is still registered, and the collider list is emptied
    // before the base class cleans up.
    ReleaseActor(false);
    m_AttachedColliders.clear();
    Super::CleanupOnUnregister();
}

void Rigidbody::AddAttachedCollider(ListNode<Collider>& node)
{
    // A node can be in one list at a time, so it leaves its former list, perhaps that of another
    // body, before it joins this one.
    node.RemoveFromList();
    m_AttachedColliders.push_back(node);
}

// ---- settings --------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    PhysicsManager::CompletePendingJobs();
    // NaN and values that are too small become the minimum, and infinity becomes the maximum, so
    // the stored mass is always a usable number.
    m_Mass = mass < kMinimumMass || std::isnan(mass) ? kMinimumMass : std::min(mass, kMaximumMass);
    if (m_Actor == nullptr)
        return;
    // An automatic inertia tensor depends on the mass, so it is worked out again. A tensor set by
    // hand stays as it is and only the mass changes.
    if (m_AutoInertiaTensor)
        UpdateMassDistribution();
    else
        m_Actor->SetMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    PhysicsManager::CompletePendingJobs();
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    PhysicsManager::CompletePendingJobs();
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool value)
{
    PhysicsManager::CompletePendingJobs();
    if (m_Actor != nullptr)
    {
        // Only the change from off to on wakes the body; a sleeping one would otherwise stay where
        // it is although gravity now applies. Setting the same value again, as ApplySettings does,
        // wakes nothing.
        if (value && !m_UseGravity)
            WakeUpIfSleeping(m_Actor);
        m_Actor->SetActorFlag(PhysicsKit::kDisableGravity, !value);
    }
    m_UseGravity = value;
}

void Rigidbody::SetIsKinematic(bool value)
{
    PhysicsManager::CompletePendingJobs();
    m_IsKinematic = value;
    // Compares with the actor's flag rather than the old field, because a loaded field may already
    // hold the new value while the actor does not.
    if (m_Actor == nullptr || ((m_Actor->GetRigidBodyFlags() & PhysicsKit::kKinematic) != 0) == value)
        return;
    if (value && (m_CollisionDetection == 1 || m_CollisionDetection == 2))
        TRELM_WARNING_OBJECT(GetInstanceID(), "%s", kKinematicCcdWarning);
    if (value)
    {
        // Continuous detection is switched off before the actor becomes kinematic, since kinematic
        // bodies support only the speculative kind.
        m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableCcd, false);
        m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableSpeculativeCcd, false);
        m_Actor->SetRigidBodyFlag(PhysicsKit::kEnableSpeculativeCcd, true);
    }
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // Colliders on the body's own list may have no shape on the actor at this moment, so both
    // sources are merged. The search keeps out duplicates, which would be rebuilt twice.
    for (ListNode<Collider>* node = m_AttachedColliders.first(); node != m_AttachedColliders.end(); node = node->GetNext())
        if (std::find(colliders.begin(), colliders.end(), node->GetOwner()) == colliders.end())
            colliders.push_back(node->GetOwner());
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (Collider* collider : colliders)
        ids.push_back(collider->GetInstanceID());
    auto recreate = [&ids]() {
        for (int32_t id : ids)
            if (Collider* collider = dynamic_cast<Collider*>(Object::IDToPointer(id)))
                if (collider->IsActive() && collider->GetEnabled())
                    collider->Create(nullptr);
    };
    // Colliders are rebuilt before the flag is cleared when the body turns dynamic, and after it
    // is set when it turns kinematic. In both cases m_IsKinematic already holds the new value, so
    // code run by the rebuild can read it.
    if (!value && m_InScene)
        recreate();
    // Rebuilding colliders may release the actor, so it is checked again after each of the two
    // possible rebuilds.
    if (m_Actor == nullptr)
        return;
    m_Actor->SetRigidBodyFlag(PhysicsKit::kKinematic, value);
    if (value && m_InScene)
        recreate();
    if (m_Actor == nullptr)
        return;
    UpdateInterpolationRecord();
    UpdateMassDistribution();
    // The field is read back from the actor, so the two agree even if the kit did not accept the
    // change.
    m_IsKinematic = (m_Actor->GetRigidBodyFlags() & PhysicsKit::kKinematic) != 0;
    m_TargetFromTransform = value;
    if (!m_IsKinematic)
        WakeUpIfSleeping(m_Actor);
}

void Rigidbody::SetConstraints(uint32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    PhysicsManager::CompletePendingJobs();
    // Non-zero when at least one constraint is lifted, as the body may now move and should wake.
    // Going from 0b110 to 0b010 gives 0b100 and wakes it; going from 0b010 to 0b110 gives 0 and
    // does not.
    if ((m_Constraints & ~constraints) != 0)
        WakeUpIfSleeping(m_Actor);
    m_Constraints = constraints;
    UpdateMassDistribution();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    PhysicsManager::CompletePendingJobs();
    // Modes 1 and 2 become 3 on a kinematic actor, the mode that ApplyCcdFlags maps to speculative
    // detection.
    if ((mode == 1 || mode == 2) && m_Actor != nullptr && (m_Actor->GetRigidBodyFlags() & PhysicsKit::kKinematic))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "%s", kKinematicCcdWarning);
        mode = 3;
    }
    // The test is against the applied mode, not m_CollisionDetection. Loading changes only the
    // latter, and comparing with it would make ApplySettings skip a mode the actor has not
    // received.
    if (m_AppliedCollisionDetection == mode)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    ApplyCcdFlags(mode);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider* collider : colliders)
        collider->SetCollisionDetectionMode(mode);
}

void Rigidbody::SetDetectCollisions(bool value)
{
    // Compares with the applied value for the same reason as the collision detection mode:
    // ApplySettings passes in the field itself.
    if (value == m_AppliedDetectCollisions)
        return;
    PhysicsManager::CompletePendingJobs();
    m_DetectCollisions = m_AppliedDetectCollisions = value;
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider* collider : colliders)
        collider->SetBodyDetectsCollisions(!value);
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRecord();
}

void Rigidbody::SetSolverIterations(int32_t count)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    uint32_t position = 0, velocity = 0;
    // The kit takes both counts in one call, so the current pair is read first and the velocity
    // count is written back unchanged. A count of 0 becomes 1 and 300 becomes 255.
    m_Actor->GetSolverIterationCounts(position, velocity);
    m_Actor->SetSolverIterationCounts(uint32_t(std::clamp(count, 1, 255)), velocity);
}

void Rigidbody::SetSolverVelocityIterations(int32_t count)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    uint32_t position = 0, velocity = 0;
    m_Actor->GetSolverIterationCounts(position, velocity);
    m_Actor->SetSolverIterationCounts(position, uint32_t(std::clamp(count, 1, 255)));
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    // The local mass pose holds the centre and the rotation of the inertia axes together, so it is
    // read first to keep the rotation.
    PhysicsKit::Transform pose = m_Actor->GetCMassLocalPose();
    pose.p = ToKit(center);
    m_Actor->SetCMassLocalPose(pose);
    // Must be cleared before UpdateMassDistribution, which would otherwise replace the new centre
    // with one derived from the shapes.
    m_AutoCenterOfMass = false;
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? ::FromKit(m_Actor->GetCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutoInertiaTensor = false;
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    PhysicsKit::Transform pose = m_Actor->GetCMassLocalPose();
    pose.q = ToKit(rotation);
    m_Actor->SetCMassLocalPose(pose);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutoInertiaTensor = false;
    constexpr float kSmallest = 1.1920929e-7f;
    // Negated so that NaN is refused along with zero, negative and very small values; a refused
    // tensor never reaches the actor.
    if (!(tensor.x > kSmallest && tensor.y > kSmallest && tensor.z > kSmallest))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Inertia tensor must be larger then zero in all coordinates.");
        return;
    }
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    m_Actor->SetMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    // Without an actor the result is the unit tensor that a first actor starts with.
    return m_Actor != nullptr ? ::FromKit(m_Actor->GetMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

// ---- motion ----------------------------------------------------------------------------------

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? ::FromKit(m_Actor->GetLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    // Frozen axes are zeroed here because a velocity given to the actor directly would otherwise
    // move it along them.
    m_Actor->SetLinearVelocity(ToKit(Frozen(velocity, m_Constraints, kFreezePositionX)), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? ::FromKit(m_Actor->GetAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    m_Actor->SetAngularVelocity(ToKit(Frozen(velocity, m_Constraints, kFreezeRotationX)), true);
}

Vector3f Rigidbody::GetPosition()
{
    // Syncing first lets a Transform changed since the last step show up in the result. That can
    // alter the actor, which is why this getter is not const; GetPose reads the actor without a
    // sync.
    if (PhysicsManager* manager = Manager())
        manager->SyncTransformsIfAuto();
    return m_Actor != nullptr ? ::FromKit(m_Actor->GetGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation()
{
    if (PhysicsManager* manager = Manager())
        manager->SyncTransformsIfAuto();
    return m_Actor != nullptr ? FromKit(m_Actor->GetGlobalPose().q) : Quaternionf::identity;
}

void Rigidbody::GetPose(Vector3f& position, Quaternionf& rotation) const
{
    const PhysicsKit::Transform pose = m_Actor != nullptr ? m_Actor->GetGlobalPose() : PhysicsKit::Transform();
    position = ::FromKit(pose.p);
    rotation = FromKit(pose.q);
}

// Places the body at once when applyPose is set. A kinematic body also gets the position as its
// target, and fromTransform records whether that target came from the Transform. On a dynamic body
// the interpolation record is marked for a reset, so the jump is not smoothed as if it were
// motion.
void Rigidbody::SetPosition(const Vector3f& position, bool applyPose, bool fromTransform)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    // Position and rotation are written as one pose, so the current one is read first and only its
    // position is replaced.
    PhysicsKit::Transform pose = m_Actor->GetGlobalPose();
    pose.p = ToKit(position);
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_TargetFromTransform = fromTransform;
    }
    else if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->resetPending = 1;
    if (applyPose)
        m_Actor->SetGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation, bool applyPose, bool fromTransform)
{
    if (m_Actor == nullptr)
        return;
    if (!IsUnitQuaternion(rotation))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    PhysicsManager::CompletePendingJobs();
    PhysicsKit::Transform pose = m_Actor->GetGlobalPose();
    pose.q = ToKit(Normalize(rotation));
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_TargetFromTransform = fromTransform;
    }
    else if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->resetPending = 1;
    if (applyPose)
        m_Actor->SetGlobalPose(pose, true);
}

// For a kinematic body this only sets a target and leaves the current pose to the simulation. A
// dynamic body is moved directly and, unlike in SetPosition, its interpolation record is not
// marked for a reset.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_TargetFromTransform = false;
        return;
    }
    PhysicsKit::Transform pose = m_Actor->GetGlobalPose();
    pose.p = ToKit(position);
    m_Actor->SetGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!IsUnitQuaternion(rotation))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    PhysicsManager::CompletePendingJobs();
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_TargetFromTransform = false;
        return;
    }
    PhysicsKit::Transform pose = m_Actor->GetGlobalPose();
    pose.q = ToKit(Normalize(rotation));
    m_Actor->SetGlobalPose(pose, true);
}

namespace
{
    // The kit's force and mode for a force of mode: impulse (1) and velocity change (2) are
    // impulses, acceleration (5) and velocity change scale by the mass.
    Vector3f KitForce(const Vector3f& force, int32_t mode, float mass, PhysicsKit::ForceMode& kitMode)
    {
        kitMode = mode == 1 || mode == 2 ? PhysicsKit::ForceMode::kImpulse : PhysicsKit::ForceMode::kForce;
        // With a mass of 2, a force of (3, 0, 0) in mode 5 is sent as a force of (6, 0, 0), and in
        // mode 2 as an impulse of (6, 0, 0). In mode 0 or 1 it stays (3, 0, 0), so there the mass
        // lowers its effect.
        return mode == 2 || mode == 5 ? force * mass : force;
    }
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    // The kit is not called for a zero force, so a force of zero does not wake a sleeping body.
    // Kinematic bodies and bodies outside the scene ignore forces.
    if (m_Actor == nullptr || !m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f) || m_IsKinematic)
        return;
    PhysicsManager::CompletePendingJobs();
    PhysicsKit::ForceMode kitMode = PhysicsKit::ForceMode::kForce;
    const Vector3f vector = KitForce(force, mode, m_Mass, kitMode);
    m_Actor->AddForce(ToKit(vector), kitMode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    if (m_Actor == nullptr || !m_InScene || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f))
        return;
    PhysicsManager::CompletePendingJobs();
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAuto();
    // The kinematic state and the actor are checked only after the sync, since the sync runs other
    // code that may change them.
    if (m_IsKinematic || m_Actor == nullptr)
        return;
    PhysicsKit::ForceMode kitMode = PhysicsKit::ForceMode::kForce;
    const Vector3f vector = KitForce(force, mode, m_Mass, kitMode);
    m_Actor->AddForceAtPosition(ToKit(vector), ToKit(position), kitMode, true);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    if (!m_InScene)
        return;
    PhysicsKit::Transform target;
    // Starts from a target that is already pending, so MovePosition and MoveRotation in the same
    // step add up. Starting from the current pose each time would let the second call undo the
    // first.
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.p = ToKit(position);
    m_Actor->SetKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    if (!m_InScene)
        return;
    PhysicsKit::Transform target;
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.q = ToKit(Normalize(rotation));
    m_Actor->SetKinematicTarget(target);
}

void Rigidbody::SetKinematicTarget(const PhysicsKit::Transform& pose)
{
    if (m_InScene)
        m_Actor->SetKinematicTarget(pose);
}

// Brings a changed Transform over to the actor. Both writes are skipped when the pose already
// matches, so a Transform that did not really move does not disturb the body.
void Rigidbody::SyncPoseFromTransform(bool applyPose)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransformPtr()->GetPositionAndRotation(position, rotation);
    const PhysicsKit::Transform pose = {ToKit(rotation), ToKit(position)};
    if (m_IsKinematic)
    {
        // The Transform is compared with the pending target, or with the current pose if there is
        // none, because that is where the body is going to be.
        PhysicsKit::Transform target;
        if (!m_Actor->GetKinematicTarget(target))
            target = m_Actor->GetGlobalPose();
        if (!PoseMatchesTransform(position, rotation, target))
            SetKinematicTarget(pose);
        m_TargetFromTransform = true;
    }
    else if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->resetPending = 1;
    if (applyPose && !PoseMatchesTransform(position, rotation, m_Actor->GetGlobalPose()))
        m_Actor->SetGlobalPose(pose, true);
}

// Holds frozen axes at the place given by the Transform and removes motion along and around them.
// UpdateMassDistribution calls it last, and only for dynamic bodies with at least one constraint.
void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    Vector3f tPosition;
    Quaternionf tRotation;
    GetGameObject().GetTransformPtr()->GetPositionAndRotation(tPosition, tRotation);
    const PhysicsKit::Transform pose = m_Actor->GetGlobalPose();
    const PhysicsKit::Transform cmass = m_Actor->GetCMassLocalPose();
    const Quaternionf p = FromKit(pose.q);
    const Vector3f c = ::FromKit(cmass.p);
    const bool dynamic = !m_IsKinematic;

    // Positions are frozen at the centre of mass, not at the origin of the body. With centre (0,
    // 1, 0), no rotation, the actor at (5, 2, 0) and the Transform at (4, 2, 0), freezing X turns
    // the centre from (5, 3, 0) into (4, 3, 0), and the body ends at (4, 2, 0).
    Vector3f centre = ::FromKit(pose.p) + RotateVectorByQuat(p, c);
    Vector3f wanted = tPosition + RotateVectorByQuat(tRotation, c);
    Vector3f velocity = ::FromKit(m_Actor->GetLinearVelocity());
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezePositionX << axis))
        {
            At(centre, axis) = At(wanted, axis);
            At(velocity, axis) = 0.0f;
        }
    if (dynamic)
        m_Actor->SetLinearVelocity(ToKit(velocity), false);

    if (m_Constraints & kFreezeRotation)
    {
        // The tensor is given along the mass axes, so the angular velocity is turned into that
        // frame, cleared for the frozen axes there, and turned back before it is written.
        const Quaternionf frame = p * FromKit(cmass.q);
        Vector3f local = RotateVectorByQuat(Conjugate(frame), ::FromKit(m_Actor->GetAngularVelocity()));
        Vector3f tensor = ::FromKit(m_Actor->GetMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) && At(tensor, axis) > 0.0f)
            {
                At(tensor, axis) = 0.0f;
                At(local, axis) = 0.0f;
                changed = true;
            }
        if (changed)
        {
            m_Actor->SetMassSpaceInertiaTensor(ToKit(tensor));
            if (dynamic)
                m_Actor->SetAngularVelocity(ToKit(RotateVectorByQuat(frame, local)), true);
        }
    }
    // Goes back from the centre of mass to the origin of the body, with the rotation unchanged.
    const Vector3f position = centre - RotateVectorByQuat(p, c);
    m_Actor->SetGlobalPose({pose.q, ToKit(position)}, false);
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    // A kinematic body is not moved by forces, so it needs the mass but no centre or tensor from
    // its shapes.
    if (m_IsKinematic)
    {
        m_Actor->SetMass(m_Mass);
        return;
    }
    if (!m_AutoInertiaTensor && !m_AutoCenterOfMass)
        return;
    const uint32_t count = m_Actor->GetShapeCount();
    dynamic_array<PhysicsKit::Shape*> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(count);
    m_Actor->GetShapes(shapes.data(), count);
    // Trigger shapes carry no mass. A body with only triggers, or with no shapes at all, gives
    // false and takes the branch with default values.
    const bool solid = std::any_of(shapes.begin(), shapes.end(), [](const PhysicsKit::Shape* s) { return !(s->GetFlags() & PhysicsKit::kTriggerShape); });
    if (solid)
    {
        // Read before UpdateMassAndInertia, which overwrites them. A centre set by hand is passed
        // in, so the inertia is worked out around it; null leaves the centre to the kit.
        const PhysicsKit::Transform cmass = m_Actor->GetCMassLocalPose();
        const PhysicsKit::Vec3 tensor = m_Actor->GetMassSpaceInertiaTensor();
        m_Actor->UpdateMassAndInertia(m_Mass, m_AutoCenterOfMass ? nullptr : &cmass.p, false);
        // A tensor set by hand is put back together with the rotation of its axes, as one means
        // nothing without the other. The centre from the new calculation is kept.
        if (!m_AutoInertiaTensor)
        {
            PhysicsKit::Transform kept = m_Actor->GetCMassLocalPose();
            kept.q = cmass.q;
            m_Actor->SetCMassLocalPose(kept);
            m_Actor->SetMassSpaceInertiaTensor(tensor);
        }
    }
    else
    {
        if (m_AutoCenterOfMass)
        {
            PhysicsKit::Transform kept = m_Actor->GetCMassLocalPose();
            kept.p = PhysicsKit::Vec3();
            m_Actor->SetCMassLocalPose(kept);
        }
        if (m_AutoInertiaTensor)
        {
            m_Actor->SetMass(m_Mass);
            m_Actor->SetMassSpaceInertiaTensor({1.0f, 1.0f, 1.0f});
        }
    }
    // Has to come last: the steps above write a fresh tensor, which removes the zeros that stand
    // for frozen rotation axes.
    if (m_Constraints != 0)
        ApplyConstraints();
}

// Writes the contact report bits for the handled messages into each shape of the actor. Create
// calls it again after adding an actor to a scene.
void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager::CompletePendingJobs();
    const uint32_t report = ContactReportBits(mask);
    if ((mask & SupportedMessageBit(EngineMessages::kOnTriggerStayMessage)) && m_PhysicsScene != nullptr)
        m_PhysicsScene->PromoteTriggerPairs(*this);
    PhysicsKit::Shape* shapes[8];
    const uint32_t count = m_Actor->GetShapeCount();
    // Shapes are fetched in groups of eight into a fixed array, which avoids an allocation. With
    // 19 shapes the loop starts at 0, 8 and 16, and the last group holds 3.
    for (uint32_t start = 0; start < count; start += 8)
    {
        const uint32_t fetched = m_Actor->GetShapes(shapes, 8, start);
        for (uint32_t i = 0; i < fetched; ++i)
        {
            PhysicsKit::FilterData data = shapes[i]->GetSimulationFilterData();
            // The low byte of word0 is kept and everything above it is replaced, so old report
            // bits disappear: 0x305 with a report of 0x100 becomes 0x105.
            data.word0 = (data.word0 & 0xFF) | report;
            shapes[i]->SetSimulationFilterData(data);
        }
    }
}

void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    // didApply makes sure that one step of root motion is used once, even if more than one
    // receiver is offered the same data.
    if (m_Actor == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + motion.deltaPosition, true, false);
        SetRotation(motion.targetRotation, true, false);
    }
    else
    {
        const Quaternionf q = GetRotation();
        const TimeManager* time = GetTimeManagerPtr();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        // The movement of the step becomes a velocity: 0.1 units at an inverse delta of 50 gives 5
        // units per second. It is turned into the body's own frame so that the blend below works
        // on the body's up axis.
        const Vector3f wanted = RotateVectorByQuat(Conjugate(q), motion.deltaPosition * inverseDelta);
        const Vector3f current = RotateVectorByQuat(Conjugate(q), GetVelocity());
        const float weight = motion.gravityWeight;
        // A gravity weight of 1 keeps the current vertical speed and 0 takes that of the
        // animation. With 0.25, a current speed of -4 and an animated one of 2, the result is -1 +
        // 1.5 = 0.5. Sideways and forward speed come from the animation alone.
        const Vector3f local(wanted.x, weight * current.y + (1.0f - weight) * wanted.y, wanted.z);
        if (!(m_Actor->GetActorFlags() & PhysicsKit::kDisableGravity))
        {
            const PhysicsManager* manager = Manager();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
            AddForce(gravity * -(1.0f - weight), 0);
        }
        SetVelocity(RotateVectorByQuat(q, local));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}

// Reads or writes the fields depending on the transfer type. The order of the calls is the order
// of the stored data, so a new field needs care with the version. Centre of mass, inertia tensor
// and detect collisions are not stored.
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    // Data of version 1 has a single freeze-rotation switch in place of the constraint bits. True
    // becomes kFreezeRotation, meaning all the rotation bits, and the early return keeps the newer
    // layout from being read as well.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
            transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
            return;
        }
    }
    // The constraints are stored as a signed number, so a local copy is transferred. Assigning it
    // back is needed when reading and changes nothing when writing.
    int32_t constraints = int32_t(m_Constraints);
    transfer.Transfer(constraints, "m_Constraints", 0xC00001);
    m_Constraints = uint32_t(constraints);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
}
TRELM_IMPLEMENT_SERIALIZE(Rigidbody)
