/*
 * Keeps two independent flags, pressed and hovered, and treats the button as lit while either is
 * set. Each of the four item handlers ignores a repeat, sets its flag, refreshes the visuals and
 * raises LitChanged only if the other flag is clear. set_IsLit changes the same flags from code
 * and also sends the lit message, which the handlers do not do.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUIUpDownHoverButton::Ctor()
{
    Tarnix::Collector::StoreReference(&litMessage, Text(""));
}

void pnroUIUpDownHoverButton::set_IsLit(bool value)
{
    // Pressed and unhovered with true returns here, as does idle with false. A hovered button
    // always goes on, so lighting it twice reports twice.
    if (isDown == value && !isHover)
        return;
    if (value)
    {
        // Code lighting looks like a hover from here on: a later OnPointerEnter returns early, and
        // OnPointerLeave puts the light out unless the button is pressed.
        isHover = true;
    }
    else
    {
        // With both flags cleared, the release or leave that follows finds nothing to undo and
        // does not report again.
        isDown = false;
        isHover = false;
    }
    // Flags and visuals are settled before anyone is told, so a listener that reads the button
    // sees its new state.
    RefreshVisuals();
    FireLitChanged();
    SendNamedMessage(litMessage, this);
}

void pnroUIUpDownHoverButton::Subscribe(bool add)
{
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    ChangeSubscription(boundItem, &Item::add_PressStarted, &Item::remove_PressStarted, add, HandlerOf<pnroUISignal>(this, "OnPressDown", 0));
    ChangePressEndSubscription(boundItem, add, true, releaseEndsPress, HandlerOf<pnroUISignal>(this, "OnPressUp", 0));
    ChangeSubscription(boundItem, &Item::add_PointerEntered, &Item::remove_PointerEntered, add, HandlerOf<pnroUISignal>(this, "OnPointerEnter", 0));
    ChangeSubscription(boundItem, &Item::add_PointerLeft, &Item::remove_PointerLeft, add, HandlerOf<pnroUISignal>(this, "OnPointerLeave", 0));
}

void pnroUIUpDownHoverButton::OnPressDown()
{
    if (isDown)
        return;
    isDown = true;
    RefreshVisuals();
    // A hovered button was lit before the press, so the combined state has not changed. Enter,
    // press, release, leave gives two reports: one for the enter and one for the leave.
    if (!isHover)
        FireLitChanged();
}

void pnroUIUpDownHoverButton::OnPressUp()
{
    if (!isDown)
        return;
    isDown = false;
    RefreshVisuals();
    if (!isHover)
        FireLitChanged();
}

void pnroUIUpDownHoverButton::OnPointerEnter()
{
    if (isHover)
        return;
    isHover = true;
    RefreshVisuals();
    if (!isDown)
        FireLitChanged();
}

void pnroUIUpDownHoverButton::OnPointerLeave()
{
    if (!isHover)
        return;
    isHover = false;
    RefreshVisuals();
    // Leaving during a press keeps the button lit; OnPressUp then makes the report, as it finds
    // isHover clear.
    if (!isDown)
        FireLitChanged();
}

void pnroUIUpDownHoverButton::RefreshVisuals()
{
    SetActiveStateIfAlive(upVisual, !isDown && !isHover);
    // A shared object needs one call with both flags. With two calls, a pressed but unhovered
    // button would show it for isDown and at once hide it again for isHover.
    if (TE::Object::op_Equality(downVisual, hoverVisual))
    {
        SetActiveStateIfAlive(downVisual, isDown || isHover);
        return;
    }
    SetActiveStateIfAlive(downVisual, isDown);
    SetActiveStateIfAlive(hoverVisual, isHover);
}

void pnroUIUpDownHoverButton::FireLitChanged()
{
    // The signal takes one argument, the button itself.
    void* arguments[] = {this};
    UIEvents::Raise(LitChanged, arguments);
}

void RegisterUIUpDownHoverButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIUpDownHoverButton;
    // The event field is left out of serialization, unlike the plain fields registered below.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIHoverButtonSignal>(game, "", "pnroUIHoverButtonSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Self>(game, "", "pnroUIUpDownHoverButton")
        .Field("upVisual", &Self::upVisual)
        .Field("downVisual", &Self::downVisual)
        .Field("hoverVisual", &Self::hoverVisual)
        .Field("releaseEndsPress", &Self::releaseEndsPress)
        .Field("isDown", &Self::isDown)
        .Field("isHover", &Self::isHover)
        .Field("litMessage", &Self::litMessage)
        .Field("LitChanged", &Self::LitChanged, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_ReleaseEndsPress", &Self::get_ReleaseEndsPress, RH::kAccessor)
        .Method("set_ReleaseEndsPress", &Self::set_ReleaseEndsPress, RH::kAccessor)
        .Method("get_IsLit", &Self::get_IsLit, RH::kAccessor)
        .Method("set_IsLit", &Self::set_IsLit, RH::kAccessor)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnPressDown", &Self::OnPressDown, kMessage)
        .Method("OnPressUp", &Self::OnPressUp, kMessage)
        .Method("OnPointerEnter", &Self::OnPointerEnter, kMessage)
        .Method("OnPointerLeave", &Self::OnPointerLeave, kMessage)
        .Method("RefreshVisuals", &Self::RefreshVisuals)
        .PNRO_UI_EVENT_METHODS(Self, LitChanged);
}
} // namespace Pennaro
