#pragma once
// Rigidbody2D (class 50): the component that gives its game object a Box2D body in the physics
// scene of its scene. The body exists while the component's game object is active; it starts at
// the transform's position and z angle. Main thread only.
//
//   Life cycle ..... Reset, CheckConsistency, AwakeFromLoad, Deactivate, transfer (version 4)
//   Body ........... SetBodyType, SetSimulated, SetSleepMode, SetSleeping, collision detection
//   Mass ........... SetMass, SetUseAutoMass, UpdateMass (the mass reset), constraints, drag,
//                    gravity scale
//   Motion ......... position, rotation and velocities, MovePosition / MoveRotation, root motion
//                    (Rigidbody2DMotion.cpp)
//   Hierarchy ...... attached colliders, parent bodies, depth order

#include "Modules/Physics2D/Public/Rigidbody2DPoseRecord.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class b2Body;
class b2Joint;
class Collider2D;
class GameObject;
class PhysicsMaterial2D;
class PhysicsScene2D;
struct RootMotionData;

class Rigidbody2D : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(Rigidbody2D, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(Rigidbody2D)
public:
    enum BodyType : int32_t
    {
        kDynamic = 0,
        kKinematic = 1,
        kStatic = 2 // any other value also makes a static body
    };
    enum Interpolation : int32_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };
    enum SleepMode : int32_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2
    };
    enum CollisionDetection : int32_t
    {
        kDiscrete = 0,
        kContinuous = 1
    };
    enum Constraints : int32_t
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4
    };
    static constexpr float kMinimumMass = 0.0001f;
    static constexpr float kMaximumValue = 1000000.0f;

    explicit Rigidbody2D(MemLabelId label);

    // Message handlers: "OnLayersChanged" wakes the body, "OnAnimatorMoveBuiltin" applies root
    // motion.
    static void InitializeClass();

    void Reset() override;
    // Values into their ranges; unknown enumeration values become the defaults.
    void CheckConsistency() override;
    // Active: the body is created when it does not exist, then the stored values reach it.
    void AwakeFromLoad(int mode) override;
    // The body is destroyed; its colliders move to the next body up or the ground.
    void Deactivate(int operation) override;

    // --- Body ----------------------------------------------------------------------------------
    int32_t GetBodyType() const { return m_BodyType; }
    // Rebuilds the colliders and the body's mass; force rebuilds for the current type too.
    void SetBodyType(int32_t type, bool force = false);
    // Box2D's enabled flag: a body that is not simulated takes no part in the step. With sync,
    // a body simulated again starts from its transform.
    bool GetSimulated() const { return m_Simulated; }
    void SetSimulated(bool simulated, bool syncPose = true);
    int32_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int32_t interpolation);
    int32_t GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int32_t mode);
    int32_t GetCollisionDetection() const { return m_CollisionDetection; }
    // Continuous makes the body a bullet.
    void SetCollisionDetection(int32_t mode);
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    // A body exists and is not awake.
    bool IsSleeping() const;
    // Puts the body to sleep (always for a static one), else wakes it.
    void SetSleeping(bool sleep);
    // The library's force (mode 0) or impulse (mode 1), for dynamic bodies only.
    void AddForce(const Vector2f& force, int mode);

    // --- Mass ----------------------------------------------------------------------------------
    float GetMass() const { return m_Mass; }
    // Refused with a warning under automatic mass or for a value that is not finite.
    void SetMass(float mass);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool automatic);
    // The mass reset, after every library call that resets the body's mass: the body weighs
    // m_Mass (under automatic mass, the fixtures' mass), its inertia is the fixtures' scaled
    // to that mass, triggers weigh nothing; then the constraint joints are made again.
    void UpdateMass();
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    // Fixed rotation from the bits; the sliding joints of frozen axes made again at the centre
    // of mass (with removeOnly, only removed).
    void UpdateConstraints(bool removeOnly);
    b2Joint* GetConstraintJointX() const { return m_ConstraintJointX; }
    b2Joint* GetConstraintJointY() const { return m_ConstraintJointY; }
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);

    // The material of the body's colliders that have none of their own; setting it updates
    // the colliders on the body.
    PhysicsMaterial2D* GetMaterial() const;
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(int32_t materialID);

    // --- Motion (Rigidbody2DMotion.cpp) ---------------------------------------------------------
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    // Degrees, not reduced to a range.
    float GetRotation() const;
    void SetRotation(float degrees);
    // During the next step the body moves there with a one-step velocity; its own velocity and
    // drag come back after the step.
    void MovePosition(const Vector2f& position);
    void MoveRotation(float degrees);
    // (0, 0) without a body or for a static one; the velocity to restore during a move.
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second.
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // The animator's motion for this frame; marks the record handled.
    void ApplyRootMotion(RootMotionData& motion);
    // Moves the body to the origin at angle 0 (a pose that became infinite or NaN).
    void ResetBodyPose();

    // --- Hierarchy -----------------------------------------------------------------------------
    // The rigid body that owns the game object's colliders: its own when the game object is
    // active, else the nearest active one above; never excluded. Null when none.
    static Rigidbody2D* FindActiveRigidbody(GameObject& gameObject, const Rigidbody2D* excluded);
    // Appends the colliders with fixtures on the body, each once; answers how many.
    size_t GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // The colliders' filters and mixes again, the body woken.
    void RefreshColliderContacts();

    // Null while the game object is inactive or no scene has a world for it.
    b2Body* GetBody() const { return m_Body; }
    PhysicsScene2D* GetPhysicsScene() const { return m_PhysicsScene; }

    // The nearest ancestor's rigid body, kept for non-static bodies; null when none, or when it
    // has been destroyed since.
    Rigidbody2D* GetParentRigidbody() const;
    void FindParentRigidbody(const Rigidbody2D* excluded = nullptr);
    // The bodies directly below look for their parent body again, never taking excluded.
    void RefreshChildParents(const Rigidbody2D* excluded);
    // Relinks the body at the end of the depth list of its transform's depth.
    void UpdateBodyDepth();
    // The scene's world is going: the body goes with it.
    void ForgetWorld();

    ListNode<Rigidbody2D> m_DepthLink;
    Rigidbody2DPoseRecord m_PoseRecord;

protected:
    ~Rigidbody2D() override;

private:
    void CreateBody();
    void DestroyBody(int operation);
    // Previous and current pose become the output pose.
    void RestartPoses();
    // The colliders' instance IDs, so a collider destroyed by a rebuild is not touched.
    void CollectAttachedColliderIDs(dynamic_array<int32_t>& ids) const;
    bool RefuseNotFinite(const char* what, const float* values, size_t count) const;
    void WarnStatic(const char* what, int line) const;
    // Once while the inertia the library holds is off by more than the tolerance.
    void WarnInertiaNotHeld(float wanted, float held);

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_Simulated;
    bool m_UseAutoMass;
    bool m_UseFullKinematicContacts;
    int32_t m_Constraints;
    int32_t m_Interpolate;
    int32_t m_SleepingMode;
    int32_t m_CollisionDetection;
    int32_t m_BodyType;
    PPtr<PhysicsMaterial2D> m_Material;
    b2Body* m_Body;
    b2Joint* m_ConstraintJointX;
    b2Joint* m_ConstraintJointY;
    PhysicsScene2D* m_PhysicsScene;
    // An instance ID, so a parent destroyed first is not read.
    int32_t m_ParentRigidbody;
    bool m_WarnedInertia = false;
};
