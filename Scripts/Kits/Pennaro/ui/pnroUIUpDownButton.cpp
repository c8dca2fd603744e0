/*
 * Turns the bound item's press signals into one isDown flag and shows the up or down object from
 * it. Enabling and disabling both go through Subscribe, the two handlers set the flag, and
 * RefreshVisuals derives both visuals from it. The registration at the end uses the same method
 * names as the handlers.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownButton.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUIUpDownButton::Subscribe(bool add)
{
    // A dead item has no events left to add to or remove from.
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    ChangeSubscription(boundItem, &Item::add_PressStarted, &Item::remove_PressStarted, add, HandlerOf<pnroUISignal>(this, "OnPressDown", 0));
    // releaseEndsPress is read here, at the call, so changing it on an enabled button has no
    // effect until the next enable.
    ChangePressEndSubscription(boundItem, add, true, releaseEndsPress, HandlerOf<pnroUISignal>(this, "OnPressUp", 0));
}

void pnroUIUpDownButton::OnPressDown()
{
    isDown = true;
    RefreshVisuals();
}

void pnroUIUpDownButton::OnPressUp()
{
    isDown = false;
    RefreshVisuals();
}

void pnroUIUpDownButton::RefreshVisuals()
{
    // The two conditions are opposites, so a refresh never asks for both looks at once.
    SetActiveStateIfAlive(upVisual, !isDown);
    SetActiveStateIfAlive(downVisual, isDown);
}

void RegisterUIUpDownButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIUpDownButton;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIUpDownButton")
        .Field("upVisual", &Self::upVisual)
        .Field("downVisual", &Self::downVisual)
        .Field("releaseEndsPress", &Self::releaseEndsPress)
        .Field("isDown", &Self::isDown)
        .Method("get_ReleaseEndsPress", &Self::get_ReleaseEndsPress, RH::kAccessor)
        .Method("set_ReleaseEndsPress", &Self::set_ReleaseEndsPress, RH::kAccessor)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnPressDown", &Self::OnPressDown, kMessage)
        .Method("OnPressUp", &Self::OnPressUp, kMessage)
        .Method("RefreshVisuals", &Self::RefreshVisuals);
}
} // namespace Pennaro
