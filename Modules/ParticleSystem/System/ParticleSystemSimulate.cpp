// Advancing a system by a given time at once, outside the frame: the catch-up of culling, the
// scripted simulate and prewarm. Only the window of the longest lifetime is simulated particle
// by particle; the time before it only advances the emission state.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/System/ParticleSystemSimulate"

void ParticleSystem::SimulateStep(uint32_t flags, float t)
{
    ParticleSystemUpdateContext context(*this, *m_ReadOnlyState, *m_State, m_State->playState == kPlayStatePlaying ? t : 0.0f,
                                        ParticleSystemStepTimes::FromTimeManager());
    UpdateTransformFrame();
    PrepareUpdate(context);
    Update(context, flags, 0);
    EndUpdate();
}

void ParticleSystem::Simulate(uint32_t flags, float t)
{
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    const uint32_t fixed = flags & kSimulateFixedSteps;
    if ((flags & kSimulateRestart) == 0)
    {
        state.playState = kPlayStatePlaying;
        SimulateStep(fixed, t);
    }
    else
    {
        ReseedModules();
        StopEmitting(false, GetEngineTime());
        Play(false);
        // A looping system with a time simulates its window and then t; otherwise t is the
        // time left after the start delay.
        const bool direct = !m_ReadOnlyState->looping || t == 0.0f;
        float u = 0.0f;
        if (direct)
        {
            u = t;
            if (m_State->playbackTime == 0.0f)
            {
                const float delay = std::min(m_State->startDelayLeft, t);
                m_State->startDelayLeft -= delay;
                u = t - delay;
            }
        }
        float window = 0.0f;
        if (!Prewarm(window, u))
        {
            StopEmitting(false, GetEngineTime());
            return;
        }
        SimulateStep(fixed | (m_State->isProcedural && !m_State->proceduralBlocked ? kUpdateProcedural : 0), window);
        if (!direct)
            SimulateStep(fixed, t);
    }
    m_State->playState = kPlayStatePaused;
    m_State->needRestart = false;
    RemoveFromManager();
}

bool ParticleSystem::Prewarm(float& window, float t)
{
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const ParticleSystemModules& modules = *m_Modules;
    // The fixed step the window is simulated in; never 0, or the skip would not advance.
    float fixed = GetStepTime(ParticleSystemStepTimes::FromTimeManager(), true, settings.useUnscaledTime, 0.0f);
    if (!(fixed > 0.0f))
        fixed = 0.02f;
    const float lifetime = GetCurveRange(modules.initial.startLifetime).y;
    const float duration = settings.lengthInSec;
    if (!settings.looping && lifetime + duration < t)
        return false;

    // Sub-emitter chains lengthen the window once sub-emitters are built.
    const float kept = lifetime;
    const float r = std::fmod(t, fixed);
    window = r + kept;
    float skipped = t - kept - r;
    if (!settings.prewarm)
    {
        window = std::min(window, t);
        skipped = std::max(skipped, 0.0f);
    }
    window /= std::max(settings.simulationSpeed, 0.001f);

    float sign = 1.0f;
    float start = skipped;
    if (skipped < 0.0f)
    {
        sign = -1.0f;
        start = skipped + duration * std::ceil(-skipped / duration);
    }
    state.playbackTime = std::fmod(start, duration);
    const float end = std::fabs(skipped) + start;
    if (!(start + fixed > start) || !(end + fixed > end))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(),
                           "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.");
        return false;
    }

    // The skipped time in fixed steps: only the emission state moves.
    ParticleSystemEmissionState scratch;
    scratch.Restart(settings.randomSeed);
    if (modules.emission.enabled)
        for (float a = start; a + 0.0001f < end; a += fixed)
        {
            const float from = std::fmod(a, duration);
            const float to = std::fmod(a + fixed, duration);
            EmissionModule::EmitOverDistance(scratch, modules.emission.data, Vector3f(0.0f, 0.0f, 0.0f), to, fixed, duration);
            uint32_t rateCount = 0;
            EmissionModule::EmitOverTime(scratch, modules.emission.data, from, to, duration, rateCount);
        }
    const float carry = scratch.carry;
    state.emissionState.carry = (sign > 0.0f ? carry : 1.0f - carry) + 0.0001f;
    return true;
}
