#pragma once
// The 3-D physics components' script wrappers: Collider (a component with its own enabled state)
// with the box, sphere and capsule colliders, and PhysicMaterial (a wrapper only, for
// sharedMaterial). No managed fields: every member forwards to its internal call, which raises
// NullReferenceException for a null or destroyed receiver. Vectors and bounds travel by address.
// Main thread.
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Physics/PhysicsValues.h"

namespace TrelmEngine
{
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

class CapsuleCollider : public Collider
{
    TARNIX_CLASS(CapsuleCollider, Collider)
public:
    void SetRadius(float value);
    void SetHeight(float value);
};

void RegisterPhysicsComponents(Tarnix::Image* module);
// Collider.Raycast, once RaycastHit is registered (whose collider member names Collider).
void RegisterColliderRaycast();
} // namespace TrelmEngine
