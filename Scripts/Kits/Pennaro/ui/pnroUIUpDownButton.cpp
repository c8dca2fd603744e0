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
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    ChangeSubscription(boundItem, &Item::add_PressStarted, &Item::remove_PressStarted, add, HandlerOf<pnroUISignal>(this, "OnPressDown", 0));
    // The end of the press is unsubscribed from both signals: the flag may have changed since
    // the enable, and the one it chose then must go.
    pnroUISignal* up = HandlerOf<pnroUISignal>(this, "OnPressUp", 0);
    if (!add || releaseEndsPress)
        ChangeSubscription(boundItem, &Item::add_TouchEnded, &Item::remove_TouchEnded, add, up);
    if (!add || !releaseEndsPress)
        ChangeSubscription(boundItem, &Item::add_PressEnded, &Item::remove_PressEnded, add, up);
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
