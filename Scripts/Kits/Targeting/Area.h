#pragma once
// Area: the detection area a TargetTracker builds on its child object (a trigger collider and a
// kinematic rigid body). Trigger enters of Targetables on the tracker's layers add records,
// exits remove one occurrence each (an object entering with two colliders is listed twice); the
// targetables hear when they are detected and no longer detected. While it holds records a
// coroutine re-sorts them by the tracker's sortingStyle when they changed, and otherwise every
// updateInterval seconds. The list-of-Target interface lets trackers read it like a list; writes
// through the indexer and the list members it does not offer raise NotImplementedException.
// Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetingRoutine.h"

namespace Targeting
{
class TargetTracker;

class Area : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Area, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // Caches xform; makes the object's rigid body (added when missing) kinematic.
    void Awake();
    // The collider argument is whatever component the physics sends.
    void OnTriggerEnter(TrelmEngine::Component* other);
    void OnTriggerExit(TrelmEngine::Component* other);

    void Add(Target record);
    // False when nothing equal was listed, and also when the record's object or this area is
    // being torn down: then it is removed without telling the targetable.
    bool Remove(Target record);
    bool RemoveTransform(TrelmEngine::Transform* transform);
    bool RemoveTargetable(Targetable* targetable);
    // Every listed targetable hears it is no longer detected; their areas lists stay as they are.
    void Clear();

    Target GetItem(int32_t index);
    void SetItem(int32_t index, Target record);
    bool ContainsTransform(TrelmEngine::Transform* transform);
    bool Contains(Target record);
    int32_t GetCount();
    void CopyTo(Tarnix::ArrayOf<Target>* array, int32_t index);
    // The records in list order, each boxed (the runtime has no typed enumerators).
    Tarnix::IEnumerator* GetEnumerator();
    // The members of the list interface the area does not offer.
    void Unsupported();
    Tarnix::String* ToString() override;

    TargetTracker* m_TargetTracker;
    bool m_Dirty;
    TargetList* m_Targets;
    TrelmEngine::Transform* m_Xform;
    // The running sort routine, at most one.
    TargetingRoutine* m_SortRoutine;

private:
    void StartSorting();
};

// Re-sorts the area's records while it has any: at once when they changed, else when the
// tracker's updateInterval counted down; waits updateInterval seconds between passes.
class AreaSortRoutine : public TargetingRoutine
{
    TARNIX_CLASS(AreaSortRoutine, TargetingRoutine)
public:
    static AreaSortRoutine* New(Area* area);
    bool MoveNext();

    Area* m_Area;
    float m_LastSortTime;
    float m_Countdown;
};

// The calls a targetable's clean-up makes on the areas that list it (installed at registration).
struct DetectionAreaCalls;
const DetectionAreaCalls& AreaCleanUpCalls();

// Walks an area's records by index; a record removed meanwhile shortens the walk.
class AreaEnumerator : public Tarnix::Object
{
    TARNIX_CLASS(AreaEnumerator, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return m_Current; }
    void Reset() { m_Index = 0; }

    Area* m_Area;
    Tarnix::Object* m_Current;
    int32_t m_Index;
};

void DeclareArea(Tarnix::Image* game);
void RegisterAreaMembers(Tarnix::Image* game);
} // namespace Targeting
