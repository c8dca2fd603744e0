/*
 * Places a transform's children in a line and moves them by whole list lengths so that they stay
 * around the middle of the panel's clip. Start sorts and lays out the children, wraps them once,
 * then hooks OnMove to the panel so that later clip moves run WrapItems again. The sort methods
 * fill the children list and the cached panel, scroll view and axis, which WrapItems relies on, so
 * a sort has to come before wrapping. The item callback runs game code in the middle of these
 * loops, which is why they test again and again whether this object and its items are still live.
 */
#include "Scripts/Kits/Oxbel/layout/UIWrapContent.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// The list holds its items under a shared element type; Collect puts nothing but transforms in it,
// which makes this cast back valid.
TE::Transform* WrapItemAt(Tarnix::Canon<0>* item)
{
    return static_cast<TE::Transform*>(Tarnix::ToObject(item));
}
} // namespace

void UIWrapContentItemCallback::Invoke(TE::GameObject* item, int32_t wrapIndex, int32_t realIndex)
{
    // The object goes in as its reference, the two integers by address, so the locals must outlive
    // the call below.
    void* arguments[] = {item, &wrapIndex, &realIndex};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIWrapContent::Ctor()
{
    itemSize = 100;
    cullContent = true;
    firstTime = true;
    Collector::StoreReference(&children, NewObjectList<TE::Transform>());
}

int32_t UIWrapContent::RealIndex(float position)
{
    // Guards the division; without an item size each position counts as index 0.
    if (itemSize == 0)
        return 0;
    const float real = position / float(itemSize);
    // Beyond the int range no index is meant: the nearest end of the range stands for it.
    if (!std::isfinite(real))
        return 0;
    // 2147483520 is the largest float below 2 to the 31st, so a larger value no longer fits the
    // integer that the rounding returns.
    if (real >= 2147483520.0f)
        return 2147483647;
    if (real <= -2147483520.0f)
        return -2147483647 - 1;
    return TE::Mathf::RoundToInt(real);
}

void UIWrapContent::Start()
{
    // Laying out reports items to the game, whose callback may destroy this component; hence the
    // live check after each step.
    SortBasedOnScrollMovement();
    if (!IsLive(this))
        return;
    WrapItems();
    if (!IsLive(this))
        return;
    if (IsLive(scrollView) && IsLive(scrollView->GetPanel()))
    {
        // The method is looked up by name and parameter count, so OnMove must stay registered
        // under this name with one parameter.
        auto* handler = static_cast<UIPanelClipMoved*>(
            Tarnix::CreateDelegate(UIPanelClipMoved::StaticClass(), this, UIWrapContent::StaticClass()->FindOwnMethod("OnMove", 1)));
        Collector::StoreReference(&scrollView->GetPanel()->onClipMoved, handler);
    }
    // Cleared after the first wrap, because WrapItems reports items that did not move only while
    // this is set.
    firstTime = false;
}

void UIWrapContent::OnValidate()
{
    if (maxIndex < minIndex)
        maxIndex = minIndex;
}

bool UIWrapContent::FindScrollView()
{
    // The references are cached even when the answer is false. A scroll view that moves along
    // neither single axis is refused, and `horizontal` then keeps its former value.
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&panel, OxbelTools::FindInParents<UIPanel>(cachedTransform));
    Collector::StoreReference(&scrollView, IsLive(panel) ? ScrollViewOn(panel->GetGameObject()) : nullptr);
    if (!IsLive(panel) || !IsLive(scrollView))
        return false;
    if (scrollView->axes == int32_t(UIScrollView::ScrollAxes::Horizontal))
        horizontal = true;
    else if (scrollView->axes == int32_t(UIScrollView::ScrollAxes::Vertical))
        horizontal = false;
    else
        return false;
    return true;
}

void UIWrapContent::OnMove(UIPanel*)
{
    WrapItems();
}

template<class Compare>
void UIWrapContent::Collect(Compare&& compare)
{
    // The list object is reused, so a repeated sort starts from the children present now and drops
    // those removed since.
    children->Clear();
    for (int32_t i = 0, count = cachedTransform->GetChildCount(); i < count; ++i)
    {
        TE::Transform* child = cachedTransform->GetChild(i);
        if (hideInactive && !child->GetGameObject()->GetActiveInHierarchy())
            continue;
        children->Add(AsItem(child));
    }
    children->SortBy([&](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return compare(WrapItemAt(a), WrapItemAt(b)); });
    LayOutChildren();
}

void UIWrapContent::SortBasedOnScrollMovement()
{
    if (FindScrollView())
        Collect(horizontal ? &CompareHorizontally : &CompareVertically);
}

void UIWrapContent::SortAlphabetically()
{
    if (FindScrollView())
        Collect(&CompareByName);
}

void UIWrapContent::LayOutChildren()
{
    // The size and this object's liveness are read anew each turn, since UpdateItem can run game
    // code that changes either.
    for (int32_t i = 0; i < children->size && IsLive(this); ++i)
    {
        TE::Transform* item = WrapItemAt(children->buffer->Data()[i]);
        if (!IsLive(item))
            continue;
        // With an itemSize of 100 the third item lands at x 200 in a row, or at y -200 in a
        // column.
        const float at = float(i) * float(itemSize);
        item->SetLocalPosition(horizontal ? TE::Vector3{at, 0, 0} : TE::Vector3{0, -at, 0});
        UpdateItem(item, i);
    }
}

