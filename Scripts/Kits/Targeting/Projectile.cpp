/*
 * Flies a projectile from enable to detonation. OnEnable starts a FlightRoutine that raises the
 * launch events on fixed steps and detonates when the body sleeps or the timer runs out; a trigger
 * contact can detonate it too. All of these end in Detonate, which gathers targets, notifies them
 * or spawns a detonator, raises the event and despawns the object. The m_Detonated flag lets one
 * detonation through per enable. Events and hits run outside code that may destroy the projectile,
 * so liveness is checked again after them.
 */
#include "Scripts/Kits/Targeting/Projectile.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/Detonator.h"
#include "Scripts/Kits/Targeting/FireController.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void Projectile::Ctor()
{
    // The base constructor goes first, so the defaults set below are not overwritten by its own.
    TargetTracker::Ctor();
    Collector::StoreReference(&m_HitEffects, HitEffectSettings::New());
    m_DetonateWithArea = true;
    m_DetonateOnRigidbodySleep = true;
    m_DetonationMode = 1;
    m_NotifyTargets = 1;
}

void Projectile::Awake()
{
    TargetTracker::Awake();
    // The base wake may have destroyed this component, and its game object is needed for the
    // lookup.
    if (IsLive(this))
        Collector::StoreReference(&m_Rigidbody, Physics::GetRigidbody(GetGameObject()));
}

void Projectile::OnEnable()
{
    // Reset on every enable, so an instance that is disabled and enabled again can detonate anew.
    m_Detonated = false;
    TargetTracker::OnEnable();
    if (!IsLive(this))
        return;
    TargetingRoutine* routine = FlightRoutine::New(this);
    // Stored before the start, so that OnDisable can already find the routine if its first step
    // leads to a disable.
    Collector::StoreReference(&m_Flight, routine);
    StartCoroutine(routine->AsEnumerator());
}

void Projectile::OnDisable()
{
    // Null when OnEnable returned early and no flight was started.
    if (m_Flight != nullptr)
        StopCoroutine(m_Flight->AsEnumerator());
    Collector::StoreReference(&m_Flight, static_cast<TargetingRoutine*>(nullptr));
    TargetTracker::OnDisable();
}

void Projectile::OnTriggerEnter(TE::Component* other)
{
    if (!IsLive(other))
        return;
    TE::GameObject* contact = other->GetGameObject();
    bool counts = false;
    // Mode 0 counts only contact with the current target's own object, and nothing at all without
    // a valid target. Mode 1 counts any object in the layer mask. With other values contacts are
    // ignored, which leaves the timer and the sleeping body.
    if (m_DetonationMode == 0)
        counts = m_Target.IsValid() && TE::Object::op_Equality(contact, m_Target.gameObject);
    else if (m_DetonationMode == 1)
        counts = IsInLayerMask(contact);
    if (!counts)
        return;
    // Without an area the detonation hits m_Target alone, so the object actually touched takes the
    // place of the one aimed at. A contact that has no targetable leaves m_Target as it was.
    if (!m_DetonateWithArea && IsLive(other->GetTransform()->GetComponent<Targetable>()))
        m_Target = Target::Make(other->GetTransform(), this);
    Detonate();
}

void Projectile::Detonate()
{
    // The object is destroyed at the end of the frame: a second contact or timer before then
    // would hit everything again.
    if (m_Detonated || !GetGameObject()->GetActiveInHierarchy())
        return;
    // Set before any outside code runs, so a hit or event handler that calls Detonate again
    // returns at once.
    m_Detonated = true;
    TargetList* candidates = TargetList::New();
    if (m_DetonateWithArea)
    {
        // The area is switched on before GetTargets reads the targets.
        if (IsLive(m_Area))
            m_Area->SetEnabled(true);
        // Copied into a local list, so handlers that change the tracker's list during the hits
        // don't disturb the loop below.
        TargetList* targets = GetTargets();
        for (int32_t i = 0; i < targets->Count(); ++i)
            candidates->Add((*targets)[i]);
    }
    else if (m_Target != Target::Null)
        candidates->Add(m_Target);
    // The area's read ran its filter.
    if (!IsLive(this))
        return;
    if (m_DebugLevel > 0)
        TE::Debug::Log(Text(Fill(kProjectileDetonationFormat, {NameOf(this), Utf8(TargetLists::ToString(candidates))})));
    TargetList* hitTargets = TargetList::New(candidates->Count());
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        // A copy of the record: the projectile is written into it and into hitTargets, while the
        // candidate keeps its old value.
        Target record = (*candidates)[i];
        if (record == Target::Null)
            continue;
        record.projectile = this;
        hitTargets->Add(record);
        // A record a caller wrote without a targetable is listed but notifies nobody.
        if (m_NotifyTargets == 1 && IsLive(record.targetable))
            record.targetable->OnHit(GetHitEffects(), record, Physics::GetCollider(GetGameObject()));
        // A handler that destroys the projectile ends the detonation here, with no detonator,
        // event or despawn.
        if (!IsLive(this))
            return;
        if (m_DebugLevel > 0 && IsLive(record.transform))
            TE::Debug::DrawLine(GetTransform()->GetPosition(), record.transform->GetPosition(), TE::Color::GetRed(), 0.0f, true);
    }
    // Mode 1 has already hit the targets, so its detonator keeps the prefab's settings. Mode 2
    // hits nobody directly and gives the detonator this projectile's effects, shape and range.
    // Other values do neither, but the event below is still raised.
    if (m_NotifyTargets == 1 || m_NotifyTargets == 2)
        SpawnDetonator(m_NotifyTargets == 2);
    if (!IsLive(this))
        return;
    void* arguments[] = {hitTargets};
    Events::Raise(m_OnDetonation, arguments);
    if (!IsLive(this))
        return;
    m_Target = Target::Null;
    InstanceSpawner::Despawn(GetTransform());
}

