#pragma once
// IRaycast: the 3-D physics module's ray casts and particle queries for other modules (camera
// mouse events, particles), through
// the interface slot (GetIRaycast; null without the module). Main thread.

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider;
class GameObject;

// One ray hit (44 bytes, as scripts read it).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID; // 0xFFFFFFFF for every shape but a triangle mesh
    float distance;
    float uv[2];
    int32_t collider; // the collider's instance ID
};
static_assert(sizeof(RaycastHit) == 44, "RaycastHit is read by scripts as 44 bytes");

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The closest hit within maxDistance (+infinity allowed) on the scene's layers in mask;
    // triggerInteraction 0 the project setting, 1 no triggers, 2 triggers. ray.direction unit.
    virtual bool Raycast(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float maxDistance) = 0;
    // Appends every hit, unsorted.
    virtual void RaycastAll(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    // The game object of the hit's collider; null when it is gone.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) const = 0;

    // Particles against the scene's colliders (Runtime/Interfaces/ParticleWorldQueries.h): lane k
    // of each group moved over timeFactors[k] seconds (lanes at or past particleCountLimit are
    // spares). The nearest non-trigger collider a particle's sphere meets appends a collision
    // record and, in play mode, a hit on a dynamic body a force record. One box overlap finds at
    // most maxCollisionShapes candidates for all. The world is only read.
    virtual void ParticleWorldCollision(int32_t scene, const float timeFactors[4], const ParticleSweepGroup* groups, size_t groupCount,
        int32_t particleCountLimit, const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
        dynamic_array<ParticleForceRecord>& forces) = 0;
    // The recorded forces onto the bodies still there, at their points.
    virtual void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) = 0;
    // For each group some lane of which may reach one of the active colliders, each lane's
    // result: 1 when its sphere's step meets one, else 0; other groups keep theirs.
    virtual void TestParticlesAgainstColliders(ParticleTriggerGroup* groups, size_t groupCount, Collider* const* colliders, int32_t colliderCount) = 0;
};
