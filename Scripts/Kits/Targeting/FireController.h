#pragma once
// FireController (component menu "Aimwell/Fire Controller"): turns the targets of the tracker on
// its object into shots. Once a frame it reads the tracker's targets, lets onPreFire listeners
// veto the shot (on a copy), waits for the interval and, when asked, for the emitter to face the
// first target, then fires at every target: a direct hit with its effects and/or ammunition
// spawned at the emitter whose Projectile is handed the target (and the effects). Without a
// tracker on its object it logs one error and disables itself. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetingEvents.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

#include <string>

namespace Targeting
{
class TargetTracker;

class FireController : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(FireController, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void OnEnable();
    void OnDisable();

    // Fires at every record of targets now; targets becomes the stamped records fired at.
    void Fire();
    void FireImmediately(bool resetIntervalCounter);
    void SpawnAmmunition(Target record, bool passTarget, bool passEffects);
    bool IsAligned();
    Tarnix::String* TargetNames();
    HitEffectList* GetHitEffects() { return HitEffectLists::Read(m_HitEffects); }
    void SetHitEffects(HitEffectList* effects) { HitEffectLists::Write(m_HitEffects, effects); }

    void RaiseOnStart();
    void RaiseOnStop();
    void RaiseOnUpdate();
    void RaiseOnIdleUpdate();
    void RaiseOnTargetUpdate(TargetList* targets);
    // Logs "<component>: <message>" through Debug.Log.
    void Log(const std::string& message);
    // False (after one error, the component disabled) when the object has no live tracker.
    bool HasTrackerOrDisable();

    TARGETING_EVENT(OnStart, NotifyHandler, m_OnStart)
    TARGETING_EVENT(OnUpdate, NotifyHandler, m_OnUpdate)
    TARGETING_EVENT(OnTargetUpdate, TargetListHandler, m_OnTargetUpdate)
    TARGETING_EVENT(OnIdleUpdate, NotifyHandler, m_OnIdleUpdate)
    TARGETING_EVENT(OnStop, NotifyHandler, m_OnStop)
    TARGETING_EVENT(OnPreFire, TargetListFilter, m_OnPreFire)
    TARGETING_EVENT(OnFire, TargetListHandler, m_OnFire)

    float m_Interval;
    bool m_InitIntervalCountdownAtZero;
    int32_t m_NotifyTargets;
    TrelmEngine::Transform* m_AmmoPrefab;
    HitEffectSettings* m_HitEffects;
    bool m_WaitForAlignment;
    bool m_FlatAngleCompare;
    TrelmEngine::Transform* m_Emitter;
    float m_LockOnAngleTolerance;
    int32_t m_DebugLevel;
    float m_FireIntervalCounter;
    TargetTracker* m_TargetTracker;
    TargetList* m_Targets;
    NotifyHandler* m_OnStart;
    NotifyHandler* m_OnUpdate;
    TargetListHandler* m_OnTargetUpdate;
    NotifyHandler* m_OnIdleUpdate;
    NotifyHandler* m_OnStop;
    TargetListFilter* m_OnPreFire;
    TargetListHandler* m_OnFire;
    TargetingRoutine* m_Firing;
};

// One step a frame for as long as the component stays enabled.
class FiringRoutine : public TargetingRoutine
{
    TARNIX_CLASS(FiringRoutine, TargetingRoutine)
public:
    static FiringRoutine* New(FireController* controller);
    bool MoveNext();

    FireController* m_Controller;

private:
    // False when the controller went away or disabled itself.
    bool Step();
};

void DeclareFireController(Tarnix::Image* game);
void RegisterFireControllerMembers(Tarnix::Image* game);
} // namespace Targeting
