/*
 * Groups a panel's widgets into draw calls and keeps those calls filled, culled and placed from
 * frame to frame. LateUpdate runs one pass over the static, depth-sorted panel list: UpdatePanel
 * refreshes the clip rectangle, widget visibility and geometry, then rebuilds the draw calls or
 * refills the dirty ones, and a second loop hands out render queues through PlaceDrawCalls. Many
 * setters only raise a flag or reset a frame stamp to -1 for that pass to find. The static
 * cornerBuffer is shared between panels, so a returned corner array holds only until the next
 * corner query.
 */
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

void UIPanelGeometryChanged::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UIPanelClipMoved::Invoke(UIPanel* panel)
{
    void* arguments[] = {panel};
    MulticastDelegate::Invoke(arguments, nullptr);
}

TE::Material* UIPanelMaterialOverride::Invoke(UIWidget* widget, TE::Material* material)
{
    void* arguments[] = {widget, material};
    // RebuildDrawCalls takes the returned material in place of the widget's own, null included.
    return static_cast<TE::Material*>(MulticastDelegate::Invoke(arguments, nullptr));
}

namespace
{
bool Moved(float a, float b)
{
    // Differences up to 0.001 count as no change, which keeps float noise from firing callbacks:
    // 10 to 10.0005 is ignored, 10 to 10.002 is a move. A NaN on either side compares false and so
    // counts as not moved.
    return std::fabs(a - b) > 0.001f;
}

// A clip size read from data: NaN or below 2 counts as 2, so no division by it fails.
float UsableSize(float size)
{
    // The direction of the test matters: NaN >= 2 is false and picks 2, whereas testing size < 2
    // would let NaN through.
    return size >= 2.0f ? size : 2.0f;
}

UIWidget* WidgetAt(ObjectList* list, int32_t index)
{
    return ItemOf<UIWidget>(list, index);
}

UIDrawCall* DrawCallAt(ObjectList* list, int32_t index)
{
    return ItemOf<UIDrawCall>(list, index);
}
} // namespace

void UIPanel::Ctor()
{
    // The static lists come from Cctor, so the type initializer has to run before an instance
    // relies on them.
    StaticClass()->EnsureInitialized();
    cullWhileScrolling = true;
    padBySoftness = true;
    baseRenderQueue = 3000;
    Collector::StoreReference(&widgets, NewObjectList<UIWidget>());
    Collector::StoreReference(&drawCalls, NewObjectList<UIDrawCall>());
    clipToLocal = TE::Matrix4x4::s_Identity;
    drawCallClipRange = TE::Vector4{0, 0, 1, 1};
    alpha = 1.0f;
    // x and y are the centre, z and w the full size: this default spans (-150, -100) to (150, 100)
    // before any clip offset.
    baseClipRegion = TE::Vector4{0, 0, 300, 200};
    clipSoftness = TE::Vector2{4, 4};
    // No frame or layer is numbered -1, so the first comparison against either stamp reports a
    // change.
    matrixFrame = -1;
    lastLayer = -1;
    UIRectBase::Ctor();
}

void UIPanel::Cctor()
{
    Collector::StoreReference(&panels, NewObjectList<UIPanel>());
    // One scratch array for the corner queries of every panel. A caller that needs two results at
    // once must copy the first.
    Collector::StoreReference(&cornerBuffer, Tarnix::ArrayOf<TE::Vector3>::New(4));
    Collector::StoreReference(&scratchCoords, Tarnix::ArrayOf<float>::New(4));
}

bool UIPanel::GetAcceptsAnchors()
{
    // Without a rectangle of its own the panel has no edges for anchors to move; OnAnchor returns
    // early on the same condition.
    return GetHasClipRectangle();
}

bool UIPanel::GetHasClipping()
{
    // Tells whether pixels are really cut. ConstrainOnly is left out: it has a rectangle, used for
    // layout and dragging limits, but cuts nothing.
    return clipping == int32_t(ClipMode::TextureMask) || clipping == int32_t(ClipMode::SoftEdges);
}

bool UIPanel::GetHasClipRectangle()
{
    // Wider than GetHasClipping, as ConstrainOnly counts too. Use this one to decide whether
    // baseClipRegion is meaningful.
    return clipping != int32_t(ClipMode::None);
}

// Counts the clipping panels from this one upwards. A SoftEdges panel inside a None panel inside a
// TextureMask panel gives 2. Zero means that nothing on the way up cuts, which lets
// UpdateWidgetStates skip the corner tests.
int32_t UIPanel::GetClipCount()
{
    int32_t count = 0;
    for (UIPanel* p = this; IsLive(p); p = p->parentPanel)
    {
        if (p->GetHasClipping())
            ++count;
        // A loop of parents (data can say anything) is not walked for ever.
        if (count > 64)
            break;
    }
    return count;
}

bool UIPanel::GetHasCumulativeClipping()
{
    return GetClipCount() != 0;
}

void UIPanel::SetAlpha(float value)
{
    const float clamped = TE::Mathf::Clamp01(value);
    if (alpha == clamped)
        return;
    // Must be read before alpha is overwritten, since the last line needs to know whether the
    // panel crosses the visibility threshold.
    const bool wasHidden = alpha <= 0.001f;
    alphaFrame = -1;
    recheckVisibility = true;
    alpha = clamped;
    // The buffers are not touched here; the dirty mark makes the next UpdatePanel refill them.
    for (int32_t i = 0; i < drawCalls->size; ++i)
        DrawCallAt(drawCalls, i)->isDirty = true;
    // Children are included only when the panel comes out of hiding: 0 to 0.5 passes true, 0.2 to
    // 0.5 passes false.
    Invalidate(wasHidden && alpha > 0.001f);
}

// Multiplies alpha up the chain of parent rects and keeps the product for the frame: 0.5 under a
// parent of 0.5 gives 0.25. Setting alphaFrame to -1 forces a new computation within the same
// frame.
float UIPanel::ComputeEffectiveAlpha(int32_t frameID)
{
    if (alphaFrame == frameID)
        return effectiveAlpha;
    // Stamped before asking the parent, so a chain that leads back here returns the stored value
    // instead of recursing without end.
    alphaFrame = frameID;
    UIRectBase* parent = GetParentRect();
    effectiveAlpha = parent != nullptr ? alpha * parent->ComputeEffectiveAlpha(frameID) : alpha;
    return effectiveAlpha;
}

// List order is paint order: LateUpdate hands out render queues from the front, so panels of lower
// depth get lower queues. Anything that changes a panel's depth has to sort again.
void UIPanel::SortPanels()
{
    panels->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) {
        return CompareByDepth(static_cast<UIPanel*>(Tarnix::ToObject(a)), static_cast<UIPanel*>(Tarnix::ToObject(b)));
    });
}

void UIPanel::SetDepth(int32_t value)
{
    if (depth == value)
        return;
    depth = value;
    // No rebuild is needed, as the panel's depth does not affect how its widgets are grouped. The
    // new order shows when LateUpdate next assigns queues.
    SortPanels();
}

// Returns one above the highest depth in use: -2, 0 and 5 give 6. With no panels the INT32_MIN
// start value survives and the answer is 0. At INT32_MAX the result stays there, because adding
// one would overflow.
int32_t UIPanel::GetNextFreeDepth()
{
    StaticClass()->EnsureInitialized();
    int32_t highest = INT32_MIN;
    for (int32_t i = 0; i < panels->size; ++i)
        highest = std::max(highest, ItemOf<UIPanel>(panels, i)->depth);
    return highest == INT32_MIN ? 0 : (highest == INT32_MAX ? INT32_MAX : highest + 1);
}

void UIPanel::SetSortingOrder(int32_t value)
{
    if (sortingOrder == value)
        return;
    sortingOrder = value;
    // Applied to the existing draw calls at once instead of waiting for the frame pass. The list
    // position is handed over because PlaceDrawCalls may use it as the sorting order.
    PlaceDrawCalls(panels->IndexOf(AsItem(this)));
}

