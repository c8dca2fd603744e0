/*
 * Measures a group's children on one axis and places them from the result. ComputeAxisTotals sums
 * or maximises the child sizes and stores them through SetAxisTotals; PlaceChildrenAlongAxis reads
 * these totals back, so the calculate pass of an axis must come before its apply pass. Both
 * measure with ChildSizes under the same flags and walk the same m_LayoutChildren, which keeps the
 * totals and the placement in step. The concrete groups differ only in the isVertical value they
 * pass.
 */
#include "Scripts/Engine/UI/LinearLayoutGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutQuery.h"

#include <algorithm>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// The lower bound is tested first: below it gives it even when it passes the upper bound.
float ClampBetween(float value, float low, float high)
{
    // std::clamp is undefined when low exceeds high, and that happens here: a child with minimum
    // 120 in a group of size 100 still gets 120.
    if (value < low)
        return low;
    return value > high ? high : value;
}
} // namespace

// A new group controls and expands its children on both axes. Spacing and the two child scale
// flags are not set here.
void LinearLayoutGroup::Ctor()
{
    LayoutGroup::Ctor();
    m_ExpandChildWidth = m_ExpandChildHeight = true;
    m_ControlChildWidth = m_ControlChildHeight = true;
}

// The braces fill AxisFlags by position: control, scale, expand. Swapping members of the struct
// would mix the flags up without a compile error. Any axis other than 0 counts as vertical.
LinearLayoutGroup::AxisFlags LinearLayoutGroup::FlagsOf(int32_t axis)
{
    if (axis == 0)
        return {m_ControlChildWidth, m_UseChildScaleWidth, m_ExpandChildWidth};
    return {m_ControlChildHeight, m_UseChildScaleHeight, m_ExpandChildHeight};
}

float LinearLayoutGroup::ScaleOf(TE::RectTransform* child, int32_t axis, bool useScale)
{
    // A factor of 1 lets the placing code multiply by the scale without testing the flag again.
    if (!useScale)
        return 1.0f;
    const TE::Vector3 scale = child->GetLocalScale();
    return axis == 0 ? scale.x : scale.y;
}

void LinearLayoutGroup::ChildSizes(TE::RectTransform* child, int32_t axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                                   float& flexible)
{
    if (controlSize)
    {
        min = LayoutQuery::MinSize(child, axis);
        preferred = LayoutQuery::PreferredSize(child, axis);
        flexible = LayoutQuery::FlexibleSize(child, axis);
    }
    else
    {
        // Equal minimum and preferred sizes leave nothing to interpolate, so an uncontrolled child
        // keeps its size delta however tight the group is.
        min = preferred = child->GetSizeDelta().GetItem(axis);
        flexible = 0.0f;
    }
    // Raises a weight of 0 to 1 but keeps a larger one, such as 3. An uncontrolled child then gets
    // a wider slot, not a wider rect.
    if (forceExpand)
        flexible = std::max(flexible, 1.0f);
}

