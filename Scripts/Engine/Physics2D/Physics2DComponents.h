#pragma once
// The 2-D physics components' script wrappers: Collider2D (a behaviour) with the box, edge and
// polygon colliders, Rigidbody2D, and PhysicsMaterial2D (a wrapper only, for sharedMaterial).
// No managed fields: every member forwards to its internal call, which raises
// NullReferenceException for a null or destroyed receiver. Vectors and bounds travel by address.
// Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

namespace TrelmEngine
{
class PhysicsMaterial2D : public Object
{
    TARNIX_CLASS(PhysicsMaterial2D, Object)
};

class Collider2D : public Behaviour
{
    TARNIX_CLASS(Collider2D, Behaviour)
public:
    void SetIsTrigger(bool value);
    Vector2 GetOffset();
    void SetOffset(Vector2 value);
    Bounds GetBounds();
    void SetSharedMaterial(PhysicsMaterial2D* material);
};

class BoxCollider2D : public Collider2D
{
    TARNIX_CLASS(BoxCollider2D, Collider2D)
public:
    Vector2 GetSize();
    void SetSize(Vector2 value);
};

class EdgeCollider2D : public Collider2D
{
    TARNIX_CLASS(EdgeCollider2D, Collider2D)
public:
    void SetPoints(Tarnix::ArrayOf<Vector2>* points);
};

class PolygonCollider2D : public Collider2D
{
    TARNIX_CLASS(PolygonCollider2D, Collider2D)
public:
    void SetPoints(Tarnix::ArrayOf<Vector2>* points);
};

class Rigidbody2D : public Component
{
    TARNIX_CLASS(Rigidbody2D, Component)
public:
    Vector2 GetPosition();
    void SetPosition(Vector2 value);
    // Degrees.
    float GetRotation();
    void SetRotation(float degrees);
    // Reached at the next fixed step.
    void MovePosition(Vector2 position);
    void MoveRotation(float angle);
    Vector2 GetVelocity();
    void SetVelocity(Vector2 value);
    // Degrees per second.
    float GetAngularVelocity();
    void SetAngularVelocity(float value);
    void SetBodyType(RigidbodyType2D value);
    // The body type 1 for true, 0 for false; a null or destroyed body raises
    // NullReferenceException here, before any call.
    void SetIsKinematic(bool value);
};

void RegisterPhysics2DComponents(Tarnix::Image* module);
} // namespace TrelmEngine