void UIPanel::SetSortingLayerName(Tarnix::String* value)
{
    // Compares the pointers first, which also covers null against null, then the text. Going from
    // a name to null or back is a change.
    if (value == sortingLayerName || (value != nullptr && sortingLayerName != nullptr && value->Equals(sortingLayerName)))
        return;
    Collector::StoreReference(&sortingLayerName, value);
    PlaceDrawCalls(panels->IndexOf(AsItem(this)));
}

void UIPanel::SetClipping(int32_t value)
{
    if (clipping == value)
        return;
    recheckVisibility = true;
    clipping = value;
    // GetViewSize switches between the region and the screen with the mode, so the cached clipMin
    // and clipMax may be wrong even within this frame.
    matrixFrame = -1;
}

void UIPanel::SetBaseClipRegion(TE::Vector4 value)
{
    // The new value is stored only if at least one component moved. This stops OnAnchor, which
    // calls here with a recomputed region, from firing callbacks when nothing changed.
    if (!Moved(baseClipRegion.x, value.x) && !Moved(baseClipRegion.y, value.y) && !Moved(baseClipRegion.z, value.z) && !Moved(baseClipRegion.w, value.w))
        return;
    recheckVisibility = true;
    baseClipRegion = value;
    matrixFrame = -1;
    if (UIScrollView* view = ScrollViewOn(GetGameObject()))
    {
        // The scroll view may run code that destroys this panel, hence the check before the
        // panel's own callback is used.
        view->ApplyBarValues();
        if (!IsLive(this))
            return;
    }
    if (onClipMoved != nullptr)
        onClipMoved->Invoke(this);
}

void UIPanel::SetClipOffset(TE::Vector2 value)
{
    if (!Moved(clipOffset.x, value.x) && !Moved(clipOffset.y, value.y))
        return;
    clipOffset = value;
    // Goes beyond this panel's own flags: widgets of child panels are also tested against this
    // rectangle, so those panels have to recheck as well.
    InvalidateClip();
    if (onClipMoved != nullptr)
        onClipMoved->Invoke(this);
}

void UIPanel::SetClipTexture(TE::Texture2D* value)
{
    // Stored only; PlaceDrawCalls copies it to the draw calls on its next run.
    Collector::StoreReference(&clipTexture, value);
}

// The unit depends on the branch: the panel's local units with a clip rectangle, screen pixels
// without one. ConstrainTarget converts for that reason.
TE::Vector2 UIPanel::GetViewSize()
{
    if (GetHasClipRectangle())
        return TE::Vector2{baseClipRegion.z, baseClipRegion.w};
    return OxbelTools::GetScreenSize();
}

// Gives the screen size in the root's units. If the factor for the current height is 0.5, 1920 by
// 1080 becomes 960 by 540. Without a root the size stays in pixels.
TE::Vector2 UIPanel::GetWindowSize()
{
    TE::Vector2 size = OxbelTools::GetScreenSize();
    if (UIRoot* root = GetRoot())
        size = size * root->UnitsPerPixelAt(TE::Mathf::RoundToInt(size.y));
    return size;
}

// Returns centre and full size with the scroll offset applied: region (10, 0, 300, 200) with
// offset (5, -20) gives (15, -20, 300, 200).
TE::Vector4 UIPanel::GetFinalClipRegion()
{
    const TE::Vector2 size = GetViewSize();
    if (GetHasClipRectangle())
        return TE::Vector4{baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y, size.x, size.y};
    TE::Camera* camera = GetAnchorCamera();
    // Without a camera the screen sits around the panel's origin, as worldCorners has it.
    if (!IsLive(camera))
        return TE::Vector4{0, 0, size.x, size.y};
    const TE::Vector3 p = camera->WorldToScreenPoint(GetCachedTransform()->GetPosition());
    // The screen's centre as seen from the panel, in pixels: on a 1920 by 1080 screen a panel at
    // pixel (500, 300) gets the centre (460, 240).
    return TE::Vector4{size.x * 0.5f - p.x, size.y * 0.5f - p.y, size.x, size.y};
}

bool UIPanel::GetIsOrthographicUI()
{
    TE::Camera* camera = GetAnchorCamera();
    return IsLive(camera) && camera->GetOrthographic();
}

// Computes a small shift for windows with an odd pixel count, per axis. With a window of 1281 by
// 720, orthographic size 1 and one unit per pixel, m is 1/720, so the result is about (-0.00139,
// 0, 0): only the width is odd.
TE::Vector3 UIPanel::GetPixelAlignOffset()
{
    if (!GetIsOrthographicUI())
        return TE::Vector3{0, 0, 0};
    const TE::Vector2 window = GetWindowSize();
    const float size = GetAnchorCamera()->GetOrthographicSize();
    // Both values are divisors in the next step, so a zero in either yields no shift.
    if (!(size != 0.0f) || window.y == 0.0f)
        return TE::Vector3{0, 0, 0};
    UIRoot* root = GetRoot();
    const float m = (root != nullptr ? root->GetUnitsPerPixel() : 1.0f) / window.y / size;
    const bool oddWidth = (TE::Mathf::RoundToInt(window.x) & 1) != 0, oddHeight = (TE::Mathf::RoundToInt(window.y) & 1) != 0;
    return TE::Vector3{oddWidth ? -m : 0.0f, oddHeight ? m : 0.0f, 0.0f};
}

// Caches the world-to-local matrix and the clip rectangle in local space, at most once per frame
// unless matrixFrame was reset. While transformMoved is set the cache is bypassed and each call
// recomputes.
void UIPanel::RefreshClipMatrix()
{
    const int32_t frame = TE::Time::GetFrameCount();
    if (!transformMoved && matrixFrame == frame)
        return;
    matrixFrame = frame;
    clipToLocal = GetCachedTransform()->GetWorldToLocalMatrix();
    const TE::Vector2 half = GetViewSize() * 0.5f;
    // With a 300 by 200 region at the origin and a clip offset of (0, -50), the bounds become
    // (-150, -150) to (150, 50).
    const TE::Vector2 centre{clipOffset.x + baseClipRegion.x, clipOffset.y + baseClipRegion.y};
    clipMin = centre - half;
    clipMax = centre + half;
}

// Corners run bottom left, top left, top right, bottom right. GetLocalCorners and GetWorldCorners
// call each other, but on opposite branches: with a rectangle the world version builds on this
// one, without it this one builds on the world version. Keep the conditions alike, or the two
// would recurse.
Tarnix::ArrayOf<TE::Vector3>* UIPanel::GetLocalCorners()
{
    if (GetHasClipRectangle())
    {
        const float x0 = clipOffset.x + baseClipRegion.x - baseClipRegion.z * 0.5f, y0 = clipOffset.y + baseClipRegion.y - baseClipRegion.w * 0.5f;
        const float x1 = x0 + baseClipRegion.z, y1 = y0 + baseClipRegion.w;
        TE::Vector3* c = cornerBuffer->Data();
        c[0] = {x0, y0, 0};
        c[1] = {x0, y1, 0};
        c[2] = {x1, y1, 0};
        c[3] = {x1, y0, 0};
        return cornerBuffer;
    }
    Tarnix::ArrayOf<TE::Vector3>* world = GetWorldCorners();
    TE::Transform* transform = GetCachedTransform();
    // Converts in place, so the array GetWorldCorners returned no longer holds world positions
    // afterwards.
    for (int32_t i = 0; i < 4; ++i)
        world->Data()[i] = transform->InverseTransformPoint(world->Data()[i]);
    return world;
}

