/*
 * Gives UI controls one route to their message receiver: the target is not stored in the control
 * but read from and written to the bound item. Controls sharing an item therefore share its
 * target, and rebinding a control changes where its messages go. A missing or destroyed item makes
 * reads give null and writes do nothing. The two static helpers switch objects on and off, one
 * strict about null and one tolerant.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
TE::GameObject* pnroUIBaseItemControl::get_MessageTarget()
{
    return IsLive(boundItem) ? boundItem->notifyTarget : nullptr;
}

void pnroUIBaseItemControl::set_MessageTarget(TE::GameObject* target)
{
    if (IsLive(boundItem))
        Tarnix::Collector::StoreReference(&boundItem->notifyTarget, target);
}

void pnroUIBaseItemControl::SendNamedMessage(Tarnix::String* methodName, Tarnix::Object* argument)
{
    // Checked before the target lookup, so a null name raises even when there is nobody to send
    // to.
    if (methodName == nullptr)
        RaiseNullReference();
    TE::GameObject* target = get_MessageTarget();
    if (!IsLive(target) || methodName->GetLength() == 0)
        return;
    target->SendMessage(methodName, argument, TE::SendMessageOptions::RequireReceiver);
}

void pnroUIBaseItemControl::SetActiveState(TE::GameObject* object, bool active)
{
    // Only a null pointer raises here; SetActiveStateIfAlive instead skips null and destroyed
    // objects silently.
    if (object == nullptr)
        RaiseNullReference();
    object->SetActive(active);
}

void pnroUIBaseItemControl::SetActiveStateIfAlive(TE::GameObject* object, bool active)
{
    if (IsLive(object))
        object->SetActive(active);
}

void RegisterUIBaseItemControl(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIBaseItemControl;
    ClassBuilder<Self>(game, "", "pnroUIBaseItemControl")
        .Field("boundItem", &Self::boundItem)
        .Method("get_MessageTarget", &Self::get_MessageTarget, RH::kAccessor)
        .Method("set_MessageTarget", &Self::set_MessageTarget, RH::kAccessor)
        .Method("SendNamedMessage", &Self::SendNamedMessage)
        .Method("SetActiveState", &Self::SetActiveState)
        .Method("SetActiveStateIfAlive", &Self::SetActiveStateIfAlive);
}
} // namespace Pennaro
