#pragma once
// One contact of a particle for the scripts' "OnParticleCollision", in world space.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct ParticleCollisionEvent
{
    Vector3f intersection;  // where the particle's centre touched
    Vector3f normal;
    Vector3f velocity;      // the particle's before the hit
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;  // the collider's body, else the collider
};
