#pragma once
// Rigidbody: makes a game object's colliders move under simulation. It owns one dynamic kit
// actor from its first awake to its clean-up (in its physics scene while the game object is
// active, in none while it is inactive); the colliders of its game object and of the children
// below it hang their shapes on that actor. The colliders on the actor are the body's attached
// colliders (the shapes' user data). Main thread only.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider;
class PhysicsScene;
class Rigidbody;
struct RootMotionData;

// Kept while the body interpolates or extrapolates in a scene; linked in the scene's list.
struct InterpolationRecord
{
    explicit InterpolationRecord(Rigidbody* owner) : node(this), body(owner) {}
    ListNode<InterpolationRecord> node;
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf::identity;
    Rigidbody* body;
    // The stored pose is stale (a teleport, or no step since the record was made).
    uint32_t resetPending = 1;
};

class Rigidbody : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(Rigidbody, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(Rigidbody)
public:
    // m_Constraints bits.
    static constexpr uint32_t kFreezePositionX = 0x2, kFreezePositionY = 0x4, kFreezePositionZ = 0x8;
    static constexpr uint32_t kFreezePosition = 0xE;
    static constexpr uint32_t kFreezeRotationX = 0x10, kFreezeRotationY = 0x20, kFreezeRotationZ = 0x40;
    static constexpr uint32_t kFreezeRotation = 0x70;
    static constexpr float kMinimumMass = 1e-7f, kMaximumMass = 1e9f;

    explicit Rigidbody(MemLabelId label);

    // The "OnAnimatorMoveBuiltin" handler.
    static void InitializeClass();

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;
    void CleanupOnUnregister() override;

    // ---- life cycle ----------------------------------------------------------------------
    // A new actor (the old one's state carried over), added to the object's scene when asked.
    void Create(bool addToScene);
    // Detaches every collider's shape and releases the actor; recreateColliders lets each active,
    // enabled collider build its shape again elsewhere (skipping this body).
    void ReleaseActor(bool recreateColliders);
    void UpdateInterpolationRecord();
    // The nearest other body above this one, skipping `skip`.
    void FindParentBody(const Rigidbody* skip);

    // ---- settings ----------------------------------------------------------------------
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool value);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(uint32_t constraints);
    uint32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool value);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetSolverIterations(int32_t count);
    void SetSolverVelocityIterations(int32_t count);
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;

    // ---- motion ------------------------------------------------------------------------
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    // The actor's pose, after pushing pending transform changes when the sync is automatic.
    Vector3f GetPosition();
    Quaternionf GetRotation();
    // The actor's pose without a sync (the write-back's).
    void GetPose(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position, bool applyPose, bool fromTransform);
    void SetRotation(const Quaternionf& rotation, bool applyPose, bool fromTransform);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    // Modes: 0 force, 1 impulse, 2 velocity change, 5 acceleration; any other a force.
    void AddForce(const Vector3f& force, int32_t mode);
    // The same at a world position (a torque as well), after the pending transform changes.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    bool IsSleeping() const;
    void SyncPoseFromTransform(bool applyPose);
    void ApplyConstraints();
    void UpdateMassDistribution();
    void ApplyRootMotion(RootMotionData& motion);

    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    void SetKinematicTarget(const PhysicsKit::Transform& pose);

    PhysicsKit::Actor* GetActor() const { return m_Actor; }
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }
    bool IsInScene() const { return m_InScene; }
    bool GetTargetFromTransform() const { return m_TargetFromTransform; }
    Rigidbody* GetParentBody() const { return m_ParentBody; }
    InterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    ListNode<Rigidbody>& GetSceneListNode() { return m_SceneListNode; }

    // Links a collider that belongs to this body without a shape on it (a triangle mesh waiting
    // for the body to turn kinematic), so a kinematic change rebuilds it too.
    void AddAttachedCollider(ListNode<Collider>& node);

    // The body of a kit actor (its user data), or null for a static actor.
    static Rigidbody* FromActor(const PhysicsKit::Actor* actor);

protected:
    ~Rigidbody() override;

private:
    void ApplySettings();
    void ApplyCcdFlags(int32_t mode);
    void LinkIntoScene();
    void UnlinkFromScene();
    // The colliders whose shapes sit on the actor.
    void GetAttachedColliders(dynamic_array<Collider*>& colliders) const;

    ListNode<Rigidbody> m_SceneListNode;
    List<Collider> m_AttachedColliders;
    PhysicsKit::Actor* m_Actor;
    PhysicsScene* m_PhysicsScene;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InScene;
    bool m_AutoInertiaTensor;
    bool m_AutoCenterOfMass;
    bool m_UseGravity;
    bool m_IsKinematic;
    uint32_t m_Constraints;
    int32_t m_CollisionDetection;
    int32_t m_AppliedCollisionDetection;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    bool m_TargetFromTransform;
    Rigidbody* m_ParentBody;
    uint8_t m_Interpolate;
    InterpolationRecord* m_InterpolationRecord;
};

// All four finite and the length within 0.01 of 1.
bool IsUnitQuaternion(const Quaternionf& q);
// Wakes a sleeping, dynamic, non-kinematic actor in a scene.
void WakeUpIfSleeping(PhysicsKit::Actor* actor);
