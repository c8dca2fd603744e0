/*
 * Keeps at most one button of an array chosen, using the buttons' own Toggled events. An index or
 * a tap turns a button on, its Toggled calls Select, and Select turns the others off, stores the
 * choice, finds its index and reports. Attach and Detach hook and unhook the buttons, and buttons,
 * selected and selectedIndex are the shared state. Switching buttons off re-enters Select, which
 * returns at once for a button that is off.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButtonGroup.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UIHandlers.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIToggleButton.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// Adding and removing both build the handler here, so target, method name and the one-argument
// count agree.
pnroUIToggleSignal* SelectHandler(pnroUIToggleButtonGroup* group)
{
    return HandlerOf<pnroUIToggleSignal>(group, "Select", 1);
}

} // namespace

void pnroUIToggleButtonGroup::Ctor()
{
    Collector::StoreReference(&selectionMessage, Text(""));
}

void pnroUIToggleButtonGroup::set_SelectedIndex(int32_t index)
{
    // Only a different index is applied. With three buttons and index 2, setting 7 passes this
    // test and ApplyIndex then turns it into -1.
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    ApplyIndex();
}

void pnroUIToggleButtonGroup::SetButtons(Tarnix::ArrayOf<pnroUIToggleButton*>* newButtons)
{
    // Must run while buttons still holds the old array, or its buttons would keep reporting to
    // this group.
    Detach();
    Collector::StoreReference(&buttons, newButtons);
    Attach();
}

void pnroUIToggleButtonGroup::Attach()
{
    if (buttons != nullptr)
    {
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
        {
            pnroUIToggleButton* button = (*buttons)[i];
            if (!IsLive(button))
                continue;
            button->inGroup = true;
            // Buttons are constructed on, so each goes off before the handler is added. ApplyIndex
            // can then switch the chosen one from off to on; were it already on, set_IsOn would
            // return early and Select would not run.
            button->set_IsOn(false);
            // Its Toggled callbacks may have destroyed it.
            if (IsLive(button))
                button->add_Toggled(SelectHandler(this));
        }
    }
    ApplyIndex();
}

void pnroUIToggleButtonGroup::Detach()
{
    if (buttons == nullptr || buttons->GetLength() == 0)
        return;
    for (int32_t i = 0; i < buttons->GetLength(); ++i)
    {
        // An earlier button's Toggled callbacks may have destroyed this one.
        pnroUIToggleButton* button = (*buttons)[i];
        if (!IsLive(button))
            continue;
        // Leaving the group and dropping the handler come before the switch-off, so the group does
        // not hear of it. selected is kept, so choosing the same button again after SetButtons
        // reports nothing.
        button->inGroup = false;
        button->remove_Toggled(SelectHandler(this));
        button->set_IsOn(false);
    }
}

void pnroUIToggleButtonGroup::ApplyIndex()
{
    const int32_t count = buttons != nullptr ? buttons->GetLength() : 0;
    if (selectedIndex >= 0 && selectedIndex < count)
    {
        // The chosen entry must be set: a missing one is the caller's null reference.
        pnroUIToggleButton* button = (*buttons)[selectedIndex];
        if (!IsLive(button))
            RaiseNullReference();
        // The rest happens in Select, reached through the button's Toggled.
        button->set_IsOn(true);
        return;
    }
    // Set before the call, since Select(nullptr) returns before RefreshIndex when nothing was
    // chosen.
    selectedIndex = -1;
    Select(nullptr);
}

void pnroUIToggleButtonGroup::Select(pnroUIToggleButton* button)
{
    // Null passes and clears the choice.
    if (button != nullptr && !button->isOn)
        return;
    if (buttons != nullptr)
    {
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
        {
            pnroUIToggleButton* other = (*buttons)[i];
            if (other != button && IsLive(other))
                other->set_IsOn(false);
        }
    }
    // Comes after the loop, so the others go off even when the choice is unchanged, but only a new
    // choice is reported.
    if (TE::Object::op_Equality(button, selected))
        return;
    // Choice and index are both stored before the event, so its listeners read matching values.
    Collector::StoreReference(&selected, button);
    RefreshIndex();
    void* arguments[] = {this};
    UIEvents::Raise(SelectionChanged, arguments);
    if (IsLive(groupTarget) && !Tarnix::IsNullOrEmpty(selectionMessage))
        groupTarget->SendMessage(selectionMessage, this, TE::SendMessageOptions::RequireReceiver);
}

// The first match wins if a button is listed twice; a chosen button outside the array gives -1.
void pnroUIToggleButtonGroup::RefreshIndex()
{
    selectedIndex = -1;
    if (buttons == nullptr)
        return;
    for (int32_t i = 0; i < buttons->GetLength(); ++i)
    {
        if (TE::Object::op_Equality((*buttons)[i], selected))
        {
            selectedIndex = i;
            return;
        }
    }
}

void RegisterUIToggleButtonGroup(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIToggleButtonGroup;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kPrivate = MethodAttributes::Private;
    ClassBuilder<pnroUIToggleGroupSignal>(game, "", "pnroUIToggleGroupSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    // Select must keep this name and its single parameter, as SelectHandler asks for it by both.
    ClassBuilder<Self>(game, "", "pnroUIToggleButtonGroup")
        .Field("buttons", &Self::buttons)
        .Field("groupTarget", &Self::groupTarget)
        .Field("selectedIndex", &Self::selectedIndex)
        .Field("selected", &Self::selected)
        .Field("SelectionChanged", &Self::SelectionChanged, kRunTime)
        .Field("selectionMessage", &Self::selectionMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_Buttons", &Self::get_Buttons, RH::kAccessor)
        .Method("get_SelectedIndex", &Self::get_SelectedIndex, RH::kAccessor)
        .Method("set_SelectedIndex", &Self::set_SelectedIndex, RH::kAccessor)
        .Method("get_Selected", &Self::get_Selected, RH::kAccessor)
        .Method("set_Selected", &Self::set_Selected, RH::kAccessor)
        .Method("SetButtons", &Self::SetButtons)
        .Method("Awake", &Self::Awake, kPrivate)
        .Method("Select", &Self::Select, kPrivate)
        .PNRO_UI_EVENT_METHODS(Self, SelectionChanged);
}
} // namespace Pennaro