Tarnix::ArrayOf<TE::Vector3>* UIPanel::GetWorldCorners()
{
    TE::Transform* transform = GetCachedTransform();
    if (GetHasClipRectangle())
    {
        // The return value is ignored because this branch is known to fill cornerBuffer, which the
        // loop then overwrites with world positions.
        GetLocalCorners();
        for (int32_t i = 0; i < 4; ++i)
            cornerBuffer->Data()[i] = transform->TransformPoint(cornerBuffer->Data()[i]);
        return cornerBuffer;
    }
    TE::Camera* camera = GetAnchorCamera();
    if (IsLive(camera))
        return OxbelTools::GetWorldCorners(camera, GetCameraDistance());
    const TE::Vector2 s = GetViewSize();
    // Without a camera the rectangle is centred on the origin, or on the panel's position when
    // sidesFollowPosition is set.
    const TE::Vector3 shift = sidesFollowPosition ? transform->GetPosition() : TE::Vector3{0, 0, 0};
    TE::Vector3* c = cornerBuffer->Data();
    c[0] = {-s.x * 0.5f + shift.x, -s.y * 0.5f + shift.y, shift.z};
    c[1] = {-s.x * 0.5f + shift.x, s.y * 0.5f + shift.y, shift.z};
    c[2] = {s.x * 0.5f + shift.x, s.y * 0.5f + shift.y, shift.z};
    c[3] = {s.x * 0.5f + shift.x, -s.y * 0.5f + shift.y, shift.z};
    return cornerBuffer;
}

// Returns the midpoints of the edges in the order left, top, right, bottom. Corners (-150, -100)
// and (150, 100) give (-150, 0), (0, 100), (150, 0), (0, -100) before the transforms. A dead or
// null relativeTo leaves them in world space.
Tarnix::ArrayOf<TE::Vector3>* UIPanel::GetSides(TE::Transform* relativeTo)
{
    if (GetHasClipRectangle())
    {
        const float x0 = clipOffset.x + baseClipRegion.x - baseClipRegion.z * 0.5f, y0 = clipOffset.y + baseClipRegion.y - baseClipRegion.w * 0.5f;
        const float x1 = x0 + baseClipRegion.z, y1 = y0 + baseClipRegion.w;
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const TE::Vector3 sides[4] = {{x0, cy, 0}, {cx, y1, 0}, {x1, cy, 0}, {cx, y0, 0}};
        TE::Transform* transform = GetCachedTransform();
        for (int32_t i = 0; i < 4; ++i)
        {
            // Goes through world space because the panel and relativeTo need not be related in the
            // hierarchy.
            const TE::Vector3 world = transform->TransformPoint(sides[i]);
            sideBuffer->Data()[i] = IsLive(relativeTo) ? relativeTo->InverseTransformPoint(world) : world;
        }
        return sideBuffer;
    }
    TE::Camera* camera = GetAnchorCamera();
    if (IsLive(camera) && sidesFollowPosition)
    {
        Tarnix::ArrayOf<TE::Vector3>* sides = OxbelTools::GetSides(camera, GetCameraDistance());
        const TE::Vector3 position = GetCachedTransform()->GetPosition();
        for (int32_t i = 0; i < 4; ++i)
        {
            TE::Vector3& side = sides->Data()[i];
            // The camera's sides are moved by the panel's position first and converted second,
            // since that position is a world position.
            side = TE::Vector3{side.x + position.x, side.y + position.y, side.z + position.z};
            if (IsLive(relativeTo))
                side = relativeTo->InverseTransformPoint(side);
        }
        return sides;
    }
    return UIRectBase::GetSides(relativeTo);
}

void UIPanel::Invalidate(bool includeChildren)
{
    // Without this a ComputeEffectiveAlpha call later in the same frame would still return the old
    // product.
    alphaFrame = -1;
    UIRectBase::Invalidate(includeChildren);
}

// Passes the invalidation down to child panels. There is no list of children, so the whole panel
// list is scanned for those whose parentPanel is this one, and each repeats the scan for its own.
void UIPanel::InvalidateClip()
{
    recheckVisibility = true;
    matrixFrame = -1;
    for (int32_t i = 0; i < panels->size; ++i)
    {
        UIPanel* other = ItemOf<UIPanel>(panels, i);
        if (other != this && other->parentPanel == this)
            other->InvalidateClip();
    }
}

// Keeps the grouping of widgets into draw calls and only has the calls refilled; regrouping needs
// rebuildAll.
void UIPanel::MarkAllDirty()
{
    for (int32_t i = 0; i < drawCalls->size; ++i)
        DrawCallAt(drawCalls, i)->isDirty = true;
    Invalidate(true);
}

// Compares the bounding box of the four points, in panel space, with the clip rectangle. A box
// from x 140 to 200 overlaps a clip ending at 150, one from 160 to 200 does not, and touching the
// edge counts as visible. For a rotated widget the box is larger than the shape, so the test may
// keep a widget that is just outside.
bool UIPanel::IsVisible(TE::Vector3 a, TE::Vector3 b, TE::Vector3 c, TE::Vector3 d)
{
    RefreshClipMatrix();
    const TE::Vector3 p[4] = {clipToLocal.MultiplyPoint3x4(a), clipToLocal.MultiplyPoint3x4(b), clipToLocal.MultiplyPoint3x4(c),
                              clipToLocal.MultiplyPoint3x4(d)};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int32_t i = 1; i < 4; ++i)
    {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    // NaN is inside nothing.
    if (!(maxX >= clipMin.x) || !(maxY >= clipMin.y) || !(minX <= clipMax.x) || !(minY <= clipMax.y))
        return false;
    return true;
}

// Tests one point against this panel alone; the clipping of parent panels is not considered. A
// panel that does not cut reports every point as visible unless its alpha is below 0.001.
bool UIPanel::IsVisible(TE::Vector3 worldPosition)
{
    if (alpha < 0.001f)
        return false;
    if (clipping == int32_t(ClipMode::None) || clipping == int32_t(ClipMode::ConstrainOnly))
        return true;
    RefreshClipMatrix();
    const TE::Vector3 p = clipToLocal.MultiplyPoint3x4(worldPosition);
    return p.x >= clipMin.x && p.y >= clipMin.y && p.x <= clipMax.x && p.y <= clipMax.y;
}

// A widget has to pass this panel and its ancestors, as each of them may cut it. The step limit
// ends the walk if the parent links form a loop.
bool UIPanel::IsVisible(UIWidget* widget)
{
    Tarnix::ArrayOf<TE::Vector3>* corners = nullptr;
    int32_t walked = 0;
    for (UIPanel* p = this; IsLive(p) && walked < 64; p = p->parentPanel, ++walked)
    {
        // Panels that do not cut are skipped, except for widgets with hideIfOffScreen: those are
        // tested against the view even there.
        if ((p->clipping == int32_t(ClipMode::None) || p->clipping == int32_t(ClipMode::ConstrainOnly)) && !widget->hideIfOffScreen)
            continue;
        // Fetched at the first panel that needs them and reused, so a chain that skips every panel
        // never computes corners.
        if (corners == nullptr)
            corners = widget->GetWorldCorners();
        const TE::Vector3* c = corners->Data();
        if (!p->IsVisible(c[0], c[1], c[2], c[3]))
            return false;
    }
    return true;
}

// Tells whether this panel's clipping chain leads to the widget's panel: true if that panel is
// this one or an ancestor reached before clipping ends.
bool UIPanel::AffectsWidget(UIWidget* widget)
{
    if (!IsLive(widget) || !IsLive(widget->panel))
        return false;
    int32_t walked = 0;
    for (UIPanel* p = this; IsLive(p) && walked < 64; p = p->parentPanel, ++walked)
    {
        if (p == widget->panel)
            return true;
        // The count covers p and everything above it, so zero means no ancestor further up cuts
        // either and the walk can stop. A None panel below a clipping one does not stop it.
        if (p->GetClipCount() == 0)
            return false;
    }
    return false;
}

void UIPanel::FindParentPanel()
{
    TE::Transform* parent = GetCachedTransform()->GetParent();
    // The search starts at the parent; starting at the panel's own transform could find this panel
    // and make it its own parent.
    Collector::StoreReference(&parentPanel, parent != nullptr ? OxbelTools::FindInParents<UIPanel>(parent) : nullptr);
}

