/*
 * Grows a tracker's area from nothing to full size and hits what it reaches on the way. OnEnable
 * starts a DetonationRoutine, which waits one fixed step, raises the start event and then runs
 * Step once per fixed step. Two sizes are kept apart: m_MaxRange is the full one, and
 * SetGrowthRange sets the current one. m_HitTargets remembers who was hit. Handlers and hit
 * listeners may destroy the detonator, so its liveness is tested again after they run.
 */
#include "Scripts/Kits/Targeting/Detonator.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void Detonator::Ctor()
{
    TargetTracker::Ctor();
    m_DurationToMaxRange = 2.0f;
    Collector::StoreReference(&m_HitEffects, HitEffectSettings::New());
}

void Detonator::Awake()
{
    TargetTracker::Awake();
    if (!IsLive(this))
        return;
    // Has to be read before the shrink below, or the configured full size would be lost.
    m_MaxRange = m_Range;
    SetGrowthRange({0, 0, 0});
}

void Detonator::OnEnable()
{
    TargetTracker::OnEnable();
    if (!IsLive(this))
        return;
    TargetingRoutine* routine = DetonationRoutine::New(this);
    Collector::StoreReference(&m_Detonation, routine);
    StartCoroutine(routine->AsEnumerator());
}

void Detonator::OnDisable()
{
    // The growth ends with the component: a re-enable starts a new one.
    if (m_Detonation != nullptr)
        StopCoroutine(m_Detonation->AsEnumerator());
    // Dropped after the stop, so a second disable has no routine left to stop.
    Collector::StoreReference(&m_Detonation, static_cast<TargetingRoutine*>(nullptr));
    TargetTracker::OnDisable();
}

// The growth must not call this override, since it would replace the full range with the current
// size; it uses SetGrowthRange instead. At progress 0.5 a full range of 4 gives an area of 2, and
// writing 8 here makes the next step grow it to a little over 4.
void Detonator::SetRange(TE::Vector3 range)
{
    // The area keeps the growth's size: the next growth step scales the new full range.
    m_MaxRange = range;
}

// --- DetonationRoutine -------------------------------------------------------------------------

DetonationRoutine* DetonationRoutine::New(Detonator* detonator)
{
    auto* routine = NewRoutine<DetonationRoutine>();
    Collector::StoreReference(&routine->m_Detonator, detonator);
    return routine;
}

// State 0 only waits, so handlers added right after the enable still hear the start event. State 1
// prepares the hit list and makes the first step in the same call; m_State is set to 2 before
// that, so later calls go straight to Step.
bool DetonationRoutine::MoveNext()
{
    Detonator* detonator = m_Detonator;
    if (!IsLive(detonator))
        return false;
    switch (m_State)
    {
    case 0:
        if (detonator->m_DebugLevel > 0)
            detonator->Log(kDetonationStartMessage);
        m_State = 1;
        return WaitForFixedStep();
    case 1:
        Events::Raise(detonator->m_OnDetonatingStart);
        if (!IsLive(detonator))
            return false;
        Collector::StoreReference(&m_HitTargets, TargetList::New());
        detonator->SetGrowthRange({0, 0, 0});
        m_Elapsed = 0.0f;
        m_Progress = 0.0f;
        m_State = 2;
        return Step();
    default:
        return Step();
    }
}

bool DetonationRoutine::Step()
{
    Detonator* detonator = m_Detonator;
    void* arguments[] = {&m_Progress};
    Events::Raise(detonator->m_OnDetonatingUpdate, arguments);
    if (!IsLive(detonator))
        return false;
    // Tested after the progress event and before the division. The last report is therefore at
    // least 1, and a duration of 0 reports 0 once and ends without dividing or hitting anyone.
    if (m_Elapsed >= detonator->m_DurationToMaxRange)
    {
        if (detonator->GetGameObject()->GetActiveInHierarchy())
            InstanceSpawner::Despawn(detonator->GetTransform());
        return false;
    }
    m_Elapsed += TE::Time::GetDeltaTime();
    // Progress is not capped at 1. With a duration of 0.05 s and steps of 0.02 s it runs 0.4, 0.8,
    // 1.2, so the last growth goes to 1.2 times the full range, and the step after reports 1.2 and
    // ends.
    m_Progress = m_Elapsed / detonator->m_DurationToMaxRange;
    detonator->SetGrowthRange(TE::Vector3::Scale(detonator->m_MaxRange, {m_Progress, m_Progress, m_Progress}));
    HitNewTargets();
    if (!IsLive(detonator))
        return false;
    return WaitForFixedStep();
}

