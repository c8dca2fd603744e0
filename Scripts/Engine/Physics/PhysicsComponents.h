#pragma once
// The 3-D physics components' script wrappers: Collider (a component with its own enabled state)
// with the box, sphere, capsule and mesh colliders and the character controller (a collider, as
// the engine's is: overlaps and hits may name one), Rigidbody, and PhysicMaterial (a wrapper
// only, for sharedMaterial). No managed fields: every member forwards to its internal call, which raises
// NullReferenceException for a null or destroyed receiver. Vectors and bounds travel by address.
// Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Physics/PhysicsValues.h"

namespace Tarnix
{
class Array;
}

namespace TrelmEngine
{
class Mesh;

class PhysicMaterial : public Object
{
    TARNIX_CLASS(PhysicMaterial, Object)
};

class Collider : public Component
{
    TARNIX_CLASS(Collider, Component)
public:
    bool GetEnabled();
    void SetEnabled(bool value);
    bool GetIsTrigger();
    void SetIsTrigger(bool value);
    Bounds GetBounds();
    void SetSharedMaterial(PhysicMaterial* material);
    // This collider alone; hitInfo is zeroed first and holds the hit when true.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
};

class BoxCollider : public Collider
{
    TARNIX_CLASS(BoxCollider, Collider)
public:
    Vector3 GetCenter();
    void SetCenter(Vector3 value);
    Vector3 GetSize();
    void SetSize(Vector3 value);
};

class SphereCollider : public Collider
{
    TARNIX_CLASS(SphereCollider, Collider)
public:
    void SetRadius(float value);
};

// Rigidbody: the body's velocities, position and rotation (the actor's, after the pending
// transform changes), gravity, kinematic flag, centre of mass, moves and sleep.
class Rigidbody : public Component
{
    TARNIX_CLASS(Rigidbody, Component)
public:
    Vector3 GetVelocity();
    void SetVelocity(Vector3 value);
    Vector3 GetAngularVelocity();
    void SetAngularVelocity(Vector3 value);
    void SetUseGravity(bool value);
    void SetIsKinematic(bool value);
    void SetCenterOfMass(Vector3 value);
    Vector3 GetPosition();
    void SetPosition(Vector3 value);
    Quaternion GetRotation();
    void SetRotation(Quaternion value);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    bool IsSleeping();
};

// A contact point as a collision message's receiver sees it.
struct ContactPoint
{
    TARNIX_VALUE_TYPE(ContactPoint)
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;
};
static_assert(sizeof(ContactPoint) == 36);

// A collision message's argument, as the engine makes it: the other side's body and collider,
// the relative velocity (the other's minus the receiver's), the total impulse and the contacts.
class Collision : public Tarnix::Object
{
    TARNIX_CLASS(Collision, Tarnix::Object)
public:
    Vector3 GetImpulse() const { return m_Impulse; }
    Vector3 GetRelativeVelocity() const { return m_RelativeVelocity; }
    Rigidbody* GetRigidbody() const { return m_Rigidbody; }
    Collider* GetCollider() const { return m_Collider; }
    // The body's when there is one (engine-object inequality), else the collider's; a null
    // choice raises NullReferenceException.
    Transform* GetTransform();
    GameObject* GetGameObject();
    int32_t GetContactCount() const { return m_ContactCount; }
    // Contact index of the reused or the exact array; a zeroed point outside the count.
    ContactPoint GetContact(int32_t index) const;

    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    int32_t m_ContactCount;
    Tarnix::Array* m_ReusedContacts;
    Tarnix::Array* m_LegacyContacts;
};

class CapsuleCollider : public Collider
{
    TARNIX_CLASS(CapsuleCollider, Collider)
public:
    void SetRadius(float value);
    void SetHeight(float value);
};

class MeshCollider : public Collider
{
    TARNIX_CLASS(MeshCollider, Collider)
public:
    // The collision mesh, or null.
    Mesh* GetSharedMesh();
    void SetSharedMesh(Mesh* mesh);
    void SetConvex(bool value);
};

// A capsule moved by sweeps, with collision response.
class CharacterController : public Collider
{
    TARNIX_CLASS(CharacterController, Collider)
public:
    // The collision flags of the move: 1 sides, 2 above, 4 below.
    int32_t Move(Vector3 motion);
    Vector3 GetVelocity();
};

void RegisterPhysicsComponents(Tarnix::Image* module);
// Collider.Raycast, once RaycastHit is registered (whose collider member names Collider).
void RegisterColliderRaycast();
} // namespace TrelmEngine
