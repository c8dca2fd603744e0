#pragma once
// One particle as a flat record: the script API's Particle value and what the buffer copies out
// for the lights module and the renderer. The layout is shared with managed code.

#include <cstddef>
#include <cstdint>

enum ParticleRecordFlags : uint32_t
{
    kParticleRecordSize3D = 1u << 0,
    kParticleRecordRotation3D = 1u << 1,
    kParticleRecordMeshIndex = 1u << 2
};

struct ParticleRecord
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];
    float birthVelocity[3];       // 0 without the buffer's stream
    float axisOfRotation[3];      // (0, 1, 0) without the buffer's stream
    float rotation[3];            // radians; x and y 0 without 3-D rotation
    float angularVelocity[3];     // radians per second
    float startSize[3];           // y and z equal x without 3-D size
    uint32_t color;               // RGBA8, r in the low byte
    uint32_t randomSeed;
    float remainingLifetime;      // seconds
    float startLifetime;          // seconds
    int32_t meshIndex;            // -1 without the buffer's stream
    float emitAccumulators[2];
    uint32_t flags;               // ParticleRecordFlags
};

static_assert(sizeof(ParticleRecord) == 128, "the managed Particle is 128 bytes");
static_assert(offsetof(ParticleRecord, rotation) == 60 && offsetof(ParticleRecord, angularVelocity) == 72, "managed rotation fields");
static_assert(offsetof(ParticleRecord, startSize) == 84 && offsetof(ParticleRecord, color) == 96, "managed size and colour");
static_assert(offsetof(ParticleRecord, remainingLifetime) == 104 && offsetof(ParticleRecord, startLifetime) == 108, "managed lifetimes");
static_assert(offsetof(ParticleRecord, flags) == 124, "managed flags");

// A scripted emission's record: the particle followed by one flag byte per field, in this order;
// a flag that is not 0 keeps the particle's value, 0 takes the system's start value.
struct ParticleEmitParams
{
    ParticleRecord particle;
    uint8_t positionSet;
    uint8_t velocitySet;
    uint8_t axisOfRotationSet;
    uint8_t rotationSet;
    uint8_t rotationalSpeedSet;
    uint8_t startSizeSet;
    uint8_t startColorSet;
    uint8_t randomSeedSet;
    uint8_t startLifetimeSet;
    uint8_t meshIndexSet;
    uint8_t applyShapeToPosition;
};

static_assert(offsetof(ParticleEmitParams, positionSet) == 128 && offsetof(ParticleEmitParams, applyShapeToPosition) == 138,
              "the managed EmitParams: the particle, then eleven flag bytes");
