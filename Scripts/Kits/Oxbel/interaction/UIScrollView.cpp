/*
 * Slides content under a clipped panel and keeps up to two bars in step with it. Movement shifts
 * the view's transform one way and the panel's clip offset the other, so the window stays put on
 * screen while the content passes. Control runs both ways: SyncBars measures the content against
 * the clip and sets each bar through SyncBar, while a bar's own change comes back through
 * OnBarChanged to SetScrollFraction. The shared ignoreBarCallbacks flag keeps one direction from
 * setting off the other. Content bounds are measured lazily and stay cached until boundsValid is
 * cleared.
 */
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICenterScrollViewOnChild.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Broadcast to a bar's object once its callback is added; a bar without a receiver is fine.
constexpr const char* kBarHookedMessage = "OnScrollBarHooked";

bool IsSoft(UIPanel* panel)
{
    return panel->GetClipping() == int32_t(UIPanel::ClipMode::SoftEdges);
}

// Turns NaN and infinity into 0, so such a weight counts as an axis that does not move.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

void UIScrollViewNotification::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

// Gives null for a dead object as well as for one without a live view, so callers need only one
// test.
UIScrollView* ScrollViewOn(TE::GameObject* gameObject)
{
    if (!IsLive(gameObject))
        return nullptr;
    auto* view = gameObject->GetComponent<UIScrollView>();
    return IsLive(view) ? view : nullptr;
}

// The legacyAxisScale of (1, 0, 0) gives a new view its horizontal movement: unless axes is
// Weighted, Awake turns the scale into axes and then clears it.
void UIScrollView::Ctor()
{
    releaseEffect = int32_t(ReleaseEffect::CoastAndSpring);
    keepInsideClip = true;
    softDragStart = true;
    rubberBandDrag = true;
    wheelFactor = 0.25f;
    momentumGain = 35.0f;
    momentumDamping = 9.0f;
    barVisibility = int32_t(BarVisibility::WhenScrollable);
    axisWeights = TE::Vector2{1, 0};
    legacyAxisScale = TE::Vector3{1, 0, 0};
    dragTouchID = kNoTouch;
}

void UIScrollView::Cctor()
{
    Collector::StoreReference(&activeViews, NewObjectList<UIScrollView>());
}

void UIScrollView::Raise(UIScrollViewNotification* notification)
{
    if (notification != nullptr)
        notification->Invoke();
}

TE::Vector2 UIScrollView::Weights()
{
    return TE::Vector2{Finite(axisWeights.x), Finite(axisWeights.y)};
}

void UIScrollView::SetMomentum(TE::Vector3 value)
{
    momentumValue = value;
    shouldMove = true;
}

// In Weighted mode an axis moves when its weight is not 0, so a negative weight counts too.
bool UIScrollView::GetMovesHorizontally()
{
    return axes == int32_t(ScrollAxes::Horizontal) || axes == int32_t(ScrollAxes::Both) || (axes == int32_t(ScrollAxes::Weighted) && Weights().x != 0.0f);
}

bool UIScrollView::GetMovesVertically()
{
    return axes == int32_t(ScrollAxes::Vertical) || axes == int32_t(ScrollAxes::Both) || (axes == int32_t(ScrollAxes::Weighted) && Weights().y != 0.0f);
}

// Measures on the first call after boundsValid was cleared and reuses the result from then on.
// MoveBy does not clear it, as the bounds are relative to the view's own transform; whoever
// changes the content has to, for instance through SyncBars(true).
TE::Bounds UIScrollView::GetBounds()
{
    if (!boundsValid)
    {
        boundsValid = true;
        if (!IsLive(cachedTransform))
            Collector::StoreReference(&cachedTransform, GetTransform());
        contentBounds = OxbelMath::CalculateRelativeWidgetBoundsSelf(cachedTransform);
    }
    return contentBounds;
}

bool UIScrollView::GetOverflowsHorizontally()
{
    if (!IsLive(panel))
        return false;
    // Soft edges count on both sides: content 400 wide with a softness of 10 measures 420, which
    // overflows a view of 410 by 10. Rounding drops an excess under half a unit.
    float size = GetBounds().GetSize().x;
    if (IsSoft(panel))
        size += panel->GetClipSoftness().x * 2.0f;
    return TE::Mathf::RoundToInt(size - panel->GetViewSize().x) > 0;
}

