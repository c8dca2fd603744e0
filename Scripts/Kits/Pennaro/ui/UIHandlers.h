#pragma once
// Delegates over a control's own registered handler methods. Each add and remove makes a fresh
// one: a removal finds the earlier delegate by its target and method.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"

namespace Pennaro
{
// Declaring is the class that registers the method (a subclass instance may be the owner).
template<class Handler, class Declaring>
Handler* HandlerOf(Declaring* owner, const char* method, int parameters)
{
    return static_cast<Handler*>(
        Tarnix::Delegate::Create(Handler::StaticClass(), owner, Declaring::StaticClass()->FindOwnMethod(method, parameters)));
}
} // namespace Pennaro

namespace Pennaro
{
// Adds or removes the handler through an event's two accessors, so one list of subscriptions
// serves both OnEnable and OnDisable.
template<class Target, class Handler>
void ChangeSubscription(Target* target, void (Target::*add)(Handler*), void (Target::*remove)(Handler*), bool adding, Handler* handler)
{
    (target->*(adding ? add : remove))(handler);
}
} // namespace Pennaro

namespace Pennaro
{
// The end of a press: the item's TouchEnded with releaseEndsPress (the touch lifting anywhere),
// else its PressEnded; listens says whether the control wants it at all. Removal takes the
// handler from both signals: the flags may have changed since the enable, and the one they
// chose then must go.
template<class Item, class Handler>
void ChangePressEndSubscription(Item* item, bool adding, bool listens, bool releaseEndsPress, Handler* handler)
{
    if (!adding || (listens && releaseEndsPress))
        ChangeSubscription(item, &Item::add_TouchEnded, &Item::remove_TouchEnded, adding, handler);
    if (!adding || (listens && !releaseEndsPress))
        ChangeSubscription(item, &Item::add_PressEnded, &Item::remove_PressEnded, adding, handler);
}
} // namespace Pennaro
