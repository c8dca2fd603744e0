#include "Scripts/Kits/Pennaro/ui/pnroUIHoverItem.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
namespace HoverItemParts
{
pnroUISignal* Handler(pnroUIHoverItem* self, const char* method)
{
    return static_cast<pnroUISignal*>(
        Tarnix::Delegate::Create(pnroUISignal::StaticClass(), self, pnroUIHoverItem::StaticClass()->FindOwnMethod(method, 0)));
}
} // namespace HoverItemParts

void pnroUIHoverItem::Ctor()
{
    Tarnix::Collector::StoreReference(&hoverChangedMessage, Text(kDefaultItemMessage));
}

void pnroUIHoverItem::set_Hovered(bool value)
{
    if (value == hovered)
        return;
    hovered = value;
    ApplyHoverObjects();
    void* arguments[] = {this};
    UIEvents::Raise(HoverChanged, arguments);
    // A listener may have destroyed the item.
    if (IsLive(this))
        SendNamedMessage(hoverChangedMessage, this);
}

void pnroUIHoverItem::ApplyHoverObjects()
{
    SetActiveStateIfAlive(hoveredObject, hovered);
    SetActiveStateIfAlive(idleObject, !hovered);
}

void pnroUIHoverItem::OnEnable()
{
    if (!IsLive(boundItem))
        return;
    boundItem->add_PointerEntered(HoverItemParts::Handler(this, "HandlePointerEntered"));
    boundItem->add_PointerLeft(HoverItemParts::Handler(this, "HandlePointerLeft"));
}

void pnroUIHoverItem::OnDisable()
{
    if (!IsLive(boundItem))
        return;
    boundItem->remove_PointerEntered(HoverItemParts::Handler(this, "HandlePointerEntered"));
    boundItem->remove_PointerLeft(HoverItemParts::Handler(this, "HandlePointerLeft"));
}

void RegisterUIHoverItem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIHoverItem;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIHoverSignal>(game, "", "pnroUIHoverSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Self>(game, "", "pnroUIHoverItem")
        .Field("idleObject", &Self::idleObject)
        .Field("hoveredObject", &Self::hoveredObject)
        .Field("hovered", &Self::hovered)
        .Field("HoverChanged", &Self::HoverChanged, kRunTime)
        .Field("hoverChangedMessage", &Self::hoverChangedMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_Hovered", &Self::get_Hovered, RH::kAccessor)
        .Method("set_Hovered", &Self::set_Hovered, RH::kAccessor)
        .Method("ApplyHoverObjects", &Self::ApplyHoverObjects)
        .Method("HandlePointerEntered", &Self::HandlePointerEntered, kMessage)
        .Method("HandlePointerLeft", &Self::HandlePointerLeft, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, HoverChanged);
}
} // namespace Pennaro
