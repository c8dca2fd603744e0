#pragma once
// The kit's events: each is a multicast delegate field with add, replace-all and remove; raising
// one without listeners does nothing, and a listener's exception goes on to the caller. The
// handler types name what their listeners take. Main thread.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class Image;
}

namespace Targeting
{
// () -> nothing.
class NotifyHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(NotifyHandler, Tarnix::MulticastDelegate)
};
// (float progress) -> nothing.
class ProgressHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(ProgressHandler, Tarnix::MulticastDelegate)
};
// (TargetList targets) -> nothing; the list is passed live, listeners may edit it.
class TargetListHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(TargetListHandler, Tarnix::MulticastDelegate)
};
// (TargetList targets) -> nothing: the tracker's filter, which removes records in place.
class TargetListFilter : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(TargetListFilter, Tarnix::MulticastDelegate)
};

// The handler classes, before every class whose fields or parameters name them.
void RegisterTargetingEvents(Tarnix::Image* game);

namespace Events
{
template<class Handler>
void Add(Handler*& field, Handler* handler)
{
    Tarnix::Collector::StoreReference(&field, static_cast<Handler*>(Tarnix::MulticastDelegate::Combine(field, handler)));
}

template<class Handler>
void Remove(Handler*& field, Handler* handler)
{
    Tarnix::Collector::StoreReference(&field, static_cast<Handler*>(Tarnix::MulticastDelegate::Remove(field, handler)));
}

template<class Handler>
void Set(Handler*& field, Handler* handler)
{
    Tarnix::Collector::StoreReference(&field, handler);
}

// Reference arguments are passed as themselves, value arguments by address.
inline void Raise(Tarnix::MulticastDelegate* handler, void* const* arguments)
{
    if (handler != nullptr)
        handler->Invoke(arguments, nullptr);
}

inline void Raise(Tarnix::MulticastDelegate* handler)
{
    Raise(handler, nullptr);
}
} // namespace Events
} // namespace Targeting

// The three operations of an event field, as members named after the event.
#define TARGETING_EVENT(Event, Handler, field)                                                                                             \
    void Add##Event(Handler* handler) { ::Targeting::Events::Add(field, handler); }                                                     \
    void Set##Event(Handler* handler) { ::Targeting::Events::Set(field, handler); }                                                     \
    void Remove##Event(Handler* handler) { ::Targeting::Events::Remove(field, handler); }

// Their script names: "Add<Event>Delegate", "Set<Event>Delegate", "Remove<Event>Delegate".
#define TARGETING_EVENT_METHODS(Class, Event)                                                                                              \
    Method("Add" #Event "Delegate", &Class::Add##Event)                                                                                  \
        .Method("Set" #Event "Delegate", &Class::Set##Event)                                                                             \
        .Method("Remove" #Event "Delegate", &Class::Remove##Event)
