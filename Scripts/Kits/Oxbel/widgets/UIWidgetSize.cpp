// The widget's size and place: width and height (anchors moved instead when anchored), the
// aspect rule, pivot changes that keep the rectangle, placing by a parent-space rectangle, the
// corner and side queries, and following anchors.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
namespace
{
// Pivots run 0 to 8 row by row from the top left, so the left column is 0, 3, 6 and the top row 0,
// 1, 2.
bool InLeftColumn(int32_t pivot)
{
    return pivot == 0 || pivot == 3 || pivot == 6;
}

bool InRightColumn(int32_t pivot)
{
    return pivot == 2 || pivot == 5 || pivot == 8;
}

bool InTopRow(int32_t pivot)
{
    return pivot >= 0 && pivot <= 2;
}

bool InBottomRow(int32_t pivot)
{
    return pivot >= 6 && pivot <= 8;
}

// A size read from a float: whole, held to what an int holds (NaN: 0).
int32_t WholeSize(float value)
{
    // Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
    const float rounded = std::floor(value + 0.5f);
    // Only NaN differs from itself. It has to leave here, since neither the clamp nor the cast to
    // an int is defined for it.
    if (!(rounded == rounded))
        return 0;
    // The upper limit is the largest float below 2^31. The greatest int, written as a float, would
    // round up to 2^31 and overflow the cast.
    return int32_t(std::clamp(rounded, -2147483648.0f, 2147483520.0f));
}
} // namespace

TE::Vector2 UIWidget::GetPivotOffset()
{
    return OxbelMath::GetPivotOffset(pivot);
}

// Fills the widget's one corners array, relative to the pivot, in the order bottom left, top left,
// top right, bottom right. A 100 x 40 widget with offset (0.5, 0.5) runs from (-50, -20) to (50,
// 20). GetWorldCorners, GetSides and the size and centre queries write to the same array, so copy
// what must outlive the next call.
Tarnix::ArrayOf<TE::Vector3>* UIWidget::GetLocalCorners()
{
    const TE::Vector2 offset = GetPivotOffset();
    const float x0 = -offset.x * width, y0 = -offset.y * height;
    const float x1 = x0 + width, y1 = y0 + height;
    TE::Vector3* c = corners->Data();
    c[0] = TE::Vector3{x0, y0, 0};
    c[1] = TE::Vector3{x0, y1, 0};
    c[2] = TE::Vector3{x1, y1, 0};
    c[3] = TE::Vector3{x1, y0, 0};
    return corners;
}

// The world points replace the local ones in the same array, which is why the local corners are
// computed afresh first.
Tarnix::ArrayOf<TE::Vector3>* UIWidget::GetWorldCorners()
{
    GetLocalCorners();
    TE::Transform* transform = GetCachedTransform();
    for (int32_t i = 0; i < 4; ++i)
        corners->Data()[i] = transform->TransformPoint(corners->Data()[i]);
    return corners;
}

TE::Vector2 UIWidget::GetLocalSize()
{
    Tarnix::ArrayOf<TE::Vector3>* c = GetLocalCorners();
    return TE::Vector2{c->Data()[2].x - c->Data()[0].x, c->Data()[2].y - c->Data()[0].y};
}

