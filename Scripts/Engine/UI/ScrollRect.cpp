/*
 * Moves a content rect inside a view rect in answer to drags, scroll input, leftover speed and an
 * elastic pull, and keeps scrollbars and value listeners in step. The pointer handlers and
 * LateUpdate each work out a wanted position and hand it to SetContentAnchoredPosition, which
 * holds locked axes still before writing. They share state across calls: dragging stops the glide
 * in LateUpdate, velocity carries a released drag on, and scrolling softens the pull for a frame.
 * Setters that affect layout ask for a rebuild, which comes back through Rebuild; until one has
 * finished since the last disable, EnsureLayoutRebuilt forces a canvas update. Listeners run in
 * the middle of this work and may disable or destroy the object, so its state is tested again
 * after them.
 */
#include "Scripts/Engine/UI/ScrollRect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/FiniteSettings.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <cmath>
#include <limits>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Mathf;
using TE::Vector2;
using Tarnix::Collector;

// Elasticity is a smoothing time in seconds for the pull back to the edge. The deceleration rate
// is the share of speed left after one second, so 0.135 turns 1000 units per second into 135.
// Reference fields are written through Collector here and in the setters, not by plain assignment;
// keep to that for new ones.
void ScrollRect::Ctor()
{
    m_Horizontal = true;
    m_Vertical = true;
    m_Movement = ScrollMovement::Elastic;
    m_Elasticity = 0.1f;
    m_Inertia = true;
    m_DecelerationRate = 0.135f;
    m_ScrollSensitivity = 1.0f;
    Collector::Store(&m_OnValueChanged, ScrollRectEvent::New());
    Collector::Store(&corners, Corners::New(4));
}

// Asks for no layout, unlike SetViewport. The next LateUpdate recomputes the bounds and sees the
// new content as a change against the previous frame's values.
void ScrollRect::SetContent(TE::RectTransform* value)
{
    Collector::StoreReference(&m_Content, value);
}

void ScrollRect::SetViewport(TE::RectTransform* value)
{
    Collector::StoreReference(&m_Viewport, value);
    SetDirtyAndRecache();
}

// Shared by both bar setters; field is a reference to the member itself. The old bar must be
// unlinked before the store overwrites it, or it would go on driving this scroll rect. Null clears
// the bar, as Link and Unlink both skip a bar that isn't alive.
void ScrollRect::SetBar(Scrollbar*& field, Scrollbar* value, int32_t axis)
{
    Unlink(field, axis);
    Collector::StoreReference(&field, value);
    Link(field, axis);
    SetDirtyAndRecache();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* value)
{
    SetBar(m_HorizontalScrollbar, value, 0);
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* value)
{
    SetBar(m_VerticalScrollbar, value, 1);
}

void ScrollRect::SetHorizontalBarVisibility(BarVisibility value)
{
    m_HorizontalBarVisibility = value;
    SetDirtyAndRecache();
}

void ScrollRect::SetVerticalBarVisibility(BarVisibility value)
{
    m_VerticalBarVisibility = value;
    SetDirtyAndRecache();
}

// A NaN or infinite spacing is refused and the old one kept. A spacing changes no object
// reference, so SetDirty is enough and this element isn't registered for its own rebuild.
void ScrollRect::SetHorizontalBarSpacing(float value)
{
    if (!TE::AcceptFinite(value, "ScrollRect.horizontalScrollbarSpacing", this))
        return;
    m_HorizontalBarSpacing = value;
    SetDirty();
}

void ScrollRect::SetVerticalBarSpacing(float value)
{
    if (!TE::AcceptFinite(value, "ScrollRect.verticalScrollbarSpacing", this))
        return;
    m_VerticalBarSpacing = value;
    SetDirty();
}

void ScrollRect::SetElasticity(float value)
{
    if (TE::AcceptFinite(value, "ScrollRect.elasticity", this))
        m_Elasticity = value;
}

void ScrollRect::SetDecelerationRate(float value)
{
    if (TE::AcceptFinite(value, "ScrollRect.decelerationRate", this))
        m_DecelerationRate = value;
}

