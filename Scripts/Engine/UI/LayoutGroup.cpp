/*
 * Gathers the children a derived group will lay out, keeps its totals, places each child one axis
 * at a time and asks for a new layout when something changes. CalculateInputHorizontal refills
 * m_LayoutChildren, so it has to run before any step that reads that list. Totals go in through
 * SetAxisTotals, StartOffset gives the first position, and every PlaceChild form ends in Place.
 * Changes go through MarkDirty, which marks at once or hands the rect to a DelayedMarkDirty
 * coroutine while a layout pass runs.
 */
#include "Scripts/Engine/UI/LayoutGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/SharedListPool.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
TE::RectTransform* AsLiveRect(TE::Transform* transform)
{
    // The class check has to come before the cast: a child may have a plain Transform, which gives
    // null here and is skipped by the caller.
    if (!IsAlive(transform) || !transform->GetClass()->HasParent(TE::RectTransform::StaticClass()))
        return nullptr;
    return static_cast<TE::RectTransform*>(transform);
}

// A child is left out only when it has exclusions and every one of them excludes it.
bool TakesPart(TE::RectTransform* child, ComponentList* exclusions)
{
    // The caller passes the same list for each child and nothing here clears it, so the count
    // below relies on this call replacing the previous child's entries.
    LayoutComponents::Implementing(child, ILayoutExclusion::StaticClass(), exclusions);
    if (exclusions->Count() == 0)
        return true;
    // One exclusion that answers false keeps the child: with answers true and false it takes part,
    // with true and true it does not.
    for (int32_t i = 0; i < exclusions->Count(); ++i)
        if (!LayoutCalls::ExcludeFromLayout((*exclusions)[i]))
            return true;
    return false;
}
} // namespace

void LayoutGroup::Ctor()
{
    Collector::Store(&m_Padding, TE::RectOffset::New());
    Collector::Store(&m_LayoutChildren, Tarnix::List<TE::RectTransform*>::New());
}

void LayoutGroup::SetPadding(TE::RectOffset* value)
{
    // Tells a change by the object set, so editing the sides of the offset already held marks
    // nothing here. Null is stored like any other value and raises later, when a pass reads the
    // padding.
    if (PropertyChange::SetReferenceIfChanged(m_Padding, value))
        MarkDirty();
}

TE::RectTransform* LayoutGroup::GetRectTransform()
{
    if (!IsAlive(m_RectTransform))
        Collector::StoreReference(&m_RectTransform, GetComponent<TE::RectTransform>());
    return m_RectTransform;
}

float LayoutGroup::PaddingOnAxis(int32_t axis)
{
    // Raises the managed exception that script code can catch, before the null pointer is used.
    if (m_Padding == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), kNullPadding);
    // Both sides together: left 10 and right 10 give 20 on axis 0. LeadingPadding gives just the
    // left or top one.
    return static_cast<float>(axis == 0 ? m_Padding->GetHorizontal() : m_Padding->GetVertical());
}

float LayoutGroup::LeadingPadding(int32_t axis)
{
    if (m_Padding == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), kNullPadding);
    return static_cast<float>(axis == 0 ? m_Padding->GetLeft() : m_Padding->GetTop());
}

float LayoutGroup::RectSize(int32_t axis)
{
    return GetRectTransform()->GetRect().GetSize().GetItem(axis);
}

void LayoutGroup::CalculateInputHorizontal()
{
    // The list object lives as long as the group and is refilled in place, so children of the
    // previous pass must go first.
    m_LayoutChildren->Clear();
    // One pooled list serves the whole loop, and it is handed back after the last child.
    ComponentList* exclusions = SharedListPool<TE::Component*>::Get();
    TE::RectTransform* rect = GetRectTransform();
    const int32_t count = rect->GetChildCount();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::RectTransform* child = AsLiveRect(rect->GetChild(i));
        if (child == nullptr || !child->GetGameObject()->GetActiveInHierarchy())
            continue;
        if (TakesPart(child, exclusions))
            m_LayoutChildren->Add(child);
    }
    SharedListPool<TE::Component*>::Release(exclusions);
}

void LayoutGroup::SetAxisTotals(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    // Writes one component of each vector, so storing the vertical totals leaves the horizontal
    // ones as they were.
    m_TotalMinSize.SetItem(axis, totalMin);
    m_TotalPreferredSize.SetItem(axis, totalPreferred);
    m_TotalFlexibleSize.SetItem(axis, totalFlexible);
}