void UIPanel::SetRect(float x, float y, float width, float height)
{
    // Rounds to the nearest whole number, drops to the even number below and keeps at least 2:
    // 101.6 gives 102, 101.2 gives 100, 0.4 gives 2. Even sizes make the half extents whole.
    auto whole = [](float value) {
        const float rounded = std::floor(value + 0.5f);
        // rounded == rounded is false only for NaN, which becomes 0 and then 2. The clamp comes
        // before the cast because converting an out-of-range float to an integer is undefined;
        // 2147483520 is the largest float below 2^31.
        const int32_t size = rounded == rounded ? int32_t(std::clamp(rounded, 0.0f, 2147483520.0f)) : 0;
        return std::max(size & ~1, 2);
    };
    const int32_t w = whole(width), h = whole(height);
    SetBaseClipRegion(TE::Vector4{std::floor(x + 0.5f), std::floor(y + 0.5f), float(w), float(h)});
    // An anchored panel must also have its anchor offsets rewritten, since OnAnchor computes the
    // region from them. Sides without a live target are left alone.
    if (!GetIsAnchored())
        return;
    TE::Transform* parent = GetCachedTransform()->GetParent();
    if (IsLive(anchorLeft->target))
        anchorLeft->SetOffsetForX(parent, x);
    if (IsLive(anchorRight->target))
        anchorRight->SetOffsetForX(parent, x + width);
    if (IsLive(anchorBottom->target))
        anchorBottom->SetOffsetForY(parent, y);
    if (IsLive(anchorTop->target))
        anchorTop->SetOffsetForY(parent, y + height);
}

void UIPanel::OnAnchor()
{
    if (!GetHasClipRectangle())
        return;
    TE::Transform* parent = GetCachedTransform()->GetParent();
    const TE::Vector2 s = GetViewSize();
    const TE::Vector3 p = GetCachedTransform()->GetLocalPosition();
    // Finds one edge. Without a live target the edge passed in as keep is returned unchanged.
    auto side = [&](AnchorPoint* anchor, bool horizontal, float keep) {
        if (!IsLive(anchor->target))
            return keep;
        if (Tarnix::ArrayOf<TE::Vector3>* sides = anchor->GetTargetSides(parent))
        {
            const TE::Vector3* v = sides->Data();
            // Interpolates between opposite sides of the target: left at 0, right at 200, fraction
            // 0.5 and offset 10 put the edge at 110. The indices follow the left, top, right,
            // bottom order of GetSides.
            return (horizontal ? OxbelMath::Lerp(v[0].x, v[2].x, anchor->fraction) : OxbelMath::Lerp(v[3].y, v[1].y, anchor->fraction)) + anchor->offset;
        }
        // A target without sides is treated as a point, so the fraction plays no part and only the
        // offset is added.
        const TE::Vector3 at = AnchorLocalPosition(anchor, parent);
        return (horizontal ? at.x : at.y) + anchor->offset;
    };
    const float left = side(anchorLeft, true, baseClipRegion.x - s.x * 0.5f);
    const float right = side(anchorRight, true, baseClipRegion.x + s.x * 0.5f);
    const float bottom = side(anchorBottom, false, baseClipRegion.y - s.y * 0.5f);
    const float top = side(anchorTop, false, baseClipRegion.y + s.y * 0.5f);
    // Target edges are in the parent's space while the region is relative to the panel and
    // excludes the scroll offset, so both are taken off.
    const float ox = p.x + clipOffset.x, oy = p.y + clipOffset.y;
    // Edges at 0 and 200 with ox 20 give a centre of 80 and a width of 200. The size never falls
    // below 2 or the softness, even if the edges cross.
    SetBaseClipRegion(TE::Vector4{((left - ox) + (right - ox)) * 0.5f, ((bottom - oy) + (top - oy)) * 0.5f,
                                  std::max(right - left, std::max(2.0f, clipSoftness.x)), std::max(top - bottom, std::max(2.0f, clipSoftness.y))});
}

TE::Vector3 UIPanel::ConstrainOffset(TE::Vector2 min, TE::Vector2 max)
{
    const TE::Vector4 r = GetFinalClipRegion();
    TE::Vector2 areaMin{r.x - r.z * 0.5f, r.y - r.w * 0.5f}, areaMax{r.x + r.z * 0.5f, r.y + r.w * 0.5f};
    // Keeps content out of the fading border: a 300 by 200 region at the origin with softness 4
    // leaves x from -146 to 146 and y from -96 to 96.
    if (padBySoftness && clipping == int32_t(ClipMode::SoftEdges))
    {
        areaMin = areaMin + clipSoftness;
        areaMax = areaMax - clipSoftness;
    }
    const TE::Vector2 offset = OxbelMath::ConstrainRect(min, max, areaMin, areaMax);
    return TE::Vector3{offset.x, offset.y, 0.0f};
}

// Moves the target so that its bounds fit the clip area, at once or through a spring. Returns true
// if a move was made or begun, false if the bounds needed none.
bool UIPanel::ConstrainTarget(TE::Transform* target, TE::Bounds targetBounds, bool immediate)
{
    if (!IsLive(target))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    TE::Vector3 min = targetBounds.GetMin(), max = targetBounds.GetMax();
    // A screen-sized panel's area is in pixels; the bounds are in the root's units.
    float unitsPerPixel = 1.0f;
    if (!GetHasClipRectangle())
        if (UIRoot* root = GetRoot())
        {
            unitsPerPixel = root->GetUnitsPerPixel();
            if (unitsPerPixel != 1.0f)
            {
                min = min / unitsPerPixel;
                max = max / unitsPerPixel;
            }
        }
    // The area was compared in pixels, so the offset is scaled back. At 0.5 units per pixel a
    // bound of 100 units is tested as 200 pixels, and an offset of -30 pixels becomes -15 units.
    const TE::Vector3 offset = ConstrainOffset(TE::Vector2{min.x, min.y}, TE::Vector2{max.x, max.y}) * unitsPerPixel;
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z == 0.0f)
        return false;
    if (!IsLive(target))
        return false;
    if (immediate)
    {
        target->SetLocalPosition(target->GetLocalPosition() + offset);
        // A spring still running from an earlier call would pull the target away from the position
        // just set.
        if (SpringPosition* spring = target->GetComponent<SpringPosition>(); IsLive(spring))
            spring->SetEnabled(false);
        return true;
    }
    SpringPosition* spring = SpringPosition::Begin(target->GetGameObject(), target->GetLocalPosition() + offset, 13.0f);
    if (IsLive(spring))
    {
        spring->useUnscaledTime = true;
        // The destination passed to Begin is a local position, so the spring must work in local
        // space.
        spring->worldSpace = false;
    }
    return true;
}

bool UIPanel::ConstrainTarget(TE::Transform* target, bool immediate)
{
    // Bounds are measured relative to the panel's transform because the clip region is expressed
    // in that space.
    const TE::Bounds bounds = OxbelMath::CalculateRelativeWidgetBoundsActive(GetCachedTransform(), target);
    return ConstrainTarget(target, bounds, immediate);
}

int32_t UIPanel::CompareByDepth(UIPanel* left, UIPanel* right)
{
    if (left == right || left == nullptr || right == nullptr)
        return 0;
    if (left->depth < right->depth)
        return -1;
    if (left->depth > right->depth)
        return 1;
    // Equal depths fall back to the instance ID, so two different panels never compare equal and
    // their order does not flip between sorts.
    return left->GetInstanceID() < right->GetInstanceID() ? -1 : 1;
}

// Returns the nearest panel found from the transform upwards. If there is none and createIfMissing
// is set, the UI is created at the topmost ancestor, so that the whole hierarchy comes under it.
UIPanel* UIPanel::FindFor(TE::Transform* transform, bool createIfMissing, int32_t layer)
{
    if (!IsLive(transform))
        return nullptr;
    if (UIPanel* found = OxbelTools::FindInParents<UIPanel>(transform); IsLive(found))
        return found;
    if (!createIfMissing)
        return nullptr;
    TE::Transform* top = transform;
    for (TE::Transform* parent = top->GetParent(); IsLive(parent); parent = parent->GetParent())
        top = parent;
    return OxbelTools::CreateUI(top, false, layer);
}

// ---- Joining and leaving ----

void UIPanel::Awake()
{
    UIRectBase::Awake();
}

void UIPanel::OnEnable()
{
    // The draw calls were destroyed when the panel was disabled, so the first update has to build
    // them from nothing.
    rebuildAll = true;
    matrixFrame = alphaFrame = -1;
    OnStart();
    UIRectBase::OnEnable();
    // Reset a second time, since the base call in between may have refreshed the matrix and
    // stamped it with the current frame.
    matrixFrame = -1;
}

