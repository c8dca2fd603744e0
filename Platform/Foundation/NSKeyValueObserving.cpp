/*
 * Keeps a list of registrations, each with its own token, and calls those of a changed key one
 * after another. Both a change and the initial option go through Tell, which asks copyValueForKey
 * for the value and releases it after the call.
 */
#include "Platform/Foundation/NSKeyValueObserving.h"

#include <algorithm>

NSNull* NSNull::null()
{
    static NSNull* const value = new NSNull();
    return value;
}

void NSKeyValueObservable::addObserver(NSKeyValueObserver* observer, const std::string& keyPath, unsigned options, void* context)
{
    m_Observations.push_back({ m_NextToken++, observer, keyPath, context });
    if ((options & NSKeyValueObservingOptionInitial) != 0)
        Tell(m_Observations.back());
}

void NSKeyValueObservable::removeObserver(NSKeyValueObserver* observer, const std::string& keyPath)
{
    m_Observations.erase(std::remove_if(m_Observations.begin(), m_Observations.end(),
                             [&](const Observation& o) { return o.observer == observer && o.keyPath == keyPath; }),
        m_Observations.end());
}

void NSKeyValueObservable::didChangeValueForKey(const std::string& key)
{
    // An observer may remove itself or others, or drop the last reference to this object.
    NSStrong<NSObject> keep(m_Self);
    std::vector<Observation> snapshot;
    for (const Observation& o : m_Observations)
        if (o.keyPath == key)
            snapshot.push_back(o);
    for (const Observation& o : snapshot)
    {
        // Matched by token, not by observer: one removed and added again during delivery has a new
        // token and waits for the next change.
        const bool registered = std::any_of(m_Observations.begin(), m_Observations.end(), [&](const Observation& r) { return r.token == o.token; });
        if (registered)
            Tell(o);
    }
}

void NSKeyValueObservable::Tell(const Observation& observation)
{
    NSStrong<NSObject> keep(m_Self);
    Observation copy = observation; // the list may change during the call
    // Read anew for each observer, so if an earlier one changed the key again, later ones get the
    // newest value.
    NSObject* value = copyValueForKey(copy.keyPath);
    copy.observer->observeValueForKeyPath(copy.keyPath, m_Self, NSKeyValueChange{ value }, copy.context);
    value->release();
}
