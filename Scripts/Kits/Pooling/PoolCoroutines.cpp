/*
 * Runs the pools' timed work as coroutines: despawning after a delay or when a sound or particle
 * system ends, preloading, and trimming idle instances. Each New stores what its routine needs,
 * and each MoveNext does one step, returning true with m_Current as the thing to wait for, null
 * meaning the next step, or false at the end. The despawning routines note the instance's
 * generation at creation, so a running timer or watch leaves a later spawn of the same instance
 * alone. Preloading and trimming work on a single prefab's pool and check after each instance that
 * its owner still lives.
 */
#include "Scripts/Kits/Pooling/PoolCoroutines.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <cstdio>

namespace Pooling
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// False for a null or destroyed object as well as for an inactive one, so callers need no check of
// their own.
bool ActiveInHierarchy(TE::GameObject* object)
{
    return IsLive(object) && object->GetActiveInHierarchy();
}

template<class T>
T* NewRoutine()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// The state of a routine that has nothing left to do: its next step ends it.
constexpr int32_t kDone = -1;
} // namespace

// --- DespawnAfterRoutine -----------------------------------------------------------------------

DespawnAfterRoutine* DespawnAfterRoutine::New(SpawnPool* pool, TE::Transform* instance, float seconds, TE::Transform* parent, bool withParent)
{
    auto* routine = NewRoutine<DespawnAfterRoutine>();
    Collector::StoreReference(&routine->m_Pool, pool);
    Collector::StoreReference(&routine->m_Instance, instance);
    // For a dead instance this stays null, and a timer that has to wait then ends at its second
    // step without despawning.
    Collector::StoreReference(&routine->m_Object, IsLive(instance) ? instance->GetGameObject() : nullptr);
    Collector::StoreReference(&routine->m_Parent, parent);
    routine->m_Remaining = seconds;
    // A snapshot to compare with later: the instance may be despawned and spawned again while the
    // timer runs, and the pointer alone would not show it.
    routine->m_Generation = pool->GenerationOf(instance);
    routine->m_WithParent = withParent;
    return routine;
}

void DespawnAfterRoutine::DespawnNow()
{
    // Closed before the pool is called, so any further step ends at once and the instance is not
    // despawned twice.
    m_State = kDone;
    // A separate flag decides this, not a test of m_Parent, so a null parent can still be handed
    // on as the caller's choice.
    if (m_WithParent)
        m_Pool->Despawn(m_Instance, m_Parent);
    else
        m_Pool->Despawn(m_Instance);
}

// The first step takes no time off. With 0.05 s and frames of 0.02 s, the steps see 0.05, 0.03,
// 0.01 and -0.01, and the fourth despawns. Zero or negative seconds despawn in the first step,
// without the checks below.
bool DespawnAfterRoutine::MoveNext()
{
    if (m_State == kDone)
        return false;
    if (m_State == 1)
    {
        // Deactivated, or despawned and spawned again since the timer started: not ours to end.
        if (!ActiveInHierarchy(m_Object) || m_Pool->GenerationOf(m_Instance) != m_Generation)
            return false;
        m_Remaining -= TE::Time::GetDeltaTime();
    }
    if (m_Remaining > 0.0f)
    {
        m_State = 1;
        m_Current = nullptr;
        return true;
    }
    DespawnNow();
    return false;
}

// --- WatchAudioEnd -----------------------------------------------------------------------------

WatchAudioEnd* WatchAudioEnd::New(SpawnPool* pool, TE::AudioSource* source)
{
    auto* routine = NewRoutine<WatchAudioEnd>();
    Collector::StoreReference(&routine->m_Pool, pool);
    Collector::StoreReference(&routine->m_Source, source);
    // The source is used without a check, so the caller must pass a live one.
    Collector::StoreReference(&routine->m_Instance, source->GetTransform());
    routine->m_Generation = pool->GenerationOf(routine->m_Instance);
    return routine;
}

