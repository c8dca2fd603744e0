#pragma once
// What the particle system hands the physics modules' particle queries and what it gets back:
// particles in groups of four (one lane each, structure of arrays), the collision module's
// parameters, the first hit of each particle and the forces its hits put on bodies. The 2-D
// queries are IPhysics2D's CollideParticles, TestParticleTriggers and ApplyParticleForces.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Four particles' step: lane k of every vector is particle k. A lane whose index is at or past
// the caller's count limit is a spare entry.
struct alignas(16) ParticleSweepGroup
{
    int32_t index[4];
    float startX[4];
    float startY[4];
    float startZ[4];
    float endX[4];
    float endY[4];
    float endZ[4];
    float radius[4];
};
static_assert(sizeof(ParticleSweepGroup) == 8 * 16, "eight four-lane vectors");

// A trigger test's group: the step and a result per particle, set to 1 when the particle meets
// one of the colliders (never cleared by the test).
struct alignas(16) ParticleTriggerGroup
{
    ParticleSweepGroup sweep;
    int32_t inside[4];
};
static_assert(sizeof(ParticleTriggerGroup) == 9 * 16, "nine four-lane vectors");

// The collision module's settings a query reads.
struct ParticleCollisionParameters
{
    int32_t collidesWith = -1;           // layer mask
    int32_t maxCollisionShapes = 256;    // candidates a query considers at most
    float colliderForce = 0.0f;          // pushed onto dynamic bodies when above 0
    bool collidesWithDynamic = true;
    bool multiplyColliderForceByParticleSize = false;   // times pi r^2
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByCollisionAngle = true;  // times how head-on the hit is
};

// A particle's first hit in its step.
struct ParticleCollisionRecord
{
    int32_t particleIndex;
    Vector3f start;
    // The unit travel in x and y (z 0); zero for a particle that moved at most 1e-5.
    Vector3f direction;
    // From the collider towards the particle, z 0.
    Vector3f normal;
    // The centre at the time of impact, pushed out of the collider; z the particle's.
    Vector3f position;
    int32_t colliderInstanceID;
    // The collider's attached body, else the collider.
    int32_t bodyInstanceID;
};

// A push on the body a particle hit: force at point (world units, z 0). The body is held by its
// instance ID, so one destroyed before the forces apply is skipped.
struct ParticleForceRecord
{
    Vector3f force;
    Vector3f point;
    int32_t bodyInstanceID;
};
