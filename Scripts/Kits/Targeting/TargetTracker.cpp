/*
 * Keeps a tracker's settings in step with the child area object that does the detecting, and hands
 * out the area's records as a filtered list. Awake creates the area and leaves it disabled for
 * OnEnable; OnDisable clears it and turns it off again. The setters for the settings store the
 * value first and push it to the area only when one is live, so a value written before wake is
 * picked up by Awake. Nothing is sorted here: changes of style, shape or range mark the area
 * dirty, and GetTargets copies from the front of the area's list in the order it finds there.
 */
#include "Scripts/Kits/Targeting/TargetTracker.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Area.h"
#include "Scripts/Kits/Targeting/TargetingPhysics.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <algorithm>

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

// m_Targets is created here and not in Awake because GetTargets clears it before it looks for an
// area; a read before wake therefore returns an empty list.
void TargetTracker::Ctor()
{
    m_NumberOfTargets = 1;
    m_SortingStyle = 1;
    m_UpdateInterval = 0.1f;
    m_Range = {1, 1, 1};
    m_AreaShape = static_cast<int32_t>(ColliderShape::Sphere);
    m_GizmoColor = GetDefaultGizmoColor();
    Collector::StoreReference(&m_Targets, TargetList::New());
}

// The order of the last steps matters. SetArea comes before the two updates because they reach the
// collider through m_Area, and the shape comes before the range because a range can only size a
// collider that exists. After the early return m_Area has not been stored, and the other methods
// act as they do for a tracker without an area.
void TargetTracker::Awake()
{
    Collector::StoreReference(&m_Xform, GetTransform());
    TE::GameObject* object = TE::GameObject::New(Text(Utf8(GetName()) + kAreaNameSuffix));
    TE::Transform* areaTransform = object->GetTransform();
    areaTransform->SetParent(m_Xform);
    object->SetActive(false);
    object->SetActive(true);
    // Set after SetParent, so that both offsets are measured from the tracker's own transform.
    areaTransform->SetLocalPosition(m_AreaPositionOffset);
    areaTransform->SetLocalRotation(TE::Quaternion::Euler(m_AreaRotationOffset));
    object->SetLayer(m_AreaLayer);
    Area* area = object->AddComponent<Area>();
    // Adding a component can run script code at once, which may destroy the new area or this
    // tracker; both are tested before either is written to.
    if (!IsLive(area) || !IsLive(this))
        return;
    SetArea(area);
    // SetArea stores only the tracker's side of the link, so the area's side is written here.
    Collector::StoreReference(&area->m_TargetTracker, this);
    area->SetEnabled(false);
    UpdateAreaShape();
    UpdateAreaRange();
}

void TargetTracker::OnEnable()
{
    if (IsLive(m_Area))
        m_Area->SetEnabled(true);
}

// Clear calls the listeners of the listed targetables, and one of them may destroy this tracker
// together with its area. The area is therefore held in a local and tested again before it is
// disabled, without reading m_Area a second time.
void TargetTracker::OnDisable()
{
    if (!IsLive(m_Area))
        return;
    Area* area = m_Area;
    area->Clear();
    if (IsLive(area))
        area->SetEnabled(false);
}

// Returns the same list object on each call, so a caller that keeps the result sees it change at
// the next read and must copy what it wants to hold.
TargetList* TargetTracker::GetTargets()
{
    m_Targets->Clear();
    if (!IsLive(m_Area) || m_NumberOfTargets == 0)
        return m_Targets;
    TargetList* listed = m_Area->m_Targets;
    if (listed->Count() == 0)
        return m_Targets;
    // -1 takes all records; other values are clamped to what is listed. With 2 records, 3 gives 2
    // and -2 gives 0. In the -2 case the filter below still runs, on an empty list, while a wanted
    // count of 0 has already returned above.
    const int32_t count = m_NumberOfTargets == -1 ? listed->Count() : std::clamp(m_NumberOfTargets, 0, listed->Count());
    for (int32_t i = 0; i < count; ++i)
        m_Targets->Add((*listed)[i]);
    // The listeners get the list itself, so what they remove is missing from the result, and no
    // further records are copied in to make up the count.
    Filter(m_Targets);
    return m_Targets;
}

void TargetTracker::Filter(TargetList* targets)
{
    void* arguments[] = {targets};
    Events::Raise(m_TargetsFilter, arguments);
}

// The new order does not show at once: the mark makes the area sort on a later pass, and until
// then GetTargets still copies in the old order.
void TargetTracker::SetSortingStyle(int32_t style)
{
    m_SortingStyle = style;
    if (IsLive(m_Area))
        m_Area->m_Dirty = true;
}

void TargetTracker::SetRange(TE::Vector3 range)
{
    m_Range = range;
    UpdateAreaRange();
}