// Half way between two opposite corners, so it is the origin only for a centred pivot: with offset
// 0 and width 100 the x is 50.
TE::Vector3 UIWidget::GetLocalCenter()
{
    Tarnix::ArrayOf<TE::Vector3>* c = GetLocalCorners();
    const TE::Vector3 a = c->Data()[0], b = c->Data()[2];
    return TE::Vector3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

TE::Vector3 UIWidget::GetWorldCenter()
{
    return GetCachedTransform()->TransformPoint(GetLocalCenter());
}

// Gives the middles of the sides in the order left, top, right, bottom, again in the shared
// corners array. OnAnchor reads a target's sides in that order: x from 0 and 2, y from 3 and 1.
Tarnix::ArrayOf<TE::Vector3>* UIWidget::GetSides(TE::Transform* relativeTo)
{
    const TE::Vector2 offset = GetPivotOffset();
    const float x0 = -offset.x * width, y0 = -offset.y * height;
    const float x1 = x0 + width, y1 = y0 + height;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    TE::Transform* transform = GetCachedTransform();
    const TE::Vector3 sides[4] = {{x0, cy, 0}, {cx, y1, 0}, {x1, cy, 0}, {cx, y0, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const TE::Vector3 world = transform->TransformPoint(sides[i]);
        // Without a live relativeTo the points stay in world space.
        corners->Data()[i] = IsLive(relativeTo) ? relativeTo->InverseTransformPoint(world) : world;
    }
    return corners;
}

bool UIWidget::GetHasBoxCollider()
{
    return BoxColliderOf(GetGameObject()) != nullptr || IsLive(GetComponent<TE::BoxCollider2D>());
}

void UIWidget::ResizeCollider()
{
    // The 3-D box (through the physics seam) first, else the 2-D one.
    OxbelTools::UpdateWidgetCollider(this);
}

// Applies the aspect rule but no minimum size; the callers here clamp first. When free, the ratio
// follows the new size. Otherwise the ratio stands and one side is derived, whatever was passed
// for it: based on height with ratio 2, (50, 40) becomes 80 x 40; based on width, (100, 10)
// becomes 100 x 50.
void UIWidget::SetDimensions(int32_t w, int32_t h)
{
    if (width == w && height == h)
        return;
    width = w;
    height = h;
    if (keepAspectRatio == int32_t(AspectRatioSource::Free))
        aspectRatio = float(w) / float(h);
    else if (keepAspectRatio == int32_t(AspectRatioSource::BasedOnHeight))
        width = TE::Mathf::RoundToInt(float(height) * aspectRatio);
    else if (keepAspectRatio == int32_t(AspectRatioSource::BasedOnWidth))
        height = TE::Mathf::RoundToInt(float(width) / aspectRatio);
    moved = true;
    if (autoResizeBoxCollider)
        ResizeCollider();
    MarkAsChanged();
}

// A free-standing widget just takes the size. An anchored one has its edges moved through
// AdjustEdges, because OnAnchor would otherwise compute the old width again from the unchanged
// offsets.
void UIWidget::SetWidth(int32_t value)
{
    const int32_t c = std::max(value, GetMinWidth());
    // When the width is derived from the height, a request for a width is dropped.
    if (c == width || keepAspectRatio == int32_t(AspectRatioSource::BasedOnHeight))
        return;
    if (!GetIsAnchoredHorizontally())
    {
        SetDimensions(c, height);
        return;
    }
    // Anchored: the edges move and the anchors' offsets follow them.
    const int32_t diff = int32_t(int64_t(c) - width);
    // The amounts by which each edge moves along x; growing to the left is therefore negative.
    // With one live target only the opposite edge moves.
    int32_t left = 0, right = 0;
    if (IsLive(anchorLeft->target) && IsLive(anchorRight->target))
    {
        // With both sides anchored the edge at the pivot stays and the other takes the whole
        // difference.
        if (InLeftColumn(pivot))
            right = diff;
        else if (InRightColumn(pivot))
            left = -diff;
        else
        {
            // A middle pivot shares the difference between both edges, so it is first taken down
            // to an even number. From width 100, asking for 121 gives 20, edges -10 and +10, width
            // 120; asking for 79 gives -22, edges +11 and -11, width 78.
            const int32_t even = diff & ~1;
            left = -even / 2;
            right = even / 2;
        }
    }
    else if (IsLive(anchorLeft->target))
        right = diff;
    else
        left = -diff;
    // A difference of 1 at a middle pivot has become 0 by now, and nothing is touched.
    if (left != 0 || right != 0)
        AdjustEdges(left, 0, right, 0);
}

// SetWidth's steps for the vertical: here the height is the derived side when the aspect is based
// on width.
void UIWidget::SetHeight(int32_t value)
{
    const int32_t c = std::max(value, GetMinHeight());
    if (c == height || keepAspectRatio == int32_t(AspectRatioSource::BasedOnWidth))
        return;
    if (!GetIsAnchoredVertically())
    {
        SetDimensions(width, c);
        return;
    }
    const int32_t diff = int32_t(int64_t(c) - height);
    int32_t bottom = 0, top = 0;
    if (IsLive(anchorBottom->target) && IsLive(anchorTop->target))
    {
        // y grows upwards, so a pivot in the top row holds the top edge and the bottom moves down
        // by the difference.
        if (InTopRow(pivot))
            bottom = -diff;
        else if (InBottomRow(pivot))
            top = diff;
        else
        {
            const int32_t even = diff & ~1;
            bottom = -even / 2;
            top = even / 2;
        }
    }
    else if (IsLive(anchorBottom->target))
        top = diff;
    else
        bottom = -diff;
    if (bottom != 0 || top != 0)
        AdjustEdges(0, bottom, 0, top);
}

// Moves the edges in the parent's space by the given amounts, then derives position and size from
// them. Positive right and top enlarge the widget, positive left and bottom shrink it.
void UIWidget::AdjustEdges(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    TE::Transform* transform = GetCachedTransform();
    const TE::Vector3 position = transform->GetLocalPosition();
    const TE::Vector2 offset = GetPivotOffset();
    const float x0 = position.x - offset.x * width + left, y0 = position.y - offset.y * height + bottom;
    const float x1 = position.x - offset.x * width + width + right, y1 = position.y - offset.y * height + height + top;
    // The pivot goes to the same fraction of the new rectangle. At x 0, width 100, offset 0.5 and
    // right +20, the edges are -50 and 70 and the new x is 10.
    transform->SetLocalPosition(TE::Vector3{TE::Mathf::Lerp(x0, x1, offset.x), TE::Mathf::Lerp(y0, y1, offset.y), position.z});
    SetDimensions(std::max(WholeSize(x1 - x0), GetMinWidth()), std::max(WholeSize(y1 - y0), GetMinHeight()));
    // The anchored sides keep their targets and take the new edges as offsets.
    TE::Transform* parent = transform->GetParent();
    if (IsLive(anchorLeft->target))
        anchorLeft->SetOffsetForX(parent, x0);
    if (IsLive(anchorRight->target))
        anchorRight->SetOffsetForX(parent, x1);
    if (IsLive(anchorBottom->target))
        anchorBottom->SetOffsetForY(parent, y0);
    if (IsLive(anchorTop->target))
        anchorTop->SetOffsetForY(parent, y1);
}

// Finds the world bottom left corner under the old and the new pivot and moves the transform by
// the difference, so the rectangle stays where it was, up to the rounding at the end.
void UIWidget::SetPivot(int32_t value)
{
    if (pivot == value)
        return;
    // Copied by value, because the second GetWorldCorners call overwrites the array.
    const TE::Vector3 before = GetWorldCorners()->Data()[0];
    pivot = value;
    changed = true;
    const TE::Vector3 after = GetWorldCorners()->Data()[0];
    TE::Transform* transform = GetCachedTransform();
    // Kept aside because a move in world space can alter the local z under a rotated parent.
    const float z = transform->GetLocalPosition().z;
    const TE::Vector3 world = transform->GetPosition();
    transform->SetPosition(TE::Vector3{world.x + before.x - after.x, world.y + before.y - after.y, world.z});
    const TE::Vector3 local = transform->GetLocalPosition();
    // The pivot lands on whole units: going from offset 0 to 0.5 at width 101 asks for a shift of
    // 50.5, so the rectangle may end up to half a unit off.
    transform->SetLocalPosition(TE::Vector3{TE::Mathf::Round(local.x), TE::Mathf::Round(local.y), z});
}

// Leaves the transform alone, unlike SetPivot, so the rectangle shifts about it: at width 100,
// going from offset 0 to 0.5 takes the left edge from 0 to -50.
void UIWidget::SetRawPivot(int32_t value)
{
    if (pivot == value)
        return;
    pivot = value;
    if (autoResizeBoxCollider)
        ResizeCollider();
    MarkAsChanged();
}

// The components are compared with a tolerance, so a region that differs by float noise causes no
// redraw or collider update.
void UIWidget::SetDrawRegion(TE::Vector4 value)
{
    if (TE::Mathf::Approximately(drawRegion.x, value.x) && TE::Mathf::Approximately(drawRegion.y, value.y) &&
        TE::Mathf::Approximately(drawRegion.z, value.z) && TE::Mathf::Approximately(drawRegion.w, value.w))
        return;
    drawRegion = value;
    if (autoResizeBoxCollider)
        ResizeCollider();
    MarkAsChanged();
}

// Takes the bottom left corner and the size in the parent's space. The position must be set before
// the size, since for an anchored widget SetWidth and SetHeight reach AdjustEdges, which reads it.
void UIWidget::SetRect(float x, float y, float w, float h)
{
    const TE::Vector2 offset = GetPivotOffset();
    const float fx = TE::Mathf::Lerp(x, x + w, offset.x), fy = TE::Mathf::Lerp(y, y + h, offset.y);
    int32_t nw = WholeSize(w), nh = WholeSize(h);
    // A centred pivot gets an even size, so that both halves are whole. With x 10 and w 101 the
    // pivot falls at 60.5 and is placed at 61, the width becomes 100, and the edges are 11 and
    // 111.
    if (offset.x == 0.5f)
        nw &= ~1;
    if (offset.y == 0.5f)
        nh &= ~1;
    nw = std::max(nw, GetMinWidth());
    nh = std::max(nh, GetMinHeight());
    TE::Transform* transform = GetCachedTransform();
    const float z = transform->GetLocalPosition().z;
    transform->SetLocalPosition(TE::Vector3{std::floor(fx + 0.5f), std::floor(fy + 0.5f), z});
    SetWidth(nw);
    SetHeight(nh);
    if (!GetIsAnchored())
        return;
    TE::Transform* parent = transform->GetParent();
    // These offsets take the rectangle as asked for, unrounded, over whatever AdjustEdges stored a
    // moment ago.
    if (IsLive(anchorLeft->target))
        anchorLeft->SetOffsetForX(parent, x);
    if (IsLive(anchorRight->target))
        anchorRight->SetOffsetForX(parent, x + w);
    if (IsLive(anchorBottom->target))
        anchorBottom->SetOffsetForY(parent, y);
    if (IsLive(anchorTop->target))
        anchorTop->SetOffsetForY(parent, y + h);
}

TE::Bounds UIWidget::CalculateBounds()
{
    return CalculateBounds(nullptr);
}

// With a live parent the corners go through world space into the parent's; otherwise they stay
// local. The box is aligned to the axes, so a 100 x 100 widget turned by 45 degrees measures about
// 141 each way.
TE::Bounds UIWidget::CalculateBounds(TE::Transform* relativeParent)
{
    Tarnix::ArrayOf<TE::Vector3>* points = IsLive(relativeParent) ? GetWorldCorners() : GetLocalCorners();
    TE::Matrix4x4 toParent = IsLive(relativeParent) ? relativeParent->GetWorldToLocalMatrix() : TE::Matrix4x4::s_Identity;
    // Both limits start at the first corner, not at zero, or the origin would be counted in.
    TE::Vector3 min = toParent.MultiplyPoint3x4(points->Data()[0]), max = min;
    for (int32_t i = 1; i < 4; ++i)
    {
        const TE::Vector3 p = toParent.MultiplyPoint3x4(points->Data()[i]);
        min = TE::Vector3{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = TE::Vector3{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    TE::Bounds bounds{};
    bounds.SetMinMax(min, max);
    return bounds;
}

// Works out the four edges in the parent's space, then writes position, width and height itself.
// It does not go through SetDimensions, so the free aspect ratio is not recomputed and the
// anchors' offsets stay as they are.
void UIWidget::OnAnchor()
{
    TE::Transform* transform = GetCachedTransform();
    TE::Transform* parent = transform->GetParent();
    const TE::Vector3 position = transform->GetLocalPosition();
    const TE::Vector2 pivotOffset = GetPivotOffset();
    float left, bottom, right, top;
    // One target for all four sides needs its sides looked up only once.
    if (anchorLeft->target == anchorBottom->target && anchorLeft->target == anchorRight->target && anchorLeft->target == anchorTop->target)
    {
        Tarnix::ArrayOf<TE::Vector3>* sides = anchorLeft->GetTargetSides(parent);
        if (sides != nullptr)
        {
            const TE::Vector3* s = sides->Data();
            // The fraction picks a point between the target's sides and the offset adds units:
            // sides at -200 and 200, fraction 0.25 and offset 10 give -90.
            left = OxbelMath::Lerp(s[0].x, s[2].x, anchorLeft->fraction) + anchorLeft->offset;
            right = OxbelMath::Lerp(s[0].x, s[2].x, anchorRight->fraction) + anchorRight->offset;
            bottom = OxbelMath::Lerp(s[3].y, s[1].y, anchorBottom->fraction) + anchorBottom->offset;
            top = OxbelMath::Lerp(s[3].y, s[1].y, anchorTop->fraction) + anchorTop->offset;
            isInFront = true;
        }
        else
        {
            // A target without sides counts as a point: fractions play no part and the offsets
            // alone keep the edges apart.
            const TE::Vector3 at = AnchorLocalPosition(anchorLeft, parent);
            left = at.x + anchorLeft->offset;
            right = at.x + anchorRight->offset;
            bottom = at.y + anchorBottom->offset;
            top = at.y + anchorTop->offset;
            // A point with negative z counts as behind only if hideIfOffScreen is set.
            isInFront = !hideIfOffScreen || at.z >= 0.0f;
        }
    }
    else
    {
        isInFront = true;
        // Finds one edge; a side without a live target keeps its present place.
        auto side = [&](AnchorPoint* anchor, bool horizontal, float keep) {
            if (!IsLive(anchor->target))
                return keep;
            if (Tarnix::ArrayOf<TE::Vector3>* sides = anchor->GetTargetSides(parent))
            {
                const TE::Vector3* s = sides->Data();
                return (horizontal ? OxbelMath::Lerp(s[0].x, s[2].x, anchor->fraction) : OxbelMath::Lerp(s[3].y, s[1].y, anchor->fraction)) + anchor->offset;
            }
            const TE::Vector3 at = AnchorLocalPosition(anchor, parent);
            return (horizontal ? at.x : at.y) + anchor->offset;
        };
        // The present edges: x 30, offset 0.5 and width 100 give -20 and 80.
        const float keepLeft = position.x - pivotOffset.x * width, keepBottom = position.y - pivotOffset.y * height;
        left = side(anchorLeft, true, keepLeft);
        right = side(anchorRight, true, keepLeft + width);
        bottom = side(anchorBottom, false, keepBottom);
        top = side(anchorTop, false, keepBottom + height);
    }
    const TE::Vector3 next{TE::Mathf::Round(TE::Mathf::Lerp(left, right, pivotOffset.x)), TE::Mathf::Round(TE::Mathf::Lerp(bottom, top, pivotOffset.y)),
                           position.z};
    int32_t w = WholeSize(right - left), h = WholeSize(top - bottom);
    // A zero ratio is passed over, since deriving the height divides by it.
    if (keepAspectRatio != int32_t(AspectRatioSource::Free) && aspectRatio != 0.0f)
    {
        if (keepAspectRatio == int32_t(AspectRatioSource::BasedOnHeight))
            w = TE::Mathf::RoundToInt(float(h) * aspectRatio);
        else
            h = TE::Mathf::RoundToInt(float(w) / aspectRatio);
    }
    // Applied after the aspect rule, so the minimum wins over the ratio.
    w = std::max(w, GetMinWidth());
    h = std::max(h, GetMinHeight());
    const TE::Vector3 d{position.x - next.x, position.y - next.y, position.z - next.z};
    // Compares the squared distance, so moves under about 0.03 units leave the transform alone.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.001f)
    {
        transform->SetLocalPosition(next);
        // Behind the view the widget still moves and resizes, but is not flagged as changed.
        if (isInFront)
            changed = true;
    }
    if (w != width || h != height)
    {
        width = w;
        height = h;
        if (isInFront)
            changed = true;
        if (autoResizeBoxCollider)
            ResizeCollider();
    }
}
} // namespace Oxbel
