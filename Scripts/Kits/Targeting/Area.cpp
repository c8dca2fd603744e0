/*
 * Holds the Target records that trigger messages bring in, and tells the targetables when they
 * come and go. OnTriggerEnter filters before Add, while exits and a targetable's own clean-up end
 * in Remove. This list and each targetable's m_Areas are two sides of one link, which Add and
 * Remove change together before they notify. m_Dirty passes changes on to AreaSortRoutine, which
 * Add starts when the first record arrives and which ends itself once the list is empty. Listeners
 * may destroy the area, so code that goes on after notifying tests liveness again.
 */
#include "Scripts/Kits/Targeting/Area.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/TargetComparer.h"
#include "Scripts/Kits/Targeting/TargetTracker.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <algorithm>
#include <vector>

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace AreaDetail
{
// A targetable's areas list holds behaviours: anything else a script put there is passed over.
Area* AreaOf(TE::MonoBehaviour* behaviour)
{
    return IsLive(behaviour) && behaviour->GetClass()->HasParent(Area::StaticClass()) ? static_cast<Area*>(behaviour) : nullptr;
}

// Each call resolves the area first, so for anything that is not a live Area the count is 0, the
// tracker test is false and the removal does nothing.
const DetectionAreaCalls kCleanUpCalls = {
    [](TE::MonoBehaviour* behaviour) { return AreaOf(behaviour) != nullptr ? AreaOf(behaviour)->GetCount() : 0; },
    [](TE::MonoBehaviour* behaviour) { return AreaOf(behaviour) != nullptr && IsLive(AreaOf(behaviour)->m_TargetTracker); },
    [](TE::MonoBehaviour* behaviour, Targetable* targetable) {
        if (Area* area = AreaOf(behaviour))
            area->RemoveTargetable(targetable);
    },
};
} // namespace AreaDetail

const DetectionAreaCalls& AreaCleanUpCalls()
{
    return AreaDetail::kCleanUpCalls;
}

void Area::Ctor()
{
    // Starting dirty makes the first pass of a sort routine sort at once. The list has to exist
    // before the first trigger message, because Add and Remove use it without a null check.
    m_Dirty = true;
    Collector::StoreReference(&m_Targets, TargetList::New());
}

void Area::Awake()
{
    Collector::StoreReference(&m_Xform, GetTransform());
    Physics::SetKinematic(Physics::RequireRigidbody(GetGameObject()), true);
}

void Area::OnTriggerEnter(TE::Component* other)
{
    if (!IsLive(other) || !IsLive(m_TargetTracker) || !m_TargetTracker->IsInLayerMask(other->GetGameObject()))
        return;
    const Target record = Target::Make(other->GetTransform(), m_TargetTracker);
    if (!IsLive(record.targetable) || !record.targetable->m_IsTargetable)
        return;
    Add(record);
}

// Neither the layer nor m_IsTargetable is tested on the way out: either may have changed since the
// enter, and the record still has to go.
void Area::OnTriggerExit(TE::Component* other)
{
    if (IsLive(other))
        RemoveTransform(other->GetTransform());
}

// Does not look for an equal record, so each Add needs its own Remove: two adds of one targetable
// give two records here and two entries of this area in its m_Areas.
void Area::Add(Target record)
{
    // Taken before the add, because only the step from 0 records to 1 starts sorting. If the
    // sorting style is 0 at that moment no routine starts, and a later change of style has no
    // effect here until the area has emptied and filled again.
    const int32_t before = m_Targets->Count();
    m_Targets->Add(record);
    if (IsLive(record.targetable))
        record.targetable->m_Areas->Add(this);
    m_Dirty = true;
    // Listeners run only after the list, the back link and the dirty flag are set, so one that
    // removes the record at once finds both sides in place.
    if (IsLive(record.targetable))
        record.targetable->OnDetected(m_TargetTracker);
    // A listener may have destroyed this area or its tracker.
    if (before == 0 && IsLive(this) && IsLive(m_TargetTracker) && m_TargetTracker->m_SortingStyle != 0)
        StartSorting();
}