void TargetTracker::SetAreaShape(int32_t shape)
{
    m_AreaShape = shape;
    UpdateAreaShape();
}

void TargetTracker::SetAreaPositionOffset(TE::Vector3 offset)
{
    m_AreaPositionOffset = offset;
    if (IsLive(m_Area))
        m_Area->GetTransform()->SetLocalPosition(offset);
}

void TargetTracker::SetAreaRotationOffset(TE::Vector3 degrees)
{
    m_AreaRotationOffset = degrees;
    if (IsLive(m_Area))
        m_Area->GetTransform()->SetLocalRotation(TE::Quaternion::Euler(degrees));
}

void TargetTracker::SetAreaLayer(int32_t layer)
{
    m_AreaLayer = layer;
    if (IsLive(m_Area))
        m_Area->GetGameObject()->SetLayer(layer);
}

// Replaces the reference and nothing more: the settings are not applied to the new area, and the
// previous one is neither cleared nor disabled.
void TargetTracker::SetArea(Area* area)
{
    Collector::StoreReference(&m_Area, area);
}

TE::GameObject* TargetTracker::AreaObject()
{
    return IsLive(m_Area) ? m_Area->GetGameObject() : nullptr;
}

void TargetTracker::UpdateAreaShape()
{
    TE::GameObject* object = AreaObject();
    if (object == nullptr)
        return;
    const auto wanted = static_cast<ColliderShape>(m_AreaShape);
    TE::Component* collider = Physics::GetCollider(object);
    // A collider of the right kind is kept with its present size, and the area is not marked
    // dirty.
    if (collider != nullptr && Physics::ShapeOf(collider) == wanted)
        return;
    // At once, so that the look-ups that follow find the new collider.
    if (collider != nullptr)
        TE::Object::DestroyImmediate(collider);
    // Any other value adds nothing, so after a shape such as 7 the object is left without a
    // collider.
    if (wanted == ColliderShape::Capsule || wanted == ColliderShape::Box || wanted == ColliderShape::Sphere)
        Physics::SetTrigger(Physics::AddCollider(object, wanted), true);
    if (IsLive(m_Area))
        m_Area->m_Dirty = true;
}

// Chooses the call by the collider that is really on the object, while GetAreaSize chooses by
// m_AreaShape; the two agree once UpdateAreaShape has run for the current shape.
void TargetTracker::UpdateAreaRange()
{
    TE::GameObject* object = AreaObject();
    if (object == nullptr)
        return;
    const TE::Vector3 size = GetAreaSize();
    const PhysicsCalls* physics = GetPhysicsCalls();
    TE::Component* collider = Physics::GetCollider(object);
    switch (Physics::ShapeOf(collider))
    {
    case ColliderShape::Sphere:
        physics->setSphereRadius(collider, size.x);
        break;
    case ColliderShape::Box:
        physics->setBoxSize(collider, size);
        break;
    case ColliderShape::Capsule:
        physics->setCapsuleSize(collider, size.x, size.y);
        break;
    // Also reached when the object has no collider. The area is still marked dirty below.
    case ColliderShape::Other:
        TE::Debug::LogWarning(Text(kUnsupportedColliderWarning));
        break;
    }
    if (IsLive(m_Area))
        m_Area->m_Dirty = true;
}

// Range (1, 2, 3) gives a capsule (1, 4, 1), used as radius 1 and height 4, a box (2, 2, 6) and a
// sphere of radius 1. For a box, x and z are thus half extents but y is the full height; a sphere
// ignores y and z.
TE::Vector3 TargetTracker::GetAreaSize()
{
    const TE::Vector3 r = m_Range;
    switch (static_cast<ColliderShape>(m_AreaShape))
    {
    case ColliderShape::Capsule:
        return {r.x, 2.0f * r.y, r.x};
    case ColliderShape::Box:
        return {2.0f * r.x, r.y, 2.0f * r.z};
    case ColliderShape::Sphere:
        return {r.x, r.x, r.x};
    case ColliderShape::Other:
        break;
    }
    return {0, 0, 0};
}

// Layer 3 gives the bit 8, so a mask of 1 rejects it and a mask of 9 accepts it. The range test
// comes first because shifting a 32-bit value by a negative count or by 32 and more is undefined;
// the unsigned types keep layer 31 usable. The object must not be null.
bool TargetTracker::IsInLayerMask(TE::GameObject* object)
{
    const int32_t layer = object->GetLayer();
    return layer >= 0 && layer < 32 && ((1u << layer) & static_cast<uint32_t>(m_TargetLayers.m_Mask)) != 0;
}

// Writes the message whatever m_DebugLevel holds.
void TargetTracker::Log(const std::string& message)
{
    TE::Debug::Log(Text(Fill(kTrackerLogFormat, {NameOf(this), message})));
}

