#include "Runtime/PluginInterface/PluginInterface.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <map>

namespace
{
using InterfaceMap = std::map<TrelmInterfaceGUID, void*, std::less<TrelmInterfaceGUID>,
                              stl_allocator<std::pair<const TrelmInterfaceGUID, void*>, kMemPermanentId>>;

// Plug-ins call in from their own threads (render callbacks, workers), not only from the main
// thread at start-up: the map and the pointer to it are guarded.
InterfaceMap* s_Interfaces = nullptr;
ReadWriteLock s_InterfacesLock;

void* LookUpInterfaceByHalves(uint64_t high, uint64_t low)
{
    ReadWriteLock::AutoReadLock lock(s_InterfacesLock);
    if (s_Interfaces == nullptr)
        return nullptr;
    const auto found = s_Interfaces->find(TrelmInterfaceGUID{high, low});
    return found != s_Interfaces->end() ? found->second : nullptr;
}

void AddInterfaceByHalves(uint64_t high, uint64_t low, void* interface)
{
    ReadWriteLock::AutoWriteLock lock(s_InterfacesLock);
    if (s_Interfaces != nullptr)
        s_Interfaces->emplace(TrelmInterfaceGUID{high, low}, interface);
}

void* LookUpInterface(const TrelmInterfaceGUID* guid)
{
    return guid != nullptr ? LookUpInterfaceByHalves(guid->high, guid->low) : nullptr;
}

void AddInterface(const TrelmInterfaceGUID* guid, void* interface)
{
    if (guid != nullptr)
        AddInterfaceByHalves(guid->high, guid->low, interface);
}

const PluginInterfaceRegistryTable kRegistryTable = {&LookUpInterface, &AddInterface, &LookUpInterfaceByHalves, &AddInterfaceByHalves};

void CreateRegistry(void*)
{
    ReadWriteLock::AutoWriteLock lock(s_InterfacesLock);
    s_Interfaces = TRELM_NEW(InterfaceMap, kMemPermanent)();
}

void DestroyRegistry(void*)
{
    ReadWriteLock::AutoWriteLock lock(s_InterfacesLock);
    TRELM_DELETE(s_Interfaces, kMemPermanent);
    s_Interfaces = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_RegistryNode(&CreateRegistry, &DestroyRegistry, -10);
// The profiler-callbacks interface is registered here: a program that reaches it only through
// the registry references nothing of its file, and the linker would leave that file's node out.
RegisterRuntimeInitializeAndCleanup s_ProfilerCallbacksNode(&CreatePluginProfilerCallbacks, &DestroyPluginProfilerCallbacks, -9);
} // namespace

const PluginInterfaceRegistryTable* GetPluginInterfaceRegistry()
{
    return &kRegistryTable;
}
