#pragma once
// The subscription of a listener's announced methods to their notifications, shared by the
// life-cycle and application-delegate listeners. Internal to the plug-in base.

#include "Platform/Foundation/NSNotificationCenter.h"

#include <cstddef>

template<typename Listener> struct ListenerSubscription
{
    const char* selector;
    const char* notification;
    void (Listener::*method)(const NSNotification&);
};

// Weak registrations: the centre drops them when the listener is freed. The listener is held
// while its method runs, as the method may release it.
template<typename Listener, size_t Count>
void SubscribeListener(Listener* listener, const ListenerSubscription<Listener> (&subscriptions)[Count])
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    for (const ListenerSubscription<Listener>& subscription : subscriptions)
    {
        if (!listener->respondsToSelector(subscription.selector))
            continue;
        const auto method = subscription.method;
        center.addObserver(listener, [listener, method](const NSNotification& notification) {
            NSStrong<Listener> held(listener);
            (listener->*method)(notification);
        }, subscription.notification, nullptr);
    }
}
