/*
 * Snapshots the frame's time values and sets up the context a simulation pass reads them from,
 * with empty gathered lists until they are filled before the pass.
 */
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Input/TimeManager.h"

ParticleSystemStepTimes ParticleSystemStepTimes::FromTimeManager()
{
    ParticleSystemStepTimes times;
    times.worldPlaying = Object::IsWorldPlaying();
    times.fixedDeltaTime = times.unscaledFixedDeltaTime = GetTimeSource().GetFixedDeltaTime();
    times.now = GetTimeSource().GetCurTime();
    // Without a manager only the maximum particle step keeps its default of 0.03; the values above
    // come from the time source either way.
    if (const TimeManager* manager = GetTimeManagerPtr())
    {
        const float scale = manager->GetTimeScale();
        // A fixed step of 0.02 at scale 0.5 gives 0.04 unscaled; at scale 0 the division is
        // skipped and the unscaled step stays equal to the fixed one.
        if (scale > 0.0f)
            times.unscaledFixedDeltaTime = times.fixedDeltaTime / scale;
        times.maximumParticleDeltaTime = manager->GetMaximumParticleDeltaTime();
    }
    return times;
}

// Keeps only the addresses of the system, settings and state, so all three must outlive the
// context.
ParticleSystemUpdateContext::ParticleSystemUpdateContext(ParticleSystem& inSystem, ParticleSystemReadOnlyState& inReadOnly, ParticleSystemState& inState,
                                                         float inStep, const ParticleSystemStepTimes& inTimes)
    : system(&inSystem), readOnly(&inReadOnly), state(&inState), step(inStep), times(inTimes), forces(kMemParticles), collisionPlanes(kMemParticles), collisionForces(kMemParticles), triggerColliders(kMemParticles), subEmitters(kMemParticles)
{
}

void ParticleSystemUpdateContext::ClearSubEmitters()
{
    subEmitters.clear();
    // The ranges index into the list just emptied, so a stale count would send readers of
    // GetSubEmitters past its end.
    for (int type = 0; type < 5; ++type)
        subEmitterStart[type] = subEmitterCount[type] = 0;
}