// Without the stop, an area that empties and refills during the wait would have two routines: the
// old one would wake to a filled list and carry on beside the new one.
void Area::StartSorting()
{
    // One sort routine per area: one left waiting from an earlier fill ends here.
    if (m_SortRoutine != nullptr)
        StopCoroutine(m_SortRoutine->AsEnumerator());
    TargetingRoutine* routine = AreaSortRoutine::New(this);
    Collector::StoreReference(&m_SortRoutine, routine);
    StartCoroutine(routine->AsEnumerator());
}

// Takes out the first equal record only. With records A, A, B, removing A leaves A, B and takes
// one entry of this area out of A's m_Areas, so A stays detected until its second exit.
bool Area::Remove(Target record)
{
    const int32_t index = m_Targets->IndexOf(record);
    if (index < 0)
        return false;
    // The listed record names the targetable, also when the one asked for no longer can.
    Targetable* targetable = (*m_Targets)[index].targetable;
    // Both pointers are copied out before RemoveAt, since afterwards this index belongs to the
    // next record or to none.
    TE::Transform* transform = (*m_Targets)[index].transform;
    m_Targets->RemoveAt(index);
    if (IsLive(targetable))
        targetable->m_Areas->Remove(this);
    m_Dirty = true;
    // The record is already gone here, so false only means that nobody was told. An area without a
    // parent counts as being torn down.
    if (!IsLive(transform) || !IsLive(m_Xform) || m_Xform->GetParent() == nullptr || !IsLive(targetable))
        return false;
    targetable->OnNotDetected(m_TargetTracker);
    return true;
}

bool Area::RemoveTransform(TE::Transform* transform)
{
    return Remove(Target::Make(transform, m_TargetTracker));
}

// Builds the record straight from the targetable, so the lookup depends neither on Target::Make
// nor on the tracker.
bool Area::RemoveTargetable(Targetable* targetable)
{
    if (!IsLive(targetable))
        return false;
    Target record{};
    record.gameObject = targetable->GetGameObject();
    record.transform = targetable->GetTransform();
    record.targetable = targetable;
    return Remove(record);
}

// Unlike Remove, this notifies first and empties the list afterwards, so listeners still find the
// records here during the calls. A targetable that is listed twice is told twice.
void Area::Clear()
{
    // A copy: a listener may add or remove records, or destroy the area.
    const int32_t count = m_Targets->Count();
    TargetList* listed = TargetList::New(count);
    for (int32_t i = 0; i < count; ++i)
        listed->Add((*m_Targets)[i]);
    // The loop works on locals alone, so the remaining targetables are still told when a listener
    // destroys the area halfway.
    TargetTracker* tracker = m_TargetTracker;
    for (int32_t i = 0; i < listed->Count(); ++i)
        if (Targetable* targetable = (*listed)[i].targetable; IsLive(targetable))
            targetable->OnNotDetected(tracker);
    if (!IsLive(this))
        return;
    m_Targets->Clear();
    m_Dirty = true;
}

Target Area::GetItem(int32_t index)
{
    return (*m_Targets)[index];
}

void Area::SetItem(int32_t, Target)
{
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), kAreaIndexerWriteMessage);
}

bool Area::ContainsTransform(TE::Transform* transform)
{
    return Contains(Target::Make(transform, m_TargetTracker));
}

bool Area::Contains(Target record)
{
    return m_Targets->Contains(record);
}

int32_t Area::GetCount()
{
    return m_Targets->Count();
}

