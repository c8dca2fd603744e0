/*
 * Keeps listeners and notifiers linked in both directions, so that either side can be destroyed
 * first, even from inside a callback. Notify walks a copy of the list, while NotifyDestroyed walks
 * the list itself after swapping it out. Each Deliver call links a record on its stack into
 * m_Deliveries, and Remove and the destructor follow that chain to correct the walks in progress.
 */
#include "Modules/Animation/DependencyNotifier.h"

#include <algorithm>

DependencyListener::~DependencyListener()
{
    if (m_Notifier != nullptr)
        m_Notifier->Remove(this);
}

DependencyListener& DependencyListener::operator=(const DependencyListener& other)
{
    if (this != &other)
        Assign(other.m_Notifier, other.m_UserData, other.m_Callback);
    return *this;
}

void DependencyListener::Assign(DependencyNotifier* notifier, void* userData, Callback callback)
{
    // An unchanged registration keeps its place in the notifier's order and is not entered twice.
    if (m_Notifier == notifier && m_UserData == userData && m_Callback == callback)
        return;
    // Leaving must come before m_Notifier is overwritten, or the old notifier would keep a pointer
    // to this listener.
    if (m_Notifier != nullptr)
        m_Notifier->Remove(this);
    m_Notifier = notifier;
    m_UserData = userData;
    m_Callback = callback;
    if (notifier != nullptr)
        notifier->Add(this);
}

DependencyNotifier::~DependencyNotifier()
{
    for (DependencyListener* listener : m_Listeners)
    {
        // With the link cut, the listener's own destructor will not call Remove on a freed
        // notifier.
        listener->m_Notifier = nullptr;
        listener->m_UserData = nullptr;
        listener->m_Callback = nullptr;
    }
    // Destroyed from inside a callback: the listeners not yet told stay untold.
    for (Delivery* delivery = m_Deliveries; delivery != nullptr; delivery = delivery->outer)
    {
        // During NotifyDestroyed m_Listeners has been swapped out, so the remaining listeners are
        // found only here. One whose m_Notifier differs has registered elsewhere and keeps that
        // registration.
        for (DependencyListener* listener : *delivery->listeners)
        {
            if (listener != nullptr && listener->m_Notifier == this)
            {
                listener->m_Notifier = nullptr;
                listener->m_UserData = nullptr;
                listener->m_Callback = nullptr;
            }
        }
        delivery->gone = true;
    }
}

void DependencyNotifier::Add(DependencyListener* listener)
{
    m_Listeners.push_back(listener);
}

void DependencyNotifier::Remove(DependencyListener* listener)
{
    auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
    // Entries are blanked, not erased, so the index of a running walk stays right. Nested walks
    // each have their own list, so the whole chain is visited.
    for (Delivery* delivery = m_Deliveries; delivery != nullptr; delivery = delivery->outer)
        std::replace(delivery->listeners->begin(), delivery->listeners->end(), listener, static_cast<DependencyListener*>(nullptr));
}

bool DependencyNotifier::Contains(const DependencyListener* listener) const
{
    return std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
}

void DependencyNotifier::Deliver(dynamic_array<DependencyListener*>& listeners, int32_t event, bool unregister)
{
    Delivery delivery{ &listeners, m_Deliveries, false };
    m_Deliveries = &delivery;
    for (size_t i = 0; i < listeners.size(); ++i)
    {
        DependencyListener* listener = listeners[i];
        if (listener == nullptr)
            continue;
        if (listener->m_Callback != nullptr)
            listener->m_Callback(listener->m_UserData, event);
        // The flag lives in this stack frame, so it can be read after the notifier is freed. No
        // member, m_Deliveries included, may be touched before this test.
        if (delivery.gone)
            return;
        // The callback may have destroyed the listener (Remove blanked the entry).
        if (!unregister || listeners[i] == nullptr)
            continue;
        // A callback that gave its listener a new registration through Assign blanked the entry on
        // the way, so that registration is skipped above and survives.
        if (listener->m_Notifier != nullptr && listener->m_Notifier != this)
            listener->m_Notifier->Remove(listener);
        else if (listener->m_Notifier == this)
        {
            auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
            if (found != m_Listeners.end())
                m_Listeners.erase(found);
        }
        listener->m_Notifier = nullptr;
        listener->m_UserData = nullptr;
        listener->m_Callback = nullptr;
    }
    // Unlinks the record before its stack frame ends.
    m_Deliveries = delivery.outer;
}

void DependencyNotifier::Notify(int32_t event)
{
    dynamic_array<DependencyListener*> snapshot(m_Listeners.size(), kMemTempAlloc);
    std::copy(m_Listeners.begin(), m_Listeners.end(), snapshot.begin());
    Deliver(snapshot, event, false);
}

void DependencyNotifier::NotifyDestroyed()
{
    dynamic_array<DependencyListener*> snapshot(kMemTempAlloc);
    snapshot.swap(m_Listeners);
    Deliver(snapshot, kDependencyDestroyed, true);
}

void DependencyNotifier::Clear()
{
    dynamic_array<DependencyListener*> former(kMemAnimation);
    former.swap(m_Listeners);
    for (DependencyListener* listener : former)
    {
        listener->m_Notifier = nullptr;
        listener->m_UserData = nullptr;
        listener->m_Callback = nullptr;
    }
}
