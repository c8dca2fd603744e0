#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace UIItemSignals
{
void RaiseBoth(pnroUISignal*& plain, pnroUIItemSignal*& withItem, pnroUIItem* item)
{
    UIEvents::Raise(plain, nullptr);
    void* arguments[] = {item};
    UIEvents::Raise(withItem, arguments);
}
} // namespace UIItemSignals

void pnroUIItem::Ctor()
{
    Tarnix::String* name = Text(kDefaultItemMessage);
    Collector::StoreReference(&pressStartedMessage, name);
    Collector::StoreReference(&pressEndedMessage, name);
    Collector::StoreReference(&tappedMessage, name);
    Collector::StoreReference(&touchEndedMessage, name);
    Collector::StoreReference(&linkedObjects, Tarnix::ArrayOf<TE::GameObject*>::New(0));
    Collector::StoreReference(&linkedObjectsAlt, Tarnix::ArrayOf<TE::GameObject*>::New(0));
}

pnroUIItem* pnroUIItem::LiveEnclosing()
{
    return IsLive(enclosingItem) ? enclosingItem : nullptr;
}

void pnroUIItem::FirePressStart()
{
    UIItemSignals::RaiseBoth(PressStarted, ItemPressStarted, this);
    SendToTarget(pressStartedMessage);
}

void pnroUIItem::FirePressEnd()
{
    UIItemSignals::RaiseBoth(PressEnded, ItemPressEnded, this);
    SendToTarget(pressEndedMessage);
}

void pnroUIItem::FireTap()
{
    UIItemSignals::RaiseBoth(Tapped, ItemTapped, this);
    SendToTarget(tappedMessage);
}

void pnroUIItem::FireTouchEnd()
{
    UIItemSignals::RaiseBoth(TouchEnded, ItemTouchEnded, this);
    SendToTarget(touchEndedMessage);
}

void pnroUIItem::FirePointerEnter()
{
    UIItemSignals::RaiseBoth(PointerEntered, ItemPointerEntered, this);
}

void pnroUIItem::FirePointerLeave()
{
    UIItemSignals::RaiseBoth(PointerLeft, ItemPointerLeft, this);
}

bool pnroUIItem::BeginPress(pnroTouchRecord touch, pnroUIItem* fromChild)
{
    if (pressedNow)
        return false;
    lastTouch = touch;
    if ((takesChildPresses || fromChild == nullptr) && GetEnabled())
    {
        pressedNow = true;
        FirePressStart();
    }
    // A press-start callback may have destroyed the enclosing item.
    if (pnroUIItem* enclosing = LiveEnclosing())
        enclosing->BeginPress(touch, this);
    return true;
}

void pnroUIItem::RefreshTouch(pnroTouchRecord touch)
{
    for (pnroUIItem* item = this; item != nullptr; item = item->LiveEnclosing())
        item->lastTouch = touch;
}

void pnroUIItem::FinishPress()
{
    for (pnroUIItem* item = this; item != nullptr; item = item->LiveEnclosing())
    {
        if (item->pressedNow)
        {
            item->pressedNow = false;
            item->FirePressEnd();
            item->FireTap();
        }
        item->FireTouchEnd();
    }
}

void pnroUIItem::TouchMovedTo(pnroUIItem* target)
{
    for (pnroUIItem* item = this; item != nullptr; item = item->LiveEnclosing())
    {
        if (item == target)
            return;
        if (item->pressedNow)
        {
            if (item->IsAncestorOf(target))
                return;
            item->EndPressWithoutTap();
        }
    }
}

void pnroUIItem::EndPressWithoutTap()
{
    if (!pressedNow)
        return;
    pressedNow = false;
    FirePressEnd();
}

bool pnroUIItem::IsAncestorOf(pnroUIItem* item)
{
    if (!IsLive(item))
        return false;
    for (pnroUIItem* walk = item->LiveEnclosing(); walk != nullptr; walk = walk->LiveEnclosing())
        if (walk == this)
            return true;
    return false;
}

bool pnroUIItem::PointerEnter(pnroUIItem* previous)
{
    if (!hoveredNow)
    {
        FirePointerEnter();
        hoveredNow = true;
    }
    bool result = previous == this;
    pnroUIItem* enclosing = LiveEnclosing();
    if (enclosing != nullptr && enclosing->reactsToHover)
        result = enclosing->PointerEnter(previous) || result;
    return result;
}

void pnroUIItem::PointerLeave(pnroUIItem* next)
{
    for (pnroUIItem* item = this; item != nullptr;)
    {
        if (item->hoveredNow)
        {
            item->FirePointerLeave();
            item->hoveredNow = false;
        }
        pnroUIItem* enclosing = item->LiveEnclosing();
        if (enclosing == nullptr || !enclosing->reactsToHover)
            return;
        if (next != nullptr && (enclosing == next || enclosing->IsAncestorOf(next)))
            return;
        item = enclosing;
    }
}

void pnroUIItem::SimulateTap()
{
    FirePressStart();
    FirePressEnd();
    FireTap();
    FireTouchEnd();
}

pnroUIItem* pnroUIItem::FindEnclosingItem()
{
    for (TE::Transform* walk = GetTransform()->GetParent(); walk != nullptr; walk = walk->GetParent())
        if (pnroUIItem* found = walk->GetGameObject()->GetComponent<pnroUIItem>())
            return found;
    return nullptr;
}