void Area::CopyTo(Tarnix::ArrayOf<Target>* array, int32_t index)
{
    if (array == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentNullException::StaticClass(), "array");
    // The sum is made in 64 bits so that a large index cannot wrap to a negative value: index
    // 2147483647 with 1 record gives 2147483648 and is refused. An exact fit passes, such as 3
    // records at index 2 of an array of 5.
    const int64_t count = m_Targets->Count();
    if (index < 0 || int64_t(index) + count > array->GetLength())
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Destination array was not long enough.");
    for (int32_t i = 0; i < m_Targets->Count(); ++i)
        array->Data()[index + i] = (*m_Targets)[i];
}

Tarnix::IEnumerator* Area::GetEnumerator()
{
    auto* enumerator = static_cast<AreaEnumerator*>(AreaEnumerator::StaticClass()->NewObject());
    Collector::StoreReference(&enumerator->m_Area, this);
    return reinterpret_cast<Tarnix::IEnumerator*>(enumerator);
}

// Reads the live list, so a removal before m_Index shifts what follows: with A, B, C and A just
// returned, removing A makes the next step return C. After the last record m_Current keeps its
// value, and Reset changes only the index.
bool AreaEnumerator::MoveNext()
{
    if (m_Area == nullptr || m_Index >= m_Area->m_Targets->Count())
        return false;
    Collector::StoreReference(&m_Current, Tarnix::Box((*m_Area->m_Targets)[m_Index++]));
    return true;
}

// Serves IndexOf, Insert, RemoveAt and get_IsReadOnly, which RegisterAreaMembers binds to this one
// body.
void Area::Unsupported()
{
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), "");
}

Tarnix::String* Area::ToString()
{
    const int32_t style = IsLive(m_TargetTracker) ? m_TargetTracker->m_SortingStyle : 0;
    std::string entries;
    for (int32_t i = 0; i < m_Targets->Count(); ++i)
    {
        const Target& record = (*m_Targets)[i];
        std::string entry;
        if (!IsLive(record.transform))
            entry = kGoneTargetText;
        else
        {
            entry = Fill(kAreaEntryFormat, {NameOf(record.transform), Utf8(TE::LayerMask::LayerToName(record.gameObject->GetLayer()))});
            // Styles 1 and 2 append the squared distance to the area's position, 3 and 4 the
            // squared distance to the destination. With other styles or a dead targetable the
            // entry is just name and layer.
            if (IsLive(record.targetable) && (style == 1 || style == 2))
                entry += Fill(kSqrDistanceFormat, {FloatText(record.targetable->GetSqrDistToPos(m_Xform->GetPosition()))});
            else if (IsLive(record.targetable) && (style == 3 || style == 4))
                entry += Fill(kSqrDestinationFormat, {FloatText(record.targetable->GetSqrDistToDestination())});
        }
        entries += (i == 0 ? "" : kListSeparator) + entry;
    }
    return Text(Fill(kAreaTextFormat, {entries}));
}

// --- AreaSortRoutine ---------------------------------------------------------------------------

AreaSortRoutine* AreaSortRoutine::New(Area* area)
{
    auto* routine = NewRoutine<AreaSortRoutine>();
    Collector::StoreReference(&routine->m_Area, area);
    routine->m_LastSortTime = TE::Time::GetFixedTime();
    routine->m_Countdown = IsLive(area->m_TargetTracker) ? area->m_TargetTracker->m_UpdateInterval : 0.0f;
    return routine;
}

