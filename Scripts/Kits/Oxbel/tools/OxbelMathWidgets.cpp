// OxbelMath's widget operations: the bounds of widget trees in world space or a transform's,
// screen points in a transform's space, and moving, adjusting and resizing widgets by whole
// pixels with their anchors kept in step.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

namespace Oxbel
{
namespace
{
// Measures trees of widgets and moves or resizes single widgets on whole pixels. The bounds
// functions feed widget corners into an Extent, which becomes a box only when some corner reached
// it on every axis; the relative ones walk the tree through Gather. ResizeWidget turns a handle
// drag into edge movements for AdjustWidget, which limits the size, works out where the pivot
// goes, then writes position, dimensions and anchor offsets in that order. MoveRect shifts
// position and anchor offsets by the same amounts. Widgets and transforms are tested with IsLive
// before use, and again after some calls that can run outside code.
constexpr int32_t kLargestSize = 100000;
constexpr int32_t kSmallestSize = 2;

[[noreturn]] void RaiseNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
}

// floor(x + 0.5), saturated; NaN moves nothing.
int32_t WholePixels(float amount)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. RoundToInt would give 2
    // and -2.
    return TE::Mathf::FloorToInt(amount + 0.5f);
}

// Callers add in 64 bits and narrow here, so an offset of INT32_MAX moved by 1 stays at INT32_MAX
// instead of wrapping to a negative number.
int32_t Saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The running box of what the bounds walks find; strict comparisons, so NaN corners add nothing.
struct Extent
{
    // The box starts inside out, with min above max, so the first point replaces both ends
    // whatever its sign. Starting at zero would pull the origin into every box.
    TE::Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    TE::Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool found = false;

    void Add(TE::Vector3 point)
    {
        if (point.x > max.x)
            max.x = point.x;
        if (point.y > max.y)
            max.y = point.y;
        if (point.z > max.z)
            max.z = point.z;
        // Not an else of the tests above: the first point must set the minimum as well as the
        // maximum.
        if (point.x < min.x)
            min.x = point.x;
        if (point.y < min.y)
            min.y = point.y;
        if (point.z < min.z)
            min.z = point.z;
        // Set even if a NaN left every axis untouched, so it says only that a point was offered;
        // Spans tells whether the box is usable.
        found = true;
    }
    // Every axis reached by some corner.
    bool Spans() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    TE::Bounds ToBounds() const
    {
        // Starts as a point at min and grows to max, so nothing else gets in: 10 to 30 on x gives
        // centre 20 and size 20.
        TE::Bounds bounds = TE::Bounds::FromCenterAndSize(min, TE::Vector3{0, 0, 0});
        bounds.GrowToInclude(max);
        return bounds;
    }
};

TE::Bounds EmptyAt(TE::Vector3 center)
{
    return TE::Bounds::FromCenterAndSize(center, TE::Vector3{0, 0, 0});
}

// Reads four corners, so the array must hold at least that many. Each is converted on its own, so
// a rotated widget gives the upright box around its turned corners.
void AddCorners(Extent& extent, const TE::Matrix4x4& toLocal, Tarnix::ArrayOf<TE::Vector3>* corners)
{
    for (int32_t i = 0; i < 4; ++i)
        extent.Add(toLocal.MultiplyPoint3x4(corners->Data()[i]));
}