void UIPanel::OnStart()
{
    // Recording the current layer makes SyncLayers push only later changes to the widgets and draw
    // calls.
    lastLayer = GetCachedGameObject()->GetLayer();
}

void UIPanel::OnInit()
{
    // The static list doubles as the record of which panels are initialised, so a repeated call
    // adds neither a second entry nor a second body.
    if (panels->Contains(AsItem(this)))
        return;
    UIRectBase::OnInit();
    // Has to come before the root check below, which reads parentPanel.
    FindParentPanel();
    // A root panel seen by a 3-D event camera is one kinematic body, so that rays hit its
    // widgets' boxes as parts of it.
    if (parentPanel == nullptr && RigidbodyOf(GetCachedGameObject()) == nullptr)
    {
        // The anchor camera as its getter would find it, without resolving the anchors early.
        TE::Camera* camera = IsLive(anchorCamera) ? anchorCamera : OxbelTools::FindCameraForLayer(GetCachedGameObject()->GetLayer());
        // -1 stands for no live camera and fails the range test, so no body is added then.
        const int32_t mode = IsLive(camera) ? EventModeOf(camera) : -1;
        if (mode >= 0 && mode < int32_t(RaycastMode::World2D))
            AddKinematicBody(GetCachedGameObject());
    }
    rebuildAll = true;
    matrixFrame = alphaFrame = -1;
    panels->Add(AsItem(this));
    SortPanels();
}

void UIPanel::OnDisable()
{
    for (int32_t i = 0; i < drawCalls->size; ++i)
        if (UIDrawCall* drawCall = DrawCallAt(drawCalls, i); IsLive(drawCall))
            UIDrawCall::Destroy(drawCall);
    drawCalls->Clear();
    panels->Remove(AsItem(this));
    matrixFrame = alphaFrame = -1;
    // Once the last panel has gone, the shared draw calls are released. Resetting lastUpdateFrame
    // lets a panel enabled later in this same frame still get its pass.
    if (panels->size == 0)
    {
        UIDrawCall::ReleaseAll();
        lastUpdateFrame = -1;
    }
    UIRectBase::OnDisable();
}

void UIPanel::ParentHasChanged()
{
    UIRectBase::ParentHasChanged();
    FindParentPanel();
}

// ---- The frame pass ----

void UIPanel::LateUpdate()
{
    StaticClass()->EnsureInitialized();
    const int32_t frame = TE::Time::GetFrameCount();
    // Every enabled panel may receive this callback, but the first one does the work for the whole
    // list and the others return here.
    if (lastUpdateFrame == frame)
        return;
    // Set before the loops, so a callback that leads back here does not start a nested pass.
    lastUpdateFrame = frame;
    // Widgets' callbacks may destroy panels: each is checked before its turn.
    for (int32_t i = 0; i < panels->size; ++i)
        if (UIPanel* panel = ItemOf<UIPanel>(panels, i); IsLive(panel))
            panel->UpdatePanel();
    // A separate loop, because queue numbers depend on the draw call counts of earlier panels and
    // UpdatePanel may still change those.
    int32_t queue = 3000;
    for (int32_t i = 0; i < panels->size; ++i)
    {
        UIPanel* panel = ItemOf<UIPanel>(panels, i);
        if (!IsLive(panel))
            continue;
        if (panel->renderQueueMode == int32_t(RenderQueueMode::Auto))
        {
            panel->baseRenderQueue = queue;
            panel->PlaceDrawCalls(i);
            // Each draw call takes one queue slot: Auto panels with 3 and 2 calls start at 3000
            // and 3003, and the next one starts at 3005.
            queue += panel->drawCalls->size;
        }
        else
        {
            panel->PlaceDrawCalls(i);
            if (panel->drawCalls->size > 0)
            {
                const int32_t step = panel->renderQueueMode == int32_t(RenderQueueMode::StartingAt) ? panel->drawCalls->size : 1;
                // A panel with an explicit queue can only push the counter up. From 3005,
                // StartingAt 3100 with 4 calls raises it to 3104, while a Fixed panel at 3100
                // raises it to 3101. The 64-bit sum keeps a base near INT32_MAX from overflowing.
                queue = std::max(queue, int32_t(std::min<int64_t>(int64_t(panel->baseRenderQueue) + step, INT32_MAX)));
            }
        }
    }
}

bool UIPanel::NeedsBounds()
{
    // Bounds may be skipped only when a live camera is known not to use occlusion culling; a
    // camera not yet resolved counts as needing them.
    return !IsLive(anchorCamera) || anchorCamera->GetUseOcclusionCulling();
}

// The order is fixed: the clip matrix before the visibility tests that read it, and widget states
// before the draw calls, because those states decide what is dirty or must be rebuilt.
void UIPanel::UpdatePanel()
{
    TE::Transform* transform = GetCachedTransform();
    transformMoved = transform->GetHasChanged();
    RefreshClipMatrix();
    SyncLayers();
    UpdateWidgetStates();
    // Widget updates can run callbacks that destroy the panel, after which its members must not be
    // used.
    if (!IsLive(this))
        return;
    if (rebuildAll)
    {
        // Cleared before the rebuild, so a request raised while it runs survives until the next
        // frame.
        rebuildAll = false;
        RebuildDrawCalls();
    }
    else
    {
        const bool needsBounds = NeedsBounds();
        // The index advances only when the entry stays, because RemoveAt moves the next draw call
        // into this slot.
        for (int32_t i = 0; i < drawCalls->size;)
        {
            UIDrawCall* drawCall = DrawCallAt(drawCalls, i);
            // A refill that returns false left the draw call without vertices, or found it already
            // dead, so it is dropped from the list.
            if (drawCall->isDirty && !RefillDrawCall(drawCall, needsBounds))
            {
                UIDrawCall::Destroy(drawCall);
                drawCalls->RemoveAt(i);
                continue;
            }
            ++i;
        }
    }
    if (notifyScrollView)
    {
        // Cleared first, so that a widget added while the bars are synchronised asks for another
        // round.
        notifyScrollView = false;
        if (UIScrollView* view = ScrollViewOn(GetGameObject()))
        {
            view->SyncBars(true);
            if (!IsLive(this))
                return;
        }
    }
    if (transformMoved)
    {
        // Held until now because RefreshClipMatrix and UpdateWidgetStates read it. Clearing the
        // transform's own flag as well makes the next frame report only new movement.
        transformMoved = false;
        transform->SetHasChanged(false);
    }
}

void UIPanel::SyncLayers()
{
    const int32_t layer = GetCachedGameObject()->GetLayer();
    if (lastLayer == layer)
        return;
    lastLayer = layer;
    for (int32_t i = 0; i < widgets->size; ++i)
    {
        UIWidget* widget = WidgetAt(widgets, i);
        // Only widgets directly under this panel are set here; a widget whose parent rect is
        // another widget is passed over.
        if (IsLive(widget) && widget->GetParentRect() == this)
            widget->GetGameObject()->SetLayer(layer);
    }
    ResetAnchors();
    for (int32_t i = 0; i < drawCalls->size; ++i)
        DrawCallAt(drawCalls, i)->GetGameObject()->SetLayer(layer);
}

