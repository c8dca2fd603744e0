#pragma once
// Particles against one physics scene's 2-D colliders: the first collider each particle of a
// group of four hits in its step (by time of impact, candidates from the world's broad-phase),
// the forces those hits put on dynamic bodies, and trigger tests along the steps. The Box2D
// world is only read, but by ApplyParticleForces. Main thread.
//
// Particle data is outside data for Box2D's own checks: a particle whose positions or radius are
// not finite or pass 1e15 in size is left out of every test, with one warning a call.

#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Collider2D;
class PhysicsScene2D;

namespace ParticleCollisions2D
{
    // Appends one collision record per particle that hits a collider in its step (lane k moved
    // over stepTimes[k] seconds) and, in play mode, a force record per hit on a dynamic body
    // when the parameters' force is above 0. A null or empty scene gives nothing.
    void CollideParticles(PhysicsScene2D* scene, const float stepTimes[4], const ParticleSweepGroup* groups, size_t groupCount, int32_t particleCountLimit,
                          const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                          dynamic_array<ParticleForceRecord>& forces);
    // Each record's force at its point on its body when that still is a dynamic Rigidbody2D
    // with a Box2D body, waking it.
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces);
    // Flags the particles whose step starts inside or crosses one of the colliders (triggers
    // among them are passed over).
    void TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const* colliders, int32_t colliderCount);
}