bool UIScrollView::GetOverflowsVertically()
{
    if (!IsLive(panel))
        return false;
    float size = GetBounds().GetSize().y;
    if (IsSoft(panel))
        size += panel->GetClipSoftness().y * 2.0f;
    return TE::Mathf::RoundToInt(size - panel->GetViewSize().y) > 0;
}

// Content that sticks out by no more than 0.001 counts as inside, which absorbs rounding error.
// The panel, and in GetBounds the transform, are looked up when not yet cached, so a call ahead of
// Awake works too.
bool UIScrollView::GetNeedsScrolling()
{
    if (!dragOnlyIfOverflowing)
        return true;
    if (!IsLive(panel))
        Collector::StoreReference(&panel, GetComponent<UIPanel>());
    if (!IsLive(panel))
        return false;
    const TE::Vector4 clip = panel->GetFinalClipRegion();
    const TE::Vector2 screen = OxbelTools::GetScreenSize();
    // A clip of no width stands for the whole screen on each side of its centre.
    const float halfX = clip.z == 0.0f ? screen.x : clip.z * 0.5f;
    const float halfY = clip.w == 0.0f ? screen.y : clip.w * 0.5f;
    const TE::Bounds b = GetBounds();
    const TE::Vector3 min = b.GetMin(), max = b.GetMax();
    if (GetMovesHorizontally())
        return min.x + 0.001f < clip.x - halfX || max.x - 0.001f > clip.x + halfX;
    if (GetMovesVertically())
        return min.y + 0.001f < clip.y - halfY || max.y - 0.001f > clip.y + halfY;
    return false;
}

void UIScrollView::Awake()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&panel, GetComponent<UIPanel>());
    if (IsLive(panel) && panel->GetClipping() == int32_t(UIPanel::ClipMode::None))
        panel->SetClipping(int32_t(UIPanel::ClipMode::ConstrainOnly));
    // Converts the old axis scale once, as the cleared scale fails this test the next time. A
    // scale of (0, 1) becomes Vertical, while (0.5, 1) fits no plain mode and becomes Weighted
    // with those numbers as weights.
    if (axes != int32_t(ScrollAxes::Weighted) && TE::Vector3::SqrMagnitude(legacyAxisScale) > 0.001f)
    {
        const TE::Vector3 s = legacyAxisScale;
        if (s.x == 1.0f && s.y == 0.0f)
            axes = int32_t(ScrollAxes::Horizontal);
        else if (s.x == 0.0f && s.y == 1.0f)
            axes = int32_t(ScrollAxes::Vertical);
        else if (s.x == 1.0f && s.y == 1.0f)
            axes = int32_t(ScrollAxes::Both);
        else
        {
            axes = int32_t(ScrollAxes::Weighted);
            axisWeights = TE::Vector2{s.x, s.y};
        }
        legacyAxisScale = TE::Vector3{0, 0, 0};
    }
    // The old offset counted y from the opposite end, so (0, 1) is looked up as (0, 0). A
    // resetPivot other than 0 wins over the old offset.
    if (resetPivot == 0 && (legacyResetOffset.x != 0.0f || legacyResetOffset.y != 0.0f))
    {
        resetPivot = OxbelMath::GetPivot(TE::Vector2{legacyResetOffset.x, 1.0f - legacyResetOffset.y});
        legacyResetOffset = TE::Vector2{0, 0};
    }
}

void UIScrollView::OnEnable()
{
    UIScrollView::StaticClass()->EnsureInitialized();
    activeViews->Add(AsItem(this));
    // On the first enabling `started` is still false and Start hooks the bars; later enablings
    // hook them here.
    if (started && TE::Application::GetIsPlaying())
        HookBars();
}

void UIScrollView::Start()
{
    started = true;
    if (TE::Application::GetIsPlaying())
        HookBars();
}

void UIScrollView::OnDisable()
{
    UIScrollView::StaticClass()->EnsureInitialized();
    activeViews->Remove(AsItem(this));
    // Ends a press in progress, so it does not count as held when the view is enabled again.
    pressed = false;
}

