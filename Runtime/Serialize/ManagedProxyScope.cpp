/*
 * Holds one context pair per thread; a scope copies it on entry, clears it if its first value is
 * set, and puts the copy back under that same condition.
 */
#include "Runtime/Serialize/ManagedProxyScope.h"

namespace
{
    thread_local ManagedProxyContext t_ProxyContext;
}

ManagedProxyContext GetManagedProxyContext()
{
    return t_ProxyContext;
}

void SetManagedProxyContext(const ManagedProxyContext& context)
{
    t_ProxyContext = context;
}

ManagedProxyScope::ManagedProxyScope()
    : m_Saved(t_ProxyContext)
{
    if (m_Saved.first != nullptr)
        t_ProxyContext = ManagedProxyContext();
}

ManagedProxyScope::~ManagedProxyScope()
{
    if (m_Saved.first != nullptr)
        t_ProxyContext = m_Saved;
}
