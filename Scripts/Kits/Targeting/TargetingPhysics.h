#pragma once
// What the kit asks of 3-D physics: the detection area's collider and rigid body, the projectile's
// sleep test, the other side of a collision message and the line cast. The kit's
// registration installs them over the engine's 3-D physics, tests install doubles.
// Not installed: no collider or body is made or found, a collision names no object, and every
// line is clear. Main thread.
#include <cstdint>

namespace Tarnix
{
class Object;
}

namespace TrelmEngine
{
class Component;
class GameObject;
class Transform;
struct Vector3;
} // namespace TrelmEngine

namespace Targeting
{
// The tracker's areaShape values, and the shape of a collider.
enum class ColliderShape : int32_t
{
    Capsule = 0,
    Box = 1,
    Sphere = 2,
    Other = -1,
};

struct PhysicsCalls
{
    // The first collider on the object, or null.
    TrelmEngine::Component* (*getCollider)(TrelmEngine::GameObject* object);
    ColliderShape (*shapeOf)(TrelmEngine::Component* collider);
    // A new collider of the shape (capsule, box or sphere) on the object.
    TrelmEngine::Component* (*addCollider)(TrelmEngine::GameObject* object, ColliderShape shape);
    bool (*isTrigger)(TrelmEngine::Component* collider);
    void (*setTrigger)(TrelmEngine::Component* collider, bool trigger);
    void (*setSphereRadius)(TrelmEngine::Component* collider, float radius);
    void (*setBoxSize)(TrelmEngine::Component* collider, const TrelmEngine::Vector3& size);
    void (*setCapsuleSize)(TrelmEngine::Component* collider, float radius, float height);
    // The object's rigid body, or null; a new one on the object.
    TrelmEngine::Component* (*getRigidbody)(TrelmEngine::GameObject* object);
    TrelmEngine::Component* (*addRigidbody)(TrelmEngine::GameObject* object);
    void (*setKinematic)(TrelmEngine::Component* body, bool kinematic);
    bool (*isSleeping)(TrelmEngine::Component* body);
    // The other object of a collision message: its body's transform when it has one, else its
    // collider's; null when the argument is no collision.
    TrelmEngine::Transform* (*collisionOther)(Tarnix::Object* collision);
    // Whether the segment hits a collider on the layers of the mask.
    bool (*linecast)(const TrelmEngine::Vector3& from, const TrelmEngine::Vector3& to, int32_t layerMask);
};

void SetPhysicsCalls(const PhysicsCalls* calls);
// Null when not installed.
const PhysicsCalls* GetPhysicsCalls();

// The seam's calls with the not-installed answers.
namespace Physics
{
TrelmEngine::Component* GetCollider(TrelmEngine::GameObject* object);
ColliderShape ShapeOf(TrelmEngine::Component* collider);
TrelmEngine::Component* AddCollider(TrelmEngine::GameObject* object, ColliderShape shape);
bool IsTrigger(TrelmEngine::Component* collider);
void SetTrigger(TrelmEngine::Component* collider, bool trigger);
// The object's rigid body, added when it has none (null when not installed).
TrelmEngine::Component* RequireRigidbody(TrelmEngine::GameObject* object);
TrelmEngine::Component* GetRigidbody(TrelmEngine::GameObject* object);
void SetKinematic(TrelmEngine::Component* body, bool kinematic);
bool IsSleeping(TrelmEngine::Component* body);
TrelmEngine::Transform* CollisionOther(Tarnix::Object* collision);
bool Linecast(const TrelmEngine::Vector3& from, const TrelmEngine::Vector3& to, int32_t layerMask);
} // namespace Physics
} // namespace Targeting