// Visits the node and then, depth first, its children, adding corners to the shared extent.
// Returning early leaves out the node's whole subtree, not just the node.
void Gather(TE::Transform* node, bool isRoot, const TE::Matrix4x4& toLocal, bool considerInactive, bool considerChildren, Extent& extent)
{
    if (!IsLive(node))
        return;
    if (!considerInactive && !OxbelTools::GetActiveObject(node->GetGameObject()))
        return;
    // The starting node's panel is passed over, so asking for the bounds of a clipping panel
    // measures its contents and not its clipping area.
    if (!isRoot)
    {
        UIPanel* panel = node->GetComponent<UIPanel>();
        if (IsLive(panel))
        {
            if (!panel->GetEnabled())
                return;
            // A clipping panel stands for what it holds.
            if (panel->clipping != int32_t(UIPanel::ClipMode::None))
            {
                AddCorners(extent, toLocal, panel->GetWorldCorners());
                // Leaves before the widget test too, so a widget on the same object as the
                // clipping panel is not added either.
                return;
            }
        }
    }
    UIWidget* widget = node->GetComponent<UIWidget>();
    // A disabled widget adds nothing itself, but its children are still visited, unlike those of a
    // disabled panel.
    if (IsLive(widget) && widget->GetEnabled())
        AddCorners(extent, toLocal, widget->GetWorldCorners());
    if (!considerChildren)
        return;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
        Gather(node->GetChild(i), false, toLocal, considerInactive, true, extent);
}

struct Edges
{
    int32_t left, bottom, right, top;
};

TE::Vector3 Turned(const TE::Quaternion& rotation, float x, float y)
{
    return rotation * TE::Vector3{x, y, 0.0f};
}

TE::Vector3 Half(TE::Vector3 v)
{
    return TE::Vector3{v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
}

// How far the pivot moves when the edges move (rotated into the parent's axes).
TE::Vector3 PivotMovement(TE::Vector2 pivot, const TE::Quaternion& r, const Edges& e)
{
    const TE::Vector3 left = Turned(r, float(e.left), 0), right = Turned(r, float(e.right), 0);
    const TE::Vector3 top = Turned(r, 0, float(e.top)), bottom = Turned(r, 0, float(e.bottom));
    // Exact comparison works because 0, 0.5 and 1 have exact float values. A pivot that matches
    // none of them on an axis falls through to no movement at all.
    const bool x0 = pivot.x == 0.0f, x1 = pivot.x == 1.0f, xm = pivot.x == 0.5f;
    const bool y0 = pivot.y == 0.0f, y1 = pivot.y == 1.0f, ym = pivot.y == 0.5f;
    if (x0 && y1)
        return Turned(r, float(e.left), float(e.top));
    if (x1 && y1)
        return Turned(r, float(e.right), float(e.top));
    if (x0 && y0)
        return Turned(r, float(e.left), float(e.bottom));
    if (x1 && y0)
        return Turned(r, float(e.right), float(e.bottom));
    if (x0 && ym)
        return left + Half(top + bottom);
    if (x1 && ym)
        return right + Half(top + bottom);
    if (xm && y1)
        return top + Half(left + right);
    if (xm && y0)
        return bottom + Half(left + right);
    if (xm && ym)
        return Half(left + right + top + bottom);
    return TE::Vector3{0, 0, 0};
}

// The size held to the limits (the minimum wins when they cross).
int64_t Limited(int64_t wanted, int32_t minimum, int32_t maximum)
{
    if (wanted < minimum)
        return minimum;
    if (wanted > maximum)
        return maximum;
    return wanted;
}
} // namespace

TE::Vector2 OxbelMath::ScreenToLocal(TE::Vector2 position, TE::Transform* relativeTo)
{
    // A missing transform raises here, whereas ScreenToParentLocal hands the point back.
    if (!IsLive(relativeTo))
        RaiseNullReference();
    const int32_t layer = relativeTo->GetGameObject()->GetLayer();
    TE::Camera* camera = OxbelTools::FindCameraForLayer(layer);
    if (!IsLive(camera))
    {
        TE::Debug::LogWarning(Tarnix::String::New((std::string(Texts::kNoCameraForLayer) + std::to_string(layer)).c_str()));
        return position;
    }
    const TE::Vector3 world = camera->ScreenToWorldPoint(TE::Vector3{position.x, position.y, 0.0f});
    // The camera call may have destroyed the transform.
    if (!IsLive(relativeTo))
        RaiseNullReference();
    const TE::Vector3 local = relativeTo->InverseTransformPoint(world);
    return TE::Vector2{local.x, local.y};
}

