#pragma once
// Targetable (component menu "Aimwell/Targetable"): marks its object as a target the detection
// areas may list, passes detection and hits on to its listeners, and offers the measures the
// sorting styles compare (squared distance, squared path measure, priority).
//
// The detection areas that list it add and remove themselves in `areas`; the clean-up (on
// disable and destroy) reaches them through DetectionAreaCalls, which the kit's registration
// installs for its Area class. Not installed: the clean-up leaves the list alone. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Targeting/HitEffect.h"
#include "Scripts/Kits/Targeting/Target.h"

namespace Targeting
{
// (source tracker) -> nothing.
class DetectedHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(DetectedHandler, Tarnix::MulticastDelegate)
};
// (HitEffectList effects, Target target) -> nothing.
class HitHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(HitHandler, Tarnix::MulticastDelegate)
};
// (HitEffectList effects, Target target, collider or null) -> nothing.
class HitColliderHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(HitColliderHandler, Tarnix::MulticastDelegate)
};

// What the clean-up asks of an area; each may call out (and destroy).
struct DetectionAreaCalls
{
    // The number of records the area lists.
    int32_t (*recordCount)(TrelmEngine::MonoBehaviour* area);
    // Whether the area's owner tracker still exists.
    bool (*ownerExists)(TrelmEngine::MonoBehaviour* area);
    // Removes the targetable's record: the area leaves `areas` and raises onNotDetected.
    void (*remove)(TrelmEngine::MonoBehaviour* area, Targetable* targetable);
};
void SetDetectionAreaCalls(const DetectionAreaCalls* calls);

class Targetable : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Targetable, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void OnDisable() { CleanUp(); }
    void OnDestroy() { CleanUp(); }

    void OnDetected(TrelmEngine::MonoBehaviour* source);
    void OnNotDetected(TrelmEngine::MonoBehaviour* source);
    void OnHit(HitEffectList* effects, Target target) { OnHit(effects, target, nullptr); }
    // One stamped copy of the effects goes to onHit, then to onHitCollider; the list passed in
    // stays. A listener that destroys this targetable ends the hit.
    void OnHit(HitEffectList* effects, Target target, TrelmEngine::Component* collider);

    float GetSqrDistToPos(TrelmEngine::Vector3 point);
    // Squared distance to the first waypoint plus the squared segments between waypoints, the
    // segment into the last one left out: a sort key, 0 without waypoints.
    float GetSqrDistToDestination();
    float GetPriority() { return m_Priority; }
    void SetPriority(float priority) { m_Priority = priority; }

    // Leaves every area that still lists records and has a live tracker; while playing only.
    void CleanUp();

    // The events: add a listener, replace all listeners (null clears), remove a listener.
    void AddOnDetected(DetectedHandler* handler);
    void SetOnDetected(DetectedHandler* handler);
    void RemoveOnDetected(DetectedHandler* handler);
    void AddOnNotDetected(DetectedHandler* handler);
    void SetOnNotDetected(DetectedHandler* handler);
    void RemoveOnNotDetected(DetectedHandler* handler);
    void AddOnHit(HitHandler* handler);
    void SetOnHit(HitHandler* handler);
    void RemoveOnHit(HitHandler* handler);
    void AddOnHitCollider(HitColliderHandler* handler);
    void SetOnHitCollider(HitColliderHandler* handler);
    void RemoveOnHitCollider(HitColliderHandler* handler);

    bool m_IsTargetable;
    Tarnix::List<TrelmEngine::MonoBehaviour*>* m_Areas;
    TrelmEngine::Transform* m_Xform;
    TrelmEngine::GameObject* m_Go;
    DetectedHandler* m_OnDetected;
    DetectedHandler* m_OnNotDetected;
    HitHandler* m_OnHit;
    HitColliderHandler* m_OnHitCollider;
    float m_Priority;
    Tarnix::List<TrelmEngine::Vector3>* m_Waypoints;

private:
    // xform, taken now when Awake has not run yet (an inactive object).
    TrelmEngine::Transform* Xform();
};

// The classes and fields before the records (whose field names the class), then the members
// (whose parameters are records).
void DeclareTargetable(Tarnix::Image* game);
void RegisterTargetableMembers();
} // namespace Targeting
