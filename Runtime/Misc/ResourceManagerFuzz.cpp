// libFuzzer target: the Resources-folder manager read from stored bytes (plain and checked),
// then its look-ups: the container must come out in unsigned byte order and the dependent assets
// sorted; path look-ups and the dependency preload (a graph from the data, cycles included)
// must end. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>

namespace
{
    // The running layout, for the checked read; kept for the whole run.
    TypeTree* s_Tree = nullptr;

    void Exercise(ResourceManager& manager)
    {
        const ResourceManager::Container& container = manager.GetContainer();
        const core::string* previous = nullptr;
        for (const auto& entry : container)
        {
            if (previous != nullptr && core::string::Compare(*previous, entry.first, false) > 0)
                __builtin_trap();
            previous = &entry.first;
            // The build stores lower-case keys; a key with capitals cannot be asked for.
            ResourceManager::Range range = manager.GetPathRange(entry.first);
            const bool lowerCase = std::none_of(entry.first.begin(), entry.first.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            if (lowerCase && range.first == range.second)
                __builtin_trap();
        }
        const dynamic_array<ResourceManager_Dependency>& dependencies = manager.GetDependentAssets();
        for (size_t i = 1; i < dependencies.size(); ++i)
            if (dependencies[i - 1].m_Object.GetInstanceID() > dependencies[i].m_Object.GetInstanceID())
                __builtin_trap();
        for (const ResourceManager_Dependency& dependency : dependencies)
            manager.PreloadDependencies(dependency.m_Object.GetInstanceID());
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterMiscTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<ResourceManager>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<ResourceManager>(); }, Exercise);
    return 0;
}