void ScrollRect::SetScrollSensitivity(float value)
{
    if (TE::AcceptFinite(value, "ScrollRect.scrollSensitivity", this))
        m_ScrollSensitivity = value;
}

// The value takes effect in the next LateUpdate that finds no drag in progress. With inertia off,
// an axis that isn't being pulled back by elasticity resets it to zero there without moving.
void ScrollRect::SetVelocity(Vector2 value)
{
    if (TE::AcceptFinite(value, "ScrollRect.velocity", this))
        velocity = value;
}

// Null is accepted: LateUpdate tests the event before invoking it.
void ScrollRect::SetOnValueChanged(ScrollRectEvent* value)
{
    Collector::Store(&m_OnValueChanged, value);
}

namespace
{
using BarListener = TE::Events::TrelmAction<float>;

// Builds a new delegate at each call, so Unsubscribe has to find its match by target and method,
// not by identity. The method is looked up by name and by its one parameter, so the two strings
// must stay equal to the names given in RegisterScrollRect. Axis 0 is horizontal, any other value
// vertical.
BarListener* ListenerOn(ScrollRect* scrollRect, int32_t axis)
{
    const char* method = axis == 0 ? "SetHorizontalNormalizedPosition" : "SetVerticalNormalizedPosition";
    return static_cast<BarListener*>(Tarnix::Delegate::Create(BarListener::StaticClass(), scrollRect, ScrollRect::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

// Runs from SetBar even while the component is disabled, and again from OnEnable for both bars.
void ScrollRect::Link(Scrollbar* bar, int32_t axis)
{
    if (!IsAlive(bar) || bar->GetOnValueChanged() == nullptr)
        return;
    // Linking twice (a bar set while disabled, then the enable) keeps one listener.
    BarListener* listener = ListenerOn(this, axis);
    // Removing first makes the call repeatable: without it, a second Link would have one bar
    // movement set the position twice.
    bar->GetOnValueChanged()->Unsubscribe(listener);
    bar->GetOnValueChanged()->Subscribe(listener);
}

void ScrollRect::Unlink(Scrollbar* bar, int32_t axis)
{
    if (IsAlive(bar) && bar->GetOnValueChanged() != nullptr)
        bar->GetOnValueChanged()->Unsubscribe(ListenerOn(this, axis));
}

// Resolves the rect that the content moves in: the assigned viewport, or this object's own
// transform when none is assigned. The lookup runs only while no live rect is cached. Without a
// viewport the object must carry a RectTransform; a plain Transform raises an
// InvalidCastException.
TE::RectTransform* ScrollRect::GetViewRect()
{
    if (!IsAlive(viewRectCache))
    {
        TE::RectTransform* view = m_Viewport;
        if (view == nullptr)
        {
            TE::Transform* own = GetTransform();
            // The class is tested by hand because the static_cast below checks nothing at run
            // time.
            if (!own->GetClass()->HasParent(TE::RectTransform::StaticClass()))
                Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), kScrollViewNotRect);
            view = static_cast<TE::RectTransform*>(own);
        }
        Collector::StoreReference(&viewRectCache, view);
    }
    return viewRectCache;
}

TE::RectTransform* ScrollRect::GetRectTransform()
{
    if (!IsAlive(rectTransformCache))
        Collector::StoreReference(&rectTransformCache, GetComponent<TE::RectTransform>());
    return rectTransformCache;
}

// Counts as active only with live content, so the handlers that return early on this test can use
// m_Content without a check of their own. It also makes SetDirty and SetDirtyAndRecache do nothing
// while there is no content.
bool ScrollRect::IsActive()
{
    return CanvasBehaviour::IsActive() && IsAlive(m_Content);
}

void ScrollRect::SetDirty()
{
    if (IsActive())
        LayoutRootRebuilder::MarkForLayout(GetRectTransform());
}

// For changes of viewport, bar or bar visibility. Registering this element brings about its own
// Rebuild, whose PreLayout phase runs UpdateCachedData; SetDirty alone only marks the layout.
void ScrollRect::SetDirtyAndRecache()
{
    if (!IsActive())
        return;
    CanvasRebuildRegistry::RegisterForLayoutRebuild(this);
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
}

// Acts in two of the phases: cached data is renewed before layout, and bounds and bars after it,
// when the sizes are final. Other phases pass through without effect.
void ScrollRect::Rebuild(RebuildPhase phase)
{
    if (phase == RebuildPhase::PreLayout)
        UpdateCachedData();
    if (phase != RebuildPhase::PostLayout)
        return;
    UpdateBounds();
    // A false result ends the rebuild here, before the previous data is stored and
    // hasRebuiltLayout is set, so nothing more is written to this object.
    if (!UpdateScrollbars(Vector2{0.0f, 0.0f}))
        return;
    UpdatePrevData();
    hasRebuiltLayout = true;
}

// Makes sure the bounds come from a finished layout before they are used for movement. The
// running-pass test prevents a canvas update from being started inside another one. The update can
// run listeners, so callers must test this object again afterwards.
void ScrollRect::EnsureLayoutRebuilt()
{
    if (!hasRebuiltLayout && !CanvasRebuildRegistry::LayoutPassRunning())
        TE::Canvas::UpdateCanvasesNow();
}

bool ScrollRect::Primary(UIPointerEventData* eventData)
{
    return eventData->button == PointerButton::Left;
}

// A left press stops a running glide at once, even if no drag follows.
void ScrollRect::OnPotentialDrag(UIPointerEventData* eventData)
{
    if (Primary(eventData))
        velocity = Vector2{0.0f, 0.0f};
}

// Records the two anchors that OnDrag measures from: where the pointer was in view space and where
// the content was. Without live content dragging stays false, and OnDrag then ignores the gesture.
void ScrollRect::OnBeginDrag(UIPointerEventData* eventData)
{
    if (!Primary(eventData) || !IsActive())
        return;
    UpdateBounds();
    pointerStartLocalCursor = Vector2{0.0f, 0.0f};
    // Taken from the press position, not the current one, so the distance covered before the drag
    // was recognised counts too. Pressed at 100 and begun at 110, an unscaled view moves the
    // content by 10 on the first OnDrag.
    TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(GetViewRect(), eventData->pressScreenPosition, eventData->GetPressCamera(),
                                                                 pointerStartLocalCursor);
    contentStartPosition = m_Content->GetAnchoredPosition();
    dragging = true;
}

// Places the content from the start anchors rather than adding up steps, so rounding and missed
// events don't build up. With the content started at -50, the pointer at 20 and now at 80, the
// wanted position is -50 + (80 - 20) = 10. If the pointer can't be mapped into the view, the
// content stays where it is.
void ScrollRect::OnDrag(UIPointerEventData* eventData)
{
    if (!Primary(eventData) || !dragging || !IsActive())
        return;
    Vector2 cursor;
    if (!TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(GetViewRect(), eventData->position, eventData->GetPressCamera(), cursor))
        return;
    UpdateBounds();
    Vector2 position = contentStartPosition + (cursor - pointerStartLocalCursor);
    // The bounds were measured at the current position, so CalculateOffset is given the planned
    // move relative to it, not the planned position.
    const Vector2 offset = CalculateOffset(position - m_Content->GetAnchoredPosition());
    position = position + offset;
    // The offset has just taken away the whole overshoot. Elastic movement gives part of it back
    // through RubberDelta, scaled by the view size, so the content can be drawn past its edge.
    if (m_Movement == ScrollMovement::Elastic)
    {
        const TE::Vector3 viewSize = viewBounds.GetSize();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(UIPointerEventData* eventData)
{
    if (Primary(eventData))
        dragging = false;
}

// Turns scroll input into an immediate move. Elastic content may pass its edge here and is pulled
// back by LateUpdate, while clamped content is corrected before it is written.
void ScrollRect::OnScroll(UIPointerEventData* eventData)
{
    if (!IsActive())
        return;
    EnsureLayoutRebuilt();
    // Tested again because the forced canvas update can run listeners that disable this object or
    // remove its content.
    if (!IsActive())
        return;
    UpdateBounds();
    Vector2 delta = eventData->scrollAmount;
    if (!TE::AcceptFinite(delta, "ScrollRect scroll delta", this))
        return;
    // Scroll input and anchored position have opposite vertical signs: an input of (0, 1) at
    // sensitivity 20 lowers the content's y by 20.
    delta.y = -delta.y;
    // With one axis enabled, the stronger input drives it, so a sideways wheel still scrolls a
    // vertical list. Input (3, 1) is (3, -1) after the flip and becomes (0, 3). On a tie the
    // enabled axis keeps its own value.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Read by LateUpdate, which then triples the smoothing time, and cleared at its end.
    if (eventData->HasScroll())
        scrolling = true;
    const Vector2 anchored = m_Content->GetAnchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    if (m_Movement == ScrollMovement::Clamped)
        position = position + CalculateOffset(position - anchored);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// The drag, scroll and glide paths all write through here. A non-finite position is dropped whole,
// and a disabled axis keeps its current value: with vertical off, (40, 25) on content at (10, 5)
// becomes (40, 5). An unchanged position skips both the write and the bounds update. m_Content
// must be alive.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    if (!TE::AcceptFinite(position, "ScrollRect content position", this))
        return;
    const Vector2 current = m_Content->GetAnchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (position == current)
        return;
    m_Content->SetAnchoredPosition(position);
    UpdateBounds();
}

// Runs the per-frame work in a fixed order: finish layout, glide or pull back, measure the drag
// speed, then report changes. It uses unscaled time, so scrolling goes on while the game's time
// scale is zero.
void ScrollRect::LateUpdate()
{
    if (!IsAlive(m_Content))
        return;
    EnsureLayoutRebuilt();
    // The rebuild ran the bars' listeners.
    if (IsDestroyed())
        return;
    UpdateBounds();
    const float dt = TE::Time::GetUnscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2{0.0f, 0.0f});
    const Vector2 zero{0.0f, 0.0f};
    // During a drag OnDrag owns the position, so nothing is moved here. Content at rest inside its
    // limits is skipped as well.
    if (!dragging && (offset != zero || velocity != zero))
    {
        const Vector2 anchored = m_Content->GetAnchoredPosition();
        Vector2 position = anchored;
        // Each axis is settled on its own, so one can spring back while the other still glides.
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            float speed = velocity.GetItem(axis);
            // The pull back takes precedence over inertia. It aims at the current position plus
            // the offset: at 30 with an offset of -30, the target is 0. SmoothDamp updates speed
            // in place, so the motion carries on smoothly next frame.
            if (m_Movement == ScrollMovement::Elastic && offset.GetItem(axis) != 0.0f)
            {
                // With the default elasticity the smoothing time is 0.1 s, and 0.3 s in a frame
                // that received scroll input, so the pull doesn't fight the wheel.
                const float smoothTime = scrolling ? m_Elasticity * 3.0f : m_Elasticity;
                const float at = anchored.GetItem(axis);
                position.SetItem(axis, Mathf::SmoothDamp(at, at + offset.GetItem(axis), speed, smoothTime, std::numeric_limits<float>::infinity(), dt));
                // Speeds under one unit per second are cut to zero. The decay alone would hardly
                // ever reach it, and the velocity test above would keep this block running.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
            }
            else if (m_Inertia)
            {
                // Raising the rate to dt makes the decay independent of the frame rate: two steps
                // of 0.5 s at 0.135 leave the same 13.5 percent as one step of 1 s.
                speed *= Mathf::Pow(m_DecelerationRate, dt);
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                position.SetItem(axis, position.GetItem(axis) + speed * dt);
            }
            else
                speed = 0.0f;
            velocity.SetItem(axis, speed);
        }
        // Corrected after both axes have moved, from the combined move. The new offset also
        // replaces the one passed to UpdateScrollbars below.
        if (m_Movement == ScrollMovement::Clamped)
        {
            offset = CalculateOffset(position - anchored);
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }
    // A frame without time gives no speed: dividing by it would leave an infinite or NaN
    // velocity that moves the content out of sight at the release.
    if (dragging && m_Inertia && dt > 0.0f)
    {
        // The speed comes from the content's real movement since the stored position, not from the
        // pointer, so resistance at the edge lowers it too.
        const Vector2 frameVelocity = (m_Content->GetAnchoredPosition() - prevPosition) / dt;
        // Blends towards the newest speed to even out jitter. At dt = 0.02 the weight is 0.2, so a
        // velocity of 0 and a frame speed of 500 give 100; from 0.1 s on, the newest speed
        // replaces the old one.
        velocity = Vector2::Lerp(velocity, frameVelocity, dt * 10.0f);
    }
    // Listeners hear of a change in view bounds, content bounds or position, not of every frame.
    // Resizing the view is therefore reported even if the content stays put.
    if (viewBounds != prevViewBounds || contentBounds != prevContentBounds || m_Content->GetAnchoredPosition() != prevPosition)
    {
        if (!UpdateScrollbars(offset))
            return;
        TE::UISystemProfilerApi::AddMarker(Tarnix::String::New(kScrollRectValueMarker), this);
        if (m_OnValueChanged != nullptr)
            m_OnValueChanged->Invoke(GetNormalizedPosition());
        // A listener may have destroyed this object, so nothing below may touch it without this
        // test.
        if (IsDestroyed())
            return;
        // Stored after the listeners ran, so a move made by one of them belongs to the stored
        // state and doesn't raise the event again next frame.
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    scrolling = false;
}

// Registers directly rather than through SetDirtyAndRecache, which would skip the registration
// while there is no live content.
void ScrollRect::OnEnable()
{
    CanvasBehaviour::OnEnable();
    Link(m_HorizontalScrollbar, 0);
    Link(m_VerticalScrollbar, 1);
    CanvasRebuildRegistry::RegisterForLayoutRebuild(this);
    SetDirty();
}

// Undoes OnEnable and drops the state of the gesture, so enabling again neither resumes a drag nor
// an old glide. Clearing hasRebuiltLayout makes the next use wait for a fresh layout.
void ScrollRect::OnDisable()
{
    CanvasRebuildRegistry::UnregisterFromRebuild(this);
    Unlink(m_HorizontalScrollbar, 0);
    Unlink(m_VerticalScrollbar, 1);
    dragging = false;
    hasRebuiltLayout = false;
    velocity = Vector2{0.0f, 0.0f};
    // Marked directly, since SetDirty does nothing once IsActive is false, and the parents still
    // need to lay out without this element.
    LayoutRootRebuilder::MarkForLayout(GetRectTransform());
    CanvasBehaviour::OnDisable();
}

// Describes the class to the runtime by name. The names are used for lookup, as ListenerOn does,
// so renaming an entry can break code that the compiler doesn't check.
void RegisterScrollRect(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // Marks run-time state that isn't serialized, in contrast to the private settings below, which
    // carry SerializeField.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<ScrollMovement>(image, kNamespace, "ScrollMovement");
    ClassBuilder<BarVisibility>(image, kNamespace, "BarVisibility");
    ScrollRectEvent::StaticClass();
    using S = ScrollRect;
    // The two normalized-position setters are entered twice: as property accessors and as the
    // private methods that ListenerOn finds by name. SetNormalizedPosition is overloaded, so
    // Member picks the signature for each entry. The six width and height getters share
    // GetLayoutSize, so a change there alters all of them at once. A new field needs an entry here
    // with kState or SerializeField, depending on whether it should be saved.
    ClassBuilder<S>(image, kNamespace, "ScrollRect")
        .Interface<IPotentialDragReceiver>()
        .Interface<IDragBeginReceiver>()
        .Interface<IDragReceiver>()
        .Interface<IDragEndReceiver>()
        .Interface<IScrollReceiver>()
        .Interface<ICanvasRebuildElement>()
        .Interface<ILayoutSizeSource>()
        .Interface<ILayoutDriver>()
        .Interface<ILayoutChildDriver>()
        .Field("m_Content", &S::m_Content, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Horizontal", &S::m_Horizontal, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Vertical", &S::m_Vertical, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Movement", &S::m_Movement, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Elasticity", &S::m_Elasticity, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Inertia", &S::m_Inertia, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_DecelerationRate", &S::m_DecelerationRate, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ScrollSensitivity", &S::m_ScrollSensitivity, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Viewport", &S::m_Viewport, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_HorizontalScrollbar", &S::m_HorizontalScrollbar, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalScrollbar", &S::m_VerticalScrollbar, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_HorizontalBarVisibility", &S::m_HorizontalBarVisibility, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalBarVisibility", &S::m_VerticalBarVisibility, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_HorizontalBarSpacing", &S::m_HorizontalBarSpacing, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_VerticalBarSpacing", &S::m_VerticalBarSpacing, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_OnValueChanged", &S::m_OnValueChanged, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("pointerStartLocalCursor", &S::pointerStartLocalCursor, kState)
        .Field("contentStartPosition", &S::contentStartPosition, kState)
        .Field("viewRectCache", &S::viewRectCache, kState)
        .Field("contentBounds", &S::contentBounds, kState)
        .Field("viewBounds", &S::viewBounds, kState)
        .Field("velocity", &S::velocity, kState)
        .Field("dragging", &S::dragging, kState)
        .Field("scrolling", &S::scrolling, kState)
        .Field("prevPosition", &S::prevPosition, kState)
        .Field("prevContentBounds", &S::prevContentBounds, kState)
        .Field("prevViewBounds", &S::prevViewBounds, kState)
        .Field("hasRebuiltLayout", &S::hasRebuiltLayout, kState)
        .Field("horizontalExpand", &S::horizontalExpand, kState)
        .Field("verticalExpand", &S::verticalExpand, kState)
        .Field("horizontalBarHeight", &S::horizontalBarHeight, kState)
        .Field("verticalBarWidth", &S::verticalBarWidth, kState)
        .Field("rectTransformCache", &S::rectTransformCache, kState)
        .Field("horizontalBarRect", &S::horizontalBarRect, kState)
        .Field("verticalBarRect", &S::verticalBarRect, kState)
        .Field("corners", &S::corners, kState)
        .Constructor<&S::Ctor>()
        .Method("get_content", &S::GetContent, RH::kAccessor)
        .Method("set_content", &S::SetContent, RH::kAccessor)
        .Method("get_horizontal", &S::GetHorizontal, RH::kAccessor)
        .Method("set_horizontal", &S::SetHorizontal, RH::kAccessor)
        .Method("get_vertical", &S::GetVertical, RH::kAccessor)
        .Method("set_vertical", &S::SetVertical, RH::kAccessor)
        .Method("get_movement", &S::GetMovement, RH::kAccessor)
        .Method("set_movement", &S::SetMovement, RH::kAccessor)
        .Method("get_elasticity", &S::GetElasticity, RH::kAccessor)
        .Method("set_elasticity", &S::SetElasticity, RH::kAccessor)
        .Method("get_inertia", &S::GetInertia, RH::kAccessor)
        .Method("set_inertia", &S::SetInertia, RH::kAccessor)
        .Method("get_decelerationRate", &S::GetDecelerationRate, RH::kAccessor)
        .Method("set_decelerationRate", &S::SetDecelerationRate, RH::kAccessor)
        .Method("get_scrollSensitivity", &S::GetScrollSensitivity, RH::kAccessor)
        .Method("set_scrollSensitivity", &S::SetScrollSensitivity, RH::kAccessor)
        .Method("get_viewport", &S::GetViewport, RH::kAccessor)
        .Method("set_viewport", &S::SetViewport, RH::kAccessor)
        .Method("get_horizontalScrollbar", &S::GetHorizontalScrollbar, RH::kAccessor)
        .Method("set_horizontalScrollbar", &S::SetHorizontalScrollbar, RH::kAccessor)
        .Method("get_verticalScrollbar", &S::GetVerticalScrollbar, RH::kAccessor)
        .Method("set_verticalScrollbar", &S::SetVerticalScrollbar, RH::kAccessor)
        .Method("get_horizontalBarVisibility", &S::GetHorizontalBarVisibility, RH::kAccessor)
        .Method("set_horizontalBarVisibility", &S::SetHorizontalBarVisibility, RH::kAccessor)
        .Method("get_verticalBarVisibility", &S::GetVerticalBarVisibility, RH::kAccessor)
        .Method("set_verticalBarVisibility", &S::SetVerticalBarVisibility, RH::kAccessor)
        .Method("get_horizontalBarSpacing", &S::GetHorizontalBarSpacing, RH::kAccessor)
        .Method("set_horizontalBarSpacing", &S::SetHorizontalBarSpacing, RH::kAccessor)
        .Method("get_verticalBarSpacing", &S::GetVerticalBarSpacing, RH::kAccessor)
        .Method("set_verticalBarSpacing", &S::SetVerticalBarSpacing, RH::kAccessor)
        .Method("get_onValueChanged", &S::GetOnValueChanged, RH::kAccessor)
        .Method("set_onValueChanged", &S::SetOnValueChanged, RH::kAccessor)
        .Method("get_viewRect", &S::GetViewRect, MethodAttributes::Family | MethodAttributes::SpecialName)
        .Method("get_velocity", &S::GetVelocity, RH::kAccessor)
        .Method("set_velocity", &S::SetVelocity, RH::kAccessor)
        .Method("StopMovement", &S::StopMovement)
        .Method("get_normalizedPosition", &S::GetNormalizedPosition, RH::kAccessor)
        .Method("set_normalizedPosition", Member<S, void(TE::Vector2)>(&S::SetNormalizedPosition), RH::kAccessor)
        .Method("get_horizontalNormalizedPosition", &S::GetHorizontalNormalizedPosition, RH::kAccessor)
        .Method("set_horizontalNormalizedPosition", &S::SetHorizontalNormalizedPosition, RH::kAccessor)
        .Method("get_verticalNormalizedPosition", &S::GetVerticalNormalizedPosition, RH::kAccessor)
        .Method("set_verticalNormalizedPosition", &S::SetVerticalNormalizedPosition, RH::kAccessor)
        .Method("SetHorizontalNormalizedPosition", &S::SetHorizontalNormalizedPosition, MethodAttributes::Private)
        .Method("SetVerticalNormalizedPosition", &S::SetVerticalNormalizedPosition, MethodAttributes::Private)
        .Method("get_hScrollingNeeded", &S::GetHorizontalScrollNeeded, MethodAttributes::Private | MethodAttributes::SpecialName)
        .Method("get_vScrollingNeeded", &S::GetVerticalScrollNeeded, MethodAttributes::Private | MethodAttributes::SpecialName)
        .Method("SetContentAnchoredPosition", &S::SetContentAnchoredPosition, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("SetNormalizedPosition", Member<S, void(float, int32_t)>(&S::SetNormalizedPosition), MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("IsActive", &S::IsActive, RH::kOverride)
        .Method("Rebuild", &S::Rebuild, kVirtual)
        .Method("OnLayoutComplete", &S::OnLayoutComplete, kVirtual)
        .Method("OnGraphicUpdateComplete", &S::OnGraphicUpdateComplete, kVirtual)
        .Method("CalculateInputHorizontal", &S::CalculateInputHorizontal, kVirtual)
        .Method("CalculateInputVertical", &S::CalculateInputVertical, kVirtual)
        .Method("get_minWidth", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_preferredWidth", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_flexibleWidth", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_minHeight", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_preferredHeight", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_flexibleHeight", &S::GetLayoutSize, kVirtual | MethodAttributes::SpecialName)
        .Method("get_priority", &S::GetLayoutPriority, kVirtual | MethodAttributes::SpecialName)
        .Method("ApplyLayoutHorizontal", &S::ApplyLayoutHorizontal, kVirtual)
        .Method("ApplyLayoutVertical", &S::ApplyLayoutVertical, kVirtual)
        .Method("OnPotentialDrag", &S::OnPotentialDrag, kVirtual)
        .Method("OnBeginDrag", &S::OnBeginDrag, kVirtual)
        .Method("OnDrag", &S::OnDrag, kVirtual)
        .Method("OnEndDrag", &S::OnEndDrag, kVirtual)
        .Method("OnScroll", &S::OnScroll, kVirtual)
        .Method("LateUpdate", &S::LateUpdate, kMessage)
        .Method("OnEnable", &S::OnEnable, kMessage)
        .Method("OnDisable", &S::OnDisable, kMessage)
        .Method("OnRectTransformDimensionsChange", &S::OnRectTransformDimensionsChange, kMessage);
}
} // namespace CanvasUI