// Along the group's own axis the sizes add up, across it the largest child decides. With padding
// 10, spacing 5 and child minimums 20 and 30, the minimum is 10 + 25 + 35 - 5 = 65 along the axis
// and 30 + 10 = 40 across it.
void LinearLayoutGroup::ComputeAxisTotals(int32_t axis, bool isVertical)
{
    const float combinedPadding = PaddingOnAxis(axis);
    const AxisFlags flags = FlagsOf(axis);
    // Starting from the padding makes an empty group report just its padding, with no flex.
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when the axis crosses the group's direction: height (axis 1) for a horizontal group,
    // width (axis 0) for a vertical one.
    const bool alongOtherAxis = isVertical != (axis == 1);
    const int32_t count = m_LayoutChildren->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        TE::RectTransform* child = (*m_LayoutChildren)[i];
        float min, preferred, flexible;
        ChildSizes(child, axis, flags.controlSize, flags.forceExpand, min, preferred, flexible);
        // The weight is scaled too, because placement advances by the scaled child size: a
        // flexible share of 20 at scale 0.5 takes only 10 of the surplus.
        if (flags.useScale)
        {
            const float scale = ScaleOf(child, axis, true);
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis)
        {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added one spacing per child, but n children have n - 1 gaps. An empty group added
    // none, so nothing may be taken off.
    if (!alongOtherAxis && count > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps the preferred total from falling below the minimum, so the span that placement divides
    // by is not negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetAxisTotals(totalMin, totalPreferred, totalFlexible, axis);
}

// Across the group's direction each child is placed on its own within the padding; along it a
// running position moves from child to child.
void LinearLayoutGroup::PlaceChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = RectSize(axis);
    const AxisFlags flags = FlagsOf(axis);
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const int32_t count = m_LayoutChildren->Count();
    if (alongOtherAxis)
    {
        const float innerSize = size - PaddingOnAxis(axis);
        for (int32_t i = 0; i < count; ++i)
        {
            TE::RectTransform* child = (*m_LayoutChildren)[i];
            float min, preferred, flexible;
            ChildSizes(child, axis, flags.controlSize, flags.forceExpand, min, preferred, flexible);
            const float scale = ScaleOf(child, axis, flags.useScale);
            // A flexing child may fill the inner size, others stop at their preferred size. With
            // size 100, padding 20, minimum 10 and preferred 50, the result is 80 with flex and 50
            // without.
            const float required = ClampBetween(innerSize, min, flexible > 0.0f ? size : preferred);
            const float start = StartOffset(axis, required * scale);
            // An uncontrolled child keeps its own size and is only shifted inside its slot: a
            // child of 40 in a slot of 80 at alignment 0.5 moves by 20.
            if (flags.controlSize)
                PlaceChildSizedScaled(child, axis, start, required, scale);
            else
                PlaceChildScaled(child, axis, start + (required - child->GetSizeDelta().GetItem(axis)) * alignment, scale);
        }
        return;
    }
    float pos = LeadingPadding(axis);
    float flexMultiplier = 0.0f;
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    const float surplus = size - totalPreferred;
    // Only space beyond the preferred total is shared out. A surplus of 60 over weights 1 and 2
    // gives a multiplier of 20, so the children grow by 20 and 40.
    if (surplus > 0.0f)
    {
        // With nothing to flex, the children move as one block by the alignment. The stored total
        // includes the padding, while StartOffset is given the content size alone, as in the
        // branch above.
        if (totalFlexible == 0.0f)
            pos = StartOffset(axis, totalPreferred - PaddingOnAxis(axis));
        else if (totalFlexible > 0.0f)
            flexMultiplier = surplus / totalFlexible;
    }
    // Tells how far the children grow from minimum to preferred: size 80 between totals 60 and 100
    // gives 0.5, so a child of 20 to 40 gets 30. Below the minimum total it stays 0 and the
    // children overflow. Equal totals skip the division by zero.
    float minToPreferred = 0.0f;
    if (totalMin != totalPreferred)
        minToPreferred = Clamp01((size - totalMin) / (totalPreferred - totalMin));
    for (int32_t i = 0; i < count; ++i)
    {
        TE::RectTransform* child = (*m_LayoutChildren)[i];
        float min, preferred, flexible;
        ChildSizes(child, axis, flags.controlSize, flags.forceExpand, min, preferred, flexible);
        const float scale = ScaleOf(child, axis, flags.useScale);
        const float childSize = min + (preferred - min) * minToPreferred + flexible * flexMultiplier;
        if (flags.controlSize)
            PlaceChildSizedScaled(child, axis, pos, childSize, scale);
        else
            PlaceChildScaled(child, axis, pos + (childSize - child->GetSizeDelta().GetItem(axis)) * alignment, scale);
        // childSize is unscaled, so the advance applies the scale: size 40 at scale 0.5 with
        // spacing 5 moves on by 25.
        pos += childSize * scale + m_Spacing;
    }
}

// The base pass runs before the totals read m_LayoutChildren. The vertical pass does not call it
// again and works on the list as it stands.
void HorizontalLayoutGroup::CalculateInputHorizontal()
{
    LayoutGroup::CalculateInputHorizontal();
    ComputeAxisTotals(0, false);
}

// Width crosses this group's direction, so the widest child plus padding sets it.
void VerticalLayoutGroup::CalculateInputHorizontal()
{
    LayoutGroup::CalculateInputHorizontal();
    ComputeAxisTotals(0, true);
}

namespace
{
// G must declare all four passes itself, so that each member pointer names the override of that
// group.
template<class G>
void RegisterLinear(Tarnix::Image* image, const char* name)
{
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<G>(image, kNamespace, name)
        .Method("CalculateInputHorizontal", &G::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &G::CalculateInputVertical, RH::kOverride)
        .Method("ApplyLayoutHorizontal", &G::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &G::ApplyLayoutVertical, RH::kOverride);
}
} // namespace

void RegisterLinearLayoutGroups(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using L = LinearLayoutGroup;
    // The members are public in C++ but registered with Family access, the metadata term for
    // protected.
    constexpr uint16_t kStored = FieldAttributes::Family;
    constexpr uint16_t kOwn = MethodAttributes::Family;
    // Each SerializeField belongs to the Field right before it, so a new stored setting needs
    // both, in this order.
    ClassBuilder<L>(image, kNamespace, "LinearLayoutGroup", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("m_Spacing", &L::m_Spacing, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ExpandChildWidth", &L::m_ExpandChildWidth, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ExpandChildHeight", &L::m_ExpandChildHeight, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ControlChildWidth", &L::m_ControlChildWidth, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ControlChildHeight", &L::m_ControlChildHeight, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_UseChildScaleWidth", &L::m_UseChildScaleWidth, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_UseChildScaleHeight", &L::m_UseChildScaleHeight, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&L::Ctor>()
        .Method("get_spacing", &L::GetSpacing, RH::kAccessor)
        .Method("set_spacing", &L::SetSpacing, RH::kAccessor)
        .Method("get_expandChildWidth", &L::GetExpandChildWidth, RH::kAccessor)
        .Method("set_expandChildWidth", &L::SetExpandChildWidth, RH::kAccessor)
        .Method("get_expandChildHeight", &L::GetExpandChildHeight, RH::kAccessor)
        .Method("set_expandChildHeight", &L::SetExpandChildHeight, RH::kAccessor)
        .Method("get_controlChildWidth", &L::GetControlChildWidth, RH::kAccessor)
        .Method("set_controlChildWidth", &L::SetControlChildWidth, RH::kAccessor)
        .Method("get_controlChildHeight", &L::GetControlChildHeight, RH::kAccessor)
        .Method("set_controlChildHeight", &L::SetControlChildHeight, RH::kAccessor)
        .Method("get_useChildScaleWidth", &L::GetUseChildScaleWidth, RH::kAccessor)
        .Method("set_useChildScaleWidth", &L::SetUseChildScaleWidth, RH::kAccessor)
        .Method("get_useChildScaleHeight", &L::GetUseChildScaleHeight, RH::kAccessor)
        .Method("set_useChildScaleHeight", &L::SetUseChildScaleHeight, RH::kAccessor)
        .Method("ComputeAxisTotals", &L::ComputeAxisTotals, kOwn)
        .Method("PlaceChildrenAlongAxis", &L::PlaceChildrenAlongAxis, kOwn);
    RegisterLinear<HorizontalLayoutGroup>(image, "HorizontalLayoutGroup");
    RegisterLinear<VerticalLayoutGroup>(image, "VerticalLayoutGroup");
}
} // namespace CanvasUI
