#pragma once
// PhysicsQuery: ray casts and overlaps on a physics scene for scripts and modules. Every query
// looks its scene handle up first (none: the empty answer, no kit call), applies pending
// transform changes when the project syncs them automatically, then asks the kit with the
// layer mask and trigger rule. All-hit answers come in kit order, unsorted. A max distance of
// +infinity is the largest finite float. Main thread.

#include "Runtime/Interfaces/IRaycast.h"

#include <cstdint>

class Collider;
class Quaternionf;
namespace PhysicsKit
{
struct OverlapHit;
}

// Receives every shape the overlap box touches, whatever its layer or trigger flag.
class OverlapCollector
{
public:
    virtual ~OverlapCollector() {}
    virtual void Collect(Collider& collider, const PhysicsKit::OverlapHit& hit) = 0;
};

namespace PhysicsQuery
{
constexpr float kMaximumSphereRadius = 1.5811388e16f;

bool RaycastTest(int32_t scene, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction);
bool Raycast(int32_t scene, const Ray& ray, float maxDistance, RaycastHit& hit, int32_t layerMask, int32_t triggerInteraction);
// Appends to hits.
void RaycastAll(int32_t scene, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits);
// At most capacity hits into hits; answers the count. 0 for capacity 0, without a kit call.
int32_t RaycastNonAlloc(int32_t scene, const Ray& ray, RaycastHit* hits, int32_t capacity, float maxDistance, int32_t layerMask, int32_t triggerInteraction);
// Appends the colliders; the radius is at most kMaximumSphereRadius.
void OverlapSphere(int32_t scene, const Vector3f& center, float radius, int32_t layerMask, int32_t triggerInteraction, dynamic_array<Collider*>& colliders);
bool OverlapBox(int32_t scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
    int32_t triggerInteraction, OverlapCollector& collector);
}

// The module's IRaycast, published by the manager's class start-up.
class PhysXRaycast final : public IRaycast
{
public:
    bool Raycast(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) const override;
    // PhysicsParticleQueries.cpp
    void ParticleWorldCollision(int32_t scene, const float timeFactors[4], const ParticleSweepGroup* groups, size_t groupCount,
        int32_t particleCountLimit, const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
        dynamic_array<ParticleForceRecord>& forces) override;
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) override;
    void TestParticlesAgainstColliders(ParticleTriggerGroup* groups, size_t groupCount, Collider* const* colliders, int32_t colliderCount) override;
};