bool WatchAudioEnd::MoveNext()
{
    switch (m_State)
    {
    // Only waits a step, so the source is not polled in the same step in which the watch begins.
    case 0:
        m_State = 1;
        m_Current = nullptr;
        return true;
    case 1:
        // Looked up after that wait; if the instance has died by then, the object is null and the
        // watch ends without a despawn.
        Collector::StoreReference(&m_Object, IsLive(m_Instance) ? m_Instance->GetGameObject() : nullptr);
        m_State = 2;
        [[fallthrough]];
    case 2:
        // Polled at every step while the source plays; the state stays at 2, so the lookup above
        // runs only once.
        if (IsLive(m_Source) && m_Source->GetIsPlaying())
        {
            m_Current = nullptr;
            return true;
        }
        m_State = kDone;
        // An inactive object has already left play, so the watch only stops its source and leaves
        // the pool alone.
        if (!ActiveInHierarchy(m_Object))
        {
            if (IsLive(m_Source))
                m_Source->Stop();
            return false;
        }
        // Despawned by hand and spawned again meanwhile: the new spawn has a watch of its own.
        if (m_Pool->GenerationOf(m_Instance) == m_Generation)
            m_Pool->Despawn(m_Instance);
        return false;
    default:
        return false;
    }
}

// --- WatchParticlesEnd -------------------------------------------------------------------------

WatchParticlesEnd* WatchParticlesEnd::New(SpawnPool* pool, TE::ParticleSystem* system)
{
    auto* routine = NewRoutine<WatchParticlesEnd>();
    Collector::StoreReference(&routine->m_Pool, pool);
    Collector::StoreReference(&routine->m_System, system);
    Collector::StoreReference(&routine->m_Instance, system->GetTransform());
    routine->m_Generation = pool->GenerationOf(routine->m_Instance);
    return routine;
}

bool WatchParticlesEnd::MoveNext()
{
    switch (m_State)
    {
    case 0:
        m_State = 1;
        // A system with a start delay of 1 s is first checked after 1.25 s; checked at once, it
        // could pass for finished before it had emitted anything.
        Collector::StoreReference(&m_Current, TE::WaitForSeconds::New(m_System->GetMain().GetStartDelayMultiplier() + 0.25f));
        return true;
    case 1:
        // Counts from the first check, so the start delay does not use up part of the warning
        // limit.
        m_Elapsed = 0.0f;
        Collector::StoreReference(&m_Object, IsLive(m_Instance) ? m_Instance->GetGameObject() : nullptr);
        m_State = 2;
        [[fallthrough]];
    case 2:
        if (IsLive(m_System) && m_System->IsAlive(true) && ActiveInHierarchy(m_Object))
        {
            m_Elapsed += TE::Time::GetDeltaTime();
            // Passing the limit does not end the watch; the step goes on to wait as before.
            if (m_Elapsed > m_Pool->m_ParticleWatchWarnSeconds)
            {
                char limit[32];
                // %g drops trailing zeros, so a limit of 10 prints as "10" and 2.5 as "2.5"; its
                // short output fits the buffer for any float.
                std::snprintf(limit, sizeof(limit), "%g", m_Pool->m_ParticleWatchWarnSeconds);
                LogWarning("SpawnPool " + m_Pool->PoolName() + ": a particle system has lived longer than " + limit +
                           " s; it stays spawned until its particles die");
            }
            m_Current = nullptr;
            return true;
        }
        m_State = kDone;
        // Either the object was deactivated or this is a newer spawn; in both cases neither the
        // despawn nor the clearing of particles below may touch it.
        if (!ActiveInHierarchy(m_Object) || m_Pool->GenerationOf(m_Instance) != m_Generation)
            return false;
        m_Pool->Despawn(m_Instance);
        // An OnPoolDespawn receiver may have destroyed it.
        if (IsLive(m_System))
            m_System->Clear(true);
        return false;
    default:
        return false;
    }
}

// --- PreloadOverFrames -------------------------------------------------------------------------

PreloadOverFrames* PreloadOverFrames::New(PrefabInstancePool* pool)
{
    auto* routine = NewRoutine<PreloadOverFrames>();
    Collector::StoreReference(&routine->m_Pool, pool);
    return routine;
}

// Every way out after m_MuteLog is set has to pass through here, or the pool's log would stay
// muted.
bool PreloadOverFrames::Finish()
{
    m_Pool->m_MuteLog = false;
    m_State = kDone;
    return false;
}