void UIPanel::UpdateWidgetStates()
{
    const int32_t clips = GetClipCount();
    // Culling is suspended while a scroll view of this panel drags, when the panel asks for it.
    bool forced = false;
    if (!cullWhileScrolling && UIScrollView::activeViews != nullptr)
        for (int32_t i = 0; i < UIScrollView::activeViews->size && !forced; ++i)
            if (auto* view = ItemOf<UIScrollView>(UIScrollView::activeViews, i); IsLive(view) && view->GetPanel() == this && view->GetIsDragging())
                forced = true;
    // Checked on both edges: the start of a drag has to show culled widgets, and its end has to
    // cull them again.
    if (forced != forcedVisible)
    {
        forcedVisible = forced;
        recheckVisibility = true;
    }
    const int32_t frame = TE::Time::GetFrameCount();
    bool geometryChanged = false;
    for (int32_t i = 0; i < widgets->size; ++i)
    {
        UIWidget* widget = WidgetAt(widgets, i);
        if (!IsLive(widget) || widget->panel != this || !widget->GetEnabled())
            continue;
        // A widget is reconsidered if it moved, if a recheck was requested, or if the panel moved,
        // since its place relative to a parent panel's clip may then differ. With neverCull the
        // last reason falls away.
        if (widget->UpdateTransform(frame) || recheckVisibility || (transformMoved && !neverCull))
        {
            bool byAlpha = true, byPanel = true;
            // While forced, both flags stay true, so a widget is shown whatever its alpha or
            // position.
            if (!forced)
            {
                byAlpha = widget->CalculateCumulativeAlpha(frame) > 0.001f;
                // The corner test is skipped when nothing in the chain cuts and the widget does
                // not ask to be hidden off screen, or when culling is turned off.
                byPanel = neverCull || (clips == 0 && !widget->hideIfOffScreen) ? true : IsVisible(widget);
            }
            widget->UpdateVisibility(byAlpha, byPanel);
        }
        if (widget->UpdateGeometry(frame))
        {
            geometryChanged = true;
            // With a full rebuild pending, marking single draw calls would be wasted work.
            if (!rebuildAll)
            {
                if (IsLive(widget->drawCall))
                    widget->drawCall->isDirty = true;
                else
                    AssignDrawCall(widget);
            }
        }
        if (!IsLive(this))
            return;
    }
    // Raised once after the loop, however many widgets changed.
    if (geometryChanged && onGeometryChanged != nullptr)
        onGeometryChanged->Invoke();
    // Cleared only after the whole list has seen it. The handler just called may have destroyed
    // the panel.
    if (IsLive(this))
        recheckVisibility = false;
}

// Keeps the list sorted by depth, then material, as it inserts, and returns the widget's draw
// call, or null if none is ready yet. The scroll bars follow at the next UpdatePanel.
UIDrawCall* UIPanel::AddWidget(UIWidget* widget)
{
    notifyScrollView = true;
    if (widgets->size == 0)
        widgets->Add(AsItem(widget));
    else if (widgetsNeedSort)
    {
        widgets->Add(AsItem(widget));
        SortWidgets();
    }
    else if (UIWidget::CompareByDepthThenMaterial(widget, WidgetAt(widgets, 0)) == -1)
        widgets->Insert(0, AsItem(widget));
    else
    {
        // Walks from the back and inserts behind the first widget that does not sort after the new
        // one. With equal materials, depth 3 added to 1, 3, 3, 7 gives 1, 3, 3, 3, 7: equals keep
        // their order of arrival. A place is always found, since the front case was handled above.
        for (int32_t c = widgets->size; c > 0; --c)
        {
            if (UIWidget::CompareByDepthThenMaterial(widget, WidgetAt(widgets, c - 1)) == -1)
                continue;
            widgets->Insert(c, AsItem(widget));
            break;
        }
    }
    return AssignDrawCall(widget);
}

void UIPanel::RemoveWidget(UIWidget* widget)
{
    if (!widgets->Remove(AsItem(widget)) || !IsLive(widget->drawCall))
        return;
    UIDrawCall* drawCall = widget->drawCall;
    // Removing a widget at the edge of the depth range may shrink that range, so regrouping is
    // needed. In a call covering 2 to 5, removing depth 5 rebuilds, while removing depth 3 only
    // refills.
    if (widget->depth == drawCall->depthStart || widget->depth == drawCall->depthEnd)
        rebuildAll = true;
    drawCall->isDirty = true;
    // RefillDrawCall picks widgets by this link, so it must not keep pointing at the call.
    Collector::StoreReference(&widget->drawCall, static_cast<UIDrawCall*>(nullptr));
}

void UIPanel::SortWidgets()
{
    widgetsNeedSort = false;
    widgets->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) {
        return UIWidget::CompareByDepthThenMaterial(static_cast<UIWidget*>(Tarnix::ToObject(a)), static_cast<UIWidget*>(Tarnix::ToObject(b)));
    });
}

// Tries to join an existing draw call without changing paint order. On failure it sets rebuildAll
// and returns null, and the rebuild assigns the link instead.
UIDrawCall* UIPanel::AssignDrawCall(UIWidget* widget)
{
    const int32_t d = widget->depth;
    for (int32_t i = 0; i < drawCalls->size; ++i)
    {
        UIDrawCall* drawCall = DrawCallAt(drawCalls, i);
        // A call accepts depths from just above the previous call's end to just below the next
        // one's start. With calls covering 0 to 2 and 5 to 6, the first takes anything up to 4 and
        // the second anything from 3. The extreme values are handled apart, as adding or
        // subtracting one would overflow.
        const int32_t from = i == 0 ? INT32_MIN : (DrawCallAt(drawCalls, i - 1)->depthEnd == INT32_MAX ? INT32_MAX : DrawCallAt(drawCalls, i - 1)->depthEnd + 1);
        const int32_t to = i + 1 == drawCalls->size ? INT32_MAX
                                                     : (DrawCallAt(drawCalls, i + 1)->depthStart == INT32_MIN ? INT32_MIN : DrawCallAt(drawCalls, i + 1)->depthStart - 1);
        if (d < from || d > to)
            continue;
        if (drawCall->baseMaterial == widget->GetMaterial() && drawCall->shader == widget->GetShader() && drawCall->mainTexture == widget->GetMainTexture())
        {
            // A hidden widget needs no draw call yet, and since a matching one exists no rebuild
            // is requested either.
            if (!widget->GetIsVisible())
                return nullptr;
            Collector::StoreReference(&widget->drawCall, drawCall);
            if (widget->GetHasVertices())
                drawCall->isDirty = true;
            return drawCall;
        }
        // Only the first call that admits the depth is tried; if its material, shader or texture
        // differs, the widgets have to be regrouped.
        break;
    }
    rebuildAll = true;
    return nullptr;
}

void UIPanel::Fill(UIDrawCall* drawCall, UIWidget* widget)
{
    // Null lists tell the widget to leave out normals and tangents, or the second coordinates.
    // Normals and tangents depend on the same flag, so they are passed or omitted together.
    widget->WriteToBuffers(drawCall->verts, drawCall->uvs, drawCall->cols, emitNormals ? drawCall->norms : nullptr, emitNormals ? drawCall->tans : nullptr,
                           emitSecondUV ? drawCall->uv2 : nullptr);
    // Collects the handlers of the widgets in this call; Close or RefillDrawCall then hands the
    // combination over.
    if (widget->onRender != nullptr)
        Collector::StoreReference(&pendingOnRender,
                                  static_cast<UIDrawCallOnRender*>(Tarnix::MulticastDelegate::Combine(pendingOnRender, widget->onRender)));
}

void UIPanel::Close(UIDrawCall* drawCall, int32_t count, bool needsBounds)
{
    drawCalls->Add(AsItem(drawCall));
    drawCall->UpdateGeometry(count, needsBounds);
    // UpdateGeometry may end the draw call, hence the check. The pending handlers are cleared
    // either way, so that they do not leak into the next call.
    if (IsLive(drawCall))
        Collector::StoreReference(&drawCall->onRender, pendingOnRender);
    Collector::StoreReference(&pendingOnRender, static_cast<UIDrawCallOnRender*>(nullptr));
}

