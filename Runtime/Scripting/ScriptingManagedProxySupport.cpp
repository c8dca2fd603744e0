/*
 * Keeps one process-wide list of proxy load and release functions and runs them in bulk, in the
 * order they were registered. The runtime's initialize and cleanup hooks create and destroy the
 * registry, so Get answers null before Create and after Destroy.
 */
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    const size_t kInitialCapacity = 128;

    ScriptingManagedProxyRegistry* s_Registry = nullptr;

    RegisterRuntimeInitializeAndCleanup s_RegistryNode([](void*) { ScriptingManagedProxyRegistry::Create(); },
                                                       [](void*) { ScriptingManagedProxyRegistry::Destroy(); }, -1);
}

ScriptingManagedProxyRegistry::ScriptingManagedProxyRegistry() : m_Entries(kMemScriptingNativeRuntime)
{
    m_Entries.reserve(kInitialCapacity, true);
}

ScriptingManagedProxyRegistry* ScriptingManagedProxyRegistry::Get()
{
    return s_Registry;
}

void ScriptingManagedProxyRegistry::Create()
{
    // A second Create keeps the existing registry and its entries.
    if (s_Registry == nullptr)
        s_Registry = TRELM_NEW(ScriptingManagedProxyRegistry, kMemScriptingNativeRuntime)();
}

void ScriptingManagedProxyRegistry::Destroy()
{
    TRELM_DELETE(s_Registry, kMemScriptingNativeRuntime);
    s_Registry = nullptr;
}

void ScriptingManagedProxyRegistry::Register(const char* name, ProxyFunction load, ProxyFunction release)
{
    m_Entries.push_back(Entry{ name, load, release });
}

void ScriptingManagedProxyRegistry::LoadAll()
{
    // The count is read again each step: a load function may register another proxy.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // The pointer is copied out before the call, since a Register made inside load can move
        // the entries. A null one is skipped.
        if (ProxyFunction load = m_Entries[i].load)
            load();
    }
}

void ScriptingManagedProxyRegistry::ReleaseAll()
{
    // Runs first to last, not in reverse, and leaves the entries in place.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (ProxyFunction release = m_Entries[i].release)
            release();
    }
}