void UIScrollView::HookBars()
{
    UIProgressBar* bars[2] = {horizontalBar, verticalBar};
    for (int32_t i = 0; i < 2; ++i)
    {
        UIProgressBar* bar = bars[i];
        if (!IsLive(bar) || !IsLive(this))
            continue;
        // The callback is found by its registered name and a parameter count of 0, so renaming
        // OnBarChanged means changing this string and the registration together.
        auto* callback = static_cast<EventDelegate::Callback*>(
            Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), this, UIScrollView::StaticClass()->FindOwnMethod("OnBarChanged", 0)));
        EventDelegate::Add(bar->onChange, callback);
        bar->GetGameObject()->BroadcastMessage(Tarnix::String::New(kBarHookedMessage), TE::SendMessageOptions::DontRequireReceiver);
        // A receiver may have destroyed the bar or the view.
        if (!IsLive(bar) || !IsLive(this))
            continue;
        // SetAlpha also switches the bar's colliders, so a bar hidden because nothing overflows
        // takes no presses either.
        if (barVisibility == int32_t(BarVisibility::Always))
            bar->SetAlpha(1.0f);
        else
            bar->SetAlpha((i == 0 ? GetOverflowsHorizontally() : GetOverflowsVertically()) ? 1.0f : 0.0f);
    }
}

// Pulls content back inside the clip and returns whether it had to. With CoastAndSpring and
// `instant` false it only starts a spring and returns at once; otherwise the content jumps. An
// axis passed as false is not corrected.
bool UIScrollView::ConstrainToClip(bool instant, bool horizontal, bool vertical)
{
    if (!IsLive(panel))
        return false;
    const TE::Bounds b = GetBounds();
    const TE::Vector3 min = b.GetMin(), max = b.GetMax();
    TE::Vector3 offset = panel->ConstrainOffset(TE::Vector2{min.x, min.y}, TE::Vector2{max.x, max.y});
    if (!horizontal)
        offset.x = 0.0f;
    if (!vertical)
        offset.y = 0.0f;
    // The test is on the squared length, so corrections up to about 0.32 units are ignored: 0.3
    // gives 0.09 and is left, 0.4 gives 0.16 and is corrected. Written as a negation, it also
    // turns away a NaN offset.
    if (!(TE::Vector3::SqrMagnitude(offset) > 0.1f))
        return false;
    if (!instant && releaseEffect == int32_t(ReleaseEffect::CoastAndSpring))
    {
        const TE::Vector3 p = cachedTransform->GetLocalPosition() + offset;
        // Rounding x and y lets the content come to rest on whole units.
        SpringPanel::Begin(panel->GetGameObject(), TE::Vector3{TE::Mathf::Round(p.x), TE::Mathf::Round(p.y), p.z}, 8.0f);
        return true;
    }
    MoveBy(offset);
    // Momentum along a corrected axis is dropped, or it would carry the content out again.
    if (std::fabs(offset.x) > 0.01f)
        momentumValue.x = 0.0f;
    if (std::fabs(offset.y) > 0.01f)
        momentumValue.y = 0.0f;
    if (std::fabs(offset.z) > 0.01f)
        momentumValue.z = 0.0f;
    scrollAccumulator = 0.0f;
    return true;
}

// A spring left running would go on pulling the view to its old target, against a newly set
// position.
void UIScrollView::StopSpring()
{
    if (auto* spring = GetComponent<SpringPanel>(); IsLive(spring))
        spring->SetEnabled(false);
}

// An offset of 10 in x moves the content by 10 and the clip offset by -10. Callers must have a
// live panel and a cached transform, as neither is tested here.
void UIScrollView::MoveBy(TE::Vector3 offset)
{
    cachedTransform->SetLocalPosition(cachedTransform->GetLocalPosition() + offset);
    const TE::Vector2 clip = panel->GetClipOffset();
    panel->SetClipOffset(TE::Vector2{clip.x - offset.x, clip.y - offset.y});
    // The panel's clip callbacks may have destroyed the view.
    if (IsLive(this))
        SyncBars(false);
}

void UIScrollView::MoveByWorld(TE::Vector3 offset)
{
    if (!IsLive(panel))
        return;
    // Transforming the origin as well and subtracting it cancels the view's position and leaves
    // only rotation and scale: under a scale of 0.5 a world offset of 10 becomes 20.
    const TE::Vector3 a = cachedTransform->InverseTransformPoint(offset);
    const TE::Vector3 b = cachedTransform->InverseTransformPoint(TE::Vector3{0, 0, 0});
    MoveBy(a - b);
}