bool AreaSortRoutine::MoveNext()
{
    Area* area = m_Area;
    if (!IsLive(area) || !IsLive(area->m_TargetTracker) || area->m_Targets->Count() == 0)
        return false;
    TargetTracker* tracker = area->m_TargetTracker;
    const float interval = tracker->m_UpdateInterval;
    // The countdown is there because targets can move without the list changing. An interval of 0
    // switches it off, and then only a changed list is sorted.
    if (area->m_Dirty || (interval != 0.0f && m_Countdown <= 0.0f))
    {
        area->m_Dirty = false;
        m_Countdown = interval;
        m_LastSortTime = TE::Time::GetFixedTime();
        // Made anew for each sort, so a style changed on the tracker counts from the next sort on.
        TargetComparer* comparer = TargetComparer::New(tracker->m_SortingStyle, area->m_Xform);
        TargetList* list = area->m_Targets;
        // The list holds the records while the copy is sorted.
        std::vector<Target> sorted;
        for (int32_t i = 0; i < list->Count(); ++i)
            sorted.push_back((*list)[i]);
        // Stable, so records that compare equal do not swap places from one pass to the next.
        // Compare has to order consistently, as std::stable_sort requires a strict weak ordering.
        std::stable_sort(sorted.begin(), sorted.end(), [comparer](const Target& a, const Target& b) { return comparer->Compare(a, b) < 0; });
        for (size_t i = 0; i < sorted.size(); ++i)
            (*list)[static_cast<int32_t>(i)] = sorted[i];
    }
    else
        m_Countdown -= TE::Time::GetFixedTime() - m_LastSortTime;
    return WaitSeconds(interval);
}

void DeclareArea(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<Area>(game, "", "Area");
}

// Extends the class that DeclareArea made, so that has to run first. The three Remove and two
// Contains overloads share their names and differ by parameter type.
void RegisterAreaMembers(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Area>::Extend(Area::StaticClass())
        .Field("targetTracker", &Area::m_TargetTracker, kState)
        .Field("dirty", &Area::m_Dirty, kState)
        .Field("targets", &Area::m_Targets, kState)
        .Field("xform", &Area::m_Xform, kState)
        .Field("sortRoutine", &Area::m_SortRoutine, kState)
        .Constructor<&Area::Ctor>()
        .Method("Awake", &Area::Awake, MethodAttributes::Private)
        .Method("OnTriggerEnter", &Area::OnTriggerEnter, MethodAttributes::Private)
        .Method("OnTriggerExit", &Area::OnTriggerExit, MethodAttributes::Private)
        .Method("Add", &Area::Add)
        .Method("Remove", &Area::Remove)
        .Method("Remove", &Area::RemoveTransform)
        .Method("Remove", &Area::RemoveTargetable)
        .Method("Clear", &Area::Clear)
        .Method("get_Item", &Area::GetItem, RH::kAccessor)
        .Method("set_Item", &Area::SetItem, RH::kAccessor)
        .Method("Contains", &Area::ContainsTransform)
        .Method("Contains", &Area::Contains)
        .Method("get_Count", &Area::GetCount, RH::kAccessor)
        .Method("CopyTo", &Area::CopyTo)
        .Method("GetEnumerator", &Area::GetEnumerator)
        .Method("IndexOf", &Area::Unsupported)
        .Method("Insert", &Area::Unsupported)
        .Method("RemoveAt", &Area::Unsupported)
        .Method("get_IsReadOnly", &Area::Unsupported, RH::kAccessor)
        .Method("ToString", &Area::ToString, RH::kOverride);
    ClassBuilder<AreaEnumerator>(game, "", "AreaEnumerator", TypeAttributes::NotPublic)
        .Field("area", &AreaEnumerator::m_Area, FieldAttributes::Private)
        .Field("current", &AreaEnumerator::m_Current, FieldAttributes::Private)
        .Field("index", &AreaEnumerator::m_Index, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &AreaEnumerator::MoveNext)
        .Method("get_Current", &AreaEnumerator::GetCurrent, RH::kAccessor)
        .Method("Reset", &AreaEnumerator::Reset);
    RegisterRoutine<AreaSortRoutine>(game, "AreaSortRoutine");
    ClassBuilder<AreaSortRoutine>::Extend(AreaSortRoutine::StaticClass())
        .Field("area", &AreaSortRoutine::m_Area, FieldAttributes::Private)
        .Field("lastSortTime", &AreaSortRoutine::m_LastSortTime, FieldAttributes::Private)
        .Field("countdown", &AreaSortRoutine::m_Countdown, FieldAttributes::Private);
}
} // namespace Targeting
