/*
 * Turns the signals of a bound UI item into an on/off state with two visuals, an event and a
 * message. Enabling subscribes both item handlers, and toggleOnPress decides which of them calls
 * Toggle. Each change stores isOn first, then updates the visuals, then raises Toggled, so
 * listeners read the new state. pnroUIToggleButtonGroup hangs on Toggled and switches buttons
 * through set_IsOn.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButton.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
void pnroUIToggleButton::Ctor()
{
    isOn = true;
    Tarnix::Collector::StoreReference(&toggledMessage, Text(""));
}

void pnroUIToggleButton::set_IsOn(bool value)
{
    // Stops repeats: a group calls set_IsOn(false) on every other button, and those already off
    // must stay silent.
    if (value == isOn)
        return;
    isOn = value;
    RefreshVisuals();
    FireToggled();
}

void pnroUIToggleButton::Toggle()
{
    // A grouped button that is on goes off only through set_IsOn, as when the group chooses
    // another.
    if (isOn && inGroup)
        return;
    isOn = !isOn;
    RefreshVisuals();
    FireToggled();
    // Sent last, so a group listening to Toggled has already settled its selection.
    SendNamedMessage(toggledMessage, this);
}

void pnroUIToggleButton::RefreshVisuals()
{
    SetActiveStateIfAlive(offVisual, !isOn);
    SetActiveStateIfAlive(onVisual, isOn);
}

void pnroUIToggleButton::Subscribe(bool add)
{
    // The item may be gone before this control is disabled.
    if (!IsLive(boundItem))
        return;
    using Item = pnroUIItem;
    // Both signals are hooked whatever toggleOnPress says, so the flag can change while the button
    // is enabled; the handlers test it on each call.
    ChangeSubscription(boundItem, &Item::add_Tapped, &Item::remove_Tapped, add, HandlerOf<pnroUISignal>(this, "OnItemTapped", 0));
    ChangeSubscription(boundItem, &Item::add_PressStarted, &Item::remove_PressStarted, add,
                       HandlerOf<pnroUISignal>(this, "OnItemPressStarted", 0));
}

void pnroUIToggleButton::OnItemTapped()
{
    if (!toggleOnPress)
        Toggle();
}

void pnroUIToggleButton::OnItemPressStarted()
{
    if (toggleOnPress)
        Toggle();
}

void pnroUIToggleButton::FireToggled()
{
    void* arguments[] = {this};
    UIEvents::Raise(Toggled, arguments);
}

void RegisterUIToggleButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIToggleButton;
    // Toggled holds run-time subscribers, which are not saved with the object.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroUIToggleSignal>(game, "", "pnroUIToggleSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    // The names OnItemTapped and OnItemPressStarted must match the strings Subscribe passes to
    // HandlerOf.
    ClassBuilder<Self>(game, "", "pnroUIToggleButton")
        .Field("offVisual", &Self::offVisual)
        .Field("onVisual", &Self::onVisual)
        .Field("toggleOnPress", &Self::toggleOnPress)
        .Field("isOn", &Self::isOn)
        .Field("inGroup", &Self::inGroup)
        .Field("Toggled", &Self::Toggled, kRunTime)
        .Field("toggledMessage", &Self::toggledMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_IsOn", &Self::get_IsOn, RH::kAccessor)
        .Method("set_IsOn", &Self::set_IsOn, RH::kAccessor)
        .Method("get_InGroup", &Self::get_InGroup, RH::kAccessor)
        .Method("set_InGroup", &Self::set_InGroup, RH::kAccessor)
        .Method("Toggle", &Self::Toggle)
        .Method("RefreshVisuals", &Self::RefreshVisuals)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnItemTapped", &Self::OnItemTapped, kMessage)
        .Method("OnItemPressStarted", &Self::OnItemPressStarted, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, Toggled);
    ClassBuilder<pnroUIToggleControl>(game, "", "pnroUIToggleControl").Constructor<&pnroUIToggleControl::Ctor>();
}
} // namespace Pennaro
