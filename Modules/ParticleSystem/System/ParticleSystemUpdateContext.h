#pragma once
// What one simulation pass of one system works on: the system, its settings and state, the step,
// and the time values of the frame it was made in (taken on the main thread, so a job reads no
// manager). Made per pass (the frame's job, a simulate call) and destroyed when the pass ends;
// the frame's context is refilled every frame, its gathered force sources released after its job.

#include "Modules/ParticleSystem/Modules/CollisionPlanes.h"
#include "Modules/ParticleSystem/Modules/ExternalForceSources.h"
#include "Modules/ParticleSystem/Modules/TriggerColliders.h"
#include "Runtime/Interfaces/ParticleWorldQueries.h"
#include "Runtime/Math/Random.h"

#include <cstddef>
#include <cstdint>

class IPhysics2D;
class IRaycast;
class ParticleSystem;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ParticleSystemUpdateContext;

// One sub-emitter of one update: its entry's inherited-property bits and probability, its
// system, and that system's context of the frame when its own job runs after this one's (null
// otherwise: an emission into it then makes a context of its own).
struct SubEmitterRecord
{
    int32_t properties;
    float emitProbability;
    ParticleSystem* system;
    ParticleSystemUpdateContext* pending;
};
static_assert(sizeof(SubEmitterRecord) == 24, "a sub-emitter record is 24 bytes");

// What one parent particle carries into one firing: the carried part of a particle not yet
// emitted (birth only) and the generator the counts draw from.
struct SubEmitterEmitRecord
{
    uint32_t word = 0;
    float fraction = 0.0f;
    Random random;
};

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
    // A world-type collision module's 2-D physics or 3-D queries and the system's scene of that
    // kind, found on the main thread; the pushes its hits put on bodies, applied on the main
    // thread after the pass.
    IPhysics2D* collisionPhysics2D = nullptr;
    IRaycast* collisionRaycast = nullptr;
    int32_t collisionWorldHandle = -1;
    dynamic_array<ParticleForceRecord> collisionForces;
    // The system's renderer draws meshes (read on the main thread): the lights measure 3-D
    // sizes as volumes.
    bool rendersMeshes = false;
    // The trigger module's colliders and the 2-D module that tests them, found on the main thread.
    TriggerColliders triggerColliders;
    IPhysics2D* triggerPhysics2D = nullptr;
    // The sub-emitters of the pass, grouped by type (birth, collision, death, trigger, manual),
    // gathered on the main thread (ParticleSystem::PrepareSubEmitters); empty without the module.
    dynamic_array<SubEmitterRecord> subEmitters;
    size_t subEmitterStart[5] = {0, 0, 0, 0, 0};
    size_t subEmitterCount[5] = {0, 0, 0, 0, 0};
    // Added to a parent particle's seed to seed its firings: the first word of the system's
    // emission generator when the sub-emitters were gathered.
    uint32_t subEmitterSeed = 0;

    const SubEmitterRecord* GetSubEmitters(int type) const { return subEmitters.data() + subEmitterStart[type]; }
    size_t GetSubEmitterCount(int type) const { return subEmitterCount[type]; }
    // No sub-emitters.
    void ClearSubEmitters();
};
