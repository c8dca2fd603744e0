#pragma once
// The event accessors of the script API's static events: delegate combination or removal,
// published on the static by compare-and-exchange and retried on a lost race. A result of
// another delegate class than the event's raises InvalidCastException.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"

#include <atomic>

namespace TrelmEngine
{
template<class Handler, class Change>
void ExchangeEventHandler(Handler*& field, Change change)
{
    std::atomic_ref<Handler*> slot(field);
    Handler* seen = slot.load();
    for (;;)
    {
        Tarnix::MulticastDelegate* changed = change(seen);
        if (changed != nullptr && changed->GetClass() != Handler::StaticClass())
            Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "the handler is of another delegate class than the event's");
        if (slot.compare_exchange_weak(seen, static_cast<Handler*>(changed)))
            return;
    }
}

template<class Handler>
void AddEventHandler(Handler*& field, Handler* handler)
{
    ExchangeEventHandler(field, [handler](Tarnix::MulticastDelegate* current) { return Tarnix::MulticastDelegate::Combine(current, handler); });
}

template<class Handler>
void RemoveEventHandler(Handler*& field, Handler* handler)
{
    ExchangeEventHandler(field, [handler](Tarnix::MulticastDelegate* current) { return Tarnix::MulticastDelegate::Remove(current, handler); });
}

// The event's current delegate, read once.
template<class Handler>
Handler* ReadEventHandler(Handler*& field)
{
    return std::atomic_ref<Handler*>(field).load();
}
} // namespace TrelmEngine
