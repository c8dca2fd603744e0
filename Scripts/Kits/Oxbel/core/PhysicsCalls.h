#pragma once
// The kit's seam to 3-D physics: the calls its widgets and panels make on an object's 3-D
// collider and rigid body. InstallPhysicsBinding fills it over the engine's colliders, rigid
// bodies and scene queries (RegisterOxbelScripts installs it); tests install doubles. Not
// installed: no 3-D collider or body is found or made, widgets fit only their 2-D boxes and rays
// hit nothing. Main thread.
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
class Component;
class GameObject;
} // namespace TrelmEngine

namespace Oxbel
{
// One hit of a 3-D ray: the collider hit (none: no hit), the world point and normal, the
// distance along the ray.
struct PhysicsHit
{
    TARNIX_VALUE_TYPE(PhysicsHit)
    TrelmEngine::Component* collider;
    TrelmEngine::Vector3 point;
    TrelmEngine::Vector3 normal;
    float distance;
};

struct PhysicsCalls
{
    // The object's first 3-D collider of any kind; none without one.
    TrelmEngine::Component* (*colliderOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    bool (*isBox)(TrelmEngine::Component* collider) = nullptr;
    TrelmEngine::Vector3 (*boxCenter)(TrelmEngine::Component* box) = nullptr;
    void (*setBoxCenter)(TrelmEngine::Component* box, TrelmEngine::Vector3 center) = nullptr;
    TrelmEngine::Vector3 (*boxSize)(TrelmEngine::Component* box) = nullptr;
    void (*setBoxSize)(TrelmEngine::Component* box, TrelmEngine::Vector3 size) = nullptr;
    // A new box collider on the object; then its trigger flag.
    TrelmEngine::Component* (*addBox)(TrelmEngine::GameObject* gameObject) = nullptr;
    void (*setTrigger)(TrelmEngine::Component* collider, bool trigger) = nullptr;
    // The object's rigid body (none without one), a new one, and its two flags.
    TrelmEngine::Component* (*rigidbodyOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    TrelmEngine::Component* (*addRigidbody)(TrelmEngine::GameObject* gameObject) = nullptr;
    void (*setKinematic)(TrelmEngine::Component* body, bool kinematic) = nullptr;
    void (*setUseGravity)(TrelmEngine::Component* body, bool useGravity) = nullptr;
    // Whether the collider takes part in queries.
    bool (*colliderEnabled)(TrelmEngine::Component* collider) = nullptr;
    void (*setColliderEnabled)(TrelmEngine::Component* collider, bool enabled) = nullptr;
    // The nearest hit within length on the mask's layers, trigger colliders ignored.
    bool (*raycast)(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hit) = nullptr;
    // Up to capacity hits within length on the mask's layers, triggers included; the count.
    int32_t (*raycastAll)(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hits, int32_t capacity) = nullptr;
};

PhysicsCalls& GetPhysicsCalls();
// The calls over the engine's 3-D colliders, rigid bodies and scene queries.
void InstallPhysicsBinding();
// The object's 3-D box collider through the seam; none when it has none or nothing is installed.
TrelmEngine::Component* BoxColliderOf(TrelmEngine::GameObject* gameObject);
// A new trigger box on the object; none when the seam cannot make one.
TrelmEngine::Component* AddTriggerBox(TrelmEngine::GameObject* gameObject);
// The object's rigid body; none without one or without the seam.
TrelmEngine::Component* RigidbodyOf(TrelmEngine::GameObject* gameObject);
// A new kinematic body without gravity; none when the seam cannot make one.
TrelmEngine::Component* AddKinematicBody(TrelmEngine::GameObject* gameObject);
// The object's 3-D collider of any kind; none without one or without the seam.
TrelmEngine::Component* ColliderOf(TrelmEngine::GameObject* gameObject);
bool ColliderEnabled(TrelmEngine::Component* collider);
void SetColliderEnabled(TrelmEngine::Component* collider, bool enabled);
// The rays through the seam: nothing hit while it is not installed.
bool Raycast(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hit);
int32_t RaycastAll(TrelmEngine::Ray ray, float length, int32_t layerMask, PhysicsHit* hits, int32_t capacity);
} // namespace Oxbel