float LayoutGroup::AlignmentOnAxis(int32_t axis)
{
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // The anchors count row by row, three to a row. LowerRight is 8: 8 % 3 = 2 gives 1 across, 8 /
    // 3 = 2 gives 1 down. The division must stay in integers, before the cast, or the row would
    // come out fractional.
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float required = requiredSpaceWithoutPadding + PaddingOnAxis(axis);
    // With a rect of 20, no padding and children needing 30, the surplus is -10: centred they
    // start at -5, left-aligned at 0.
    const float surplus = RectSize(axis) - required;
    return LeadingPadding(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::Place(TE::RectTransform* child, int32_t axis, float pos, float size, bool sized, float scale)
{
    if (!IsAlive(child))
        return;
    // With both anchors on the top-left corner the size delta is the child's size itself, and the
    // anchored position is measured from that corner.
    child->SetAnchorMin({0.0f, 1.0f});
    child->SetAnchorMax({0.0f, 1.0f});
    if (sized)
    {
        // The whole vector is read and one component replaced, so the pass for one axis keeps the
        // size set by the other. Without a given size, the child's current size delta is used for
        // the position below.
        TE::Vector2 sizeDelta = child->GetSizeDelta();
        sizeDelta.SetItem(axis, size);
        child->SetSizeDelta(sizeDelta);
    }
    else
        size = child->GetSizeDelta().GetItem(axis);
    const TE::Vector2 pivot = child->GetPivot();
    TE::Vector2 position = child->GetAnchoredPosition();
    // The anchored position is that of the pivot, so the part of the scaled size before the pivot
    // is added. Pos 20, size 10, pivot 0.5 and scale 2 give x = 30. Y grows upward, hence the
    // signs: pos 4, size 37.5 and pivot 0.5 give y = -22.75.
    if (axis == 0)
        position.x = pos + size * pivot.x * scale;
    else
        position.y = -pos - size * (1.0f - pivot.y) * scale;
    child->SetAnchoredPosition(position);
}

void LayoutGroup::MarkDirty()
{
    if (!IsActive())
        return;
    // A mark made now would land in the queue of the running pass, so the coroutine makes it a
    // frame later.
    if (CanvasRebuildRegistry::LayoutPassRunning())
        StartCoroutine(DelayedMarkDirty::New(GetRectTransform())->AsEnumerator());
    else
        LayoutRootRebuilder::MarkForLayout(GetRectTransform());
}

bool LayoutGroup::GetIsRootGroup()
{
    TE::Transform* parent = GetTransform()->GetParent();
    // LayoutGroup is itself registered as an ILayoutChildDriver, so a group directly under another
    // group is not a root.
    return !IsAlive(parent) || !LayoutComponents::HasImplementing(parent, ILayoutChildDriver::StaticClass());
}

void LayoutGroup::OnEnable()
{
    CanvasBehaviour::OnEnable();
    MarkDirty();
}

void LayoutGroup::OnDisable()
{
    // Marks directly because MarkDirty does nothing once IsActive is false, and the layout still
    // has to close the gap this group leaves.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    CanvasBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    CanvasBehaviour::OnRectTransformDimensionsChange();
    // A nested group's rect is sized by the group above it, so its size changes are left to that
    // group and do not ask for another layout.
    if (GetIsRootGroup())
        MarkDirty();
}

DelayedMarkDirty* DelayedMarkDirty::New(TE::RectTransform* rect)
{
    // m_State is not set here: the routine relies on a new object being zeroed and on kStart being
    // 0.
    auto* routine = static_cast<DelayedMarkDirty*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    Collector::Store(&routine->m_RectTransform, rect);
    return routine;
}

bool DelayedMarkDirty::MoveNext()
{
    if (m_State == kStart)
    {
        // The first call yields, the second marks and returns false, and later calls return false
        // without marking.
        m_State = kYielded;
        return true;
    }
    if (m_State == kYielded)
    {
        // Done is stored before the mark, so a further call cannot mark twice, even if marking
        // raises.
        m_State = kDone;
        LayoutRootRebuilder::MarkForLayout(m_RectTransform);
    }
    return false;
}

void DelayedMarkDirty::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kDelayedMarkReset);
}