// Walks the sorted widgets and opens a new draw call whenever material, texture or shader changes.
// Materials A, A, B, A give three calls, not two, because merging the last A with the first would
// paint it beneath B.
void UIPanel::RebuildDrawCalls()
{
    // Runs backwards and checks the index again, since destroying a draw call may shorten the list
    // during the loop.
    for (int32_t i = drawCalls->size; i-- > 0;)
        if (i < drawCalls->size)
            UIDrawCall::Destroy(DrawCallAt(drawCalls, i));
    drawCalls->Clear();
    const bool needsBounds = NeedsBounds();
    if (widgetsNeedSort)
        SortWidgets();
    UIDrawCall* open = nullptr;
    int32_t count = 0;
    TE::Material* lastMaterial = nullptr;
    TE::Texture* lastTexture = nullptr;
    TE::Shader* lastShader = nullptr;
    for (int32_t i = 0; i < widgets->size; ++i)
    {
        UIWidget* widget = WidgetAt(widgets, i);
        if (!IsLive(widget))
            continue;
        if (!widget->GetIsVisible() || !widget->GetHasVertices())
        {
            // The old link points at a draw call destroyed above, so a widget that is skipped must
            // drop it.
            Collector::StoreReference(&widget->drawCall, static_cast<UIDrawCall*>(nullptr));
            continue;
        }
        TE::Material* m = widget->GetMaterial();
        if (materialOverride != nullptr)
            m = materialOverride->Invoke(widget, m);
        TE::Texture* t = widget->GetMainTexture();
        TE::Shader* s = widget->GetShader();
        if (m != lastMaterial || t != lastTexture || s != lastShader)
        {
            lastMaterial = m;
            lastTexture = t;
            lastShader = s;
            if (open != nullptr && open->verts->Count() != 0)
            {
                Close(open, count, needsBounds);
                open = nullptr;
                count = 0;
            }
        }
        // With neither material, shader nor texture there is nothing to draw with.
        if (m == nullptr && s == nullptr && t == nullptr)
            continue;
        if (open == nullptr)
        {
            open = UIDrawCall::Create(this, m, t, s);
            open->depthStart = open->depthEnd = widget->depth;
            Collector::StoreReference(&open->panel, this);
            Collector::StoreReference(&open->onCreateDrawCall, onDrawCallCreated);
        }
        else
        {
            // The range grows with each widget; AssignDrawCall and RemoveWidget later rely on it.
            open->depthStart = std::min(open->depthStart, widget->depth);
            open->depthEnd = std::max(open->depthEnd, widget->depth);
        }
        Collector::StoreReference(&widget->drawCall, open);
        ++count;
        Fill(open, widget);
    }
    // The last batch has no following change to close it, so it is finished here, or destroyed if
    // no widget wrote any vertices.
    if (open != nullptr && open->verts->Count() != 0)
        Close(open, count, needsBounds);
    else if (open != nullptr)
        UIDrawCall::Destroy(open);
}

bool UIPanel::RefillDrawCall(UIDrawCall* drawCall)
{
    return RefillDrawCall(drawCall, NeedsBounds());
}

// Writes the widgets linked to this draw call again, in list order. False tells the caller that
// the call is dead or empty and should be removed.
bool UIPanel::RefillDrawCall(UIDrawCall* drawCall, bool needsBounds)
{
    if (!IsLive(drawCall))
        return false;
    // Cleared before filling, so a mark set by a callback during the refill is kept for the next
    // frame.
    drawCall->isDirty = false;
    int32_t count = 0;
    for (int32_t i = 0; i < widgets->size;)
    {
        UIWidget* widget = WidgetAt(widgets, i);
        if (!IsLive(widget))
        {
            // Destroyed widgets are dropped from the list here; the index stays, because the next
            // widget moves into the slot.
            widgets->RemoveAt(i);
            continue;
        }
        if (widget->drawCall == drawCall)
        {
            if (widget->GetIsVisible() && widget->GetHasVertices())
            {
                ++count;
                Fill(drawCall, widget);
            }
            else
                Collector::StoreReference(&widget->drawCall, static_cast<UIDrawCall*>(nullptr));
        }
        ++i;
    }
    if (drawCall->verts->Count() == 0)
        return false;
    drawCall->UpdateGeometry(count, needsBounds);
    if (IsLive(drawCall))
        Collector::StoreReference(&drawCall->onRender, pendingOnRender);
    Collector::StoreReference(&pendingOnRender, static_cast<UIDrawCallOnRender*>(nullptr));
    return true;
}

// Copies the panel's position, clip range, queue and sorting to its draw calls. The index is the
// panel's place in the sorted list and serves as the sorting order when none was set.
void UIPanel::PlaceDrawCalls(int32_t index)
{
    if (GetHasClipRectangle())
    {
        const TE::Vector4 region = GetFinalClipRegion();
        // The shaders get the centre and half the size: region (15, -20, 300, 200) becomes (15,
        // -20, 150, 100).
        drawCallClipRange = TE::Vector4{region.x, region.y, region.z * 0.5f, region.w * 0.5f};
    }
    else
        drawCallClipRange = TE::Vector4{0, 0, 0, 0};
    const TE::Vector2 screen = OxbelTools::GetScreenSize();
    // Zero stands for no rectangle here, and half the screen takes its place: 960 and 540 on a
    // 1920 by 1080 screen.
    if (drawCallClipRange.z == 0.0f)
        drawCallClipRange.z = screen.x * 0.5f;
    if (drawCallClipRange.w == 0.0f)
        drawCallClipRange.w = screen.y * 0.5f;
    // A stored region of NaN or below 2 would divide by nothing in the shaders.
    drawCallClipRange.z = UsableSize(drawCallClipRange.z * 2.0f) * 0.5f;
    drawCallClipRange.w = UsableSize(drawCallClipRange.w * 2.0f) * 0.5f;
    TE::Transform* transform = GetCachedTransform();
    TE::Vector3 position;
    if (GetIsOrthographicUI())
    {
        position = transform->GetLocalPosition();
        // Rounding is done on the local position, before the parent's transform is applied: 10.4
        // becomes 10 in local units, whatever the parent's scale.
        if (GetHasClipRectangle())
        {
            position.x = TE::Mathf::Round(position.x);
            position.y = TE::Mathf::Round(position.y);
        }
        if (TE::Transform* parent = transform->GetParent())
            position = parent->TransformPoint(position);
        const TE::Vector3 align = GetPixelAlignOffset();
        position = TE::Vector3{position.x + align.x, position.y + align.y, position.z + align.z};
    }
    else
        position = transform->GetPosition();
    const TE::Quaternion rotation = transform->GetRotation();
    const TE::Vector3 scale = transform->GetLossyScale();
    const bool realClip = clipping != int32_t(ClipMode::None) && clipping != int32_t(ClipMode::ConstrainOnly);
    for (int32_t i = 0; i < drawCalls->size; ++i)
    {
        UIDrawCall* drawCall = DrawCallAt(drawCalls, i);
        TE::Transform* t = drawCall->GetCachedTransform();
        t->SetPosition(position);
        t->SetRotation(rotation);
        t->SetLocalScale(scale);
        // Fixed puts the panel's draw calls in one queue; otherwise they follow one another, so
        // base 3003 gives 3003, 3004 and so on. The sum saturates at INT32_MAX.
        drawCall->SetRenderQueue(renderQueueMode == int32_t(RenderQueueMode::Fixed) ? baseRenderQueue : int32_t(std::min<int64_t>(int64_t(baseRenderQueue) + i, INT32_MAX)));
        // With real clipping the call may still be cut away, so neverCull alone does not make it
        // count as on screen.
        drawCall->alwaysOnScreen = neverCull && !realClip;
        // An order of 0 on an Auto panel means unset, and the list index is used: index 2 gives 2.
        // An order of 5 stays 5, and 0 on a StartingAt or Fixed panel stays 0.
        drawCall->SetSortingOrder(!useSortingOrder ? 0 : (sortingOrder != 0 || renderQueueMode != int32_t(RenderQueueMode::Auto) ? sortingOrder : index));
        drawCall->SetSortingLayerName(useSortingOrder ? sortingLayerName : nullptr);
        Collector::StoreReference(&drawCall->clipTexture, clipTexture);
        drawCall->SetShadowMode(shadowMode);
    }
}

// Rebuilds this panel now instead of at the next frame pass. Resetting the stamp lets LateUpdate
// run again within the frame, and calling it on any one panel updates the whole list; the others
// rebuild only if their own flags ask for it.
void UIPanel::ForceRefresh()
{
    StaticClass()->EnsureInitialized();
    rebuildAll = true;
    lastUpdateFrame = -1;
    if (panels->size > 0)
        ItemOf<UIPanel>(panels, 0)->LateUpdate();
}