void pnroUIItem::SetEnclosingItem(pnroUIItem* item)
{
    // Every chain walk climbs these links: one that would close a loop is refused.
    if (item != nullptr && (item == this || IsAncestorOf(item)))
    {
        LogError("pnroUIItem " + Utf8(GetName()) + ": an enclosing item inside this item's own chain would make a loop; the link is not set");
        return;
    }
    Collector::StoreReference(&enclosingItem, item);
}

void pnroUIItem::SendToTarget(Tarnix::String* messageName)
{
    if (!IsLive(notifyTarget) || Tarnix::IsNullOrEmpty(messageName))
        return;
    notifyTarget->SendMessage(messageName, this, TE::SendMessageOptions::RequireReceiver);
}

void pnroUIItem::Awake()
{
    if (isNestedItem)
        RefreshEnclosingItem();
}

void pnroUIItem::Start()
{
    if (!IsLive(pnroUIManager::Shared()))
        LogError("pnroUIItem " + Utf8(GetName()) + ": the UI manager is missing");
    if (isNestedItem && enclosingItem == nullptr)
        RefreshEnclosingItem();
}

void RegisterUIItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIItem;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIItem")
        .Field("PressStarted", &Self::PressStarted, kRunTime)
        .Field("PressEnded", &Self::PressEnded, kRunTime)
        .Field("Tapped", &Self::Tapped, kRunTime)
        .Field("TouchEnded", &Self::TouchEnded, kRunTime)
        .Field("PointerEntered", &Self::PointerEntered, kRunTime)
        .Field("PointerLeft", &Self::PointerLeft, kRunTime)
        .Field("ItemPressStarted", &Self::ItemPressStarted, kRunTime)
        .Field("ItemPressEnded", &Self::ItemPressEnded, kRunTime)
        .Field("ItemTapped", &Self::ItemTapped, kRunTime)
        .Field("ItemTouchEnded", &Self::ItemTouchEnded, kRunTime)
        .Field("ItemPointerEntered", &Self::ItemPointerEntered, kRunTime)
        .Field("ItemPointerLeft", &Self::ItemPointerLeft, kRunTime)
        .Field("notifyTarget", &Self::notifyTarget)
        .Field("pressStartedMessage", &Self::pressStartedMessage)
        .Field("pressEndedMessage", &Self::pressEndedMessage)
        .Field("tappedMessage", &Self::tappedMessage)
        .Field("touchEndedMessage", &Self::touchEndedMessage)
        .Field("isNestedItem", &Self::isNestedItem)
        .Field("takesChildPresses", &Self::takesChildPresses)
        .Field("reactsToHover", &Self::reactsToHover)
        .Field("linkedObjects", &Self::linkedObjects)
        .Field("linkedObjectsAlt", &Self::linkedObjectsAlt)
        .Field("pressedNow", &Self::pressedNow, kRunTime)
        .Field("hoveredNow", &Self::hoveredNow, kRunTime)
        .Field("lastTouch", &Self::lastTouch, kRunTime)
        .Field("enclosingItem", &Self::enclosingItem, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("BeginPress", RH::Member<Self, bool(pnroTouchRecord)>(&Self::BeginPress))
        .Method("BeginPress", RH::Member<Self, bool(pnroTouchRecord, pnroUIItem*)>(&Self::BeginPress))
        .Method("RefreshTouch", &Self::RefreshTouch)
        .Method("FinishPress", &Self::FinishPress)
        .Method("TouchMovedTo", &Self::TouchMovedTo)
        .Method("EndPressWithoutTap", &Self::EndPressWithoutTap)
        .Method("IsAncestorOf", &Self::IsAncestorOf)
        .Method("PointerEnter", &Self::PointerEnter)
        .Method("PointerLeave", &Self::PointerLeave)
        .Method("SimulateTap", &Self::SimulateTap)
        .Method("FindEnclosingItem", &Self::FindEnclosingItem)
        .Method("RefreshEnclosingItem", &Self::RefreshEnclosingItem)
        .Method("SetEnclosingItem", &Self::SetEnclosingItem)
        .Method("ClearEnclosingItem", &Self::ClearEnclosingItem)
        .Method("SendToTarget", &Self::SendToTarget, kMessage)
        .Method("get_PressedNow", &Self::get_PressedNow, RH::kAccessor)
        .Method("get_LastTouch", &Self::get_LastTouch, RH::kAccessor)
        .Method("get_EnclosingItem", &Self::get_EnclosingItem, RH::kAccessor)
        .Method("get_IsNestedItem", &Self::get_IsNestedItem, RH::kAccessor)
        .Method("set_IsNestedItem", &Self::set_IsNestedItem, RH::kAccessor)
        .PNRO_UI_EVENT_METHODS(Self, PressStarted)
        .PNRO_UI_EVENT_METHODS(Self, PressEnded)
        .PNRO_UI_EVENT_METHODS(Self, Tapped)
        .PNRO_UI_EVENT_METHODS(Self, TouchEnded)
        .PNRO_UI_EVENT_METHODS(Self, PointerEntered)
        .PNRO_UI_EVENT_METHODS(Self, PointerLeft)
        .PNRO_UI_EVENT_METHODS(Self, ItemPressStarted)
        .PNRO_UI_EVENT_METHODS(Self, ItemPressEnded)
        .PNRO_UI_EVENT_METHODS(Self, ItemTapped)
        .PNRO_UI_EVENT_METHODS(Self, ItemTouchEnded)
        .PNRO_UI_EVENT_METHODS(Self, ItemPointerEntered)
        .PNRO_UI_EVENT_METHODS(Self, ItemPointerLeft);
}
} // namespace Pennaro