// Takes the world corners of each enabled widget without looking at panels, so content beyond a
// clipping edge counts in full, unlike in Gather.
TE::Bounds OxbelMath::CalculateAbsoluteWidgetBounds(TE::Transform* transform)
{
    if (!IsLive(transform))
        return EmptyAt(TE::Vector3{0, 0, 0});
    Extent extent;
    if (Tarnix::ArrayOf<UIWidget*>* widgets = transform->GetComponentsInChildren<UIWidget>(false))
        for (int32_t i = 0; i < widgets->GetLength(); ++i)
        {
            UIWidget* widget = widgets->Data()[i];
            if (!IsLive(widget) || !widget->GetEnabled())
                continue;
            Tarnix::ArrayOf<TE::Vector3>* corners = widget->GetWorldCorners();
            for (int32_t c = 0; c < 4; ++c)
                extent.Add(corners->Data()[c]);
        }
    // No enabled widget (or none with a number in its corners): empty bounds where the tree is,
    // not a box of the largest floats.
    if (!extent.Spans())
        return EmptyAt(transform->GetPosition());
    return extent.ToBounds();
}

TE::Bounds OxbelMath::CalculateRelativeWidgetBounds(TE::Transform* relativeTo, TE::Transform* content, bool considerInactive, bool considerChildren)
{
    if (!IsLive(content) || !IsLive(relativeTo))
        return EmptyAt(TE::Vector3{0, 0, 0});
    // Taken once for the whole walk, so all corners are converted by the same matrix.
    const TE::Matrix4x4 toLocal = relativeTo->GetWorldToLocalMatrix();
    Extent extent;
    Gather(content, true, toLocal, considerInactive, considerChildren, extent);
    if (!extent.found || !extent.Spans())
        return EmptyAt(TE::Vector3{0, 0, 0});
    return extent.ToBounds();
}

TE::Bounds OxbelMath::CalculateRelativeWidgetBoundsSelf(TE::Transform* transform)
{
    if (!IsLive(transform))
        return EmptyAt(TE::Vector3{0, 0, 0});
    // Gather stops at an inactive root and would find nothing, so an object that is itself
    // switched off is measured with inactive ones counted.
    return CalculateRelativeWidgetBounds(transform, transform, !transform->GetGameObject()->GetActiveSelf(), true);
}

TE::Bounds OxbelMath::CalculateRelativeWidgetBoundsSelf(TE::Transform* transform, bool considerInactive)
{
    return CalculateRelativeWidgetBounds(transform, transform, considerInactive, true);
}

TE::Bounds OxbelMath::CalculateRelativeWidgetBoundsActive(TE::Transform* relativeTo, TE::Transform* content)
{
    // Only the content is tested here, because its active flag is read next; relativeTo is tested
    // by the called function.
    if (!IsLive(content))
        return EmptyAt(TE::Vector3{0, 0, 0});
    return CalculateRelativeWidgetBounds(relativeTo, content, !content->GetGameObject()->GetActiveSelf(), true);
}