// With recalculateBounds the content is measured afresh; without bars only the mark is cleared and
// the next GetBounds does the work. An axis on which the content has no extent is skipped, which
// keeps SyncBar from dividing by 0.
void UIScrollView::SyncBars(bool recalculateBounds)
{
    if (!IsLive(panel))
        return;
    if (!IsLive(horizontalBar) && !IsLive(verticalBar))
    {
        if (recalculateBounds)
            boundsValid = false;
        return;
    }
    if (recalculateBounds)
    {
        boundsValid = false;
        shouldMove = GetNeedsScrolling();
    }
    const TE::Bounds b = GetBounds();
    const TE::Vector3 min = b.GetMin(), max = b.GetMax();
    if (IsLive(horizontalBar) && min.x < max.x)
    {
        const TE::Vector4 clip = panel->GetFinalClipRegion();
        // Clearing the lowest bit makes the width even and its half a whole number: 301 becomes
        // 300 and gives 150.
        float half = TE::Mathf::Round(float(TE::Mathf::RoundToInt(clip.z) & ~1) * 0.5f);
        if (IsSoft(panel))
            half -= panel->GetClipSoftness().x;
        // For content from 0 to 400 and a clip centred on 150 with a half of 50, 100 units lie
        // before the clip and 200 after it.
        SyncBar(horizontalBar, clip.x - half - min.x, max.x - (clip.x + half), max.x - min.x, half * 2.0f, false);
    }
    if (IsLive(verticalBar) && min.y < max.y && IsLive(this))
    {
        const TE::Vector4 clip = panel->GetFinalClipRegion();
        float half = TE::Mathf::Round(float(TE::Mathf::RoundToInt(clip.w) & ~1) * 0.5f);
        if (IsSoft(panel))
            half -= panel->GetClipSoftness().y;
        SyncBar(verticalBar, clip.y - half - min.y, max.y - (clip.y + half), max.y - min.y, half * 2.0f, true);
    }
}

// Turns the lengths hidden before and after the clip into a bar value. With 100 and 200 hidden of
// 400 and a view of 100, the shares are 0.25 and 0.5, the value 0.25 / 0.75 or about 0.33, and the
// handle 1 - 0.75 = 0.25. An inverted bar gets about 0.67, since a vertical bar counts from the
// top while content y counts upward.
void UIScrollView::SyncBar(UIProgressBar* bar, float contentMin, float contentMax, float contentSize, float viewSize, bool inverted)
{
    if (!IsLive(bar))
        return;
    // Set notifies the bar's list, which holds OnBarChanged once hooked; the flag keeps that from
    // scrolling the view again.
    ignoreBarCallbacks = true;
    float overhang;
    const bool scrolls = viewSize < contentSize;
    if (scrolls)
    {
        contentMin = TE::Mathf::Clamp01(contentMin / contentSize);
        contentMax = TE::Mathf::Clamp01(contentMax / contentSize);
    }
    else
    {
        // Content that fits leaves clip space beyond its ends, so the signs are flipped: content
        // of 100 centred in a view of 200 gives -50 and -50, hence shares of 0.5 each and a value
        // of 0.5.
        contentMin = TE::Mathf::Clamp01(-contentMin / contentSize);
        contentMax = TE::Mathf::Clamp01(-contentMax / contentSize);
    }
    overhang = contentMin + contentMax;
    const float value = inverted ? (overhang > 0.001f ? 1.0f - contentMin / overhang : 0.0f) : (overhang > 0.001f ? contentMin / overhang : 1.0f);
    bar->Set(value, true);
    // The bar's callbacks may have destroyed it or the view.
    if (!IsLive(this))
        return;
    if (!scrolls && contentSize > 0.0f)
    {
        contentMin = TE::Mathf::Clamp01(contentMin / contentSize);
        contentMax = TE::Mathf::Clamp01(contentMax / contentSize);
        overhang = contentMin + contentMax;
    }
    // Only a UIScrollBar has a handle size; other progress bars get just the value.
    if (IsLive(bar) && UIScrollBar::StaticClass()->IsAssignableFrom(bar->GetClass()))
        static_cast<UIScrollBar*>(bar)->SetHandleSize(1.0f - overhang);
    if (IsLive(this))
        ignoreBarCallbacks = false;
}