// The live test must come first, since the class is read from the object. Classes derived from
// TargetTracker pass too, and the class test is what makes the static_cast valid.
TargetTracker* AsTargetTracker(TE::MonoBehaviour* behaviour)
{
    if (!IsLive(behaviour) || !behaviour->GetClass()->HasParent(TargetTracker::StaticClass()))
        return nullptr;
    return static_cast<TargetTracker*>(behaviour);
}

void DeclareTargetTracker(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<TargetTracker>(game, "", "TargetTracker");
}

// Extends the class that DeclareTargetTracker created, so it must run after it. The string names
// are the ones scripts and engine messages use and need not match the C++ names.
void RegisterTargetTrackerMembers()
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // For fields filled at run time, which are kept out of the serialized data; the settings
    // fields go without the NotSerialized mark.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // Used for get_targets and set_range, the two accessors that are virtual in C++ as well; the
    // flags and the C++ declarations have to stay in step.
    constexpr uint16_t kVirtualAccessor = RH::kAccessor | MethodAttributes::Virtual;
    ClassBuilder<TargetTracker>::Extend(TargetTracker::StaticClass())
        .Field("numberOfTargets", &TargetTracker::m_NumberOfTargets)
        .Field("_sortingStyle", &TargetTracker::m_SortingStyle, FieldAttributes::Private)
        .Field("updateInterval", &TargetTracker::m_UpdateInterval)
        .Field("_range", &TargetTracker::m_Range, FieldAttributes::Private)
        .Field("targetLayers", &TargetTracker::m_TargetLayers)
        .Field("_areaShape", &TargetTracker::m_AreaShape, FieldAttributes::Private)
        .Field("_areaPositionOffset", &TargetTracker::m_AreaPositionOffset, FieldAttributes::Private)
        .Field("_areaRotationOffset", &TargetTracker::m_AreaRotationOffset, FieldAttributes::Private)
        .Field("_areaLayer", &TargetTracker::m_AreaLayer, FieldAttributes::Private)
        .Field("debugLevel", &TargetTracker::m_DebugLevel)
        .Field("gizmoColor", &TargetTracker::m_GizmoColor)
        .Field("_area", &TargetTracker::m_Area, kState)
        .Field("_targets", &TargetTracker::m_Targets, kState)
        .Field("xform", &TargetTracker::m_Xform, kState)
        .Field("targetsFilter", &TargetTracker::m_TargetsFilter, kState)
        .Constructor<&TargetTracker::Ctor>()
        .Method("Awake", &TargetTracker::Awake, kMessage)
        .Method("OnEnable", &TargetTracker::OnEnable, kMessage)
        .Method("OnDisable", &TargetTracker::OnDisable, kMessage)
        .Method("get_targets", &TargetTracker::GetTargets, kVirtualAccessor)
        .Method("get_sortingStyle", &TargetTracker::GetSortingStyle, RH::kAccessor)
        .Method("set_sortingStyle", &TargetTracker::SetSortingStyle, RH::kAccessor)
        .Method("get_range", &TargetTracker::GetRange, RH::kAccessor)
        .Method("set_range", &TargetTracker::SetRange, kVirtualAccessor)
        .Method("get_areaShape", &TargetTracker::GetAreaShape, RH::kAccessor)
        .Method("set_areaShape", &TargetTracker::SetAreaShape, RH::kAccessor)
        .Method("get_areaPositionOffset", &TargetTracker::GetAreaPositionOffset, RH::kAccessor)
        .Method("set_areaPositionOffset", &TargetTracker::SetAreaPositionOffset, RH::kAccessor)
        .Method("get_areaRotationOffset", &TargetTracker::GetAreaRotationOffset, RH::kAccessor)
        .Method("set_areaRotationOffset", &TargetTracker::SetAreaRotationOffset, RH::kAccessor)
        .Method("get_areaLayer", &TargetTracker::GetAreaLayer, RH::kAccessor)
        .Method("set_areaLayer", &TargetTracker::SetAreaLayer, RH::kAccessor)
        .Method("get_area", &TargetTracker::GetArea, RH::kAccessor)
        .Method("set_area", &TargetTracker::SetArea, RH::kAccessor)
        .Method("GetDefaultGizmoColor", &TargetTracker::GetDefaultGizmoColor)
        .Method("UpdateAreaShape", &TargetTracker::UpdateAreaShape)
        .Method("UpdateAreaRange", &TargetTracker::UpdateAreaRange)
        .Method("GetAreaSize", &TargetTracker::GetAreaSize)
        .TARGETING_EVENT_METHODS(TargetTracker, TargetsFilter);
}
} // namespace Targeting