void DetonationRoutine::HitNewTargets()
{
    Detonator* detonator = m_Detonator;
    TargetList* targets = detonator->GetTargets();
    // The newcomers are copied to a list of their own because GetTargets is called again for the
    // log, and listeners may change the area while the hits go out.
    TargetList* newTargets = TargetList::New();
    for (int32_t i = 0; i < targets->Count(); ++i)
        if (!m_HitTargets->Contains((*targets)[i]))
            newTargets->Add((*targets)[i]);
    if (newTargets->Count() == 0 || !IsLive(detonator))
        return;
    if (detonator->m_DebugLevel > 0)
        detonator->Log(Fill(kDetonatorHitFormat, {Utf8(TargetLists::ToString(detonator->GetTargets()))}));
    for (int32_t i = 0; i < newTargets->Count(); ++i)
    {
        if (!IsLive(detonator))
            return;
        const Target record = (*newTargets)[i];
        HitEffectList* effects = detonator->GetHitEffects();
        // Looked up for each hit, since an earlier listener may have removed the area; the hit is
        // then passed on with a null collider.
        TE::Component* collider = IsLive(detonator->m_Area) ? Physics::GetCollider(detonator->m_Area->GetGameObject()) : nullptr;
        // A listener of an earlier hit may have destroyed this target.
        if (IsLive(record.targetable))
            record.targetable->OnHit(effects, record, collider);
        // Recorded even when the targetable was already dead, so the record is not taken up again
        // at the next step.
        m_HitTargets->Add(record);
    }
}

void DeclareDetonator(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<Detonator>(game, "", "Detonator");
}

// Needs the class from DeclareDetonator. The routine's class likewise has to be registered before
// its fields are added.
void RegisterDetonatorMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Detonator>::Extend(Detonator::StaticClass())
        .Field("durationToMaxRange", &Detonator::m_DurationToMaxRange)
        .Field("maxRange", &Detonator::m_MaxRange)
        .Field("_hitEffects", &Detonator::m_HitEffects, FieldAttributes::Private)
        .Field("onDetonatingStart", &Detonator::m_OnDetonatingStart, kState)
        .Field("onDetonatingUpdate", &Detonator::m_OnDetonatingUpdate, kState)
        .Field("detonation", &Detonator::m_Detonation, kState)
        .Constructor<&Detonator::Ctor>()
        .Method("get_hitEffects", &Detonator::GetHitEffects, RH::kAccessor)
        .Method("set_hitEffects", &Detonator::SetHitEffects, RH::kAccessor)
        .TARGETING_EVENT_METHODS(Detonator, OnDetonatingStart)
        .TARGETING_EVENT_METHODS(Detonator, OnDetonatingUpdate);
    RegisterRoutine<DetonationRoutine>(game, "DetonationRoutine");
    ClassBuilder<DetonationRoutine>::Extend(DetonationRoutine::StaticClass())
        .Field("detonator", &DetonationRoutine::m_Detonator, FieldAttributes::Private)
        .Field("hitTargets", &DetonationRoutine::m_HitTargets, FieldAttributes::Private)
        .Field("elapsed", &DetonationRoutine::m_Elapsed, FieldAttributes::Private)
        .Field("progress", &DetonationRoutine::m_Progress, FieldAttributes::Private);
}
} // namespace Targeting
