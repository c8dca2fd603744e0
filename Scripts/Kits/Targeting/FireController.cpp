/*
 * Drives shooting from a per-frame routine. OnEnable starts a FiringRoutine, whose Step reads the
 * tracker, asks the onPreFire listeners, checks countdown and alignment, and calls Fire;
 * FireImmediately reaches Fire without the countdown and alignment checks. The steps share
 * m_Targets, which holds the tracker's own list until a shot replaces it with the list of fired
 * records. Listeners and spawned objects can destroy the controller in the middle of a step, so
 * code that carries on after them tests IsLive first.
 */
#include "Scripts/Kits/Targeting/FireController.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/InstanceSpawner.h"
#include "Scripts/Kits/Targeting/Projectile.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace FireControllerDetail
{
// The records are copied by value, so removing entries from the copy or stamping a record in it
// leaves the source list as it was.
TargetList* Copy(TargetList* list)
{
    TargetList* copy = TargetList::New(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        copy->Add((*list)[i]);
    return copy;
}

void DrawLine(TE::Vector3 from, TE::Vector3 to, TE::Color color)
{
    TE::Debug::DrawLine(from, to, color, 0.0f, true);
}
} // namespace FireControllerDetail

void FireController::Ctor()
{
    m_InitIntervalCountdownAtZero = true;
    m_NotifyTargets = 1;
    Collector::StoreReference(&m_HitEffects, HitEffectSettings::New());
    m_LockOnAngleTolerance = 5.0f;
    // Stays above zero until the routine's first step overwrites it with 0 or m_Interval.
    m_FireIntervalCounter = 99999.0f;
    // Gives m_Targets a list from construction on: Fire, IsAligned, TargetNames and OnDisable use
    // it without a null test.
    Collector::StoreReference(&m_Targets, TargetList::New());
}

void FireController::Awake()
{
    // An emitter assigned before the wake is kept; otherwise shots leave from the controller's own
    // transform.
    if (m_Emitter == nullptr)
        Collector::StoreReference(&m_Emitter, GetTransform());
    Collector::StoreReference(&m_TargetTracker, GetComponent<TargetTracker>());
}

void FireController::OnEnable()
{
    if (!HasTrackerOrDisable())
        return;
    TargetingRoutine* routine = FiringRoutine::New(this);
    // Stored before the start because the first step runs inside StartCoroutine. If a listener
    // disables the component during that step, OnDisable needs m_Firing to find the routine it has
    // to stop.
    Collector::StoreReference(&m_Firing, routine);
    StartCoroutine(routine->AsEnumerator());
}

void FireController::OnDisable()
{
    // The firing ends with the component: a re-enable starts it anew.
    if (m_Firing != nullptr)
        StopCoroutine(m_Firing->AsEnumerator());
    Collector::StoreReference(&m_Firing, static_cast<TargetingRoutine*>(nullptr));
    RaiseOnStop();
    // An onStop listener may have destroyed the controller. Clear empties whichever list m_Targets
    // refers to at this point, the tracker's or the fired one.
    if (IsLive(this))
        m_Targets->Clear();
}

bool FireController::HasTrackerOrDisable()
{
    if (IsLive(m_TargetTracker))
        return true;
    TE::Debug::LogError(Text(kMissingTrackerError + NameOf(GetGameObject())));
    // Runs OnDisable before returning, so onStop is raised from inside this call. Callers have to
    // stop on false rather than carry on with the frame.
    SetEnabled(false);
    return false;
}

// Fires without looking at the countdown, the alignment or a veto, which are Step's business. An
// empty m_Targets gives no hits and no ammunition, but onFire is still raised with an empty list.
void FireController::Fire()
{
    if (m_DebugLevel > 0)
        Log(Fill(kFireLogFormat, {Utf8(TargetNames()), Utf8(HitEffectLists::ToString(GetHitEffects()))}));
    // A listener of a hit may read the tracker again, which rebuilds the list being fired at.
    TargetList* aimed = FireControllerDetail::Copy(m_Targets);
    TargetList* fired = TargetList::New(aimed->Count());
    for (int32_t i = 0; i < aimed->Count(); ++i)
    {
        Target stamped = (*aimed)[i];
        // Marks the local record only; the list from the tracker keeps its records unstamped.
        stamped.fireController = this;
        fired->Add(stamped);
        switch (m_NotifyTargets)
        {
        // Direct hit, plus ammunition that is told nothing about its target. GetHitEffects builds
        // a new list on each call, so a listener that edits the effects of one hit does not change
        // those of the next target.
        case 1:
            if (IsLive(stamped.targetable))
                stamped.targetable->OnHit(GetHitEffects(), stamped);
            if (IsLive(this))
                SpawnAmmunition(stamped, false, false);
            break;
        case 2:
            SpawnAmmunition(stamped, true, true);
            break;
        case 3:
            SpawnAmmunition(stamped, true, false);
            break;
        default:
            break;
        }
        // A hit listener or the spawned instance may have destroyed the controller. The remaining
        // targets are then skipped, m_Targets is not replaced and onFire is not raised.
        if (!IsLive(this))
            return;
        if (m_NotifyTargets > 0 && m_DebugLevel > 0 && IsLive(stamped.transform) && IsLive(m_Emitter))
            FireControllerDetail::DrawLine(m_Emitter->GetPosition(), stamped.transform->GetPosition(), TE::Color::GetRed());
    }
    // Replaced before the event, so an onFire listener that reads m_Targets or TargetNames sees
    // the records just fired at.
    Collector::StoreReference(&m_Targets, fired);
    void* arguments[] = {fired};
    Events::Raise(m_OnFire, arguments);
}

void FireController::FireImmediately(bool resetIntervalCounter)
{
    // Pushes the routine's next shot back by a full interval. Without the reset, the routine may
    // fire again as soon as its own countdown allows.
    if (resetIntervalCounter)
        m_FireIntervalCounter = m_Interval;
    // Passes m_Targets itself, where Step passes a copy: here a listener that removes one entry
    // from the list also removes that target from the shot.
    void* arguments[] = {m_Targets};
    Events::Raise(m_OnPreFire, arguments);
    if (IsLive(this))
        Fire();
}

void FireController::SpawnAmmunition(Target record, bool passTarget, bool passEffects)
{
    // Without a prefab this does nothing, which leaves m_NotifyTargets 1 as a pure direct hit.
    if (!IsLive(m_AmmoPrefab))
        return;
    // The emitter may have been destroyed since Awake, so the controller's own transform stands in
    // for it.
    TE::Transform* emitter = IsLive(m_Emitter) ? m_Emitter : GetTransform();
    TE::Transform* instance = InstanceSpawner::Spawn(m_AmmoPrefab, emitter->GetPosition(), emitter->GetRotation());
    // The instance's wake and enable ran: either may have destroyed it, or this controller.
    if (!passTarget || !IsLive(this) || !IsLive(instance))
        return;
    auto* projectile = instance->GetComponent<Projectile>();
    if (!IsLive(projectile))
    {
        TE::Debug::LogWarning(Text(Fill(kNoProjectileFormat, {NameOf(instance)})));
        return;
    }
    Collector::StoreReference(&projectile->m_FireController, this);
    projectile->SetTarget(record);
    if (passEffects)
        projectile->SetHitEffects(GetHitEffects());
}

bool FireController::IsAligned()
{
    if (!m_WaitForAlignment)
        return true;
    // Reached only when alignment is asked for: with no target, or a first one whose transform is
    // gone, there is no direction to compare, so the shot waits.
    if (m_Targets->Count() == 0 || !IsLive((*m_Targets)[0].transform))
        return false;
    TE::Transform* emitter = IsLive(m_Emitter) ? m_Emitter : GetTransform();
    TE::Vector3 toTarget = (*m_Targets)[0].transform->GetPosition() - emitter->GetPosition();
    TE::Vector3 forward = emitter->GetForward();
    // Dropping y compares headings only. With the emitter at the origin facing (0, 0, 1) and a
    // target at (0, 3, 3), the full angle is 45 degrees, while the flat one compares (0, 0, 3)
    // with (0, 0, 1) and gives 0.
    if (m_FlatAngleCompare)
    {
        toTarget.y = 0.0f;
        forward.y = 0.0f;
    }
    // 0 when either vector is (almost) zero: the product of the lengths below 1e-15.
    const float angle = TE::Vector3::Angle(toTarget, forward);
    if (m_DebugLevel > 0)
    {
        TE::Debug::DrawRay(emitter->GetPosition(), toTarget * 3.0f, TE::Color::GetCyan(), 0.0f, true);
        TE::Debug::DrawRay(emitter->GetPosition(), forward * 3.0f, TE::Color::GetCyan(), 0.0f, true);
    }
    // The comparison is strict, so a tolerance of 0 never counts as aligned.
    return angle < m_LockOnAngleTolerance;
}

Tarnix::String* FireController::TargetNames()
{
    std::string names;
    for (int32_t i = 0; i < m_Targets->Count(); ++i)
        names += (i == 0 ? "" : kListSeparator) + NameOf((*m_Targets)[i].transform);
    return Text(names);
}

void FireController::RaiseOnStart()
{
    if (m_DebugLevel > 0)
        Log(kFireControllerStartMessage);
    Events::Raise(m_OnStart);
}

void FireController::RaiseOnStop()
{
    if (m_DebugLevel > 0)
        Log(kFireControllerStopMessage);
    Events::Raise(m_OnStop);
}

void FireController::RaiseOnUpdate()
{
    Events::Raise(m_OnUpdate);
}

void FireController::RaiseOnIdleUpdate()
{
    Events::Raise(m_OnIdleUpdate);
}

void FireController::RaiseOnTargetUpdate(TargetList* targets)
{
    void* arguments[] = {targets};
    Events::Raise(m_OnTargetUpdate, arguments);
}

void FireController::Log(const std::string& message)
{
    TE::Debug::Log(Text(Fill(kTrackerLogFormat, {NameOf(this), message})));
}

// --- FiringRoutine -----------------------------------------------------------------------------

FiringRoutine* FiringRoutine::New(FireController* controller)
{
    auto* routine = NewRoutine<FiringRoutine>();
    Collector::StoreReference(&routine->m_Controller, controller);
    return routine;
}

bool FiringRoutine::MoveNext()
{
    FireController* controller = m_Controller;
    if (!IsLive(controller))
        return false;
    // The setup runs on the first step only and then falls through to Step, so a controller whose
    // countdown starts at 0 can fire in the very step that starts it.
    if (m_State == 0)
    {
        m_State = 1;
        controller->m_FireIntervalCounter = controller->m_InitIntervalCountdownAtZero ? 0.0f : controller->m_Interval;
        controller->m_Targets->Clear();
        controller->RaiseOnStart();
        if (!IsLive(controller))
            return false;
    }
    return Step();
}

bool FiringRoutine::Step()
{
    FireController* controller = m_Controller;
    // Tested on each step, since the tracker can be destroyed while the routine runs.
    if (!controller->HasTrackerOrDisable())
        return false;
    TargetList* targets = controller->m_TargetTracker->GetTargets();
    if (!IsLive(controller))
        return false;
    // Keeps the list GetTargets returned, not a copy, so clearing m_Targets before the next shot
    // empties that same list.
    Collector::StoreReference(&controller->m_Targets, targets);
    if (targets->Count() > 0)
    {
        // The copy's only effect on the shot is whether it ends up empty. Fire and IsAligned read
        // m_Targets, so removing the first entry does not change which target is used for aiming.
        TargetList* copy = FireControllerDetail::Copy(targets);
        void* arguments[] = {copy};
        Events::Raise(controller->m_OnPreFire, arguments);
        if (!IsLive(controller))
            return false;
        // IsAligned comes last, so its debug rays are drawn only when a shot is due. While the
        // emitter is off target the countdown stays at or below zero, and the shot follows in the
        // first aligned step.
        if (copy->Count() > 0 && controller->m_FireIntervalCounter <= 0.0f && controller->IsAligned())
        {
            controller->Fire();
            if (!IsLive(controller))
                return false;
            // Set, not added to, so time overshot is lost. With an interval of 0.3 and frames of
            // 0.25 the counter goes 0.3, 0.05, -0.2 and the next shot comes after two frames, 0.5
            // seconds apart.
            controller->m_FireIntervalCounter = controller->m_Interval;
        }
        else if (controller->m_DebugLevel > 0 && IsLive(controller->m_Emitter))
        {
            for (int32_t i = 0; i < targets->Count(); ++i)
                if (IsLive((*targets)[i].transform))
                    FireControllerDetail::DrawLine(controller->m_Emitter->GetPosition(), (*targets)[i].transform->GetPosition(),
                                                   TE::Color::GetGray());
        }
        // After a shot this is the fired list with its stamped records, otherwise the tracker's
        // list.
        controller->RaiseOnTargetUpdate(controller->m_Targets);
    }
    else
        controller->RaiseOnIdleUpdate();
    if (!IsLive(controller))
        return false;
    // Also runs in the step that fired and while there are no targets, so after an idle spell
    // longer than the interval a new target can be shot at in the first step that sees it.
    controller->m_FireIntervalCounter -= TE::Time::GetDeltaTime();
    controller->RaiseOnUpdate();
    if (!IsLive(controller))
        return false;
    return WaitFrame();
}

void DeclareFireController(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<FireController>(game, "", "FireController");
}

// Extends the class that DeclareFireController builds, so that call has to come first. The
// registered names differ from the C++ ones in places: RaiseOnStart, for example, is registered as
// OnStart.
void RegisterFireControllerMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks fields that are filled while running, such as the tracker, the lists and the
    // listeners, as private and not serialized.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<FireController>::Extend(FireController::StaticClass())
        .Field("interval", &FireController::m_Interval)
        .Field("initIntervalCountdownAtZero", &FireController::m_InitIntervalCountdownAtZero)
        .Field("notifyTargets", &FireController::m_NotifyTargets)
        .Field("ammoPrefab", &FireController::m_AmmoPrefab)
        .Field("_hitEffects", &FireController::m_HitEffects, FieldAttributes::Private)
        .Field("waitForAlignment", &FireController::m_WaitForAlignment)
        .Field("flatAngleCompare", &FireController::m_FlatAngleCompare)
        .Field("emitter", &FireController::m_Emitter)
        .Field("lockOnAngleTolerance", &FireController::m_LockOnAngleTolerance)
        .Field("debugLevel", &FireController::m_DebugLevel)
        .Field("fireIntervalCounter", &FireController::m_FireIntervalCounter)
        .Field("targetTracker", &FireController::m_TargetTracker, kState)
        .Field("targets", &FireController::m_Targets, kState)
        .Field("onStart", &FireController::m_OnStart, kState)
        .Field("onUpdate", &FireController::m_OnUpdate, kState)
        .Field("onTargetUpdate", &FireController::m_OnTargetUpdate, kState)
        .Field("onIdleUpdate", &FireController::m_OnIdleUpdate, kState)
        .Field("onStop", &FireController::m_OnStop, kState)
        .Field("onPreFire", &FireController::m_OnPreFire, kState)
        .Field("onFire", &FireController::m_OnFire, kState)
        .Field("firing", &FireController::m_Firing, kState)
        .Constructor<&FireController::Ctor>()
        .Method("Awake", &FireController::Awake, MethodAttributes::Private)
        .Method("OnEnable", &FireController::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &FireController::OnDisable, MethodAttributes::Private)
        .Method("Fire", &FireController::Fire)
        .Method("FireImmediately", &FireController::FireImmediately)
        .Method("SpawnAmmunition", &FireController::SpawnAmmunition)
        .Method("IsAligned", &FireController::IsAligned)
        .Method("get_TargetNames", &FireController::TargetNames, RH::kAccessor)
        .Method("get_hitEffects", &FireController::GetHitEffects, RH::kAccessor)
        .Method("set_hitEffects", &FireController::SetHitEffects, RH::kAccessor)
        .Method("OnStart", &FireController::RaiseOnStart)
        .Method("OnStop", &FireController::RaiseOnStop)
        .Method("OnUpdate", &FireController::RaiseOnUpdate)
        .Method("OnIdleUpdate", &FireController::RaiseOnIdleUpdate)
        .Method("OnTargetUpdate", &FireController::RaiseOnTargetUpdate)
        .TARGETING_EVENT_METHODS(FireController, OnStart)
        .TARGETING_EVENT_METHODS(FireController, OnUpdate)
        .TARGETING_EVENT_METHODS(FireController, OnTargetUpdate)
        .TARGETING_EVENT_METHODS(FireController, OnIdleUpdate)
        .TARGETING_EVENT_METHODS(FireController, OnStop)
        .TARGETING_EVENT_METHODS(FireController, OnPreFire)
        .TARGETING_EVENT_METHODS(FireController, OnFire);
    RegisterRoutine<FiringRoutine>(game, "FiringRoutine");
    ClassBuilder<FiringRoutine>::Extend(FiringRoutine::StaticClass()).Field("controller", &FiringRoutine::m_Controller, FieldAttributes::Private);
}
} // namespace Targeting
