#pragma once
// What one simulation pass of one system works on: the system, its settings and state, the step,
// and the time values of the frame it was made in (taken on the main thread, so a job reads no
// manager). Made per pass (the frame's job, a simulate call) and destroyed when the pass ends;
// the frame's context is refilled every frame, its gathered force sources released after its job.

#include "Modules/ParticleSystem/Modules/CollisionPlanes.h"
#include "Modules/ParticleSystem/Modules/ExternalForceSources.h"
#include "Modules/ParticleSystem/Modules/TriggerColliders.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"

#include <cstdint>

class IPhysics2D;
class ParticleSystem;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

// The time manager's values a pass steps with.
struct ParticleSystemStepTimes
{
    bool worldPlaying = false;
    float fixedDeltaTime = 0.02f;
    float unscaledFixedDeltaTime = 0.02f;
    float maximumParticleDeltaTime = 0.03f;
    double now = 0.0;  // the engine time of the frame, seconds

    // From the time manager, or the defaults above without one.
    static ParticleSystemStepTimes FromTimeManager();
};

class ParticleSystemUpdateContext
{
public:
    ParticleSystemUpdateContext(ParticleSystem& system, ParticleSystemReadOnlyState& readOnly, ParticleSystemState& state, float step,
                                const ParticleSystemStepTimes& times);
    // Refills a context for a new pass of the same system.
    void Begin(float inStep, const ParticleSystemStepTimes& inTimes)
    {
        step = inStep;
        times = inTimes;
    }
    ParticleSystemUpdateContext(const ParticleSystemUpdateContext&) = delete;
    ParticleSystemUpdateContext& operator=(const ParticleSystemUpdateContext&) = delete;

    ParticleSystem* system;
    ParticleSystemReadOnlyState* readOnly;
    ParticleSystemState* state;
    float step;  // seconds
    ParticleSystemStepTimes times;
    // Gathered on the main thread before the pass when the external-forces module is on.
    ExternalForceSources forces;
    // Gathered on the main thread before the pass for a planes-type collision module.
    CollisionPlanes collisionPlanes;
    // A world-type collision module's 2-D physics and scene (none in 3-D mode), found on the main
    // thread; the pushes its hits put on bodies, applied on the main thread after the pass.
    IPhysics2D* collisionPhysics2D = nullptr;
    int32_t collisionWorldHandle = -1;
    dynamic_array<ParticleForceRecord> collisionForces;
    // The trigger module's colliders and the 2-D module that tests them, found on the main thread.
    TriggerColliders triggerColliders;
    IPhysics2D* triggerPhysics2D = nullptr;
};
