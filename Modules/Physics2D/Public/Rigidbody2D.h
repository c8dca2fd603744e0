#pragma once
// Rigidbody2D (class 50): the component that gives its game object a Box2D body in the physics
// scene of its scene. This is the half the world manager drives: the body's type, whether it is
// simulated, how it is interpolated, its place in the scene's depth order and its pose record.
// The body exists while the component's game object is active; it starts at the transform's
// position and z angle. Main thread only.

#include "Modules/Physics2D/Public/Rigidbody2DPoseRecord.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class b2Body;
class GameObject;
class PhysicsMaterial2D;
class PhysicsScene2D;

class Rigidbody2D : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(Rigidbody2D, Trelm::Component)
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

    explicit Rigidbody2D(MemLabelId label);

    // Active: the body is created when it does not exist.
    void AwakeFromLoad(int mode) override;
    // The body is destroyed.
    void Deactivate(int operation) override;

    int32_t GetBodyType() const { return m_BodyType; }
    void SetBodyType(int32_t type);
    // Box2D's enabled flag: a body that is not simulated takes no part in the step.
    bool GetSimulated() const { return m_Simulated; }
    void SetSimulated(bool simulated);
    int32_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int32_t interpolation);

    // The material of the body's colliders that have none of their own; setting it updates
    // the colliders on the body.
    PhysicsMaterial2D* GetMaterial() const;
    void SetMaterial(int32_t materialID);
    // Whether the fixtures' densities decide the mass; automatic mass is not built, so never.
    bool GetUseAutoMass() const { return false; }
    // After the body's fixtures changed: the library's mass from them, scaled to the body's
    // mass of 1 (the default mass when it has no fixture).
    void UpdateMass();

    // The rigid body that owns the game object's colliders: its own when the game object is
    // active, else the nearest active one above; never excluded. Null when none.
    static Rigidbody2D* FindActiveRigidbody(GameObject& gameObject, const Rigidbody2D* excluded);

    // Null while the game object is inactive or no scene has a world for it.
    b2Body* GetBody() const { return m_Body; }
    PhysicsScene2D* GetPhysicsScene() const { return m_PhysicsScene; }
    // Asleep, or without a body.
    bool IsSleeping() const;
    // Linear velocity; (0, 0) without a body.
    Vector2f GetVelocity() const;
    // Moves the body to the origin at angle 0 (a pose that became infinite or NaN).
    void ResetBodyPose();

    // The nearest ancestor's rigid body, kept for non-static bodies; null when none, or when it
    // has been destroyed since.
    Rigidbody2D* GetParentRigidbody() const;
    void FindParentRigidbody();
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
    void DestroyBody();

    PPtr<PhysicsMaterial2D> m_Material;
    int32_t m_BodyType;
    bool m_Simulated;
    int32_t m_Interpolate;
    b2Body* m_Body;
    PhysicsScene2D* m_PhysicsScene;
    // An instance ID, so a parent destroyed first is not read.
    int32_t m_ParentRigidbody;
};
