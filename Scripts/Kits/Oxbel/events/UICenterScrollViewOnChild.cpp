/*
 * Chooses one child of this object and springs the scroll view's panel so that the child lands in
 * its centre. Start, OnEnable and the end of a bar drag lead to Recenter, which finds the view,
 * estimates where the remaining momentum leads and picks the nearest active child. CenterOn then
 * turns the child's position into an offset in the panel's local space, starts the SpringPanel and
 * reports through onCentered. All of this hangs on scrollView: while it is unset, the public
 * CenterOn does nothing. A click uses the same path, or moves the clipping panel itself when no
 * centring component is found.
 */
#include "Scripts/Kits/Oxbel/events/UICenterScrollViewOnChild.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/layout/UIWrapContent.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kNoScrollView = " finds no ";
constexpr const char* kNoScrollViewEnd = " in its parents: it has nothing to centre and turns itself off";
} // namespace

void CenteredCallback::Invoke(TE::GameObject* centered)
{
    void* arguments[] = {centered};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICenterScrollViewOnChild::Ctor()
{
    springStrength = 8.0f;
}

void UICenterScrollViewOnChild::Start()
{
    Recenter();
}

// With no view known yet this does nothing and Start's Recenter looks it up. When enabled again,
// the link that OnDisable dropped has to be restored here, because Recenter sets it only after a
// lookup.
void UICenterScrollViewOnChild::OnEnable()
{
    if (!IsLive(scrollView))
        return;
    Collector::StoreReference(&scrollView->recenterTarget, this);
    Recenter();
}

// Only the view's link back to this component is cleared. scrollView itself is kept, so OnEnable
// can link up again without a search.
void UICenterScrollViewOnChild::OnDisable()
{
    if (IsLive(scrollView))
        Collector::StoreReference(&scrollView->recenterTarget, static_cast<UICenterScrollViewOnChild*>(nullptr));
}

// The sign is dropped, so -40 becomes 40. A negative value would fail the "> 0" test in Recenter
// and turn page flips off.
void UICenterScrollViewOnChild::OnValidate()
{
    pageFlipThreshold = std::fabs(pageFlipThreshold);
}

// The bars keep this method in their delegates while the component is disabled, hence the test
// before acting.
void UICenterScrollViewOnChild::OnDragFinished()
{
    if (GetEnabled())
        Recenter();
}

// Corners 0 and 2 lie diagonally opposite, so half their sum is the midpoint: (0, 0) and (4, 2)
// give (2, 1). The view and its panel must be live; both callers test that first.
TE::Vector3 UICenterScrollViewOnChild::PanelCenter()
{
    Tarnix::ArrayOf<TE::Vector3>* corners = scrollView->GetPanel()->GetWorldCorners();
    return ((*corners)[0] + (*corners)[2]) * 0.5f;
}

// Can be called repeatedly: the lookup and subscriptions run only while no live view is held.
// Without a panel or children it returns early, leaving centeredObject as it was and onCentered
// uncalled.
void UICenterScrollViewOnChild::Recenter()
{
    if (!IsLive(scrollView))
    {
        Collector::StoreReference(&scrollView, OxbelTools::FindInParents<UIScrollView>(GetTransform()));
        if (!IsLive(scrollView))
        {
            const std::string text = Tarnix::Utf8Of(OxbelTools::GetTypeName(this)) + kNoScrollView + "ScrollView" + kNoScrollViewEnd;
            TE::Debug::LogWarning(Tarnix::String::New(text.c_str()), this);
            SetEnabled(false);
            return;
        }
        // OnEnable had no view to link to on this path, so the link is made here.
        Collector::StoreReference(&scrollView->recenterTarget, this);
        UIProgressBar* bars[2] = {scrollView->horizontalBar, scrollView->verticalBar};
        for (UIProgressBar* bar : bars)
        {
            if (!IsLive(bar))
                continue;
            // The delegate finds its target by name and parameter count, so "OnDragFinished" must
            // match the name registered at the end of the file. Combine keeps the listeners a bar
            // already has; a plain store would drop them.
            auto* callback = static_cast<DragFinishedCallback*>(Tarnix::CreateDelegate(
                DragFinishedCallback::StaticClass(), this, UICenterScrollViewOnChild::StaticClass()->FindOwnMethod("OnDragFinished", 0)));
            Collector::StoreReference(&bar->onDragFinished,
                                      static_cast<DragFinishedCallback*>(Tarnix::MulticastDelegate::Combine(bar->onDragFinished, callback)));
        }
    }
    if (!IsLive(scrollView->GetPanel()))
        return;
    TE::Transform* t = GetTransform();
    if (t->GetChildCount() == 0)
        return;
    const TE::Vector3 panelCenter = PanelCenter();
    // The product is a new value, so damping it leaves the view's own momentum alone.
    TE::Vector3 velocity = scrollView->GetMomentum() * scrollView->momentumGain;
    const TE::Vector3 travel = OxbelMath::DampenVelocity(velocity, 9.0f, 2.0f);
    // The point shifts against the travel, because content moving right brings in a child that now
    // lies left of the centre. With the centre at x 0 and a travel of 50, the search is around x
    // -0.5.
    const TE::Vector3 pickingPoint = panelCenter - travel * 0.01f;

    ObjectList* candidates;
    // The order of this list decides which child counts as the neighbour in a page flip: the
    // grid's own order if there is a grid, else the order in the hierarchy.
    if (auto* grid = GetComponent<UIGrid>(); IsLive(grid))
        candidates = grid->GetChildList();
    else
    {
        candidates = NewObjectList<TE::Transform>();
        for (int32_t i = 0, count = t->GetChildCount(); i < count; ++i)
            candidates->Add(AsItem(t->GetChild(i)));
    }
    // Entries may be destroyed or inactive. They keep their index but are passed over, both in the
    // search and in the flip.
    auto usable = [candidates](int32_t i) {
        TE::Transform* candidate = ItemOf<TE::Transform>(candidates, i);
        return IsLive(candidate) && candidate->GetGameObject()->GetActiveInHierarchy();
    };
    TE::Transform* closest = nullptr;
    float best = INFINITY;
    int32_t closestIndex = 0;
    for (int32_t i = 0; i < candidates->size; ++i)
    {
        if (!usable(i))
            continue;
        TE::Transform* candidate = ItemOf<TE::Transform>(candidates, i);
        // Squared distances rank the children just as true distances would, without a square root.
        const float d = TE::Vector3::SqrMagnitude(candidate->GetPosition() - pickingPoint);
        // The strict comparison lets the first of two equally near children win. If no child is
        // usable, closest stays null and CenterOn clears the centred object.
        if (d < best)
        {
            best = d;
            closest = candidate;
            closestIndex = i;
        }
    }
    PointerState* pointer = UICamera::currentPointer;
    // A flip is considered only if the nearest child is the one already centred. If the drag has
    // brought another child nearest, the page has changed already and a flip would skip one.
    if (pageFlipThreshold > 0.0f && pointer != nullptr && IsLive(centeredObject) && closest != nullptr && centeredObject->GetTransform() == closest)
    {
        const TE::Vector3 drag = t->GetRotation() * TE::Vector3{pointer->totalDelta.x, pointer->totalDelta.y, 0};
        float distance;
        if (scrollView->axes == int32_t(UIScrollView::ScrollAxes::Horizontal))
            distance = drag.x;
        else if (scrollView->axes == int32_t(UIScrollView::ScrollAxes::Vertical))
            distance = -drag.y;
        else
            distance = TE::Vector3::Magnitude(drag);
        // With a threshold of 40, a distance of 60 goes back, -60 goes on, and 30 or exactly 40
        // does neither.
        const bool back = distance > pageFlipThreshold, on = distance < -pageFlipThreshold;
        if (back || on)
        {
            // The neighbouring active child that way: past an end the other end of wrapped
            // content, else the child it is on.
            const int32_t count = candidates->size, step = back ? -1 : 1;
            const bool wraps = IsLive(GetComponent<UIWrapContent>());
            // Starting at 1 and stopping below count tries each other child at most once, stepping
            // over unusable ones. If none qualifies, closest keeps the centred child.
            for (int32_t k = 1; k < count; ++k)
            {
                int32_t next = closestIndex + step * k;
                if (next < 0 || next >= count)
                {
                    if (!wraps)
                        break;
                    // For example, with five children, index 0 and step -1, next is -1 and becomes
                    // 4.
                    next = OxbelMath::RepeatIndex(next, count);
                }
                if (usable(next))
                {
                    closest = ItemOf<TE::Transform>(candidates, next);
                    break;
                }
            }
        }
    }
    CenterOn(closest, panelCenter);
}

// A dead target or a missing panel clears the centred object and starts no spring; the callback
// still runs, then with null.
void UICenterScrollViewOnChild::CenterOn(TE::Transform* target, TE::Vector3 panelCenter)
{
    UIPanel* panel = IsLive(scrollView) ? scrollView->GetPanel() : nullptr;
    if (IsLive(target) && IsLive(panel))
    {
        Collector::StoreReference(&centeredObject, target->GetGameObject());
        TE::Transform* panelTransform = panel->GetCachedTransform();
        // Both points are taken into the panel's space, and their difference is how far the child
        // is off centre. A child at x 300 with the centre at x 100 gives 200, so a panel at x -100
        // is sent to -300.
        TE::Vector3 offset = panelTransform->InverseTransformPoint(target->GetPosition()) - panelTransform->InverseTransformPoint(panelCenter);
        // A zero offset keeps the panel's present coordinate on an axis the view may not move
        // along.
        if (!scrollView->GetMovesHorizontally())
            offset.x = 0.0f;
        if (!scrollView->GetMovesVertically())
            offset.y = 0.0f;
        offset.z = 0.0f;
        SpringPanel* spring = SpringPanel::Begin(panel->GetCachedGameObject(), panelTransform->GetLocalPosition() - offset, springStrength);
        // This replaces the spring's listener instead of adding to it, so repeated centring
        // doesn't pile up calls.
        Collector::StoreReference(&spring->onFinished, onSpringFinished);
    }
    else
    {
        Collector::StoreReference(&centeredObject, static_cast<TE::GameObject*>(nullptr));
    }
    if (IsLive(this) && onCentered != nullptr)
        onCentered->Invoke(centeredObject);
}

void UICenterScrollViewOnChild::CenterOn(TE::Transform* target)
{
    if (IsLive(scrollView) && IsLive(scrollView->GetPanel()))
        CenterOn(target, PanelCenter());
}

// A centring component in the parents settles the matter even when disabled: the click then does
// nothing and the fallback below isn't tried.
void UICenterScrollViewOnClick::OnClick()
{
    auto* center = OxbelTools::FindInParents<UICenterScrollViewOnChild>(GetTransform());
    auto* panel = OxbelTools::FindInParents<UIPanel>(GetTransform());
    if (IsLive(center))
    {
        if (center->GetEnabled())
            center->CenterOn(GetTransform());
        return;
    }
    if (!IsLive(panel) || panel->GetClipping() == int32_t(UIPanel::ClipMode::None))
        return;
    // Without a scroll view the panel's own limits are unknown: nothing to centre by.
    UIScrollView* view = ScrollViewOn(panel->GetCachedGameObject());
    if (view == nullptr)
        return;
    TE::Transform* panelTransform = panel->GetCachedTransform();
    // This is the panel's target position, not a difference: an item at (120, 40) in the panel
    // sends the panel to (-120, -40).
    TE::Vector3 offset = panelTransform->InverseTransformPoint(GetTransform()->GetPosition()) * -1.0f;
    const TE::Vector3 local = panelTransform->GetLocalPosition();
    // Since the value is absolute, a locked axis takes the panel's current coordinate; zero, as
    // used in CenterOn, would move the panel there.
    if (!view->GetMovesHorizontally())
        offset.x = local.x;
    if (!view->GetMovesVertically())
        offset.y = local.y;
    SpringPanel::Begin(panel->GetCachedGameObject(), offset, 6.0f);
}

// Creates the class and its nested callback type. RegisterUICenterScrollViewOnChild extends that
// same class, so this has to run first.
void DeclareUICenterScrollViewOnChild(Tarnix::Image* game)
{
    using namespace Tarnix;
    Class* center = ClassBuilder<UICenterScrollViewOnChild>(game, "", "UICenterScrollViewOnChild");
    ClassBuilder<CenteredCallback>(center, "CenteredCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &CenteredCallback::Invoke);
}

void RegisterUICenterScrollViewOnChild(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UICenterScrollViewOnChild;
    // The cast picks the one-argument CenterOn; the private overload that takes the panel's centre
    // isn't registered.
    ClassBuilder<Self>::Extend(Self::StaticClass())
        .Field("springStrength", &Self::springStrength)
        .Field("pageFlipThreshold", &Self::pageFlipThreshold)
        .Field("onSpringFinished", &Self::onSpringFinished, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onCentered", &Self::onCentered, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("scrollView", &Self::scrollView)
        .Field("centeredObject", &Self::centeredObject, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&Self::Ctor>()
        .Method("get_centeredObject", &Self::GetCenteredObject, RH::kAccessor)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Private)
        .Method("OnDragFinished", &Self::OnDragFinished)
        .Method("Recenter", &Self::Recenter)
        .Method("CenterOn", static_cast<void (Self::*)(TE::Transform*)>(&Self::CenterOn));
    ClassBuilder<UICenterScrollViewOnClick>(game, "", "UICenterScrollViewOnClick").Method("OnClick", &UICenterScrollViewOnClick::OnClick, MethodAttributes::Private);
}
} // namespace Oxbel
