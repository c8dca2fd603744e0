#pragma once
// IPhysics2D: what the engine asks of the 2-D physics module through its interface slot
// (GetIPhysics2D; null when the module is left out). Scene handles: 0 is the default scene, -1
// none; a handle that names no scene acts as an empty scene. Main thread.

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Object;
}
template<typename T>
class dynamic_array;
class Collider2D;
class GameObject;
class Object;
class PhysicsManager2D;
class Rigidbody2D;
struct ParticleCollisionParameters;
struct ParticleCollisionRecord;
struct ParticleForceRecord;
struct ParticleSweepGroup;
struct ParticleTriggerGroup;
struct RaycastHit2D;
struct Vector2f;
struct Vector3f;

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // One fixed step of the default scene, by the fixed delta time, when auto-simulation is on.
    virtual void FixedUpdate() = 0;
    // Once per frame: the poses between fixed steps.
    virtual void Update() = 0;
    // The script's Collision2D of a 2-D collision message, from the snapshot the message carries
    // (a ContactPairRecord with its receiver set); null without the script classes.
    virtual Tarnix::Object* CreateCollision2D(const void* snapshot) = 0;
    // The first hit of a 3-D ray (origin, direction) against the scene's 2-D colliders at their
    // depths, through the layers of layerMask; true when *hit was written.
    virtual bool GetRayIntersection(int32_t handle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2D* hit,
                                    float distance) = 0;
    // Particles against the scene's 2-D colliders (Runtime/Interfaces/ParticleWorldQueries.h):
    // for each particle of the groups (lane k moved over stepTimes[k] seconds; lanes whose index
    // is at or past particleCountLimit are spares) the first collider it hits appends a collision
    // record and, in play mode, a hit on a dynamic body a force record. Nothing for an empty
    // scene. The world is only read.
    virtual void CollideParticles(int32_t handle, const float stepTimes[4], const ParticleSweepGroup* groups, size_t groupCount, int32_t particleCountLimit,
                                  const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                                  dynamic_array<ParticleForceRecord>& forces) = 0;
    // Sets the result of each particle whose step starts inside or crosses one of the colliders
    // (trigger colliders are passed over); results already set stay.
    virtual void TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const* colliders, int32_t colliderCount) = 0;
    // The game object of the hit collider's attached rigid body, else the collider's own; null
    // when the collider cannot be found.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) const = 0;
    // The forces CollideParticles recorded, onto the bodies still there (woken), after the
    // particle jobs.
    virtual void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) = 0;
    // The body's linear velocity; (0, 0) without a body.
    virtual Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) const = 0;
    virtual bool IsRigidbodyKinematic(const Rigidbody2D& body) const = 0;
    // Applies transform changes to the bodies when the settings ask for it.
    virtual void AutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    virtual bool GetAutoSyncTransforms() const = 0;
    // A new 2-D physics scene's handle; handles are never reused.
    virtual int32_t CreatePhysicsScene() = 0;
    // A handle that names no scene is ignored.
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t handle) const = 0;
    virtual int32_t GetDefaultPhysicsScene() const = 0;
    // The handle of the scene that holds the object's transform; 0 when it is in no scene.
    virtual int32_t GetPhysicsSceneHandle(const Object& object) const = 0;
    virtual PhysicsManager2D* AsPhysicsManager2D() = 0;
};
