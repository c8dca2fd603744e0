/*
 * Gives an object its side of detection: it raises the detected, not detected and hit events for
 * its listeners, supplies the distance measures used for sorting, and remembers in m_Areas which
 * areas list it. CleanUp uses that memory to take the object out of those areas. It reaches them
 * through a table of functions shared by all targetables, which SetDetectionAreaCalls must install
 * first. Listeners can destroy objects or change the lists while an event runs, so code that goes
 * on after a raise or a removal tests again what it needs.
 */
#include "Scripts/Kits/Targeting/Targetable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/TargetingEvents.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Null until installed, and CleanUp does nothing while it is null. The table lets this code work
// on areas as plain MonoBehaviours, without including Area.h.
const DetectionAreaCalls* s_AreaCalls = nullptr;
} // namespace

// Keeps the pointer and not a copy, so the table must live as long as targetables may be cleaned
// up.
void SetDetectionAreaCalls(const DetectionAreaCalls* calls)
{
    s_AreaCalls = calls;
}

// Both lists exist from construction, so the count reads in CleanUp and GetSqrDistToDestination
// need no null test.
void Targetable::Ctor()
{
    m_IsTargetable = true;
    Collector::StoreReference(&m_Areas, Tarnix::List<TE::MonoBehaviour*>::New());
    Collector::StoreReference(&m_Waypoints, Tarnix::List<TE::Vector3>::New());
}

void Targetable::Awake()
{
    Collector::StoreReference(&m_Xform, GetTransform());
    Collector::StoreReference(&m_Go, GetGameObject());
}

// Falls back to a fresh look-up when the cached transform is not live, for instance when a
// distance is asked for before Awake has run.
TE::Transform* Targetable::Xform()
{
    if (!IsLive(m_Xform))
        Collector::StoreReference(&m_Xform, GetTransform());
    return m_Xform;
}

void Targetable::OnDetected(TE::MonoBehaviour* source)
{
    void* arguments[] = {source};
    Events::Raise(m_OnDetected, arguments);
}

void Targetable::OnNotDetected(TE::MonoBehaviour* source)
{
    void* arguments[] = {source};
    Events::Raise(m_OnNotDetected, arguments);
}

// Raises the general hit event first and the collider event second. Listeners receive the list
// made by CopyWithStartTime and not the caller's own.
void Targetable::OnHit(HitEffectList* effects, Target target, TE::Component* collider)
{
    HitEffectList* stamped = HitEffectLists::CopyWithStartTime(effects);
    // The lists and objects are passed as pointers, but the record is a value and goes by address.
    // That address is of the parameter, so it is valid only during this call.
    void* arguments[] = {stamped, &target, collider};
    Events::Raise(m_OnHit, arguments);
    // A hit listener may destroy this object, for instance when the hit kills it; the collider
    // event is then not raised.
    if (!IsLive(this))
        return;
    Events::Raise(m_OnHitCollider, arguments);
}

// The result is squared, so 9 units away gives 81; compare it only with other squared distances.
float Targetable::GetSqrDistToPos(TE::Vector3 point)
{
    return TE::Vector3::SqrMagnitude(Xform()->GetPosition() - point);
}

// Adds up squares of separate stretches, which is not the square of a path length: use the result
// for ordering, not as a distance. Without waypoints it is 0, the smallest value it can have, so
// such an object ties with one standing on its only waypoint.
float Targetable::GetSqrDistToDestination()
{
    const int32_t count = m_Waypoints->Count();
    if (count == 0)
        return 0.0f;
    float measure = GetSqrDistToPos((*m_Waypoints)[0]);
    for (int32_t i = 0; i < count - 2; ++i)
        measure += TE::Vector3::SqrMagnitude((*m_Waypoints)[i + 1] - (*m_Waypoints)[i]);
    return measure;
}

// Outside play mode nothing is removed. This method does not edit m_Areas itself; entries go as a
// result of the remove calls, so the entry of an area skipped below is not taken out here.
void Targetable::CleanUp()
{
    if (!TE::Application::GetIsPlaying() || s_AreaCalls == nullptr)
        return;
    // Each removal changes `areas`, and an area's listeners may change it further.
    const int32_t count = m_Areas->Count();
    // An area that holds two records of this object is in the list twice, and so in the copy as
    // well.
    Tarnix::List<TE::MonoBehaviour*>* areas = Tarnix::List<TE::MonoBehaviour*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        areas->Add((*m_Areas)[i]);
    for (int32_t i = 0; i < areas->Count(); ++i)
    {
        TE::MonoBehaviour* area = (*areas)[i];
        // Tested on each turn and not once up front, because an earlier removal may have destroyed
        // a later area or emptied it. The live test must stay first, as the table's functions are
        // then given only live areas.
        if (!IsLive(area) || s_AreaCalls->recordCount(area) == 0 || !s_AreaCalls->ownerExists(area))
            continue;
        s_AreaCalls->remove(area, this);
    }
}