void UIWrapContent::WrapItems()
{
    if (!IsLive(panel) || !IsLive(scrollView))
        return;
    const int32_t n = children->size;
    // Five items of size 100 give extents 250 and span 500: an item may lie 250 from the middle
    // before it is carried 500 the other way.
    const float extents = float(itemSize) * float(n) * 0.5f, span = extents * 2.0f;
    Tarnix::ArrayOf<TE::Vector3>* world = panel->GetWorldCorners();
    // Corners 0 and 2 are opposite ones, taken as the low and the high end of the view. They are
    // brought into this transform's space, where the items' local positions can be compared with
    // them.
    const TE::Vector3 c0 = cachedTransform->InverseTransformPoint((*world)[0]), c2 = cachedTransform->InverseTransformPoint((*world)[2]);
    const TE::Vector3 centre = TE::Vector3::Lerp(c0, c2, 0.5f);
    const TE::Vector2 clip = panel->GetClipOffset();
    const TE::Vector3 own = cachedTransform->GetLocalPosition();
    const float size = float(itemSize);
    // The visible range is widened by one item size at both ends, so an item is switched on before
    // it reaches the edge.
    const float min = horizontal ? c0.x - size : c0.y - size, max = horizontal ? c2.x + size : c2.y + size;
    const float middle = horizontal ? centre.x : centre.y;
    const float shift = horizontal ? clip.x - own.x : clip.y - own.y;
    bool inRange = true;
    for (int32_t i = 0; i < children->size; ++i)
    {
        TE::Transform* item = WrapItemAt(children->buffer->Data()[i]);
        if (!IsLive(item))
            continue;
        TE::Vector3 p = item->GetLocalPosition();
        const float at = horizontal ? p.x : p.y;
        float d = at - middle;
        if (d < -extents || d > extents)
        {
            // With middle 0, extents 250 and size 100, an item at -300 gets the candidate 200 and
            // so the real index 2. One call shifts an item by one span at most.
            const float candidate = d < -extents ? at + span : at - span;
            d = candidate - middle;
            const int32_t real = RealIndex(candidate);
            // Equal limits mean an unbounded list. In a column positions run down negative y, so
            // the real indices there go 0, -1, -2 and a downward list needs a range at or below 0.
            if (minIndex == maxIndex || (minIndex <= real && real <= maxIndex))
            {
                (horizontal ? p.x : p.y) = candidate;
                item->SetLocalPosition(p);
                UpdateItem(item, i);
            }
            else
                inRange = false;
        }
        else if (firstTime)
            UpdateItem(item, i);
        if (!IsLive(this))
            return;
        // A pressed item keeps its active state, so scrolling does not switch it off under the
        // pointer.
        if (cullContent && IsLive(item) && !UICamera::IsPressed(item->GetGameObject()))
        {
            const float seen = d + shift;
            OxbelTools::SetActive(item->GetGameObject(), min < seen && seen < max, false);
        }
    }
    if (!IsLive(this) || !IsLive(scrollView))
        return;
    // One refused move is enough to show that an end of the list was reached. The bounds are
    // invalidated because items may have moved or changed their active state.
    scrollView->keepInsideClip = !inRange;
    scrollView->InvalidateContentBounds();
}

void UIWrapContent::UpdateItem(TE::Transform* item, int32_t wrapIndex)
{
    if (onInitializeItem == nullptr)
        return;
    // Without a live scroll view the x position decides the index.
    const bool vertical = IsLive(scrollView) && scrollView->axes == int32_t(UIScrollView::ScrollAxes::Vertical);
    const TE::Vector3 p = item->GetLocalPosition();
    onInitializeItem->Invoke(item->GetGameObject(), wrapIndex, RealIndex(vertical ? p.y : p.x));
}

void RegisterUIWrapContent(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = UIWrapContent;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The class is created first because the callback type is nested in it; the members are added
    // afterwards through Extend.
    Class* wrap = ClassBuilder<Self>(game, "", "UIWrapContent");
    ClassBuilder<UIWrapContentItemCallback>(wrap, "ItemCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIWrapContentItemCallback::Invoke);
    ClassBuilder<Self>::Extend(wrap)
        .Field("itemSize", &Self::itemSize)
        .Field("cullContent", &Self::cullContent)
        .Field("minIndex", &Self::minIndex)
        .Field("maxIndex", &Self::maxIndex)
        .Field("hideInactive", &Self::hideInactive)
        .Field("onInitializeItem", &Self::onInitializeItem, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("scrollView", &Self::scrollView, kRunTime)
        .Field("horizontal", &Self::horizontal, kRunTime)
        .Field("firstTime", &Self::firstTime, kRunTime)
        .Field("children", &Self::children, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Family)
        .Method("FindScrollView", &Self::FindScrollView, MethodAttributes::Family)
        .Method("OnMove", &Self::OnMove, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("SortBasedOnScrollMovement", &Self::SortBasedOnScrollMovement, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("SortAlphabetically", &Self::SortAlphabetically, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("LayOutChildren", &Self::LayOutChildren, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("WrapItems", &Self::WrapItems, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("UpdateItem", &Self::UpdateItem, MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace Oxbel
