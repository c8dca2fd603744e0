/*
 * Lets a layout place its children itself instead of carrying them by pins. Adding, inserting or
 * detaching a child changes the slot list and calls Relayout, which comes back through the group's
 * MoveEdges to ArrangeChildren and ends with ContentChanged. The sizer first works out every
 * length, then places the children in slot order through PlaceCorners. Each placement runs the
 * child's own MoveEdges, so nested groups arrange themselves on the way, and outside listeners may
 * change the sizer between two children.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUILayoutGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

#include <vector>

namespace Pennaro
{
using Tarnix::Collector;

namespace LayoutGroupParts
{
pnroUILayout& ChildLayout(pnroUILayoutSlot* slot)
{
    // Raises for an empty slot or a dead layout. The sizer's first pass calls this for every slot,
    // so a bad one stops the pass before any child has moved.
    if (slot == nullptr || !IsLive(slot->layout))
        RaiseNullReference();
    return *slot->layout;
}

void Register(pnroUILayoutGroup& group, pnroUILayout* child, pnroUILayoutSlot* slot)
{
    // Checked before anything is written, so a refused child keeps its parent and the slot its old
    // contents.
    if (!IsLive(child) || slot == nullptr)
        RaiseNullReference();
    Collector::StoreReference(&slot->target, child->GetGameObject());
    Collector::StoreReference(&slot->layout, child);
    child->GetTransform()->SetParent(group.GetTransform());
}
} // namespace LayoutGroupParts

// --- group --------------------------------------------------------------------------------------

void pnroUILayoutGroup::MoveEdges(TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool)
{
    // The returned corner isn't needed: children are placed from the new corners, not carried by
    // an offset. The shift has to come first, because arranging reads the corners.
    ShiftCorners(deltaMin, deltaMax);
    ArrangeChildren();
    // The children's edge events call out: the group may have gone.
    if (IsLive(this))
        UIEvents::Raise(ContentChanged, nullptr);
}

void pnroUILayoutGroup::ArrangeChildren()
{
    // Reached only if a kind of group doesn't override the method; the class is also registered as
    // abstract with this method abstract.
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "pnroUILayoutGroup::ArrangeChildren belongs to the kinds of group");
}

void pnroUILayoutGroup::AppendLayout(pnroUILayout* child, pnroUILayoutSlot* slot)
{
    LayoutGroupParts::Register(*this, child, slot);
    slots->Add(slot);
    // Arranges all children again, since one more slot changes the gaps and every shared length.
    Relayout();
}

void pnroUILayoutGroup::InsertLayout(pnroUILayout* child, pnroUILayoutSlot* slot, int32_t index)
{
    LayoutGroupParts::Register(*this, child, slot);
    slots->Insert(index, slot);
    Relayout();
}

void pnroUILayoutGroup::DetachLayout(pnroUILayout* child)
{
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        pnroUILayoutSlot* slot = (*slots)[i];
        // Compares pointers only, so the slot of a destroyed child can still be found and removed;
        // only the unparenting below needs the child alive.
        if (slot != nullptr && slot->layout == child)
        {
            slots->RemoveAt(i);
            // Stopping here keeps the loop off indices that RemoveAt has just shifted.
            break;
        }
    }
    if (IsLive(child))
        child->GetTransform()->SetParent(nullptr);
    Relayout();
}

// --- sizer --------------------------------------------------------------------------------------

void pnroUILayoutContainerSizer::Ctor()
{
    // The base part creates the slot list and the unit rectangle that arranging relies on.
    pnroUILayout::Ctor();
    stretchAcross = true;
}

void pnroUILayoutContainerSizer::ArrangeChildren()
{
    const int32_t n = slots->Count();
    // Past this point there is at least one child, so n - 1 gaps can't be negative.
    if (n == 0)
        return;
    const float width = highCorner.x - lowCorner.x;
    const float height = highCorner.y - lowCorner.y;
    const float gaps = gap * static_cast<float>(n - 1);
    // The length left for children. In a row 100 wide with inset 5, gap 10 and three children, it
    // is 100 - 10 - 20 = 70.
    const float available = (alongX ? width - 2.0f * inset.x : height - 2.0f * inset.y) - gaps;

    // First pass: fixed extents and percentages; weights summed.
    std::vector<float> sizes(static_cast<size_t>(n), 0.0f);
    // Marks the slots whose length has to wait until the fixed and percentage parts are known.
    std::vector<bool> weighted(static_cast<size_t>(n), false);
    float remaining = available;
    float shareLeft = 1.0f;
    float weightSum = 0.0f;
    int32_t weightedCount = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        pnroUILayoutSlot* slot = (*slots)[i];
        pnroUILayout& child = LayoutGroupParts::ChildLayout(slot);
        if (slot->keepsExtent)
        {
            // The child's extent is taken from its own corners as they stand, in its local units.
            sizes[i] = alongX ? child.highCorner.x - child.lowCorner.x : child.highCorner.y - child.lowCorner.y;
            remaining -= sizes[i];
        }
        else if (slot->sharePercent > 0.0f)
        {
            // Percentages apply to the share that earlier ones left, but always of the full
            // available length, so fixed children don't shrink them. Of 70, two slots of 50
            // percent get 35 and then 17.5.
            const float part = shareLeft * slot->sharePercent / 100.0f;
            sizes[i] = available * part;
            remaining -= sizes[i];
            shareLeft -= part;
        }
        else
        {
            weighted[i] = true;
            weightSum += slot->growWeight;
            ++weightedCount;
        }
    }
    // Second pass: the rest by weight. Weights that sum to nothing share it equally instead of
    // dividing by zero (or flipping signs).
    const bool equalShares = weightedCount > 0 && !(weightSum > 0.0f);
    // Weights such as 2 and -2 sum to zero and end up here. The negated test also catches a sum
    // that isn't a number.
    if (equalShares)
        LogError("pnroUILayoutContainerSizer " + Utf8(GetName()) + ": its children's weights sum to zero or less; they share the remaining length equally");
    // The remaining length stays unchanged during this loop, so the order of weights doesn't
    // matter: 40 left with weights 1 and 3 gives 10 and 30.
    for (int32_t i = 0; i < n; ++i)
        if (weighted[i])
            sizes[i] = equalShares ? remaining / static_cast<float>(weightedCount) : remaining * (*slots)[i]->growWeight / weightSum;

    // Starts with insets and gaps only; each placed child adds its length below. If the loop ends
    // early, the total covers just the children placed so far.
    contentSize = alongX ? TE::Vector2{2.0f * inset.x + gaps, height} : TE::Vector2{width, 2.0f * inset.y + gaps};
    float offset = 0.0f;
    // Placing a child calls out (its edge events): the sizer and its slots may change.
    for (int32_t i = 0; i < n && i < slots->Count() && IsLive(this); ++i)
    {
        // The slot is fetched again instead of being kept from the first pass, because an earlier
        // child's events may have replaced it.
        pnroUILayout& child = LayoutGroupParts::ChildLayout((*slots)[i]);
        const float size = sizes[i];
        TE::Vector3 low{0.0f, 0.0f, 0.0f};
        TE::Vector3 high{0.0f, 0.0f, 0.0f};
        // Cross axis first, as its own corners or the insets give it.
        TE::Vector3 crossLow = lowCorner + TE::Vector3{inset.x, inset.y, 0.0f};
        // When stretching, the child fills the cross axis between the insets.
        TE::Vector3 crossHigh = highCorner - TE::Vector3{inset.x, inset.y, 0.0f};
        if (!stretchAcross)
        {
            // Without stretching, the child's present corners are brought through world space into
            // the sizer's space, so it keeps its place on the cross axis. The matrix read here is
            // the sizer's world-to-local one, despite its name.
            const TE::Matrix4x4 childToSizer = GetTransform()->GetWorldToLocalMatrix();
            const TE::Matrix4x4 childToWorld = child.GetTransform()->GetLocalToWorldMatrix();
            crossLow = childToSizer.MultiplyPoint(childToWorld.MultiplyPoint(child.lowCorner));
            crossHigh = childToSizer.MultiplyPoint(childToWorld.MultiplyPoint(child.highCorner));
        }
        if (alongX)
        {
            // Rows run from the left. With available length 70 as above, lengths 20, 35 and 15
            // start at x = 5, 35 and 80, and the last ends at 95, one inset before the edge.
            low.x = lowCorner.x + inset.x + offset;
            high.x = low.x + size;
            low.y = crossLow.y;
            high.y = crossHigh.y;
            contentSize.x += size;
        }
        else
        {
            // Columns run downwards from the top edge: with top 0, inset 5, gap 10 and a first
            // length of 20, the first child spans -5 to -25 and the next starts at -35.
            high.y = highCorner.y - inset.y - offset;
            low.y = high.y - size;
            low.x = crossLow.x;
            high.x = crossHigh.x;
            contentSize.y += size;
        }
        offset += size + gap;
        // Read afresh for each child, since the events of the one before may have moved the sizer.
        const TE::Matrix4x4 sizerToWorld = GetTransform()->GetLocalToWorldMatrix();
        child.PlaceCorners(sizerToWorld.MultiplyPoint(low), sizerToWorld.MultiplyPoint(high));
    }
}

void RegisterUILayoutGroup(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Group = pnroUILayoutGroup;
    ClassBuilder<Group>(game, "", "pnroUILayoutGroup", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("contentSize", &Group::contentSize)
        .Field("ContentChanged", &Group::ContentChanged, kRunTime)
        .Method("MoveEdges", &Group::MoveEdges, RH::kOverride)
        .AbstractMethod<void()>("ArrangeChildren")
        .Method("get_ContentSize", &Group::get_ContentSize, RH::kAccessor)
        .Method("AppendLayout", &Group::AppendLayout)
        .Method("InsertLayout", &Group::InsertLayout)
        .Method("DetachLayout", &Group::DetachLayout)
        .PNRO_UI_EVENT_METHODS(Group, ContentChanged);
    using Self = pnroUILayoutContainerSizer;
    ClassBuilder<Self>(game, "", "pnroUILayoutContainerSizer")
        .Field("alongX", &Self::alongX)
        .Field("stretchAcross", &Self::stretchAcross)
        .Field("inset", &Self::inset)
        .Field("gap", &Self::gap)
        .Constructor<&Self::Ctor>()
        .Method("ArrangeChildren", &Self::ArrangeChildren, RH::kOverride);
}
} // namespace Pennaro