void OxbelMath::MoveRect(UIRectBase* rect, float x, float y)
{
    if (!IsLive(rect))
        RaiseNullReference();
    const int32_t ix = WholePixels(x), iy = WholePixels(y);
    TE::Transform* transform = rect->GetCachedTransform();
    const TE::Vector3 position = transform->GetLocalPosition();
    transform->SetLocalPosition(TE::Vector3{position.x + float(ix), position.y + float(iy), position.z});
    bool anchored = false;
    UIRectBase::AnchorPoint* horizontal[2] = {rect->anchorLeft, rect->anchorRight};
    UIRectBase::AnchorPoint* vertical[2] = {rect->anchorBottom, rect->anchorTop};
    for (UIRectBase::AnchorPoint* anchor : horizontal)
        if (IsLive(anchor->target))
        {
            // The offset moves by the same whole pixels as the position. Otherwise UpdateAnchors
            // would work from the old offsets: a drag of 3.6 moves the position by 4, and an
            // offset of 10 becomes 14.
            anchor->offset = Saturate(int64_t(anchor->offset) + ix);
            anchored = true;
        }
    for (UIRectBase::AnchorPoint* anchor : vertical)
        if (IsLive(anchor->target))
        {
            anchor->offset = Saturate(int64_t(anchor->offset) + iy);
            anchored = true;
        }
    // Runs once, after all four offsets have changed, so the anchors are not applied half moved.
    // Without an anchor target the new position is all there is to do.
    if (anchored)
        rect->UpdateAnchors();
}

void OxbelMath::AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top)
{
    AdjustWidget(widget, left, bottom, right, top, kSmallestSize, kSmallestSize, kLargestSize, kLargestSize);
}

void OxbelMath::AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top, int32_t minWidth, int32_t minHeight)
{
    AdjustWidget(widget, left, bottom, right, top, minWidth, minHeight, kLargestSize, kLargestSize);
}

void OxbelMath::AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top, int32_t minWidth, int32_t minHeight,
                             int32_t maxWidth, int32_t maxHeight)
{
    if (!IsLive(widget))
        RaiseNullReference();
    const TE::Vector2 pivot = widget->GetPivotOffset();
    TE::Transform* transform = widget->GetCachedTransform();
    const TE::Quaternion rotation = transform->GetLocalRotation();
    Edges e{WholePixels(left), WholePixels(bottom), WholePixels(right), WholePixels(top)};
    // A centred axis moves by even amounts when only one of its edges moves.
    if (pivot.x == 0.5f && (e.left == 0 || e.right == 0))
    {
        // Clearing the lowest bit rounds down to even, 5 to 4 and -3 to -4. PivotMovement halves
        // the amount for a centred pivot, and an odd one would leave the pivot on half a pixel.
        e.left &= ~1;
        e.right &= ~1;
    }
    if (pivot.y == 0.5f && (e.bottom == 0 || e.top == 0))
    {
        e.bottom &= ~1;
        e.top &= ~1;
    }
    // Worked out for the full movement, before the limits are known; the correction below takes
    // back the excess.
    const TE::Vector3 offset = PivotMovement(pivot, rotation, e);
    // The widget's own minimum can raise the caller's but not lower it.
    minWidth = std::max(minWidth, widget->GetMinWidth());
    minHeight = std::max(minHeight, widget->GetMinHeight());
    // The sum is made in 64 bits, so extreme edge amounts cannot overflow. Moving the left edge
    // out by 10 (-10) turns a width of 100 into 110.
    const int64_t wantedWidth = int64_t(widget->width) + e.right - e.left;
    const int64_t wantedHeight = int64_t(widget->height) + e.top - e.bottom;
    int64_t width = Limited(wantedWidth, minWidth, maxWidth);
    int64_t height = Limited(wantedHeight, minHeight, maxHeight);
    // What the limits took back comes off the side that was dragged.
    TE::Vector3 correction{0, 0, 0};
    if (width != wantedWidth)
    {
        const float d = float(width - wantedWidth);
        // Keeps the opposite edge still. With the pivot at the left, width 100, minimum 80 and the
        // left edge moved by 30, 70 is wanted and d is 10. The correction is -10, so the pivot
        // moves by 20 and the right edge stays at 20 + 80 = 100. When both edges move, the left
        // counts as the dragged one.
        correction.x = e.left != 0 ? -d * (1.0f - pivot.x) : d * pivot.x;
    }
    if (height != wantedHeight)
    {
        const float d = float(height - wantedHeight);
        correction.y = e.bottom != 0 ? -d * (1.0f - pivot.y) : d * pivot.y;
    }
    // A centred pivot has half the width on each side, so with the pivot on a whole pixel an odd
    // width would put both edges between pixels: 101 becomes 100.
    if (pivot.x == 0.5f)
        width &= ~int64_t(1);
    if (pivot.y == 0.5f)
        height &= ~int64_t(1);
    // PivotMovement has already turned the offset into the parent's axes. The correction is still
    // in the widget's own axes and has to be rotated here.
    const TE::Vector3 position = transform->GetLocalPosition() + offset + rotation * correction;
    transform->SetLocalPosition(position);
    widget->SetDimensions(int32_t(width), int32_t(height));
    // SetDimensions calls out (the widget's change callbacks).
    if (!IsLive(widget) || !widget->GetIsAnchored())
        return;
    TE::Transform* parent = transform->GetParent();
    // The bottom-left corner follows from the pivot: position 50, pivot 0.5 and width 40 give a
    // left edge at 30 and a right edge at 70. The anchor offsets are then set from these edges, so
    // that they agree with the new size.
    const float x = position.x - pivot.x * float(width), y = position.y - pivot.y * float(height);
    if (IsLive(widget->anchorLeft->target))
        widget->anchorLeft->SetOffsetForX(parent, x);
    if (IsLive(widget->anchorRight->target))
        widget->anchorRight->SetOffsetForX(parent, x + float(width));
    if (IsLive(widget->anchorBottom->target))
        widget->anchorBottom->SetOffsetForY(parent, y);
    if (IsLive(widget->anchorTop->target))
        widget->anchorTop->SetOffsetForY(parent, y + float(height));
}

