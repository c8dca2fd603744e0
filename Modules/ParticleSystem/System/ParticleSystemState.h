#pragma once
// A system's run-time state: never stored, written by the main thread and, while an update job
// runs, by that job alone.

#include "Modules/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleSystemReadOnlyState;

enum ParticleSystemPlayState { kPlayStateStopped, kPlayStatePlaying, kPlayStatePaused };

// The frame the particles live in and the emitter's placement in it.
struct ParticleSystemTransformFrame
{
    Matrix4x4f simulationToWorld = Matrix4x4f::identity;
    Quaternionf emitterRotation = Quaternionf::identity;  // world, unit
    Matrix4x4f emitterMatrix = Matrix4x4f::identity;      // the emitter in the simulation frame
    Matrix4x4f worldToSimulation = Matrix4x4f::identity;  // all zero when singular
    Matrix3x3f emitterRotationMatrix = Matrix3x3f::identity;
    Vector3f previousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f shapeScale = Vector3f(1.0f, 1.0f, 1.0f);    // the hierarchy scale of scaling mode 2
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);  // the scale simulationToWorld carries
    // The emitter's own frame (shape space) in the world, whatever frame the particles live in.
    Matrix4x4f emitterToWorld = Matrix4x4f::identity;
};

struct ParticleSystemRigidbodyVelocity
{
    bool used = false;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
};

// Particles emitted in one step, rebuilt in closed form by the procedural path.
struct ParticleEmissionBatch
{
    float cycleTime;    // seconds into the loop at emission
    float age;          // seconds, advanced by every step
    float carry;        // the emission carry when queued
    float spacing;      // seconds between the spread particles
    int32_t count;
    int64_t spreadCount;
};

struct ParticleSystemState
{
    float pendingTime = 0.0f;        // seconds accumulated, not yet stepped
    float startDelayLeft = 0.0f;     // seconds
    int32_t playState = kPlayStateStopped;
    bool needRestart = true;
    bool emissionStopped = false;
    bool isSubEmitterTarget = false;  // another system emits into this one this frame
    int32_t collisionBudget = 0;
    size_t collisionNextQuery = 0;   // the first particle of the next world query window
    bool isProcedural = true;
    bool proceduralBlocked = false;
    bool transformSettingsChanged = false;
    bool rotation3DRequested = false;
    bool size3DRequested = false;
    bool isCulled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;           // engine seconds
    double stopTime = 0.0;
    int32_t loopCount = 0;
    ParticleSystemTransformFrame frame;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    ParticleSystemRigidbodyVelocity rigidbodyVelocity;
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    float maxScriptedSize = 0.0f;
    float playbackTime = 0.0f;       // seconds inside the current loop
    int32_t ringCursor = 0;
    ParticleSystemEmissionState emissionState;
    dynamic_array<ParticleEmissionBatch> pendingEmissions{kMemParticles};

    // playbackTime += dt; a looping system wraps once when strictly past the duration (and
    // counts the loop), a non-looping one stops at it.
    void AdvanceCycleTime(const ParticleSystemReadOnlyState& settings, float dt);
};
