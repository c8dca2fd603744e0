#pragma once
// Detonator (component menu "Aimwell/Detonator"): a blast. Enabled, its detection area grows each
// fixed step from zero to maxRange over durationToMaxRange seconds; each Targetable the growing
// area reaches is hit once with the detonator's hit effects; when the time is up the detonator
// destroys its object. A range written to it (a projectile configures the detonator it spawns)
// is its full range: the growth scales the range last written, not only the one of wake.
// Main thread.
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

namespace Targeting
{
class Detonator : public TargetTracker
{
    TARNIX_CLASS(Detonator, TargetTracker)
public:
    void Ctor();
    // The tracker's wake, then maxRange = range and the area shrunk to nothing.
    void Awake() override;
    // The tracker's enable, then the detonation.
    void OnEnable() override;
    void OnDisable() override;
    // Sets the full range only; the area keeps the growth's size.
    void SetRange(TrelmEngine::Vector3 range) override;

    HitEffectList* GetHitEffects() { return HitEffectLists::Read(m_HitEffects); }
    void SetHitEffects(HitEffectList* effects) { HitEffectLists::Write(m_HitEffects, effects); }
    // The range the growth writes: the area follows, maxRange stays.
    void SetGrowthRange(TrelmEngine::Vector3 range) { TargetTracker::SetRange(range); }

    TARGETING_EVENT(OnDetonatingStart, NotifyHandler, m_OnDetonatingStart)
    TARGETING_EVENT(OnDetonatingUpdate, ProgressHandler, m_OnDetonatingUpdate)

    float m_DurationToMaxRange;
    TrelmEngine::Vector3 m_MaxRange;
    HitEffectSettings* m_HitEffects;
    NotifyHandler* m_OnDetonatingStart;
    ProgressHandler* m_OnDetonatingUpdate;
    TargetingRoutine* m_Detonation;
};

// The growth: a fixed step's wait, then one step of growth and hits per fixed step.
class DetonationRoutine : public TargetingRoutine
{
    TARNIX_CLASS(DetonationRoutine, TargetingRoutine)
public:
    static DetonationRoutine* New(Detonator* detonator);
    bool MoveNext();

    Detonator* m_Detonator;
    TargetList* m_HitTargets;
    float m_Elapsed;
    float m_Progress;

private:
    // One step; false when the detonation is over.
    bool Step();
    void HitNewTargets();
};

void DeclareDetonator(Tarnix::Image* game);
void RegisterDetonatorMembers(Tarnix::Image* game);
} // namespace Targeting
