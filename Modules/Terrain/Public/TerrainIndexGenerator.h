#pragma once
// The terrain index generator's cache: 16 entries, each an index count and its index array, made
// empty at start-up by the run-time static of the tree wind manager's file (order 0) and freed
// at shut-down with whatever array an entry holds. The generator that fills them is not built.
// Main thread.

#include <cstdint>

constexpr int kTerrainIndexCacheSize = 16;

struct TerrainIndexCacheEntry
{
    int32_t indexCount = 0;
    uint16_t* indices = nullptr;
};

// Null for an index outside 0-15, and before the run-time statics run and after their clean-up.
const TerrainIndexCacheEntry* GetTerrainIndexCacheEntry(int index);
void CreateTerrainIndexCache(void*);
void DestroyTerrainIndexCache(void*);
