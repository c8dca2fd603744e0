/*
 * Owns a fixed table of heap-made cache entries, with bounds-checked read access between creation
 * and clean-up.
 */
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
TerrainIndexCacheEntry* s_Entries[kTerrainIndexCacheSize] = {};
} // namespace

const TerrainIndexCacheEntry* GetTerrainIndexCacheEntry(int index)
{
    return index >= 0 && index < kTerrainIndexCacheSize ? s_Entries[index] : nullptr;
}

void CreateTerrainIndexCache(void*)
{
    for (TerrainIndexCacheEntry*& entry : s_Entries)
        entry = TRELM_NEW(TerrainIndexCacheEntry, kMemTerrain)();
}

void DestroyTerrainIndexCache(void*)
{
    for (TerrainIndexCacheEntry*& entry : s_Entries)
    {
        // The entry has no destructor to release its array, so the array goes first, while the
        // entry can still be read.
        if (entry != nullptr && entry->indices != nullptr)
            TRELM_FREE(kMemTerrain, entry->indices);
        TRELM_DELETE(entry, kMemTerrain);
        entry = nullptr;
    }
}