// Waits out the delay, plans the work once, then makes at most one instance per call. The number
// of steps therefore does not set the number of frames; it sets how often the total is checked
// again.
bool PreloadOverFrames::MoveNext()
{
    switch (m_State)
    {
    case 0:
        m_State = 1;
        Collector::StoreReference(&m_Current, TE::WaitForSeconds::New(m_Pool->m_PreloadDelaySeconds));
        return true;
    case 1:
    {
        // Instances that already exist count towards the goal, so a pool that filled up during the
        // delay needs nothing more. The test on m_Steps also protects the divisions below from
        // zero.
        const int32_t amount = m_Pool->m_PreloadCount - m_Pool->TotalCount();
        m_Steps = m_Pool->m_PreloadSteps;
        if (amount <= 0 || m_Steps <= 0)
        {
            m_State = kDone;
            return false;
        }
        // The last step takes the remainder. Ten instances in 4 steps are made as 2, 2, 2 and 4;
        // three in 5 steps give four empty steps, passed in the same call, and then 3.
        m_PerStep = amount / m_Steps;
        m_Remainder = amount % m_Steps;
        m_Pool->m_MuteLog = true;
        m_State = 2;
        [[fallthrough]];
    }
    case 2:
        while (m_Step < m_Steps)
        {
            const int32_t count = m_PerStep + (m_Step == m_Steps - 1 ? m_Remainder : 0);
            if (m_MadeInStep < count)
            {
                // Counted before the attempt, so a creation that yields null uses up its turn and
                // cannot make the loop retry for ever.
                ++m_MadeInStep;
                if (TE::Transform* instance = m_Pool->CreateNewInstance())
                    m_Pool->ReturnInstance(instance, false);
                // Checked after each instance, because the next call would go on using a pool
                // whose owner is gone.
                if (!m_Pool->HasLiveOwner())
                    return Finish();
                m_Current = nullptr;
                return true;
            }
            ++m_Step;
            m_MadeInStep = 0;
            // Instances can also be added by others between steps; once the total is above the
            // goal, the remaining steps are dropped. An exact match does not stop the loop.
            if (m_Pool->TotalCount() > m_Pool->m_PreloadCount)
                break;
        }
        return Finish();
    default:
        return false;
    }
}

// --- TrimIdleInstances -------------------------------------------------------------------------

TrimIdleInstances* TrimIdleInstances::New(PrefabInstancePool* pool)
{
    auto* routine = NewRoutine<TrimIdleInstances>();
    Collector::StoreReference(&routine->m_Pool, pool);
    return routine;
}

// Removes up to one batch of idle instances. Returns false only when the owner is gone; true
// covers a full batch, a reached threshold and an empty idle list, and MoveNext then waits and
// looks again.
bool TrimIdleInstances::RunBatch()
{
    PrefabInstancePool* pool = m_Pool;
    for (int32_t round = 0; round < pool->m_TrimBatchSize; ++round)
    {
        if (pool->TotalCount() <= pool->m_TrimThreshold)
            return true;
        // The pool is over its threshold but every surplus instance is in use, so the routine
        // waits another interval for some to come back.
        if (pool->m_IdleList->Count() == 0)
        {
            if (pool->LoggingEnabled())
                LogInfo("SpawnPool " + pool->OwnerName() + " (" + pool->PrefabName() + "): nothing idle to trim; again in " +
                        std::to_string(pool->m_TrimIntervalSeconds) + " s");
            return true;
        }
        TE::Transform* oldest = (*pool->m_IdleList)[0];
        // Taken off the list before it is disposed, so the list does not keep an entry for a
        // destroyed object. An entry that is already dead is just dropped, and still uses a round.
        pool->m_IdleList->RemoveAt(0);
        if (IsLive(oldest))
            pool->m_Owner->DisposeInstance(oldest->GetGameObject());
        // Disposing may end the owner too, and the lines below still read from the pool.
        if (!pool->HasLiveOwner())
            return false;
        if (pool->LoggingEnabled())
            LogInfo("SpawnPool " + pool->OwnerName() + " (" + pool->PrefabName() + "): trimmed to " + std::to_string(pool->TotalCount()) +
                    " (threshold " + std::to_string(pool->m_TrimThreshold) + ")");
    }
    return true;
}

