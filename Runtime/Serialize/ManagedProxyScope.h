#pragma once
// ManagedProxyScope: runs a block without the calling thread's managed-proxy context (the two
// thread-local values the scripting layer uses while it creates managed proxies of native
// objects). Wrapped around the awake calls of freshly loaded objects, so they do not inherit
// the context of whatever triggered the load.

struct ManagedProxyContext
{
    void* first = nullptr;
    void* second = nullptr;
};

// The calling thread's pair; any thread.
ManagedProxyContext GetManagedProxyContext();
void SetManagedProxyContext(const ManagedProxyContext& context);

class ManagedProxyScope
{
public:
    // When the first value is set, clears both until the scope ends.
    ManagedProxyScope();
    ~ManagedProxyScope();
    ManagedProxyScope(const ManagedProxyScope&) = delete;
    ManagedProxyScope& operator=(const ManagedProxyScope&) = delete;

private:
    ManagedProxyContext m_Saved;
};