// The wrappers below change the same four fields that OnDetected, OnNotDetected and OnHit raise,
// so a changed set of handlers counts from the next raise.
void Targetable::AddOnDetected(DetectedHandler* handler) { Events::Add(m_OnDetected, handler); }
void Targetable::SetOnDetected(DetectedHandler* handler) { Events::Set(m_OnDetected, handler); }
void Targetable::RemoveOnDetected(DetectedHandler* handler) { Events::Remove(m_OnDetected, handler); }
void Targetable::AddOnNotDetected(DetectedHandler* handler) { Events::Add(m_OnNotDetected, handler); }
void Targetable::SetOnNotDetected(DetectedHandler* handler) { Events::Set(m_OnNotDetected, handler); }
void Targetable::RemoveOnNotDetected(DetectedHandler* handler) { Events::Remove(m_OnNotDetected, handler); }
void Targetable::AddOnHit(HitHandler* handler) { Events::Add(m_OnHit, handler); }
void Targetable::SetOnHit(HitHandler* handler) { Events::Set(m_OnHit, handler); }
void Targetable::RemoveOnHit(HitHandler* handler) { Events::Remove(m_OnHit, handler); }
void Targetable::AddOnHitCollider(HitColliderHandler* handler) { Events::Add(m_OnHitCollider, handler); }
void Targetable::SetOnHitCollider(HitColliderHandler* handler) { Events::Set(m_OnHitCollider, handler); }
void Targetable::RemoveOnHitCollider(HitColliderHandler* handler) { Events::Remove(m_OnHitCollider, handler); }

// The three handler classes come before Targetable because its event fields are of those types.
// The fields are declared here together with the class, while the methods follow in
// RegisterTargetableMembers.
void DeclareTargetable(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    // Marks what is rebuilt at run time, such as the areas, cached objects and handlers;
    // isTargetable, _priority and waypoints are registered without it.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<DetectedHandler>(game, "", "DetectedHandler", kSealed);
    ClassBuilder<HitHandler>(game, "", "HitHandler", kSealed);
    ClassBuilder<HitColliderHandler>(game, "", "HitColliderHandler", kSealed);
    ClassBuilder<Targetable>(game, "", "Targetable")
        .Field("isTargetable", &Targetable::m_IsTargetable)
        .Field("areas", &Targetable::m_Areas, kState)
        .Field("xform", &Targetable::m_Xform, kState)
        .Field("go", &Targetable::m_Go, kState)
        .Field("onDetected", &Targetable::m_OnDetected, kState)
        .Field("onNotDetected", &Targetable::m_OnNotDetected, kState)
        .Field("onHit", &Targetable::m_OnHit, kState)
        .Field("onHitCollider", &Targetable::m_OnHitCollider, kState)
        .Field("_priority", &Targetable::m_Priority, FieldAttributes::Private)
        .Field("waypoints", &Targetable::m_Waypoints)
        .Constructor<&Targetable::Ctor>();
}

// Must run after DeclareTargetable, whose class it extends. OnHit has two overloads under one
// name, so each is picked by its full signature; the bare &Targetable::OnHit would be ambiguous.
// The handler methods carry the ending "Delegate" in their registered names only, so a search for
// the C++ name will not find script uses.
void RegisterTargetableMembers()
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<Targetable>::Extend(Targetable::StaticClass())
        .Method("Awake", &Targetable::Awake, MethodAttributes::Private)
        .Method("OnDisable", &Targetable::OnDisable, MethodAttributes::Private)
        .Method("OnDestroy", &Targetable::OnDestroy, MethodAttributes::Private)
        .Method("OnDetected", &Targetable::OnDetected)
        .Method("OnNotDetected", &Targetable::OnNotDetected)
        .Method("OnHit", RH::Member<Targetable, void(HitEffectList*, Target)>(&Targetable::OnHit))
        .Method("OnHit", RH::Member<Targetable, void(HitEffectList*, Target, TE::Component*)>(&Targetable::OnHit))
        .Method("GetSqrDistToPos", &Targetable::GetSqrDistToPos)
        .Method("GetSqrDistToDestination", &Targetable::GetSqrDistToDestination)
        .Method("get_priority", &Targetable::GetPriority, RH::kAccessor)
        .Method("set_priority", &Targetable::SetPriority, RH::kAccessor)
        .Method("CleanUp", &Targetable::CleanUp)
        .Method("AddOnDetectedDelegate", &Targetable::AddOnDetected)
        .Method("SetOnDetectedDelegate", &Targetable::SetOnDetected)
        .Method("RemoveOnDetectedDelegate", &Targetable::RemoveOnDetected)
        .Method("AddOnNotDetectedDelegate", &Targetable::AddOnNotDetected)
        .Method("SetOnNotDetectedDelegate", &Targetable::SetOnNotDetected)
        .Method("RemoveOnNotDetectedDelegate", &Targetable::RemoveOnNotDetected)
        .Method("AddOnHitDelegate", &Targetable::AddOnHit)
        .Method("SetOnHitDelegate", &Targetable::SetOnHit)
        .Method("RemoveOnHitDelegate", &Targetable::RemoveOnHit)
        .Method("AddOnHitColliderDelegate", &Targetable::AddOnHitCollider)
        .Method("SetOnHitColliderDelegate", &Targetable::SetOnHitCollider)
        .Method("RemoveOnHitColliderDelegate", &Targetable::RemoveOnHitCollider);
}
} // namespace Targeting
