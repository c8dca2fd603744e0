#pragma once
// Projectile (component menu "Aimwell/Projectile"): a fired shot, a tracker that carries its
// target. It detonates on a trigger contact that counts, when its rigid body falls asleep or when
// its timer runs out; the detonation hits its target or every target of its own area, directly
// and/or through a spawned detonator, raises onDetonation and removes the projectile.
// Main thread.
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

namespace Targeting
{
class FireController;

class Projectile : public TargetTracker
{
    TARNIX_CLASS(Projectile, TargetTracker)
public:
    void Ctor();
    // The tracker's wake, then the own rigid body cached.
    void Awake() override;
    // The tracker's enable, then the flight.
    void OnEnable() override;
    void OnDisable() override;
    // The collider argument is whatever component the physics sends.
    void OnTriggerEnter(TrelmEngine::Component* other);
    // Once per enable; nothing while the object is inactive.
    void Detonate();
    void SpawnDetonator(bool configure);

    Target GetTarget() { return m_Target; }
    void SetTarget(Target target) { m_Target = target; }
    HitEffectList* GetHitEffects() { return HitEffectLists::Read(m_HitEffects); }
    void SetHitEffects(HitEffectList* effects) { HitEffectLists::Write(m_HitEffects, effects); }

    TARGETING_EVENT(OnLaunched, NotifyHandler, m_OnLaunched)
    TARGETING_EVENT(OnLaunchedUpdate, NotifyHandler, m_OnLaunchedUpdate)
    TARGETING_EVENT(OnDetonation, TargetListHandler, m_OnDetonation)

    Target m_Target;
    HitEffectSettings* m_HitEffects;
    bool m_DetonateWithArea;
    bool m_DetonateOnRigidbodySleep;
    int32_t m_DetonationMode;
    float m_Timer;
    int32_t m_NotifyTargets;
    TrelmEngine::Transform* m_DetonatorPrefab;
    FireController* m_FireController;
    float m_TimeLeft;
    TrelmEngine::Component* m_Rigidbody;
    NotifyHandler* m_OnLaunched;
    NotifyHandler* m_OnLaunchedUpdate;
    TargetListHandler* m_OnDetonation;
    TargetingRoutine* m_Flight;
    // Set by the first detonation since the enable; a projectile detonates once.
    bool m_Detonated;
};

// The flight: a fixed step's wait, onLaunched, then a fixed step at a time the sleep and timer
// tests until one detonates.
class FlightRoutine : public TargetingRoutine
{
    TARNIX_CLASS(FlightRoutine, TargetingRoutine)
public:
    static FlightRoutine* New(Projectile* projectile);
    bool MoveNext();

    Projectile* m_Projectile;
};

void DeclareProjectile(Tarnix::Image* game);
void RegisterProjectileMembers(Tarnix::Image* game);
} // namespace Targeting