// Places the view at a fraction of its travel, x from left to right and y from top to bottom. For
// content from 0 to 400 and a clip 100 wide, the clip centre travels from 50 to 350, so an x of
// 0.5 puts it at 200. Content without extent on either axis leaves the view where it is.
void UIScrollView::SetScrollFraction(float x, float y, bool updateBars)
{
    if (!IsLive(panel))
        Collector::StoreReference(&panel, GetComponent<UIPanel>());
    if (!IsLive(panel))
        return;
    StopSpring();
    const TE::Bounds b = GetBounds();
    const TE::Vector3 min = b.GetMin(), max = b.GetMax();
    if (min.x == max.x || min.y == max.y)
        return;
    const TE::Vector4 clip = panel->GetFinalClipRegion();
    const float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
    float left = min.x + hx, right = max.x - hx, bottom = min.y + hy, top = max.y - hy;
    if (IsSoft(panel))
    {
        // Softness widens the travel at both ends, so the content's edge can come clear of the
        // soft border.
        const TE::Vector2 soft = panel->GetClipSoftness();
        left -= soft.x;
        right += soft.x;
        bottom -= soft.y;
        top += soft.y;
    }
    const float ox = TE::Mathf::Lerp(left, right, x), oy = TE::Mathf::Lerp(top, bottom, y);
    const bool h = GetMovesHorizontally(), v = GetMovesVertically();
    // When updateBars is false, content and clip move together: with the clip centre going from 50
    // to 200 the transform shifts by -150. When it is true only the clip offset is set, which
    // suits a view already in place, and the bars follow.
    if (!updateBars)
    {
        const TE::Vector3 p = cachedTransform->GetLocalPosition();
        cachedTransform->SetLocalPosition(TE::Vector3{p.x + (h ? clip.x - ox : 0.0f), p.y + (v ? clip.y - oy : 0.0f), p.z});
    }
    const TE::Vector4 base = panel->GetBaseClipRegion();
    panel->SetClipOffset(TE::Vector2{(h ? ox : clip.x) - base.x, (v ? oy : clip.y) - base.y});
    // The bounds are measured again only while no touch is dragging.
    if (updateBars && IsLive(this))
        SyncBars(dragTouchID == kNoTouch);
}

// The first pass moves content and clip to the pivot; the second finds them there and brings the
// bars into line. Pivot offsets count y from the bottom, so (0, 1) becomes the fraction (0, 0),
// the top left.
void UIScrollView::ResetToPivot()
{
    if (!GetEnabled() || !GetGameObject()->GetActiveInHierarchy())
        return;
    boundsValid = false;
    const TE::Vector2 p = OxbelMath::GetPivotOffset(resetPivot);
    SetScrollFraction(p.x, 1.0f - p.y, false);
    if (IsLive(this))
        SetScrollFraction(p.x, 1.0f - p.y, true);
}

// Scrolls to what the bars show, then refreshes them from freshly measured content. An axis
// without a live bar takes its place from resetPivot, where OnBarChanged uses 0.
void UIScrollView::ApplyBarValues()
{
    if (ignoreBarCallbacks || (!IsLive(horizontalBar) && !IsLive(verticalBar)))
        return;
    ignoreBarCallbacks = true;
    boundsValid = false;
    const TE::Vector2 p = OxbelMath::GetPivotOffset(resetPivot);
    const float x = IsLive(horizontalBar) ? horizontalBar->GetValue() : p.x;
    const float y = IsLive(verticalBar) ? verticalBar->GetValue() : 1.0f - p.y;
    SetScrollFraction(x, y, false);
    if (!IsLive(this))
        return;
    SyncBars(true);
    if (IsLive(this))
        ignoreBarCallbacks = false;
}

// Runs on each change a hooked bar notifies, including those SyncBar causes, which the flag
// filters out. An axis without a bar gets 0, the left or top end, though SetScrollFraction moves
// only the axes the view scrolls on.
void UIScrollView::OnBarChanged()
{
    if (ignoreBarCallbacks)
        return;
    ignoreBarCallbacks = true;
    const float x = IsLive(horizontalBar) ? horizontalBar->GetValue() : 0.0f;
    const float y = IsLive(verticalBar) ? verticalBar->GetValue() : 0.0f;
    SetScrollFraction(x, y, false);
    if (IsLive(this))
        ignoreBarCallbacks = false;
}

// Must run before RegisterUIScrollView, which extends the class created here with its fields and
// methods.
void DeclareUIScrollView(Tarnix::Image* game)
{
    using namespace Tarnix;
    Class* view = ClassBuilder<UIScrollView>(game, "", "UIScrollView");
    ClassBuilder<UIScrollViewNotification>(view, "Notification", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIScrollViewNotification::Invoke);
}