void Projectile::SpawnDetonator(bool configure)
{
    if (!IsLive(m_DetonatorPrefab))
        return;
    TE::Transform* own = GetTransform();
    TE::Transform* instance = InstanceSpawner::Spawn(m_DetonatorPrefab, own->GetPosition(), own->GetRotation());
    if (!configure || !IsLive(this) || !IsLive(instance))
        return;
    auto* detonator = instance->GetComponent<Detonator>();
    if (!IsLive(detonator))
        return;
    detonator->SetHitEffects(GetHitEffects());
    detonator->SetAreaShape(m_AreaShape);
    detonator->SetRange(m_Range);
}

// --- FlightRoutine -----------------------------------------------------------------------------

FlightRoutine* FlightRoutine::New(Projectile* projectile)
{
    auto* routine = NewRoutine<FlightRoutine>();
    Collector::StoreReference(&routine->m_Projectile, projectile);
    return routine;
}

// One call is one step; returning false ends the flight. State 0 prepares and waits, state 1
// announces the launch, and state 2 repeats the part below.
bool FlightRoutine::MoveNext()
{
    Projectile* projectile = m_Projectile;
    if (!IsLive(projectile))
        return false;
    if (m_State == 0)
    {
        if (projectile->m_DebugLevel > 0)
            projectile->Log(kLaunchMessage);
        // Taken once per flight, so a later change of m_Timer doesn't change the time left.
        projectile->m_TimeLeft = projectile->m_Timer;
        m_State = 1;
        return WaitForFixedStep();
    }
    if (m_State == 1)
    {
        // Advanced before the raise, so the launched event comes once; control then falls through
        // to the first update in the same step.
        m_State = 2;
        Events::Raise(projectile->m_OnLaunched);
        if (!IsLive(projectile))
            return false;
    }
    Events::Raise(projectile->m_OnLaunchedUpdate);
    if (!IsLive(projectile))
        return false;
    if (projectile->m_DetonateOnRigidbodySleep && Physics::IsSleeping(projectile->m_Rigidbody))
    {
        projectile->Detonate();
        return false;
    }
    // A timer of 0 or less means no time limit. The check precedes the subtraction: with a timer
    // of 0.05 and steps of 0.02, the time left goes 0.03, 0.01, -0.01, and the fourth step
    // detonates.
    if (projectile->m_Timer > 0.0f)
    {
        if (projectile->m_TimeLeft <= 0.0f)
        {
            projectile->Detonate();
            return false;
        }
        projectile->m_TimeLeft -= TE::Time::GetDeltaTime();
    }
    return WaitForFixedStep();
}

void DeclareProjectile(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<Projectile>(game, "", "Projectile");
}

void RegisterProjectileMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Projectile>::Extend(Projectile::StaticClass())
        .Field("_target", &Projectile::m_Target, FieldAttributes::Private)
        .Field("_hitEffects", &Projectile::m_HitEffects, FieldAttributes::Private)
        .Field("detonateWithArea", &Projectile::m_DetonateWithArea)
        .Field("detonateOnRigidbodySleep", &Projectile::m_DetonateOnRigidbodySleep)
        .Field("detonationMode", &Projectile::m_DetonationMode)
        .Field("timer", &Projectile::m_Timer)
        .Field("notifyTargets", &Projectile::m_NotifyTargets)
        .Field("detonatorPrefab", &Projectile::m_DetonatorPrefab)
        .Field("fireController", &Projectile::m_FireController, kState)
        .Field("timeLeft", &Projectile::m_TimeLeft, kState)
        .Field("rigidbody", &Projectile::m_Rigidbody, kState)
        .Field("onLaunched", &Projectile::m_OnLaunched, kState)
        .Field("onLaunchedUpdate", &Projectile::m_OnLaunchedUpdate, kState)
        .Field("onDetonation", &Projectile::m_OnDetonation, kState)
        .Field("flight", &Projectile::m_Flight, kState)
        .Field("detonated", &Projectile::m_Detonated, kState)
        .Constructor<&Projectile::Ctor>()
        .Method("OnTriggerEnter", &Projectile::OnTriggerEnter, MethodAttributes::Private)
        .Method("Detonate", &Projectile::Detonate)
        .Method("SpawnDetonator", &Projectile::SpawnDetonator)
        .Method("get_target", &Projectile::GetTarget, RH::kAccessor)
        .Method("set_target", &Projectile::SetTarget, RH::kAccessor)
        .Method("get_hitEffects", &Projectile::GetHitEffects, RH::kAccessor)
        .Method("set_hitEffects", &Projectile::SetHitEffects, RH::kAccessor)
        .TARGETING_EVENT_METHODS(Projectile, OnLaunched)
        .TARGETING_EVENT_METHODS(Projectile, OnLaunchedUpdate)
        .TARGETING_EVENT_METHODS(Projectile, OnDetonation);
    // The routine is a runtime class of its own; its projectile field is added separately, as
    // RegisterRoutine isn't told about it.
    RegisterRoutine<FlightRoutine>(game, "FlightRoutine");
    ClassBuilder<FlightRoutine>::Extend(FlightRoutine::StaticClass()).Field("projectile", &FlightRoutine::m_Projectile, FieldAttributes::Private);
}
} // namespace Targeting