// Stays in state 1 with one batch per interval while the total is above the threshold. With 20
// instances, a threshold of 10, batches of 4 and enough of them idle, the total goes 16, 12, 10;
// the step after that finds nothing over and finishes.
bool TrimIdleInstances::MoveNext()
{
    PrefabInstancePool* pool = m_Pool;
    switch (m_State)
    {
    case 0:
        if (pool->LoggingEnabled())
            LogInfo("SpawnPool " + pool->OwnerName() + " (" + pool->PrefabName() + "): trimming in " + std::to_string(pool->m_TrimIntervalSeconds) + " s");
        m_State = 1;
        Collector::StoreReference(&m_Current, TE::WaitForSeconds::New(static_cast<float>(pool->m_TrimIntervalSeconds)));
        return true;
    case 1:
        if (pool->TotalCount() > pool->m_TrimThreshold)
        {
            if (!RunBatch())
            {
                // Cleared on both ways out, since the flag would otherwise report a trim that no
                // longer runs.
                pool->m_TrimRunning = false;
                return false;
            }
            Collector::StoreReference(&m_Current, TE::WaitForSeconds::New(static_cast<float>(pool->m_TrimIntervalSeconds)));
            return true;
        }
        if (pool->LoggingEnabled())
            LogInfo("SpawnPool " + pool->OwnerName() + " (" + pool->PrefabName() + "): trimming done");
        pool->m_TrimRunning = false;
        // State 2 has no case of its own: the routine yields once more, and the next call falls to
        // the default and ends. The running flag is already clear by then.
        m_State = 2;
        m_Current = nullptr;
        return true;
    default:
        return false;
    }
}

// The abstract base carries the current and state fields, get_Current and Reset; each concrete
// routine adds its own fields and the MoveNext that completes its enumerator.
void RegisterPoolCoroutines(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kState = FieldAttributes::Private;
    ClassBuilder<PoolRoutine>(game, "", "PoolRoutine", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("current", &PoolRoutine::m_Current, kState)
        .Field("state", &PoolRoutine::m_State, kState)
        .Interface<IEnumerator>()
        .Method("get_Current", &PoolRoutine::GetCurrent, RH::kAccessor)
        .Method("Reset", &PoolRoutine::Reset);
    ClassBuilder<DespawnAfterRoutine>(game, "", "DespawnAfterRoutine")
        .Field("pool", &DespawnAfterRoutine::m_Pool, kState)
        .Field("instance", &DespawnAfterRoutine::m_Instance, kState)
        .Field("gameObject", &DespawnAfterRoutine::m_Object, kState)
        .Field("parent", &DespawnAfterRoutine::m_Parent, kState)
        .Field("remaining", &DespawnAfterRoutine::m_Remaining, kState)
        .Field("generation", &DespawnAfterRoutine::m_Generation, kState)
        .Field("withParent", &DespawnAfterRoutine::m_WithParent, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &DespawnAfterRoutine::MoveNext);
    ClassBuilder<WatchAudioEnd>(game, "", "WatchAudioEnd")
        .Field("pool", &WatchAudioEnd::m_Pool, kState)
        .Field("source", &WatchAudioEnd::m_Source, kState)
        .Field("instance", &WatchAudioEnd::m_Instance, kState)
        .Field("gameObject", &WatchAudioEnd::m_Object, kState)
        .Field("generation", &WatchAudioEnd::m_Generation, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &WatchAudioEnd::MoveNext);
    ClassBuilder<WatchParticlesEnd>(game, "", "WatchParticlesEnd")
        .Field("pool", &WatchParticlesEnd::m_Pool, kState)
        .Field("system", &WatchParticlesEnd::m_System, kState)
        .Field("instance", &WatchParticlesEnd::m_Instance, kState)
        .Field("gameObject", &WatchParticlesEnd::m_Object, kState)
        .Field("elapsed", &WatchParticlesEnd::m_Elapsed, kState)
        .Field("generation", &WatchParticlesEnd::m_Generation, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &WatchParticlesEnd::MoveNext);
    ClassBuilder<PreloadOverFrames>(game, "", "PreloadOverFrames")
        .Field("pool", &PreloadOverFrames::m_Pool, kState)
        .Field("steps", &PreloadOverFrames::m_Steps, kState)
        .Field("perStep", &PreloadOverFrames::m_PerStep, kState)
        .Field("remainder", &PreloadOverFrames::m_Remainder, kState)
        .Field("step", &PreloadOverFrames::m_Step, kState)
        .Field("madeInStep", &PreloadOverFrames::m_MadeInStep, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &PreloadOverFrames::MoveNext);
    ClassBuilder<TrimIdleInstances>(game, "", "TrimIdleInstances")
        .Field("pool", &TrimIdleInstances::m_Pool, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &TrimIdleInstances::MoveNext);
}
} // namespace Pooling
