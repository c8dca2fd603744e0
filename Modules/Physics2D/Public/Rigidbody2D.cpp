/*
 * Keeps a component's stored settings and its Box2D body in agreement while the game object is
 * active. Loading repairs the fields and makes the body; setters store a value and pass it on if a
 * body exists, so they work without one too. Mass, rotation lock and axis joints depend on one
 * another and are rebuilt together through UpdateMass and UpdateConstraints. m_Body and
 * m_PhysicsScene are set and cleared as a pair, so code that has checked the first uses the second
 * directly. Collider calls may end the life of colliders or of this object, hence the instance IDs
 * and StillExists checks.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DBox2D.h"
#include "Modules/Physics2D/Public/Physics2DMass.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/Rigidbody2D"

TRELM_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

namespace
{
    // Compared with the squared linear speed, which makes the linear limit about 0.000345, but
    // with the plain angular speed.
    constexpr float kSleepThreshold = 1.1920929e-7f; // 2^-23
    // Floor for the inertia taken from the shapes, so that rounding cannot leave a turning body
    // with zero or a negative value.
    constexpr float kSmallestInertia = 1.1920929e-7f;
    // How much more inertia than its shapes give a body may turn with before it is told.
    constexpr float kInertiaTolerance = 0.01f;
    // A smaller change of the gravity scale is stored but neither reaches the body nor wakes it.
    constexpr float kGravityScaleTolerance = 1e-6f;
    // The sliding joints of frozen axes carry no spring.
    constexpr float kConstraintSpringFrequency = 0.0f;
    constexpr float kConstraintDampingRatio = 0.7f;

    // Values other than dynamic and kinematic, kStatic among them, become static.
    b2BodyType ToBox2DType(int32_t type)
    {
        switch (type)
        {
            case Rigidbody2D::kDynamic: return b2_dynamicBody;
            case Rigidbody2D::kKinematic: return b2_kinematicBody;
            default: return b2_staticBody;
        }
    }

    // An infinity lands on a bound, but NaN comes out as it went in because both comparisons with
    // it are false; callers filter it beforehand.
    float ClampValue(float value, float low, float high)
    {
        return std::min(std::max(value, low), high);
    }

    // Box2D does not update contacts between sleeping bodies, so the body has to be awake for a
    // change of layers to show in its contacts.
    void WakeBodyOnLayersChanged(Object* receiver, int, void*)
    {
        if (b2Body* body = static_cast<Rigidbody2D*>(receiver)->GetBody())
            WakeBody2D(*body);
    }

    void OnAnimatorMoveBuiltin(Object* receiver, int, void* data)
    {
        if (data != nullptr)
            static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(data));
    }

    // Finds the component whether or not the game object is active, unlike FindActiveRigidbody.
    Rigidbody2D* RigidbodyOn(const Transform& transform)
    {
        GameObject* gameObject = transform.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<Rigidbody2D*>(gameObject->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic())) : nullptr;
    }

    // The registered colliders at and below the transform on active game objects take the body
    // that is theirs now. Found by instance ID first: a rebuild may move colliders around.
    void CollectRegisteredColliders(const Transform& transform, dynamic_array<int32_t>& ids)
    {
        GameObject* gameObject = transform.GetGameObjectPtr();
        // An inactive game object ends the walk here, and nothing below it is visited.
        if (gameObject == nullptr || !gameObject->IsActive())
            return;
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
            if (component != nullptr && component->IsDerivedFrom(Collider2D::GetTypeStatic()) && static_cast<Collider2D*>(component)->IsAddedToManager())
                ids.push_back(component->GetInstanceID());
        }
        // The walk does not stop at a deeper Rigidbody2D: its colliders are gathered as well, and
        // ReattachToRigidbody settles which body they belong to.
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            CollectRegisteredColliders(transform.GetChild(i), ids);
    }

    Collider2D* ColliderByID(int32_t id)
    {
        return dynamic_cast<Collider2D*>(Object::IDToPointer(id));
    }

    // A branch is followed down to its first body and no further, because that body is the nearest
    // parent of those below it. With bodies on B and on its child C, a call for the transform
    // above B refreshes B and leaves C, whose parent remains B.
    void RefreshChildParentsBelow(const Transform& transform, const Rigidbody2D* excluded)
    {
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            const Transform& child = transform.GetChild(i);
            if (Rigidbody2D* body = RigidbodyOn(child))
                body->FindParentRigidbody(excluded);
            else
                RefreshChildParentsBelow(child, excluded);
        }
    }
}

// The starting values are repeated in Reset, and some also in CheckConsistency as the replacement
// for NaN; a changed default has to be changed in those places too.
Rigidbody2D::Rigidbody2D(MemLabelId label)
    : Trelm::Component(label)
    , m_DepthLink(this)
    , m_Mass(1.0f)
    , m_LinearDrag(0.0f)
    , m_AngularDrag(0.05f)
    , m_GravityScale(1.0f)
    , m_Simulated(true)
    , m_UseAutoMass(false)
    , m_UseFullKinematicContacts(false)
    , m_Constraints(0)
    , m_Interpolate(kNoInterpolation)
    , m_SleepingMode(kStartAwake)
    , m_CollisionDetection(kDiscrete)
    , m_BodyType(kDynamic)
    , m_Body(nullptr)
    , m_ConstraintJointX(nullptr)
    , m_ConstraintJointY(nullptr)
    , m_PhysicsScene(nullptr)
    , m_ParentRigidbody(0)
{
    m_PoseRecord.m_Rigidbody = this;
}

// After a Deactivate m_Body is already null and the call returns at once.
Rigidbody2D::~Rigidbody2D()
{
    // Destroyed without a deactivation: nothing of the world may keep pointing here.
    DestroyBody(1);
}

void Rigidbody2D::InitializeClass()
{
    // Both callbacks cast their receiver to Rigidbody2D without a check, which holds because they
    // are registered for this type.
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnLayersChangedMessage, &WakeBodyOnLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorMoveBuiltinMessage, &OnAnimatorMoveBuiltin, &NonObjectTypes::RootMotionData);
}

// --- Life cycle ------------------------------------------------------------------------------

void Rigidbody2D::Reset()
{
    Super::Reset();
    // These are the stored fields alone; a live body takes them up when AwakeFromLoad or a setter
    // pushes them.
    m_Simulated = true;
    m_UseAutoMass = false;
    m_UseFullKinematicContacts = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Constraints = 0;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = kDiscrete;
    m_BodyType = kDynamic;
    m_Material = PPtr<PhysicsMaterial2D>();
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN goes to the defaults: the clamps below would keep it.
    if (!std::isfinite(m_Mass))
        m_Mass = 1.0f;
    m_Mass = ClampValue(m_Mass, kMinimumMass, kMaximumValue);
    // NaN alone is replaced here. An infinite drag is clamped to kMaximumValue, while an infinite
    // mass has become 1 above.
    m_LinearDrag = std::isnan(m_LinearDrag) ? 0.0f : ClampValue(m_LinearDrag, 0.0f, kMaximumValue);
    m_AngularDrag = std::isnan(m_AngularDrag) ? 0.05f : ClampValue(m_AngularDrag, 0.0f, kMaximumValue);
    m_GravityScale = std::isnan(m_GravityScale) ? 1.0f : ClampValue(m_GravityScale, -kMaximumValue, kMaximumValue);
    // The unsigned cast lets one comparison cover both ends: -1 turns into 4294967295 and fails
    // like 3 does.
    if (uint32_t(m_Interpolate) >= 3u)
        m_Interpolate = kNoInterpolation;
    if (uint32_t(m_SleepingMode) >= 3u)
        m_SleepingMode = kStartAwake;
    if (uint32_t(m_CollisionDetection) >= 2u)
        m_CollisionDetection = kDiscrete;
    if (uint32_t(m_BodyType) >= 4u)
        m_BodyType = kDynamic;
}

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The branches further down compare the version found in the data with this number's
    // predecessors, so it has to rise with a change that old data needs converting for.
    transfer.SetVersion(4);
    transfer.Transfer(m_BodyType, "m_BodyType", 0x800000);
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    // Closes the run of bools before the floats. A bool added to the run belongs above this call.
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", 0xC00000);
    // Other transfer types do not compile this block, so the old names are neither written nor
    // looked for by them.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Old data without the old field keeps what the current fields said.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The flag starts from the present bit, so a missing field changes nothing. With
            // m_FixedAngle true and constraints of 0 the result is kFreezeRotation; with false
            // that bit alone is cleared and the position bits stay.
            bool fixedAngle = (m_Constraints & kFreezeRotation) != 0;
            transfer.Transfer(fixedAngle, "m_FixedAngle");
            m_Constraints = fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
        }
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Version 1 data passes through both conversions. An old flag of false turns a
            // kinematic body dynamic but leaves a static one static.
            bool kinematic = m_BodyType == kKinematic;
            transfer.Transfer(kinematic, "m_IsKinematic");
            if (kinematic)
                m_BodyType = kKinematic;
            else if (m_BodyType == kKinematic)
                m_BodyType = kDynamic;
        }
    }
}
TRELM_IMPLEMENT_SERIALIZE(Rigidbody2D)

void Rigidbody2D::AwakeFromLoad(int mode)
{
    // Read before the base call, after which this object may be gone: StillExists is given the
    // saved ID and the pointer, and no member is touched until it has answered.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(id, this))
        return;
    // Stored values that missed the loader's repair must not reach the world.
    CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Body == nullptr)
        CreateBody();

    // Runs for modes such as 0, 8 or 16, where the body may be older than the fields just loaded,
    // so the settings are pushed into it again one by one.
    if ((mode & (1 | 2 | 4)) == 0)
    {
        SetSimulated(m_Simulated, false);
        // The field already holds the loaded type, so without force the comparison of old and new
        // would end the call before the body was changed.
        SetBodyType(m_BodyType, true);
        // SetMass refuses with a warning under automatic mass, so that case goes straight to the
        // recalculation.
        if (m_UseAutoMass)
            UpdateMass();
        else
            SetMass(m_Mass);
        m_LinearDrag = ClampValue(m_LinearDrag, 0.0f, kMaximumValue);
        m_AngularDrag = ClampValue(m_AngularDrag, 0.0f, kMaximumValue);
        // While a velocity is pending the body's damping is left alone and the new drag stays in
        // the field. The angular drag has a flag of its own.
        if (m_Body != nullptr && !m_PoseRecord.m_LinearVelocityPending)
            m_Body->SetLinearDamping(m_LinearDrag);
        if (m_Body != nullptr && !m_PoseRecord.m_AngularVelocityPending)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        RestartPoses();
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == kContinuous);
        SetSleepMode(m_SleepingMode);
        if (m_Body != nullptr)
        {
            // With bit 8 the starting state is imposed whatever the speed; SetSleepMode above puts
            // a body to sleep only when it is nearly at rest.
            if (m_SleepingMode == kNeverSleep)
                WakeBody2D(*m_Body);
            else if ((mode & 8) != 0)
                SetSleeping(m_SleepingMode == kStartAsleep || m_Body->GetType() == b2_staticBody);
        }
    }
    if ((mode & 4) != 0 && gameObject != nullptr)
    {
        dynamic_array<int32_t> colliders(kMemTempAlloc);
        CollectRegisteredColliders(*gameObject->GetTransformPtr(), colliders);
        for (int32_t collider : colliders)
            if (Collider2D* found = ColliderByID(collider))
                found->ReattachToRigidbody();
        // Reattaching may have ended this object's life, so this comes before members are used
        // again.
        if (!Object::StillExists(id, this))
            return;
        RefreshChildParents(nullptr);
    }
    if (mode == 0 || (mode & (4 | 16)) != 0)
    {
        // Setting the material it already has is deliberate: the call makes the attached colliders
        // update theirs. It comes after the reattachment above so that newly attached ones are
        // reached.
        SetMaterial(m_Material.GetInstanceID());
        RefreshColliderContacts();
        FindParentRigidbody(nullptr);
    }
}

void Rigidbody2D::Deactivate(int operation)
{
    DestroyBody(operation);
    Super::Deactivate(operation);
}

// The order matters: m_Body and m_PhysicsScene must be set before UpdateMass, which goes on to
// build joints in that scene's world, and the output pose before RestartPoses, which copies it.
// The colliders come last, when the body is ready to receive their shapes.
void Rigidbody2D::CreateBody()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    PhysicsScene2D* scene = manager != nullptr ? manager->GetPhysicsScene(*this) : nullptr;
    // A scene without a physics scene gets no body (left open by the design).
    if (transform == nullptr || scene == nullptr || scene->GetWorld() == nullptr)
        return;

    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Box2D gets x, y and the angle about z. The full position and rotation are kept in the output
    // pose below.
    b2BodyDef def;
    def.type = ToBox2DType(m_BodyType);
    def.position.Set(position.x, position.y);
    def.angle = ZAngleOf(rotation);
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    const bool isStatic = def.type == b2_staticBody;
    // A static body may sleep and starts asleep whatever the mode: with kNeverSleep it gets
    // allowSleep true and awake false, where a dynamic one gets false and true.
    def.allowSleep = isStatic || m_SleepingMode != kNeverSleep;
    def.awake = !isStatic && m_SleepingMode != kStartAsleep;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.bullet = m_CollisionDetection == kContinuous;
    def.enabled = m_Simulated;
    // The way back from a Box2D body to its component.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = scene->GetWorld()->CreateBody(&def);
    m_PhysicsScene = scene;
    m_PoseRecord.m_OutputPose = Rigidbody2DPose { position, rotation };
    // There are no fixtures yet. This replaces Box2D's own default mass with the stored one and,
    // through UpdateConstraints, makes the joints of frozen axes.
    UpdateMass();
    RestartPoses();
    scene->InsertBodyAtDepth(*this);
    manager->AddRigidbodyTracking(*this);
    FindParentRigidbody(nullptr);
    // Bodies below now have this one above them; colliders below hang on it.
    RefreshChildParents(nullptr);
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    CollectRegisteredColliders(*transform, colliders);
    for (int32_t collider : colliders)
        if (Collider2D* found = ColliderByID(collider))
            found->ReattachToRigidbody();
}

// Releases the body in steps: child bodies find another parent, colliders leave, joints go, the
// scene lets go, and the Box2D body is destroyed last. Operation 0 tells the colliders they are
// being disabled, other values that they are being destroyed; 2 also skips the children and passes
// false to DestroyShapes. Without a body the call does nothing, so it may be repeated.
void Rigidbody2D::DestroyBody(int operation)
{
    if (m_Body == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // This component can still be found on its game object, so it has to be excluded or the
    // children would pick it again.
    if (operation != 2 && transform != nullptr)
        RefreshChildParentsBelow(*transform, this);
    // The colliders move to the next body above or the ground first (their game object still
    // active), or lose their fixtures; the library would destroy the fixtures with the body.
    const bool active = gameObject != nullptr && gameObject->IsActive();
    const int32_t id = GetInstanceID();
    // One collider is handled per round and the search restarts at the head of the list, since
    // moving or destroying shapes changes that list.
    for (;;)
    {
        Collider2D* collider = nullptr;
        for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr && collider == nullptr;)
        {
            // Read before the fixture may be destroyed, because its link goes with it.
            b2Fixture* next = fixture->GetNext();
            collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
            // Without an owner: destroyed now, or at the end of the step that locks the world.
            if (collider == nullptr && !m_Body->GetWorld()->IsLocked())
                DestroyFixture2D(*m_Body, fixture);
            fixture = next;
        }
        if (collider == nullptr)
            break;
        // Excludes this body from the search for a new one. If the collider is still here
        // afterwards its shapes are destroyed, so that the next round does not meet it again.
        if (active)
            collider->RecreateShapes(this);
        if (collider->GetBody() == m_Body)
            collider->DestroyShapes(operation == 0 ? Collider2D::kDisabling : Collider2D::kDestroying, operation != 2);
        // The disable's exit messages may have destroyed this body, or its Box2D body with it.
        if (!Object::StillExists(id, this) || m_Body == nullptr)
            return;
    }
    // Box2D destroys a body's joints along with it, which would leave the two joint pointers
    // dangling; they are taken down while body and world are still known.
    UpdateConstraints(true);
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->RemoveRigidbodyTracking(*this);
    // Local copies, because ForgetWorld clears both members before the body is destroyed.
    PhysicsScene2D* scene = m_PhysicsScene;
    b2Body* body = m_Body;
    scene->RemoveBody(*this);
    ForgetWorld();
    // When the scene accepts the body for later destruction it must not be destroyed here as well.
    if (!scene->DeferBodyDestruction(body))
        scene->GetWorld()->DestroyBody(body);
}

// Drops the references and destroys nothing; body and joints are the caller's business.
void Rigidbody2D::ForgetWorld()
{
    m_DepthLink.RemoveFromList();
    m_PoseRecord.m_InterpolationIndex = -1;
    m_Body = nullptr;
    m_ConstraintJointX = nullptr;
    m_ConstraintJointY = nullptr;
    m_PhysicsScene = nullptr;
}

// The output pose is the source, so it has to be right beforehand. With the three poses equal and
// no previous one, interpolation cannot blend across a jump.
void Rigidbody2D::RestartPoses()
{
    m_PoseRecord.m_HasPreviousPose = false;
    m_PoseRecord.m_PreviousPose = m_PoseRecord.m_CurrentPose = m_PoseRecord.m_OutputPose;
}

// --- Body ------------------------------------------------------------------------------------

void Rigidbody2D::SetBodyType(int32_t type, bool force)
{
    // Stored before the rest because the contact refresh and the parent search below read
    // m_BodyType.
    const int32_t old = m_BodyType;
    m_BodyType = type;
    if ((old == type && !force) || m_Body == nullptr)
        return;
    const int32_t id = GetInstanceID();
    // IDs and not pointers: recreating one collider's shapes may destroy another collider.
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    CollectAttachedColliderIDs(colliders);
    for (int32_t collider : colliders)
        if (Collider2D* found = ColliderByID(collider))
            found->RecreateShapes(nullptr);
    if (!Object::StillExists(id, this) || m_Body == nullptr)
        return;
    // Box2D recomputes the mass from the fixtures when a type changes, so UpdateMass has to follow
    // to put the stored mass back.
    SetBody2DType(*m_Body, ToBox2DType(type));
    // The world locked refuses the change but the velocities go.
    UpdateMass();
    if (ToBox2DType(type) == b2_staticBody && m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    RestartPoses();
    m_PoseRecord.ApplyPendingLinearVelocity();
    m_PoseRecord.ApplyPendingAngularVelocity();
    RefreshColliderContacts();
    FindParentRigidbody(nullptr);
    // No null check is needed: the scene is set as long as m_Body is.
    m_PhysicsScene->m_InterpolationListDirty = true;
}

void Rigidbody2D::SetSimulated(bool simulated, bool syncPose)
{
    m_Simulated = simulated;
    if (m_Body == nullptr)
        return;
    // The transform may have moved while the body was out of the simulation, so the body is placed
    // there before it is switched on.
    if (simulated && syncPose)
    {
        RestartPoses();
        m_PoseRecord.ApplyPendingLinearVelocity();
        m_PoseRecord.ApplyPendingAngularVelocity();
        Vector3f position;
        Quaternionf rotation;
        GetGameObject().GetTransformPtr()->GetPositionAndRotation(position, rotation);
        m_Body->SetTransform(b2Vec2(position.x, position.y), ZAngleOf(rotation));
    }
    SetBody2DSimulated(*m_Body, simulated);
}

void Rigidbody2D::SetInterpolation(int32_t interpolation)
{
    if (interpolation == m_Interpolate)
        return;
    m_Interpolate = interpolation;
    // A pose recorded under the old mode must not be blended with the next one.
    m_PoseRecord.m_HasPreviousPose = false;
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->m_InterpolationListDirty = true;
}

void Rigidbody2D::SetSleepMode(int32_t mode)
{
    // There is no early return for an unchanged mode, because AwakeFromLoad passes the stored one
    // to have it applied.
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    if (mode == kNeverSleep)
    {
        m_Body->SetSleepingAllowed(false);
        WakeBody2D(*m_Body);
    }
    else
        m_Body->SetSleepingAllowed(true);
    if (mode == kStartAsleep)
    {
        const b2Vec2 velocity = m_Body->GetLinearVelocity();
        const float angular = m_Body->GetAngularVelocity();
        // The linear speed is compared squared: 0.0003 gives 0.00000009 and lets the body sleep,
        // 0.0004 gives 0.00000016 and keeps it awake.
        if (b2Dot(velocity, velocity) < kSleepThreshold && std::fabs(angular) < kSleepThreshold)
            PutBody2DToSleep(*m_Body);
    }
}

// By default Box2D already sweeps dynamic bodies against static ones; the bullet flag adds sweeps
// against other moving bodies.
void Rigidbody2D::SetCollisionDetection(int32_t mode)
{
    m_CollisionDetection = mode;
    if (m_Body != nullptr)
        m_Body->SetBullet(mode == kContinuous);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::SetSleeping(bool sleep)
{
    if (m_Body == nullptr)
        return;
    // A static body is put to sleep even when the caller asked to wake it.
    if (sleep || m_Body->GetType() == b2_staticBody)
        PutBody2DToSleep(*m_Body);
    else
        WakeBody2D(*m_Body);
}

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    // The two types can differ: a locked world refuses a type change, so the field may already say
    // dynamic while the Box2D body is not, or the reverse.
    if (m_BodyType != kDynamic || m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // Box2D ignores a force on a sleeping body when told not to wake it, as below, so the waking
    // comes first.
    if (!m_Body->IsAwake())
        WakeBody2D(*m_Body);
    // Mode 0 gathers a force that acts during the next step. Other modes change the velocity at
    // once: (6, 0) on a mass of 2 adds 3 to x.
    if (mode == 0)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), false);
    else
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + (1.0f / m_Body->GetMass()) * b2Vec2(force.x, force.y));
}

// --- Mass ------------------------------------------------------------------------------------

void Rigidbody2D::SetMass(float mass)
{
    // UpdateMass would overwrite the given value with the sum of the shapes.
    if (m_UseAutoMass)
    {
        TRELM_WARNING_AT_LINE(542, GetInstanceID(), "Mass cannot be set on the rigid-body when it is using auto-mass.");
        return;
    }
    if (RefuseNotFinite("mass", &mass, 1))
        return;
    m_Mass = ClampValue(mass, kMinimumMass, kMaximumValue);
    UpdateMass();
}

void Rigidbody2D::SetUseAutoMass(bool automatic)
{
    if (automatic == m_UseAutoMass)
        return;
    // Set before the shapes are rebuilt, which depend on it, and the mass is summed after that
    // from the new densities.
    m_UseAutoMass = automatic;
    // The fixtures' densities count only under automatic mass.
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    CollectAttachedColliderIDs(colliders);
    for (int32_t collider : colliders)
        if (Collider2D* found = ColliderByID(collider))
            found->RecreateShapes(nullptr);
    UpdateMass();
}

// Takes mass, centre and inertia from the solid fixtures, scales the inertia to the mass in use
// and hands the result to Box2D. Under automatic mass the sum becomes m_Mass; otherwise m_Mass
// stands and the shapes decide the centre and how the mass is spread.
void Rigidbody2D::UpdateMass()
{
    if (m_Body == nullptr)
        return;
    b2Body& body = *m_Body;
    // Static and kinematic bodies are massless to the library.
    if (body.GetType() == b2_dynamicBody)
    {
        // The library's own sums in float, which its reset would have made; where cancellation
        // leaves them far from the sums in double (a shape far off the origin), the latter.
        float totalMass = 0.0f;
        b2Vec2 centre(0.0f, 0.0f);
        float inertia = 0.0f;
        for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            // Sensors and shapes without density add nothing, so they do not shift the centre
            // either.
            if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
                continue;
            b2MassData shape;
            fixture->GetMassData(&shape);
            totalMass += shape.mass;
            centre += shape.mass * shape.center;
            inertia += shape.I;
        }
        // A body with no solid shape keeps its centre at the origin, and a total of 1 avoids a
        // division by zero further down.
        if (totalMass > 0.0f)
            centre *= 1.0f / totalMass;
        else
            totalMass = 1.0f;
        // Box2D gives shape inertia about the body's origin; this moves it to the centre of mass.
        // A unit box of mass 1 at (3, 0) has 1/6 + 9 about the origin, and taking off 1 * 9 leaves
        // 1/6.
        float ownInertia = inertia - totalMass * b2Dot(centre, centre);
        const BodyMass2D measured = MeasureBodyMass2D(body);
        // The same box at (1000, 0) has about 1000000.167, where floats lie 0.0625 apart: the
        // subtraction yields 0.1875 against a true 0.1667, more than one percent off, so the
        // double sums are used. The negated test catches NaN as well.
        if (measured.mass > 0.0 && !(std::abs(ownInertia - measured.inertia) <= kInertiaTolerance * measured.inertia))
        {
            totalMass = float(measured.mass);
            centre.Set(float(measured.centreX), float(measured.centreY));
            ownInertia = float(measured.inertia);
        }
        // totalMass may just have been replaced by the sum in double, so this has to come after
        // it.
        if (m_UseAutoMass)
            m_Mass = ClampValue(totalMass, kMinimumMass, kMaximumValue);

        b2MassData data;
        data.mass = m_Mass;
        data.center = centre;
        data.I = 0.0f;
        // With rotation frozen the inertia stays 0 and Box2D does not turn the body.
        if (!body.IsFixedRotation())
        {
            // The shapes' inertia belongs to totalMass and is scaled to m_Mass: 1/6 at a total of
            // 1 becomes 1/3 for a mass of 2. Without any inertia from the shapes, 1 is used.
            const float wanted = inertia > 0.0f ? (m_Mass / totalMass) * std::max(ownInertia, kSmallestInertia) : 1.0f;
            float held;
            // SetMassData expects inertia about the origin and subtracts mass times squared
            // distance again, so held, the part that survives that, can differ from wanted when
            // the centre is far out.
            data.I = InertiaAboutOrigin2D(m_Mass, centre, wanted, held);
            WarnInertiaNotHeld(wanted, held);
        }
        body.SetMassData(&data);
    }
    // The joints are anchored at the centre of mass, which may have moved, so they are made anew.
    UpdateConstraints(false);
}

void Rigidbody2D::WarnInertiaNotHeld(float wanted, float held)
{
    // With 2 wanted the margin is 0.02, so a held value of 2.03 warns. The negated form counts NaN
    // as off.
    const bool off = !(std::abs(held - wanted) <= wanted * kInertiaTolerance);
    if (off && !m_WarnedInertia)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "Rigidbody2D on '%s': its centre of mass is too far from its origin for its inertia of %g to be held; it turns as "
            "with %g until its shapes come nearer.",
            gameObject != nullptr ? gameObject->GetName() : "", wanted, held);
    }
    // Remembers the state so that the warning comes once, and again only after the inertia has
    // been within tolerance in between.
    m_WarnedInertia = off;
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    m_Constraints = constraints;
    UpdateConstraints(false);
}

void Rigidbody2D::UpdateConstraints(bool removeOnly)
{
    if (m_Body == nullptr)
        return;
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    // Box2D recomputes the mass data when this flag changes, so the stored mass must be set again.
    // UpdateMass calls back here for the joints with the flag now matching, which is why this pass
    // stops after it.
    if (m_Body->IsFixedRotation() != fixedRotation)
    {
        SetBody2DFixedRotation(*m_Body, fixedRotation);
        if (!removeOnly)
        {
            UpdateMass();
            return;
        }
    }
    b2World& world = *m_PhysicsScene->GetWorld();
    // Joints are replaced, not adjusted: the old ones hold the former anchor.
    for (b2Joint** joint : { &m_ConstraintJointX, &m_ConstraintJointY })
        if (*joint != nullptr)
        {
            world.DestroyJoint(*joint);
            *joint = nullptr;
        }
    if (removeOnly || m_BodyType == kStatic)
        return;
    // The present centre of mass is where a frozen axis is held.
    const b2Vec2 anchor = m_Body->GetWorldCenter();
    if ((m_Constraints & kFreezePositionX) != 0)
    {
        b2WheelJointDef def;
        // The axis given is the one left free: a wheel joint holds the body across its axis, so
        // (0, 1) lets it move along y and freezes x. Rotation stays free.
        InitSlideJoint2D(def, *m_PhysicsScene->GetGroundBody(), *m_Body, anchor, b2Vec2(0.0f, 1.0f), kConstraintSpringFrequency, kConstraintDampingRatio);
        m_ConstraintJointX = world.CreateJoint(&def);
    }
    if ((m_Constraints & kFreezePositionY) != 0)
    {
        b2WheelJointDef def;
        InitSlideJoint2D(def, *m_PhysicsScene->GetGroundBody(), *m_Body, anchor, b2Vec2(1.0f, 0.0f), kConstraintSpringFrequency, kConstraintDampingRatio);
        m_ConstraintJointY = world.CreateJoint(&def);
    }
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    // A refused value leaves both the field and the body as they were.
    if (RefuseNotFinite("linear drag", &drag, 1))
        return;
    m_LinearDrag = ClampValue(drag, 0.0f, kMaximumValue);
    if (m_Body != nullptr && !m_PoseRecord.m_LinearVelocityPending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    if (RefuseNotFinite("angular drag", &drag, 1))
        return;
    m_AngularDrag = ClampValue(drag, 0.0f, kMaximumValue);
    // The field is updated even while an angular velocity is pending; just the body's damping
    // waits.
    if (m_Body != nullptr && !m_PoseRecord.m_AngularVelocityPending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    if (RefuseNotFinite("gravity scale", &scale, 1))
        return;
    m_GravityScale = ClampValue(scale, -kMaximumValue, kMaximumValue);
    // Compared with what the body has, not with the old field, so a body that missed an earlier
    // change is brought up to date.
    if (m_Body == nullptr || std::fabs(m_GravityScale - m_Body->GetGravityScale()) <= kGravityScaleTolerance)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A scale of 0 brings no pull that a sleeping body would have to answer, so it is not woken.
    if (m_GravityScale != 0.0f)
        WakeBody2D(*m_Body);
}

PhysicsMaterial2D* Rigidbody2D::GetMaterial() const
{
    return m_Material.Get();
}

void Rigidbody2D::SetMaterial(int32_t materialID)
{
    // The same ID is accepted again, since AwakeFromLoad relies on the colliders being updated in
    // that case.
    m_Material.SetInstanceID(materialID);
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    CollectAttachedColliderIDs(colliders);
    for (int32_t collider : colliders)
        if (Collider2D* found = ColliderByID(collider))
            found->UpdateMaterial();
}

// Returns true when the caller must give up. Infinity is refused as well as NaN, so a setter does
// not clamp it as CheckConsistency does for stored drags.
bool Rigidbody2D::RefuseNotFinite(const char* what, const float* values, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
        {
            // One NaN body would spread through its contacts into the whole world.
            TRELM_WARNING_OBJECT(GetInstanceID(), "Rigidbody2D: the %s given is not finite and was ignored.", what);
            return true;
        }
    return false;
}

void Rigidbody2D::WarnStatic(const char* what, int line) const
{
    TRELM_WARNING_AT_LINE(line, GetInstanceID(), "Cannot use '%s' on a static body.", what);
}

// --- Hierarchy -------------------------------------------------------------------------------

size_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    // Appends behind what the array already holds and returns the number added, not the array's
    // size.
    if (m_Body == nullptr)
        return 0;
    const size_t start = colliders.size();
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            colliders.push_back(collider);
    // A collider made of several shapes appears once per fixture; sorting brings the repeats
    // together for unique. The order is by address, so it must not be relied on.
    std::sort(colliders.begin() + start, colliders.end());
    // Entries before start count towards the new size: with 2 there already and five fixtures of
    // two colliders, the size becomes 4 and the result is 2.
    colliders.resize_uninitialized(size_t(std::unique(colliders.begin() + start, colliders.end()) - colliders.begin()));
    return colliders.size() - start;
}

void Rigidbody2D::CollectAttachedColliderIDs(dynamic_array<int32_t>& ids) const
{
    // For callers whose work on one collider may destroy others: an ID can be looked up again, a
    // pointer cannot be tested.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        ids.push_back(collider->GetInstanceID());
}

void Rigidbody2D::RefreshColliderContacts()
{
    if (m_Body == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    // Refiltering calls no script: the colliders stay as they are.
    for (Collider2D* collider : colliders)
    {
        if (!collider->GetEnabled() || collider->GetUsedByEffector() || collider->GetFixtures().empty())
            continue;
        collider->RefreshContacts();
        // A static body does not move or wake its neighbours by itself, so those resting on it are
        // woken to notice the change.
        if (m_BodyType == kStatic)
            collider->WakeTouchingBodies();
    }
    WakeBody2D(*m_Body);
}

Rigidbody2D* Rigidbody2D::FindActiveRigidbody(GameObject& gameObject, const Rigidbody2D* excluded)
{
    // Starts at the game object itself and passes over inactive holders, whereas
    // FindParentRigidbody starts one level up and does not look at activity.
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* holder = transform->GetGameObjectPtr();
        if (holder == nullptr || !holder->IsActive())
            continue;
        Rigidbody2D* body = static_cast<Rigidbody2D*>(holder->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic()));
        if (body != nullptr && body != excluded)
            return body;
    }
    return nullptr;
}

// Moves the Box2D body alone; the transform and the pose record are not touched.
void Rigidbody2D::ResetBodyPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    // Static bodies have no velocity to clear.
    if (m_Body->GetType() == b2_staticBody)
        return;
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0.0f);
}

Rigidbody2D* Rigidbody2D::GetParentRigidbody() const
{
    // An ID is kept in place of a pointer so that a destroyed parent does not leave one dangling;
    // 0 means no parent.
    return m_ParentRigidbody != 0 ? dynamic_cast<Rigidbody2D*>(Object::IDToPointer(m_ParentRigidbody)) : nullptr;
}

void Rigidbody2D::FindParentRigidbody(const Rigidbody2D* excluded)
{
    // Cleared first, so a static body, or one with no body above it, ends up without a parent.
    m_ParentRigidbody = 0;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || m_BodyType == kStatic)
        return;
    for (Transform* parent = gameObject->GetTransformPtr()->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2D* body = RigidbodyOn(*parent);
        if (body != nullptr && body != excluded)
        {
            m_ParentRigidbody = body->GetInstanceID();
            return;
        }
    }
}

void Rigidbody2D::RefreshChildParents(const Rigidbody2D* excluded)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->GetTransformPtr())
            RefreshChildParentsBelow(*transform, excluded);
}

void Rigidbody2D::UpdateBodyDepth()
{
    if (m_PhysicsScene == nullptr)
        return;
    // The place in the scene's list depends on depth in the hierarchy, so the body is taken out
    // and inserted afresh. The Box2D body stays as it is.
    m_PhysicsScene->RemoveBody(*this);
    m_PhysicsScene->InsertBodyAtDepth(*this);
}
