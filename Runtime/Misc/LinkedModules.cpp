/*
 * Turns a table of module descriptors into callbacks that a registry can run in phases.
 * RegisterLinkedModules checks and sorts the rows in a local array, fills the static slots when
 * the list differs from the current one, then registers the slots with the given registry. Each
 * slot index has its own callback functions, which reach their module's state through that index.
 * The lookup functions read the same slots, so they report no modules before a first successful
 * registration.
 */
#include "Runtime/Misc/LinkedModules.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"
#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace
{
    // Slot i belongs with kSlotCallbacks[i]. It keeps a pointer to the row, not a copy, so the
    // descriptor must outlive the callbacks that read it.
    struct LinkedModule
    {
        const ModuleDescriptor* row;
        ModuleComponentRequirements record;
        bool initialized;
        int initializations;
    };

    LinkedModule s_Modules[kMaxLinkedModules] = {};
    size_t s_ModuleCount = 0;

    // One function of each kind per slot: the callback lists hold each function once.
    template<size_t Index>
    void InitializeModule()
    {
        LinkedModule& module = s_Modules[Index];
        if (module.initialized)
            return;
        // Set before load runs, so a nested or repeated initialise call returns early instead of
        // loading twice.
        module.initialized = true;
        ++module.initializations;
        if (module.row->load != nullptr)
            module.row->load();
    }
    template<size_t Index>
    void ModuleIntermediate()
    {
    }
    template<size_t Index>
    void CleanupModule()
    {
        LinkedModule& module = s_Modules[Index];
        if (!module.initialized)
            return;
        module.initialized = false;
        if (module.row->unload != nullptr)
            module.row->unload();
    }

    struct SlotCallbacks
    {
        RuntimeCallbackRegistry::PhaseCallback initialize, intermediate, cleanup;
    };
    // Expands the index pack into one entry per slot: entry 2 holds InitializeModule<2>,
    // ModuleIntermediate<2> and CleanupModule<2>.
    template<size_t... Index>
    constexpr std::array<SlotCallbacks, sizeof...(Index)> MakeSlotCallbacks(std::index_sequence<Index...>)
    {
        return { { { &InitializeModule<Index>, &ModuleIntermediate<Index>, &CleanupModule<Index> }... } };
    }
    constexpr std::array<SlotCallbacks, kMaxLinkedModules> kSlotCallbacks = MakeSlotCallbacks(std::make_index_sequence<kMaxLinkedModules>());

    // The named rows by rank; false when the table cannot give the order.
    bool OrderRows(std::span<const ModuleDescriptor* const> table, const ModuleDescriptor* (&rows)[kMaxLinkedModules], size_t& count)
    {
        count = 0;
        for (const ModuleDescriptor* row : table)
        {
            if (row->name == nullptr)
            {
                // An unnamed row with rank 0 is skipped; with another rank it rejects the whole
                // table.
                if (row->linkedRank != 0)
                    return false;
                continue;
            }
            // The capacity test comes before the store, so a 33rd named row fails instead of
            // writing past the array.
            if (row->linkedRank < 1 || count == kMaxLinkedModules)
                return false;
            rows[count++] = row;
        }
        // Ranks may have gaps: 7, 2, 4 sorts to 2, 4, 7. Equal ranks end up adjacent, so the next
        // loop need only compare neighbours.
        std::sort(rows, rows + count, [](const ModuleDescriptor* a, const ModuleDescriptor* b) { return a->linkedRank < b->linkedRank; });
        for (size_t i = 1; i < count; ++i)
            if (rows[i - 1]->linkedRank == rows[i]->linkedRank)
                return false;
        // Sorting by rank can leave equal names far apart, so every pair is compared.
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                if (strcmp(rows[i]->name, rows[j]->name) == 0)
                    return false;
        return true;
    }

    bool IsCurrentList(const ModuleDescriptor* const* rows, size_t count)
    {
        if (count != s_ModuleCount)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (s_Modules[i].row != rows[i])
                return false;
        return true;
    }

    LinkedModule* FindLinkedModule(const char* moduleName)
    {
        for (size_t i = 0; i < s_ModuleCount && moduleName != nullptr; ++i)
            if (strcmp(s_Modules[i].record.moduleName, moduleName) == 0)
                return &s_Modules[i];
        return nullptr;
    }
}

bool RegisterLinkedModules(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> table)
{
    const ModuleDescriptor* rows[kMaxLinkedModules] = {};
    size_t count = 0;
    if (!OrderRows(table, rows, count))
        return false;
    // An unchanged list, judged by row addresses in rank order, keeps its slots, so initialised
    // flags and counts survive registering again.
    if (!IsCurrentList(rows, count))
    {
        for (size_t i = 0; i < count; ++i)
            s_Modules[i] = { rows[i], { rows[i]->name, rows[i]->requirements, rows[i]->requirementCount }, false, 0 };
        s_ModuleCount = count;
        // The requirement table is process-wide: a list's pairs go in once, whatever registry comes.
        for (size_t i = 0; i < count; ++i)
            if (s_Modules[i].record.count > 0)
                ComponentRequirement::RegisterModuleRequirements(s_Modules[i].record.pairs, s_Modules[i].record.count);
    }
    // The registry receives the address of a record in static storage, which stays valid after
    // this call returns.
    for (size_t i = 0; i < s_ModuleCount; ++i)
        registry.RegisterModule(&s_Modules[i].record, kSlotCallbacks[i].initialize, kSlotCallbacks[i].intermediate, kSlotCallbacks[i].cleanup);
    return true;
}

size_t GetLinkedModuleCount()
{
    return s_ModuleCount;
}

const char* GetLinkedModuleName(size_t index)
{
    return index < s_ModuleCount ? s_Modules[index].record.moduleName : nullptr;
}

bool IsLinkedModuleInitialized(const char* moduleName)
{
    const LinkedModule* module = FindLinkedModule(moduleName);
    return module != nullptr && module->initialized;
}

int GetLinkedModuleInitializationCount(const char* moduleName)
{
    const LinkedModule* module = FindLinkedModule(moduleName);
    return module != nullptr ? module->initializations : 0;
}
