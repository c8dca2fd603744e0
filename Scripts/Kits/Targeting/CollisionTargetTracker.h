#pragma once
// CollisionTargetTracker (component menu "Aimwell/CollisionTargetTracker"): a tracker without a
// detection area whose records are the Targetables touching its own, non-trigger collider, in
// arrival order: a collision enter adds one (once per object), a collision exit removes it a
// frame later. Objects that are inactive stay listed but are not reported. sortingStyle has no
// effect. Main thread.
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

namespace Targeting
{
class CollisionTargetTracker : public TargetTracker
{
    TARNIX_CLASS(CollisionTargetTracker, TargetTracker)
public:
    void Ctor();
    // No area: caches xform and the own collider; an error when it is missing or a trigger.
    void Awake() override;
    void OnEnable() override {}
    void OnDisable() override {}
    // The collision argument is whatever the physics sends (its other side through the seam).
    void OnCollisionEnter(Tarnix::Object* collision);
    void OnCollisionExit(Tarnix::Object* collision);
    TargetList* GetTargets() override;

    TargetList* m_CollidedTargets;
    TrelmEngine::Component* m_OwnCollider;
};

// A frame after a collision exit, removes the first record of the object if still listed.
class DelayedRemoval : public TargetingRoutine
{
    TARNIX_CLASS(DelayedRemoval, TargetingRoutine)
public:
    static DelayedRemoval* New(CollisionTargetTracker* tracker, Target record);
    bool MoveNext();

    CollisionTargetTracker* m_Tracker;
    Target m_Record;
};

void DeclareCollisionTargetTracker(Tarnix::Image* game);
void RegisterCollisionTargetTrackerMembers(Tarnix::Image* game);
} // namespace Targeting
