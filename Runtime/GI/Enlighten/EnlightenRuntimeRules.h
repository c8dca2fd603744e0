#pragma once
// The GI runtime manager's fixed rules: how many worker threads a CPU-usage percentage buys, the
// light falloff samples the kit's input lights use, and the life of a shared atlas record.

#include "Runtime/GI/Enlighten/AtlasTextureRecord.h"

#include <cstdint>

class TrelmInputLightFalloffTable;

// usage percent of processorCount, truncated, at least 1 and at most processorCount.
int32_t ComputeWorkerThreadCount(int32_t usagePercent, int32_t processorCount);

// Entries 0 and 1 are 0, 2..14 the engine's light falloff at the kit's sample points, 15 is 1.
void FillFalloffTable(TrelmInputLightFalloffTable& table);

// A new record (GI label) holding the binding that creates it.
AtlasTextureRecord* CreateAtlasTextureRecord();
// Destroys the record's textures and frees it; refused with an error while anything is bound.
bool ReleaseAtlasTextureRecord(AtlasTextureRecord* record);
