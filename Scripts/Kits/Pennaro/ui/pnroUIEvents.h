#pragma once
// The touch UI's event handler classes and their add, remove and raise. Add and remove publish
// the new list by compare-and-exchange; a raise reads the list once, so a callback that
// subscribes or unsubscribes changes the next raise only. A listener's exception goes on to the
// caller. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EventAccessors.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
// () -> nothing.
class pnroUISignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUISignal, Tarnix::MulticastDelegate)
};
// (pnroUIItem item) -> nothing.
class pnroUIItemSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIItemSignal, Tarnix::MulticastDelegate)
};
// (float value) -> nothing.
class pnroUIFloatSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIFloatSignal, Tarnix::MulticastDelegate)
};

namespace UIEvents
{
// Reference arguments are passed as themselves, value arguments by address.
template<class Handler>
void Raise(Handler*& field, void* const* arguments)
{
    if (Handler* handler = TrelmEngine::ReadEventHandler(field))
        handler->Invoke(arguments, nullptr);
}
} // namespace UIEvents

void RegisterUIEvents(Tarnix::Image* game);
} // namespace Pennaro

// The add and remove members of an event field, and their script names "add_<Event>",
// "remove_<Event>".
#define PNRO_UI_EVENT(Event, Handler, field)                                                                                               \
    void add_##Event(Handler* handler) { ::TrelmEngine::AddEventHandler(field, handler); }                                             \
    void remove_##Event(Handler* handler) { ::TrelmEngine::RemoveEventHandler(field, handler); }

#define PNRO_UI_EVENT_METHODS(Class, Event)                                                                                                \
    Method("add_" #Event, &Class::add_##Event, ::TrelmEngine::RegistrationHelpers::kAccessor)                                          \
        .Method("remove_" #Event, &Class::remove_##Event, ::TrelmEngine::RegistrationHelpers::kAccessor)
