/*
 * Keeps all registrations in one list under a mutex and runs blocks with that mutex released. A
 * post copies the matching tokens and blocks, then looks up each token again just before its call.
 * Registrations made for an object also set a flag on it, which NSObject checks when it is freed
 * to unregister it here.
 */
#include "Platform/Foundation/NSNotificationCenter.h"

#include "Platform/Foundation/NSObject.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    // Never destroyed: objects freed during the process's exit still unregister from it.
    static NSNotificationCenter* center = new NSNotificationCenter();
    return *center;
}

NSNotificationCenter::ObserverToken NSNotificationCenter::addObserverForName(const char* name, NSObject* object, Block block)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const ObserverToken token = m_NextToken++;
    // The name is copied into a std::string, so it must not be null; object is kept as a bare
    // address to compare with, not retained.
    m_Observers.push_back({ token, nullptr, name, object, std::move(block) });
    return token;
}

NSNotificationCenter::ObserverToken NSNotificationCenter::addObserver(NSObject* observer, Block block, const char* name, NSObject* object)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const ObserverToken token = m_NextToken++;
    m_Observers.push_back({ token, observer, name, object, std::move(block) });
    // Without the flag a freed observer would stay in the list. It remains set after
    // removeObserver; the later search then just finds nothing.
    if (observer != nullptr)
        observer->m_Observing.store(true, std::memory_order_release);
    return token;
}

void NSNotificationCenter::removeObserver(NSObject* observer)
{
    // Registrations by name alone store a null observer, so a null here would match and remove all
    // of them.
    if (observer == nullptr)
        return;
    std::vector<Block> removed; // destroyed after the lock is dropped
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Observers.begin(); it != m_Observers.end();)
        {
            if (it->observer == observer)
            {
                removed.push_back(std::move(it->block));
                it = m_Observers.erase(it);
            }
            else
                ++it;
        }
    }
}

void NSNotificationCenter::removeObserver(ObserverToken token)
{
    Block removed; // destroyed after the lock is dropped: its captures may post or remove
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = std::find_if(m_Observers.begin(), m_Observers.end(), [token](const Observer& o) { return o.token == token; });
        if (found == m_Observers.end())
            return;
        removed = std::move(found->block);
        m_Observers.erase(found);
    }
}

bool NSNotificationCenter::IsRegistered(ObserverToken token)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::any_of(m_Observers.begin(), m_Observers.end(), [token](const Observer& o) { return o.token == token; });
}

void NSNotificationCenter::postNotificationName(const char* name, NSObject* object, NSObject* userInfo)
{
    // Snapshot the matching observers; each is re-checked before its call, since an earlier
    // observer may have removed it.
    std::vector<std::pair<ObserverToken, Block>> matching;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Observer& observer : m_Observers)
            if (observer.name == name && (observer.object == nullptr || observer.object == object))
                matching.emplace_back(observer.token, observer.block);
    }
    // Nothing is retained or copied here: the caller keeps the name, sender and userInfo alive
    // until the post returns.
    const NSNotification notification = { name, object, userInfo };
    // IsRegistered drops the mutex before the block runs, so blocks may add, remove or post. The
    // copied block keeps its captures alive even when it removes its own registration.
    for (auto& [token, block] : matching)
        if (IsRegistered(token))
            block(notification);
}
