/*
 * Keeps one of several objects active according to stateIndex and moves that index on when the
 * bound item is tapped or pressed. The item's events reach HandleTapped or HandlePressStarted,
 * which call NextState; set_StateIndex then stores the index, ApplyStateObjects switches the
 * objects, and the event and the named message go out last. The handlers are attached in OnEnable
 * and detached in OnDisable, found by method name through the class registration at the end.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIMultiStateToggleButton.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
namespace MultiStateParts
{
// The method is looked up by name with no parameters, so the name must match one registered below.
pnroUISignal* Handler(pnroUIMultiStateToggleButton* self, const char* method)
{
    return static_cast<pnroUISignal*>(Tarnix::Delegate::Create(pnroUISignal::StaticClass(), self,
                                                               pnroUIMultiStateToggleButton::StaticClass()->FindOwnMethod(method, 0)));
}
} // namespace MultiStateParts

void pnroUIMultiStateToggleButton::Ctor()
{
    Tarnix::Collector::StoreReference(&stateChangedMessage, Text(kDefaultItemMessage));
}

int32_t pnroUIMultiStateToggleButton::StateCount()
{
    if (stateObjects == nullptr)
        RaiseNullReference();
    return stateObjects->GetLength();
}

// With 3 states, 7 becomes 3, which matches no object and hides them all, and -2 becomes 0.
// Writing the current index again does nothing: no objects are touched and nothing is reported.
void pnroUIMultiStateToggleButton::set_StateIndex(int32_t value)
{
    const int32_t count = StateCount();
    if (value >= count)
        value = count;
    if (value < 0)
        value = 0;
    if (value == stateIndex)
        return;
    // Stored before the objects are switched, because ApplyStateObjects compares against the
    // field.
    stateIndex = value;
    ApplyStateObjects();
    void* arguments[] = {this};
    UIEvents::Raise(StateChanged, arguments);
    // A listener may have destroyed the button.
    if (IsLive(this))
        SendNamedMessage(stateChangedMessage, this);
}

void pnroUIMultiStateToggleButton::NextState()
{
    // With 3 states, both 2 and the "none shown" index 3 lead to 0. An empty array gives 0 as
    // well, which reports nothing if the index is already 0.
    int32_t next = stateIndex + 1;
    if (next >= StateCount())
        next = 0;
    set_StateIndex(next);
}

// SetActive is called just where the object's visibility differs from what the index asks for, so
// an object already in the right state gets no callbacks. Empty or destroyed slots are skipped but
// still take up an index.
void pnroUIMultiStateToggleButton::ApplyStateObjects()
{
    // Read each round: showing or hiding an object runs its callbacks.
    for (int32_t i = 0; stateObjects != nullptr && i < stateObjects->GetLength(); ++i)
    {
        TE::GameObject* object = (*stateObjects)[i];
        if (!IsLive(object))
            continue;
        const bool shown = object->GetActiveInHierarchy();
        if (i == stateIndex && !shown)
            object->SetActive(true);
        else if (i != stateIndex && shown)
            object->SetActive(false);
    }
}

// Both handlers stay attached whatever the flag says; it is read when the event arrives, so it can
// be changed while the button is enabled.
void pnroUIMultiStateToggleButton::HandleTapped()
{
    if (!advanceOnPressStart)
        NextState();
}

void pnroUIMultiStateToggleButton::HandlePressStarted()
{
    if (advanceOnPressStart)
        NextState();
}

void pnroUIMultiStateToggleButton::OnEnable()
{
    if (!IsLive(boundItem))
        return;
    boundItem->add_Tapped(MultiStateParts::Handler(this, "HandleTapped"));
    boundItem->add_PressStarted(MultiStateParts::Handler(this, "HandlePressStarted"));
}

// Builds new delegates for the removal, so the item has to match them by target and method, not by
// identity. boundItem must still be the item that OnEnable subscribed to.
void pnroUIMultiStateToggleButton::OnDisable()
{
    if (!IsLive(boundItem))
        return;
    boundItem->remove_Tapped(MultiStateParts::Handler(this, "HandleTapped"));
    boundItem->remove_PressStarted(MultiStateParts::Handler(this, "HandlePressStarted"));
}

void RegisterUIMultiStateToggleButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIMultiStateToggleButton;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    // The delegate type is registered ahead of the class whose StateChanged field uses it.
    ClassBuilder<pnroUIMultiStateSignal>(game, "", "pnroUIMultiStateSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<Self>(game, "", "pnroUIMultiStateToggleButton")
        .Field("stateObjects", &Self::stateObjects)
        .Field("advanceOnPressStart", &Self::advanceOnPressStart)
        .Field("StateChanged", &Self::StateChanged, kRunTime)
        .Field("stateIndex", &Self::stateIndex)
        .Field("stateChangedMessage", &Self::stateChangedMessage)
        .Constructor<&Self::Ctor>()
        .Method("get_StateIndex", &Self::get_StateIndex, RH::kAccessor)
        .Method("set_StateIndex", &Self::set_StateIndex, RH::kAccessor)
        .Method("NextState", &Self::NextState)
        .Method("ApplyStateObjects", &Self::ApplyStateObjects)
        .Method("HandleTapped", &Self::HandleTapped, kMessage)
        .Method("HandlePressStarted", &Self::HandlePressStarted, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .PNRO_UI_EVENT_METHODS(Self, StateChanged);
}
} // namespace Pennaro