void RegisterLayoutGroup(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using G = LayoutGroup;
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kOwn = MethodAttributes::Family;
    // Scripts see the vertical calculate and both apply passes as abstract, although the C++
    // methods have empty bodies. The four PlaceChild entries share one name and are told apart by
    // their parameters. Padding and alignment are serialized; the cached rect, totals and child
    // list are rebuilt at run time.
    ClassBuilder<G>(image, kNamespace, "LayoutGroup", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<ILayoutSizeSource>()
        .Interface<ILayoutDriver>()
        .Interface<ILayoutChildDriver>()
        .Field("m_Padding", &G::m_Padding, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ChildAlignment", &G::m_ChildAlignment, FieldAttributes::Family)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RectTransform", &G::m_RectTransform, kState)
        .Field("m_TotalMinSize", &G::m_TotalMinSize, kState)
        .Field("m_TotalPreferredSize", &G::m_TotalPreferredSize, kState)
        .Field("m_TotalFlexibleSize", &G::m_TotalFlexibleSize, kState)
        .Field("m_LayoutChildren", &G::m_LayoutChildren, kState)
        .Constructor<&G::Ctor>()
        .Method("get_padding", &G::GetPadding, RH::kAccessor)
        .Method("set_padding", &G::SetPadding, RH::kAccessor)
        .Method("get_childAlignment", &G::GetChildAlignment, RH::kAccessor)
        .Method("set_childAlignment", &G::SetChildAlignment, RH::kAccessor)
        .Method("get_rectTransform", &G::GetRectTransform, RH::kAccessor)
        .Method("get_layoutChildren", &G::GetLayoutChildren, RH::kAccessor)
        .Method("CalculateInputHorizontal", &G::CalculateInputHorizontal, RH::kOverride)
        .AbstractMethod<void()>("CalculateInputVertical", RH::kOverride | MethodAttributes::Abstract)
        .AbstractMethod<void()>("ApplyLayoutHorizontal", RH::kOverride | MethodAttributes::Abstract)
        .AbstractMethod<void()>("ApplyLayoutVertical", RH::kOverride | MethodAttributes::Abstract)
        .Method("get_minWidth", &G::GetMinWidth, RH::kOverride)
        .Method("get_preferredWidth", &G::GetPreferredWidth, RH::kOverride)
        .Method("get_flexibleWidth", &G::GetFlexibleWidth, RH::kOverride)
        .Method("get_minHeight", &G::GetMinHeight, RH::kOverride)
        .Method("get_preferredHeight", &G::GetPreferredHeight, RH::kOverride)
        .Method("get_flexibleHeight", &G::GetFlexibleHeight, RH::kOverride)
        .Method("get_priority", &G::GetPriority, RH::kOverride)
        .Method("GetTotalMinSize", &G::GetTotalMinSize, kOwn)
        .Method("GetTotalPreferredSize", &G::GetTotalPreferredSize, kOwn)
        .Method("GetTotalFlexibleSize", &G::GetTotalFlexibleSize, kOwn)
        .Method("SetAxisTotals", &G::SetAxisTotals, kOwn)
        .Method("StartOffset", &G::StartOffset, kOwn)
        .Method("AlignmentOnAxis", &G::AlignmentOnAxis, kOwn)
        .Method("PlaceChild", &G::PlaceChild, kOwn)
        .Method("PlaceChild", &G::PlaceChildScaled, kOwn)
        .Method("PlaceChild", &G::PlaceChildSized, kOwn)
        .Method("PlaceChild", &G::PlaceChildSizedScaled, kOwn)
        .Method("MarkDirty", &G::MarkDirty, kOwn)
        .Method("get_isRootGroup", &G::GetIsRootGroup, RH::kAccessor)
        .Method("OnEnable", &G::OnEnable, kMessage)
        .Method("OnDisable", &G::OnDisable, kMessage)
        .Method("OnDidApplyAnimationProperties", &G::OnDidApplyAnimationProperties, kMessage)
        .Method("OnRectTransformDimensionsChange", &G::OnRectTransformDimensionsChange, kMessage)
        .Method("OnTransformChildrenChanged", &G::OnTransformChildrenChanged, kMessage);
    using R = DelayedMarkDirty;
    // Registered as an enumerator because AsEnumerator only reinterprets the pointer, and
    // StartCoroutine then drives the object through that interface.
    ClassBuilder<R>(image, kNamespace, "DelayedMarkDirty", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_RectTransform", &R::m_RectTransform, FieldAttributes::Private)
        .Field("m_State", &R::m_State, FieldAttributes::Private)
        .Enumerator();
}
} // namespace CanvasUI