void OxbelMath::ResizeWidget(UIWidget* widget, int32_t pivot, float x, float y)
{
    ResizeWidget(widget, pivot, x, y, kSmallestSize, kSmallestSize, kLargestSize, kLargestSize);
}

void OxbelMath::ResizeWidget(UIWidget* widget, int32_t pivot, float x, float y, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                             int32_t maxHeight)
{
    if (!IsLive(widget))
        RaiseNullReference();
    // This pivot is the handle being dragged, not the widget's own pivot, which AdjustWidget reads
    // for itself.
    if (pivot == int32_t(UIWidget::Pivot::Center))
    {
        // (x, y) is the wanted size: each side takes half, rounded down.
        const int32_t dx = TE::Mathf::RoundToInt(x - float(widget->width)), dy = TE::Mathf::RoundToInt(y - float(widget->height));
        // Half of 0 or 1, rounded down, is 0, so no edge would move. A difference of 7 gives 3 a
        // side, and a width of 100 becomes 106.
        if ((dx == 0 || dx == 1) && (dy == 0 || dy == 1))
            return;
        AdjustWidget(widget, float(-(dx >> 1)), float(-(dy >> 1)), float(dx >> 1), float(dy >> 1), minWidth, minHeight, kLargestSize, kLargestSize);
        return;
    }
    // Tested after the null check, so a missing widget raises whatever the code is.
    if (pivot < 0 || pivot > 8)
        return;
    // The drag in the widget's own axes.
    const TE::Vector3 d = TE::Quaternion::Inverse(widget->GetCachedTransform()->GetLocalRotation()) * TE::Vector3{x, y, 0.0f};
    // The codes run in rows of three from the top left, so the column decides left or right and
    // the row top or bottom. Code 2 moves the right and top edges, code 1 only the top; edges not
    // held by the handle get 0.
    const bool left = pivot == 0 || pivot == 3 || pivot == 6, right = pivot == 2 || pivot == 5 || pivot == 8;
    const bool top = pivot <= 2, bottom = pivot >= 6;
    AdjustWidget(widget, left ? d.x : 0.0f, bottom ? d.y : 0.0f, right ? d.x : 0.0f, top ? d.y : 0.0f, minWidth, minHeight, maxWidth, maxHeight);
}
} // namespace Oxbel
