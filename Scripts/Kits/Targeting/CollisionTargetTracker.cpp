/*
 * Collects the targetables that collide with this object and hands them out on request.
 * OnCollisionEnter adds records to m_CollidedTargets, and OnCollisionExit leaves the removal to a
 * DelayedRemoval coroutine. GetTargets builds its answer from that list on each call, in
 * m_Targets, which it clears and refills, so a caller that wants to keep a result has to copy it.
 */
#include "Scripts/Kits/Targeting/CollisionTargetTracker.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <algorithm>

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

void CollisionTargetTracker::Ctor()
{
    TargetTracker::Ctor();
    Collector::StoreReference(&m_CollidedTargets, TargetList::New());
}

// The base Awake is not called, as this tracker has no area. A collider problem is logged and
// nothing more; no later step here reads m_OwnCollider.
void CollisionTargetTracker::Awake()
{
    Collector::StoreReference(&m_Xform, GetTransform());
    Collector::StoreReference(&m_OwnCollider, Physics::GetCollider(GetGameObject()));
    if (m_OwnCollider == nullptr)
        TE::Debug::LogError(Text(kNoCollisionColliderError));
    else if (Physics::IsTrigger(m_OwnCollider))
        TE::Debug::LogError(Text(kTriggerCollisionColliderError));
}

void CollisionTargetTracker::OnCollisionEnter(Tarnix::Object* collision)
{
    TE::Transform* other = Physics::CollisionOther(collision);
    if (!IsLive(other) || !IsInLayerMask(other->GetGameObject()))
        return;
    const Target record = Target::Make(other, this);
    // The Contains test keeps one record per object, so a repeated enter adds nothing and a single
    // exit is enough to remove it.
    if (!IsLive(record.targetable) || !record.targetable->m_IsTargetable || m_CollidedTargets->Contains(record))
        return;
    m_CollidedTargets->Add(record);
}

void CollisionTargetTracker::OnCollisionExit(Tarnix::Object* collision)
{
    TE::Transform* other = Physics::CollisionOther(collision);
    if (!IsLive(other))
        return;
    TE::GameObject* object = other->GetGameObject();
    // Searches by game object, so an exit needs neither a live targetable nor a matching layer.
    // Target::Null left in place means the object was not listed, and no coroutine is started.
    Target last = Target::Null;
    for (int32_t i = 0; i < m_CollidedTargets->Count(); ++i)
        if (TE::Object::op_Equality((*m_CollidedTargets)[i].gameObject, object))
            last = (*m_CollidedTargets)[i];
    if (last == Target::Null)
        return;
    StartCoroutine(DelayedRemoval::New(this, last)->AsEnumerator());
}

TargetList* CollisionTargetTracker::GetTargets()
{
    m_Targets->Clear();
    if (m_NumberOfTargets == 0)
        return m_Targets;
    // Invalid records are dropped before the limit is applied, so they do not use up places.
    TargetList* present = TargetList::New(m_CollidedTargets->Count());
    for (int32_t i = 0; i < m_CollidedTargets->Count(); ++i)
        if ((*m_CollidedTargets)[i].IsValid())
            present->Add((*m_CollidedTargets)[i]);
    if (present->Count() == 0)
        return m_Targets;
    // A limit of -1 means all. Otherwise, with 2 records present, a limit of 3 gives 2, a limit of
    // 1 gives the earliest arrival, and -2 is clamped to 0.
    const int32_t count = m_NumberOfTargets == -1 ? present->Count() : std::clamp(m_NumberOfTargets, 0, present->Count());
    for (int32_t i = 0; i < count; ++i)
        m_Targets->Add((*present)[i]);
    // Runs after the limit, so whatever it takes out is not replaced by a record further down the
    // list.
    Filter(m_Targets);
    return m_Targets;
}

DelayedRemoval* DelayedRemoval::New(CollisionTargetTracker* tracker, Target record)
{
    auto* routine = NewRoutine<DelayedRemoval>();
    Collector::StoreReference(&routine->m_Tracker, tracker);
    routine->m_Record = record;
    return routine;
}

// The first call only moves the state on and waits; the second removes the record and ends. The
// tracker may have been destroyed during the wait, hence the test.
bool DelayedRemoval::MoveNext()
{
    if (m_State == 0)
    {
        m_State = 1;
        return WaitFrame();
    }
    if (IsLive(m_Tracker))
        m_Tracker->m_CollidedTargets->Remove(m_Record);
    return false;
}

void DeclareCollisionTargetTracker(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<CollisionTargetTracker>(game, "", "CollisionTargetTracker");
}

void RegisterCollisionTargetTrackerMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<CollisionTargetTracker>::Extend(CollisionTargetTracker::StaticClass())
        .Field("collidedTargets", &CollisionTargetTracker::m_CollidedTargets, kState)
        .Field("ownCollider", &CollisionTargetTracker::m_OwnCollider, kState)
        .Constructor<&CollisionTargetTracker::Ctor>()
        .Method("OnCollisionEnter", &CollisionTargetTracker::OnCollisionEnter, MethodAttributes::Private)
        .Method("OnCollisionExit", &CollisionTargetTracker::OnCollisionExit, MethodAttributes::Private);
    RegisterRoutine<DelayedRemoval>(game, "DelayedRemoval");
    ClassBuilder<DelayedRemoval>::Extend(DelayedRemoval::StaticClass())
        .Field("tracker", &DelayedRemoval::m_Tracker, FieldAttributes::Private)
        .Field("record", &DelayedRemoval::m_Record, FieldAttributes::Private);
}
} // namespace Targeting
