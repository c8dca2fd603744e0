/*
 * Relays press, drag, wheel and pan messages from an object to a scroll view, either assigned or
 * looked up among its parents. OnEnable and Start both lead to FindScrollView, though OnEnable
 * runs it only once Start has set started. OnPress hands the press over and looks the view up
 * again after a release, while the other handlers read scrollView afresh for each message.
 * pressedScrollView remembers the view, which lets OnDisable send it a release.
 */
#include "Scripts/Kits/Oxbel/events/UIDragScrollView.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/layout/UIWrapContent.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Folds a reference that is set but no longer live into null, so callers need only one comparison.
UIScrollView* Live(UIScrollView* view)
{
    return IsLive(view) ? view : nullptr;
}
} // namespace

void UIDragScrollView::OnEnable()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    // The old field's view moves over only when scrollView has none, then the old field is cleared
    // so the move happens once.
    if (Live(scrollView) == nullptr && Live(legacyScrollView) != nullptr)
    {
        Collector::StoreReference(&scrollView, legacyScrollView);
        Collector::StoreReference(&legacyScrollView, static_cast<UIScrollView*>(nullptr));
    }
    // On the first enable started is still false and Start does the lookup. Later enables repeat
    // it for a view found automatically, since the object may have new parents by then.
    if (started && (autoFound || Live(pressedScrollView) == nullptr))
        FindScrollView();
}

void UIDragScrollView::Start()
{
    started = true;
    FindScrollView();
}

void UIDragScrollView::FindScrollView()
{
    if (!IsLive(cachedTransform))
        Collector::StoreReference(&cachedTransform, GetTransform());
    UIScrollView* found = OxbelTools::FindInParents<UIScrollView>(cachedTransform);
    if (Live(scrollView) == nullptr)
    {
        Collector::StoreReference(&scrollView, found);
        autoFound = true;
    }
    else if (autoFound && scrollView != found)
    {
        Collector::StoreReference(&scrollView, found);
    }
    // An assigned view that is also the one in the parents counts as found, so it too follows
    // later moves.
    if (scrollView == found && found != nullptr)
        autoFound = true;
    Collector::StoreReference(&pressedScrollView, Live(scrollView));
}

void UIDragScrollView::OnDisable()
{
    UIScrollView* view = Live(pressedScrollView);
    // OnPress forwards nothing while disabled, so the view's release has to be sent from here.
    if (!isPressed || view == nullptr || IsLive(view->GetGameObject()->GetComponentInChildren<UIWrapContent>()))
        return;
    view->PointerPress(false);
    Collector::StoreReference(&pressedScrollView, static_cast<UIScrollView*>(nullptr));
}

void UIDragScrollView::OnPress(bool pressed)
{
    isPressed = pressed;
    // A difference here means scrollView was assigned from outside since the last lookup. Clearing
    // autoFound keeps that choice from being replaced after the release.
    if (autoFound && pressedScrollView != scrollView)
    {
        Collector::StoreReference(&pressedScrollView, Live(scrollView));
        autoFound = false;
    }
    UIScrollView* view = Live(scrollView);
    if (view == nullptr || !GetEnabled() || !OxbelTools::GetActiveObject(GetGameObject()))
        return;
    view->PointerPress(pressed);
    // The press's callbacks may have destroyed this forwarder.
    if (!IsLive(this) || pressed || !autoFound)
        return;
    // The item may have changed parents during the drag. With no view above it, both fields become
    // null and later messages are dropped.
    UIScrollView* found = OxbelTools::FindInParents<UIScrollView>(cachedTransform);
    Collector::StoreReference(&scrollView, found);
    Collector::StoreReference(&pressedScrollView, found);
}

void UIDragScrollView::OnDrag(TE::Vector2)
{
    if (UIScrollView* view = Live(scrollView); view != nullptr && OxbelTools::GetActive(this))
        view->PointerDrag();
}

void UIDragScrollView::OnScroll(float delta)
{
    if (UIScrollView* view = Live(scrollView); view != nullptr && OxbelTools::GetActive(this))
        view->WheelScroll(delta);
}

void UIDragScrollView::OnPan(TE::Vector2 delta)
{
    if (UIScrollView* view = Live(scrollView); view != nullptr && OxbelTools::GetActive(this))
        view->OnPan(delta);
}

void RegisterUIDragScrollView(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIDragScrollView;
    // Run-time state stays out of saved data. legacyScrollView is private too, but SerializeField
    // keeps it loading so that OnEnable can move it.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UIDragScrollView")
        .Field("scrollView", &Self::scrollView)
        .Field("legacyScrollView", &Self::legacyScrollView, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("pressedScrollView", &Self::pressedScrollView, kRunTime)
        .Field("autoFound", &Self::autoFound, kRunTime)
        .Field("started", &Self::started, kRunTime)
        .Field("isPressed", &Self::isPressed, kRunTime)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("FindScrollView", &Self::FindScrollView)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Private)
        .Method("OnScroll", &Self::OnScroll, MethodAttributes::Private)
        .Method("OnPan", &Self::OnPan, MethodAttributes::Private);
}
} // namespace Oxbel
