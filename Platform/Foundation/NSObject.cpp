#include "Platform/Foundation/NSObject.h"

#include "Platform/Foundation/NSNotificationCenter.h"

#include <vector>

namespace
{
    // One list of pending releases per open pool, innermost last.
    thread_local std::vector<std::vector<NSObject*>> t_Pools;
}

NSObject* NSObject::retain()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

NSObject::~NSObject()
{
    if (m_Observing.load(std::memory_order_acquire))
        NSNotificationCenter::defaultCenter().removeObserver(this);
}

void NSObject::release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Unregistered before the subclasses' destructors run, so no post reaches a half-destroyed
    // object.
    if (m_Observing.exchange(false, std::memory_order_acq_rel))
        NSNotificationCenter::defaultCenter().removeObserver(this);
    delete this;
}

NSObject* NSObject::autorelease()
{
    if (t_Pools.empty())
        release();
    else
        t_Pools.back().push_back(this);
    return this;
}

bool NSObject::respondsToSelector(std::string_view) const
{
    return false;
}

NSAutoreleasePoolScope::NSAutoreleasePoolScope()
{
    t_Pools.emplace_back();
}

NSAutoreleasePoolScope::~NSAutoreleasePoolScope()
{
    // A release may run a destructor that autoreleases again: drain until the pool stays empty.
    while (!t_Pools.back().empty())
    {
        std::vector<NSObject*> pending;
        pending.swap(t_Pools.back());
        for (NSObject* object : pending)
            object->release();
    }
    t_Pools.pop_back();
}
