// The scroll rect's bounds and positions: the view and the padded content as boxes in the view's
// space, the offset back inside and the rubber band, normalized positions, the scrollbars'
// sizes, values and visibility, and the layout passes that make room for the bars.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/FiniteSettings.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"

#include <cmath>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Bounds;
using TE::Mathf;
using TE::Vector2;
using TE::Vector3;
using Tarnix::Collector;

namespace
{
// Largest finite float. Seeding the minimum with it and the maximum with its negative makes the
// first corner folded in replace both.
constexpr float kFloatMax = 3.4028235e38f;

// Grows a content smaller than the view to the view's size about its pivot.
void PadContentBounds(const Bounds& view, Vector2 pivot, Vector3& size, Vector3& position)
{
    // Positive where the view is larger than the content. An axis whose content already fills the
    // view is left alone.
    const Vector3 excess = view.GetSize() - size;
    if (excess.x > 0.0f)
    {
        // Moves the centre so that the pivot point keeps its place while the box grows. With pivot
        // y 1, a 60-high content centred at 20 in a 100-high view has excess 40: its centre drops
        // by 20 to 0 and its top stays at 50.
        position.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.GetSize().x;
    }
    if (excess.y > 0.0f)
    {
        position.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.GetSize().y;
    }
}

// The share of the scrollable range hidden before the view's lower or left edge. View from -50 to
// 50 and content from -150 to 150 give (-50 + 150) / (300 - 100) = 0.5. The result is not clamped,
// so an overstretched content reads below 0 or above 1.
float NormalizedOnAxis(const Bounds& view, const Bounds& content, int32_t axis)
{
    const float contentSize = content.GetSize().GetItem(axis);
    const float viewSize = view.GetSize().GetItem(axis);
    const float viewMin = view.GetMin().GetItem(axis);
    const float contentMin = content.GetMin().GetItem(axis);
    // With no range to divide by, the side on which the content sticks out decides. Nearly equal
    // sizes are caught too, as a tiny divisor would blow up rounding errors.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}
} // namespace

// The rect is already in the view's own space, so no matrix is needed here, unlike for the
// content.
Bounds ScrollRect::ViewBoundsNow()
{
    const TE::Rect rect = GetViewRect()->GetRect();
    const Vector2 centre = rect.GetCenter();
    return Bounds::FromCenterAndSize(Vector3{centre.x, centre.y, 0.0f}, Vector3{rect.width, rect.height, 0.0f});
}

Bounds ScrollRect::ContentBoundsInView()
{
    // Without a content the box is empty, and callers that go on to use the content need their own
    // check.
    if (!IsAlive(m_Content))
        return Bounds{};
    m_Content->GetCornersWorld(corners);
    const TE::Matrix4x4 toView = GetViewRect()->GetWorldToLocalMatrix();
    Vector3 min{kFloatMax, kFloatMax, kFloatMax};
    Vector3 max{-kFloatMax, -kFloatMax, -kFloatMax};
    // All four corners are folded in because a rotated or mirrored content can have its extremes
    // at any of them. The result is the axis-aligned box around it.
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toView.MultiplyPoint3x4(corners->Data()[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    Bounds bounds{};
    bounds.SetMinMax(min, max);
    return bounds;
}

// Refreshes both boxes and pads the content, so the offset and the normalized position never work
// with a content smaller than its view.
void ScrollRect::UpdateBounds()
{
    viewBounds = ViewBoundsNow();
    contentBounds = ContentBoundsInView();
    if (!IsAlive(m_Content))
        return;
    Vector3 size = contentBounds.GetSize();
    Vector3 centre = contentBounds.GetCenter();
    PadContentBounds(viewBounds, m_Content->GetPivot(), size, centre);
    contentBounds.SetSize(size);
    contentBounds.SetCenter(centre);
}

// Leaves the content unpadded, for the layout passes. The scroll-needed tests answer the same
// either way, since padding stops at the view's size and they ask for more than that.
void ScrollRect::UpdateBothBounds()
{
    viewBounds = ViewBoundsNow();
    contentBounds = ContentBoundsInView();
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    return CalculateOffset(viewBounds, contentBounds, m_Horizontal, m_Vertical, m_Movement, delta);
}

// Elastic and clamped get the same full correction here; telling them apart is left to the caller.
// The content box should be padded, otherwise a small content has gaps on both sides and only the
// first one tested is closed.
Vector2 ScrollRect::CalculateOffset(const Bounds& view, const Bounds& content, bool horizontal, bool vertical, ScrollMovement movement, Vector2 delta)
{
    Vector2 offset{0.0f, 0.0f};
    if (movement == ScrollMovement::Unrestricted)
        return offset;
    const Vector2 min = Vector2{content.GetMin().x, content.GetMin().y} + delta;
    const Vector2 max = Vector2{content.GetMax().x, content.GetMax().y} + delta;
    if (horizontal)
    {
        // Negative when the content's left edge lies inside the view. View -50 to 50 and content
        // -50 to 250 moved by 30 give -50 + 20 = -30, which undoes the move. The 0.001 margins
        // keep rounding from counting as a gap.
        const float minOffset = view.GetMin().x - min.x;
        const float maxOffset = view.GetMax().x - max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical)
    {
        const float minOffset = view.GetMin().y - min.y;
        // Positive when the content's top has sunk below the view's. A content top at 50 moved by
        // -100 in a view whose top is 50 gives 100.
        const float maxOffset = view.GetMax().y - max.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    // The absolute value keeps the divisor at 1 or more, and the sign puts the direction back. In
    // a 100-unit view a stretch of 100 gives about 35.5 and one of 1000 about 84.6.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

void ScrollRect::UpdateCachedData()
{
    TE::Transform* own = GetTransform();
    // A missing or destroyed bar clears its cached rect, so the null tests below, not the bar
    // fields, decide whether a bar takes part.
    Collector::StoreReference(&horizontalBarRect, IsAlive(m_HorizontalScrollbar) ? AsRectTransform(m_HorizontalScrollbar->GetTransform()) : nullptr);
    Collector::StoreReference(&verticalBarRect, IsAlive(m_VerticalScrollbar) ? AsRectTransform(m_VerticalScrollbar->GetTransform()) : nullptr);
    // Making room writes anchors and sizes relative to the parent, which only line up when the
    // view and the present bars are direct children of this object. Without a viewport the view is
    // this object's own rect, so the test fails and nothing expands.
    const bool allChildren = GetViewRect()->GetParent() == own && (horizontalBarRect == nullptr || horizontalBarRect->GetParent() == own) &&
                             (verticalBarRect == nullptr || verticalBarRect->GetParent() == own);
    horizontalExpand = allChildren && horizontalBarRect != nullptr && m_HorizontalBarVisibility == BarVisibility::AutoHideExpandView;
    verticalExpand = allChildren && verticalBarRect != nullptr && m_VerticalBarVisibility == BarVisibility::AutoHideExpandView;
    horizontalBarHeight = horizontalBarRect != nullptr ? horizontalBarRect->GetRect().height : 0.0f;
    verticalBarWidth = verticalBarRect != nullptr ? verticalBarRect->GetRect().width : 0.0f;
}

// Copies position and boxes together, so the three describe the same moment. No content counts as
// position zero.
void ScrollRect::UpdatePrevData()
{
    prevPosition = IsAlive(m_Content) ? m_Content->GetAnchoredPosition() : Vector2{0.0f, 0.0f};
    prevViewBounds = viewBounds;
    prevContentBounds = contentBounds;
}

bool ScrollRect::UpdateScrollbars(Vector2 offset)
{
    Scrollbar* bars[2] = {m_HorizontalScrollbar, m_VerticalScrollbar};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        Scrollbar* bar = bars[axis];
        if (!IsAlive(bar))
            continue;
        const float contentSize = contentBounds.GetSize().GetItem(axis);
        const float viewSize = viewBounds.GetSize().GetItem(axis);
        // The visible share of the content, less the overstretch: view 100, content 300 and offset
        // 40 give 60 / 300 = 0.2 instead of a third. The clamp yields 0 when the offset exceeds
        // the view.
        bar->SetSize(contentSize > 0.0f ? Mathf::Clamp01((viewSize - std::fabs(offset.GetItem(axis))) / contentSize) : 1.0f);
        // The getter recomputes the bounds, so the second axis sees whatever the first bar's
        // listeners moved. A linked bar can call back into SetNormalizedPosition; for a content
        // larger than the view that names the place it already has, and the 0.01 test there ends
        // the loop.
        bar->SetValue(axis == 0 ? GetHorizontalNormalizedPosition() : GetVerticalNormalizedPosition());
        // The bar's listeners ran.
        if (IsDestroyed())
            return false;
    }
    return true;
}

Vector2 ScrollRect::GetNormalizedPosition()
{
    const float x = GetHorizontalNormalizedPosition();
    return Vector2{x, GetVerticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 value)
{
    // The axes are checked separately: a non-finite x is refused while a finite y still applies.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::GetHorizontalNormalizedPosition()
{
    // Reading the position rewrites viewBounds and contentBounds as a side effect, so values taken
    // from them earlier may be out of date after this call.
    UpdateBounds();
    return NormalizedOnAxis(viewBounds, contentBounds, 0);
}

float ScrollRect::GetVerticalNormalizedPosition()
{
    UpdateBounds();
    return NormalizedOnAxis(viewBounds, contentBounds, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    // A bar's listener may outlive the scroll rect it moves.
    if (IsDestroyed())
        return;
    // NaN has to stop here: its comparison with 0.01 below is false, so it would be written into
    // the content's position.
    if (!TE::AcceptFinite(value, axis == 0 ? "ScrollRect.horizontalNormalizedPosition" : "ScrollRect.verticalNormalizedPosition", this))
        return;
    // The content's size must be settled before the range is measured. Layout can run other
    // scripts, hence the second check for destruction.
    EnsureLayoutRebuilt();
    if (IsDestroyed() || !IsAlive(m_Content))
        return;
    UpdateBounds();
    // Zero for a padded content, so every value then puts it at the same place. For content 300,
    // view 100 with its minimum at -50 and value 0.5, hidden is 200 and the wanted minimum -50 -
    // 100 = -150. A value outside 0 to 1 lands past the edge.
    const float hidden = contentBounds.GetSize().GetItem(axis) - viewBounds.GetSize().GetItem(axis);
    const float contentMin = viewBounds.GetMin().GetItem(axis) - value * hidden;
    Vector3 local = m_Content->GetLocalPosition();
    // Shifts the local position by the distance between the wanted and the present edge. That
    // distance is measured in the view's space, so it fits when the content's parent has the
    // view's scale and rotation.
    const float newLocal = local.GetItem(axis) + contentMin - contentBounds.GetMin().GetItem(axis);
    // Returning before the velocity is cleared lets a call that repeats the present place leave a
    // glide running.
    if (std::fabs(local.GetItem(axis) - newLocal) <= 0.01f)
        return;
    local.SetItem(axis, newLocal);
    m_Content->SetLocalPosition(local);
    velocity.SetItem(axis, 0.0f);
    UpdateBounds();
}

bool ScrollRect::GetHorizontalScrollNeeded()
{
    // Outside play mode this is always true, so auto-hidden bars show and keep their room. It
    // reads the stored bounds without refreshing them; callers must have done that.
    return !TE::Application::GetIsPlaying() || contentBounds.GetSize().x > viewBounds.GetSize().x + 0.01f;
}

bool ScrollRect::GetVerticalScrollNeeded()
{
    return !TE::Application::GetIsPlaying() || contentBounds.GetSize().y > viewBounds.GetSize().y + 0.01f;
}

void ScrollRect::UpdateScrollbarVisibility()
{
    struct Bar
    {
        Scrollbar* bar;
        bool needed;
        bool enabled;
        BarVisibility visibility;
    };
    // Both needs are read before either bar is switched, so scripts run by the first activation
    // cannot change the decision for the second.
    const Bar bars[2] = {{m_VerticalScrollbar, GetVerticalScrollNeeded(), m_Vertical, m_VerticalBarVisibility},
                         {m_HorizontalScrollbar, GetHorizontalScrollNeeded(), m_Horizontal, m_HorizontalBarVisibility}};
    for (const Bar& at : bars)
    {
        // Activating a bar runs its object's scripts, which may destroy this scroll rect or the bar.
        if (IsDestroyed() || !IsAlive(at.bar))
            continue;
        // A permanent bar follows its axis's scroll flag, the hiding kinds only the need to
        // scroll.
        const bool wanted = at.visibility == BarVisibility::Permanent ? at.enabled : at.needed;
        TE::GameObject* object = at.bar->GetGameObject();
        if (object->GetActiveSelf() != wanted)
            object->SetActive(wanted);
    }
}

void ScrollRect::ApplyLayoutHorizontal()
{
    TE::RectTransform* view = GetViewRect();
    const auto rebuildContent = [this] {
        if (IsAlive(m_Content))
            LayoutRootRebuilder::RebuildNow(m_Content);
    };
    if (horizontalExpand || verticalExpand)
    {
        // Starts from the full parent area. Room left over from the last pass would make the view
        // look smaller and could keep a bar that is no longer needed.
        view->SetAnchorMin({0.0f, 0.0f});
        view->SetAnchorMax({1.0f, 1.0f});
        view->SetSizeDelta({0.0f, 0.0f});
        view->SetAnchoredPosition({0.0f, 0.0f});
        rebuildContent();
        UpdateBothBounds();
    }
    // Negative because, with stretched anchors, the size delta is added to the parent's size: a
    // bar 20 wide with spacing 2 gives -22, so a 100-wide parent leaves a 78-wide view.
    const float verticalRoom = -(verticalBarWidth + m_VerticalBarSpacing);
    if (verticalExpand && GetVerticalScrollNeeded())
    {
        view->SetSizeDelta({verticalRoom, view->GetSizeDelta().y});
        // A narrower view may make the content taller.
        rebuildContent();
        UpdateBothBounds();
    }
    if (horizontalExpand && GetHorizontalScrollNeeded())
    {
        view->SetSizeDelta({view->GetSizeDelta().x, -(horizontalBarHeight + m_HorizontalBarSpacing)});
        // The second vertical test below needs the lowered view: a content 90 high fits in 100 but
        // not in 78.
        UpdateBothBounds();
    }
    // The horizontal bar took room only after the first vertical test.
    if (verticalExpand && GetVerticalScrollNeeded() && view->GetSizeDelta().x == 0.0f && view->GetSizeDelta().y < 0.0f)
        view->SetSizeDelta({verticalRoom, view->GetSizeDelta().y});
}

void ScrollRect::ApplyLayoutVertical()
{
    // Depends on the bounds and needs settled by ApplyLayoutHorizontal, so it must run after that
    // pass.
    LayOutBars();
    UpdateBothBounds();
}

void ScrollRect::LayOutBars()
{
    // The conditions are crossed: room made for the vertical bar shortens the horizontal one, and
    // the reverse below. Only the coordinates along the bar are written; its thickness and its
    // place across stay as set.
    if (verticalExpand && IsAlive(horizontalBarRect))
    {
        horizontalBarRect->SetAnchorMin({0.0f, horizontalBarRect->GetAnchorMin().y});
        horizontalBarRect->SetAnchorMax({1.0f, horizontalBarRect->GetAnchorMax().y});
        horizontalBarRect->SetAnchoredPosition({0.0f, horizontalBarRect->GetAnchoredPosition().y});
        // Stops short of the corner taken by the other bar, or spans the full width when that bar
        // is not needed.
        const float width = GetVerticalScrollNeeded() ? -(verticalBarWidth + m_VerticalBarSpacing) : 0.0f;
        horizontalBarRect->SetSizeDelta({width, horizontalBarRect->GetSizeDelta().y});
    }
    if (horizontalExpand && IsAlive(verticalBarRect))
    {
        verticalBarRect->SetAnchorMin({verticalBarRect->GetAnchorMin().x, 0.0f});
        verticalBarRect->SetAnchorMax({verticalBarRect->GetAnchorMax().x, 1.0f});
        verticalBarRect->SetAnchoredPosition({verticalBarRect->GetAnchoredPosition().x, 0.0f});
        const float height = GetHorizontalScrollNeeded() ? -(horizontalBarHeight + m_HorizontalBarSpacing) : 0.0f;
        verticalBarRect->SetSizeDelta({verticalBarRect->GetSizeDelta().x, height});
    }
}
} // namespace CanvasUI
