/*
 * Answers particle collision and trigger queries by plain arithmetic on the sweeps, so particle
 * code can be tested without a physics scene. Constructing the object installs it, and the code
 * under test then reaches it through the interface. Tests place the wall and the trigger plane
 * through the public fields and read the call counters and last arguments from the same object.
 */
#pragma once
// Test double: a 2-D physics module in the interface slot while it lives, with one wall the
// particle queries hit and a trigger half-space its trigger tests flag.

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A world of one wall at z = wallZ facing -z: every sweep moving +z that reaches it hits it.
class FakeWorld2D : public IPhysics2D
{
public:
    FakeWorld2D() { SetIPhysics2D(this); }
    // Leaves the slot empty instead of restoring an earlier occupant, so two of these should not
    // be alive at once.
    ~FakeWorld2D() override { SetIPhysics2D(nullptr); }

    void CollideParticles(int32_t handle, const float[4], const ParticleSweepGroup* groups, size_t groupCount, int32_t limit,
                          const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                          dynamic_array<ParticleForceRecord>& forces) override
    {
        ++queries;
        lastHandle = handle;
        lastDynamic = parameters.collidesWithDynamic;
        for (size_t g = 0; g < groupCount; ++g)
            for (int k = 0; k < 4; ++k)
            {
                const ParticleSweepGroup& s = groups[g];
                // Groups always have four lanes, and those at or past the limit are padding. With
                // indices 4 to 7 and a limit of 6, the last two lanes are neither counted nor
                // tested.
                if (s.index[k] >= limit)
                    continue;
                ++queried;
                // A hit needs motion towards +z, a start in front of the wall and an end whose
                // radius touches it. With wallZ 1 and radius 0.25, a sweep from 0.5 to 0.8 hits,
                // since 1.05 reaches the wall, but one ending at 0.7 misses.
                if (s.endZ[k] <= s.startZ[k] || s.endZ[k] + s.radius[k] < wallZ || s.startZ[k] >= wallZ)
                    continue;
                const Vector3f start(s.startX[k], s.startY[k], s.startZ[k]);
                ParticleCollisionRecord r;
                r.particleIndex = s.index[k];
                r.start = start;
                r.direction = Vector3f(0.0f, 0.0f, 1.0f);
                r.normal = Vector3f(0.0f, 0.0f, -1.0f);
                // The centre stops one radius short of the wall, at 0.75 in that example. x and y
                // are those of the start, not interpolated along the sweep.
                r.position = Vector3f(s.startX[k], s.startY[k], wallZ - s.radius[k]);
                r.colliderInstanceID = 71;
                r.bodyInstanceID = 72;
                collisions.push_back(r);
                // One force per collision, pushed in the same order, with the same body ID as the
                // collision record.
                forces.push_back(ParticleForceRecord{Vector3f(0.0f, 0.0f, parameters.colliderForce), r.position, 72});
            }
    }
    // Counts force records, not calls.
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) override { applied += forces.size(); }
    // A fixed handle that differs from lastHandle's initial -1, so a test can tell whether it was
    // passed on.
    int32_t GetPhysicsSceneHandle(const Object&) const override { return 3; }

    void FixedUpdate() override {}
    void Update() override {}
    Tarnix::Object* CreateCollision2D(const void*) override { return nullptr; }
    bool GetRayIntersection(int32_t, const Vector3f&, const Vector3f&, int32_t, RaycastHit2D*, float) override { return false; }
    // Every particle whose step ends at x >= triggerX is inside, when given colliders.
    void TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const*, int32_t colliderCount) override
    {
        // Counted even when there are no colliders, in which case no lane is flagged. Flags are
        // only ever set to 1 here, so the caller has to clear them beforehand.
        ++triggerTests;
        triggerColliders = colliderCount;
        for (size_t g = 0; g < groupCount && colliderCount > 0; ++g)
            for (int k = 0; k < 4; ++k)
                if (groups[g].sweep.endX[k] >= triggerX)
                    groups[g].inside[k] = 1;
    }
    GameObject* GetHitGameObject(const RaycastHit2D&) const override { return nullptr; }
    Vector2f GetRigidbodyVelocity(const Rigidbody2D&) const override { return Vector2f(0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Rigidbody2D&) const override { return false; }
    void AutoSyncTransforms() override { ++syncs; }
    void SetAutoSyncTransforms(bool) override {}
    bool GetAutoSyncTransforms() const override { return true; }
    int32_t CreatePhysicsScene() override { return 0; }
    void DestroyPhysicsScene(int32_t) override {}
    bool IsDefaultPhysicsScene(int32_t) const override { return true; }
    int32_t GetDefaultPhysicsScene() const override { return 0; }
    PhysicsManager2D* AsPhysicsManager2D() override { return nullptr; }

    float wallZ = 1.0f;
    float triggerX = 0.0f;
    int triggerTests = 0;
    int32_t triggerColliders = 0;
    int queries = 0;
    size_t queried = 0;
    size_t applied = 0;
    int syncs = 0;
    int32_t lastHandle = -1;
    bool lastDynamic = false;
};
