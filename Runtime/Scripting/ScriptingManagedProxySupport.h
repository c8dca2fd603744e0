#pragma once
// ScriptingManagedProxyRegistry: every class proxy registers here once, under a unique name,
// with a load and a release function; all are loaded when the common scripting classes are
// initialised and released when those are released. Entries are kept in registration order and
// never removed. Created by a runtime-initialise node of order -1 (before the proxies, order
// 0, register) and destroyed by its clean-up. Main thread. The per-thread pair that code
// around proxies saves and clears is ManagedProxyContext (Runtime/Serialize/ManagedProxyScope.h).

#include "Runtime/Utilities/dynamic_array.h"

class ScriptingManagedProxyRegistry
{
public:
    typedef void (*ProxyFunction)();

    struct Entry
    {
        const char* name; // "::Scripting::TrelmEngine::UnhandledExceptionHandlerProxy"
        ProxyFunction load;
        ProxyFunction release;
    };

    // Null outside the registry's lifetime.
    static ScriptingManagedProxyRegistry* Get();
    // The runtime-initialise node's two steps.
    static void Create();
    static void Destroy();

    void Register(const char* name, ProxyFunction load, ProxyFunction release);
    // In registration order, skipping null functions; an entry appended meanwhile is called too.
    void LoadAll();
    void ReleaseAll();

    size_t GetCount() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }

    // Through Create only.
    ScriptingManagedProxyRegistry();

private:
    dynamic_array<Entry> m_Entries;
};