void DeclareUIPanel(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIPanel;
    // Creates the class and its delegate types only. RegisterUIPanel looks the class up and
    // extends it, so this has to run first.
    Class* panel = ClassBuilder<Self>(game, "", "UIPanel");
    ClassBuilder<UIPanelGeometryChanged>(panel, "GeometryChanged", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIPanelGeometryChanged::Invoke);
    ClassBuilder<UIPanelClipMoved>(panel, "ClipMoved", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIPanelClipMoved::Invoke);
    ClassBuilder<UIPanelMaterialOverride>(panel, "MaterialOverride", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIPanelMaterialOverride::Invoke);
}

void RegisterUIPanel(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIPanel;
    Class* panel = Self::StaticClass();
    // Three kinds of field: kRunTime is public but not stored, kOwn is private and not stored, and
    // kStored is private yet saved, which is why those fields also carry the SerializeField
    // attribute.
    constexpr uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint16_t kOwn = FieldAttributes::Private | FieldAttributes::NotSerialized;

    // Overloaded methods need RH::Member with a signature to pick one, as the bare name is
    // ambiguous. The four-corner IsVisible is not registered and serves only C++ callers.
    ClassBuilder<Self>::Extend(panel)
        .StaticField("panels", &Self::panels, RH::kPrivateStatic)
        .StaticField("cornerBuffer", &Self::cornerBuffer, RH::kPrivateStatic)
        .StaticField("scratchCoords", &Self::scratchCoords, RH::kPrivateStatic)
        .StaticField("lastUpdateFrame", &Self::lastUpdateFrame, RH::kPrivateStatic)
        .Field("onGeometryChanged", &Self::onGeometryChanged, kRunTime)
        .Field("emitNormals", &Self::emitNormals)
        .Field("emitSecondUV", &Self::emitSecondUV)
        .Field("shadowMode", &Self::shadowMode)
        .Field("widgetsAreStatic", &Self::widgetsAreStatic)
        .Field("cullWhileScrolling", &Self::cullWhileScrolling)
        .Field("neverCull", &Self::neverCull)
        .Field("sidesFollowPosition", &Self::sidesFollowPosition)
        .Field("padBySoftness", &Self::padBySoftness)
        .Field("renderQueueMode", &Self::renderQueueMode)
        .Field("baseRenderQueue", &Self::baseRenderQueue)
        .Field("widgets", &Self::widgets, kRunTime)
        .Field("drawCalls", &Self::drawCalls, kRunTime)
        .Field("clipToLocal", &Self::clipToLocal, kRunTime)
        .Field("drawCallClipRange", &Self::drawCallClipRange, kRunTime)
        .Field("onClipMoved", &Self::onClipMoved, kRunTime)
        .Field("materialOverride", &Self::materialOverride, kRunTime)
        .Field("onDrawCallCreated", &Self::onDrawCallCreated, kRunTime)
        .Field("clipTexture", &Self::clipTexture, kStored).MemberAttribute<TE::SerializeField>()
        .Field("alpha", &Self::alpha, kStored).MemberAttribute<TE::SerializeField>()
        .Field("clipping", &Self::clipping, kStored).MemberAttribute<TE::SerializeField>()
        .Field("baseClipRegion", &Self::baseClipRegion, kStored).MemberAttribute<TE::SerializeField>()
        .Field("clipSoftness", &Self::clipSoftness, kStored).MemberAttribute<TE::SerializeField>()
        .Field("depth", &Self::depth, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sortingOrder", &Self::sortingOrder, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sortingLayerName", &Self::sortingLayerName, kStored).MemberAttribute<TE::SerializeField>()
        .Field("rebuildAll", &Self::rebuildAll, kOwn)
        .Field("recheckVisibility", &Self::recheckVisibility, kOwn)
        .Field("clipOffset", &Self::clipOffset, kStored).MemberAttribute<TE::SerializeField>()
        .Field("matrixFrame", &Self::matrixFrame, kOwn)
        .Field("alphaFrame", &Self::alphaFrame, kOwn)
        .Field("lastLayer", &Self::lastLayer, kOwn)
        .Field("clipMin", &Self::clipMin, kOwn)
        .Field("clipMax", &Self::clipMax, kOwn)
        .Field("widgetsNeedSort", &Self::widgetsNeedSort, kOwn)
        .Field("notifyScrollView", &Self::notifyScrollView, kOwn)
        .Field("useSortingOrder", &Self::useSortingOrder)
        .Field("parentPanel", &Self::parentPanel, kOwn)
        .Field("transformMoved", &Self::transformMoved, kOwn)
        .Field("pendingOnRender", &Self::pendingOnRender, kOwn)
        .Field("forcedVisible", &Self::forcedVisible, kOwn)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_alpha", &Self::GetAlpha, RH::kAccessor)
        .Method("set_alpha", &Self::SetAlpha, RH::kAccessor)
        .Method("get_depth", &Self::GetDepth, RH::kAccessor)
        .Method("set_depth", &Self::SetDepth, RH::kAccessor)
        .Method("get_nextFreeDepth", &Self::GetNextFreeDepth, RH::kAccessor)
        .Method("set_sortingOrder", &Self::SetSortingOrder, RH::kAccessor)
        .Method("set_sortingLayerName", &Self::SetSortingLayerName, RH::kAccessor)
        .Method("get_clipping", &Self::GetClipping, RH::kAccessor)
        .Method("set_clipping", &Self::SetClipping, RH::kAccessor)
        .Method("get_hasClipping", &Self::GetHasClipping, RH::kAccessor)
        .Method("get_hasCumulativeClipping", &Self::GetHasCumulativeClipping, RH::kAccessor)
        .Method("get_clipCount", &Self::GetClipCount, RH::kAccessor)
        .Method("get_parentPanel", &Self::GetParentPanel, RH::kAccessor)
        .Method("get_baseClipRegion", &Self::GetBaseClipRegion, RH::kAccessor)
        .Method("set_baseClipRegion", &Self::SetBaseClipRegion, RH::kAccessor)
        .Method("get_finalClipRegion", &Self::GetFinalClipRegion, RH::kAccessor)
        .Method("get_clipOffset", &Self::GetClipOffset, RH::kAccessor)
        .Method("set_clipOffset", &Self::SetClipOffset, RH::kAccessor)
        .Method("get_clipSoftness", &Self::GetClipSoftness, RH::kAccessor)
        .Method("set_clipSoftness", &Self::SetClipSoftness, RH::kAccessor)
        .Method("get_clipTexture", &Self::GetClipTexture, RH::kAccessor)
        .Method("set_clipTexture", &Self::SetClipTexture, RH::kAccessor)
        .Method("get_viewSize", &Self::GetViewSize, RH::kAccessor)
        .Method("get_isOrthographicUI", &Self::GetIsOrthographicUI, RH::kAccessor)
        .Method("get_pixelAlignOffset", &Self::GetPixelAlignOffset, RH::kAccessor)
        .Method("RefreshClipMatrix", &Self::RefreshClipMatrix)
        .Method("InvalidateClip", &Self::InvalidateClip)
        .Method("RequestRebuild", &Self::RequestRebuild)
        .Method("MarkAllDirty", &Self::MarkAllDirty)
        .Method("IsVisible", RH::Member<Self, bool(TE::Vector3)>(&Self::IsVisible))
        .Method("IsVisible", RH::Member<Self, bool(UIWidget*)>(&Self::IsVisible))
        .Method("AffectsWidget", &Self::AffectsWidget)
        .Method("AddWidget", &Self::AddWidget)
        .Method("RemoveWidget", &Self::RemoveWidget)
        .Method("SortWidgets", &Self::SortWidgets)
        .Method("ForceRefresh", &Self::ForceRefresh)
        .Method("ConstrainOffset", &Self::ConstrainOffset)
        .Method("ConstrainTarget", RH::Member<Self, bool(TE::Transform*, TE::Bounds, bool)>(&Self::ConstrainTarget))
        .Method("ConstrainTarget", RH::Member<Self, bool(TE::Transform*, bool)>(&Self::ConstrainTarget))
        .Method("CompareByDepth", &Self::CompareByDepth)
        .Method("FindFor", &Self::FindFor)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Private);
}
} // namespace Oxbel