void RegisterUIScrollView(Tarnix::Image*)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIScrollView;
    // Drag, momentum and cache state belongs to one run, so it is kept out of serialization.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .StaticField("activeViews", &Self::activeViews)
        .Field("axes", &Self::axes)
        .Field("releaseEffect", &Self::releaseEffect)
        .Field("keepInsideClip", &Self::keepInsideClip)
        .Field("constrainWhileDragging", &Self::constrainWhileDragging)
        .Field("dragOnlyIfOverflowing", &Self::dragOnlyIfOverflowing)
        .Field("softDragStart", &Self::softDragStart)
        .Field("rubberBandDrag", &Self::rubberBandDrag)
        .Field("wheelFactor", &Self::wheelFactor)
        .Field("momentumGain", &Self::momentumGain)
        .Field("momentumDamping", &Self::momentumDamping)
        .Field("horizontalBar", &Self::horizontalBar)
        .Field("verticalBar", &Self::verticalBar)
        .Field("barVisibility", &Self::barVisibility)
        .Field("axisWeights", &Self::axisWeights)
        .Field("resetPivot", &Self::resetPivot)
        .Field("onDragBegin", &Self::onDragBegin, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onDragEnd", &Self::onDragEnd, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onCoast", &Self::onCoast, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onSettled", &Self::onSettled, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("legacyAxisScale", &Self::legacyAxisScale, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("legacyResetOffset", &Self::legacyResetOffset, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("recenterTarget", &Self::recenterTarget)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("dragPlane", &Self::dragPlane, kRunTime)
        .Field("lastDragPoint", &Self::lastDragPoint, kRunTime)
        .Field("pressed", &Self::pressed, kRunTime)
        .Field("momentumValue", &Self::momentumValue, kRunTime)
        .Field("scrollAccumulator", &Self::scrollAccumulator, kRunTime)
        .Field("contentBounds", &Self::contentBounds, kRunTime)
        .Field("boundsValid", &Self::boundsValid, kRunTime)
        .Field("shouldMove", &Self::shouldMove, kRunTime)
        .Field("ignoreBarCallbacks", &Self::ignoreBarCallbacks, kRunTime)
        .Field("dragTouchID", &Self::dragTouchID, kRunTime)
        .Field("dragStartOffset", &Self::dragStartOffset, kRunTime)
        .Field("dragStarted", &Self::dragStarted, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("get_panel", &Self::GetPanel, RH::kAccessor)
        .Method("get_isDragging", &Self::GetIsDragging, RH::kAccessor)
        .Method("get_momentum", &Self::GetMomentum, RH::kAccessor)
        .Method("set_momentum", &Self::SetMomentum, RH::kAccessor)
        .Method("get_movesHorizontally", &Self::GetMovesHorizontally, RH::kAccessor)
        .Method("get_movesVertically", &Self::GetMovesVertically, RH::kAccessor)
        .Method("get_bounds", &Self::GetBounds, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_overflowsHorizontally", &Self::GetOverflowsHorizontally, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_overflowsVertically", &Self::GetOverflowsVertically, RH::kAccessor | MethodAttributes::Virtual)
        .Method("get_needsScrolling", &Self::GetNeedsScrolling, RH::kAccessor | MethodAttributes::Virtual)
        .Method("SyncBars", static_cast<void (Self::*)(bool)>(&Self::SyncBars), MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("SetScrollFraction", &Self::SetScrollFraction, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("MoveBy", &Self::MoveBy, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("SyncBar", &Self::SyncBar)
        .Method("InvalidateContentBounds", &Self::InvalidateContentBounds)
        .Method("ConstrainToClip", static_cast<bool (Self::*)(bool, bool, bool)>(&Self::ConstrainToClip))
        .Method("StopSpring", &Self::StopSpring)
        .Method("ResetToPivot", &Self::ResetToPivot)
        .Method("ApplyBarValues", &Self::ApplyBarValues)
        .Method("OnBarChanged", &Self::OnBarChanged)
        .Method("HookBars", &Self::HookBars)
        .Method("MoveByWorld", &Self::MoveByWorld)
        .Method("PointerPress", &Self::PointerPress)
        .Method("PointerDrag", &Self::PointerDrag)
        .Method("WheelScroll", &Self::WheelScroll)
        .Method("OnPan", &Self::OnPan)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Private);
    // These links let code that knows only the base types find a view and sync its bars. The class
    // test guards the downcast: a component of another type is ignored.
    KitLinks& links = GetKitLinks();
    links.scrollViewOf = [](TE::GameObject* gameObject) -> TE::MonoBehaviour* { return ScrollViewOn(gameObject); };
    links.syncBars = [](TE::MonoBehaviour* view, bool recalculate) {
        if (IsLive(view) && UIScrollView::StaticClass()->IsAssignableFrom(view->GetClass()))
            static_cast<UIScrollView*>(view)->SyncBars(recalculate);
    };
}
} // namespace Oxbel
