/*
 * Holds the manager's stateless rules: the worker count, the falloff samples, and the creation and
 * release of atlas records. A record is born with one binding and may be released only once its
 * count is back at zero.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/EnlightenRuntimeManager"

int32_t ComputeWorkerThreadCount(int32_t usagePercent, int32_t processorCount)
{
    // Out-of-range percentages are clamped before use: 150 counts as 100 and -20 as 0.
    const float share = std::clamp(float(usagePercent) / 100.0f, 0.0f, 1.0f);
    const int32_t count = std::min(int32_t(share * float(processorCount)), processorCount);
    // Truncation can give 0, as 25% of 3 does, but the kit needs one worker.
    return count <= 1 ? 1 : count;
}

void FillFalloffTable(TrelmInputLightFalloffTable& table)
{
    // Distances over the range where the kit samples the falloff, nearest first.
    static const float kSamples[13] = {0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f, 0.25f,
                                       0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f};
    float* values = table.GetValues();
    if (values == nullptr)
        return;
    values[0] = 0.0f;
    values[1] = 0.0f;
    // LightFalloff takes the squared distance. The 13 samples fill entries 2 to 14.
    for (int i = 0; i < 13; ++i)
        values[i + 2] = LightFalloff(kSamples[i] * kSamples[i]);
    values[15] = 1.0f;
}

AtlasTextureRecord* CreateAtlasTextureRecord()
{
    return TRELM_NEW(AtlasTextureRecord, kMemGI)();
}

bool ReleaseAtlasTextureRecord(AtlasTextureRecord* record)
{
    if (record == nullptr)
        return true;
    if (record->bindingCount.load(std::memory_order_acquire) >= 1)
    {
        TRELM_ERROR("Attempting to release atlas texture that is in use. Cannot release texture.");
        return false;
    }
    for (int32_t& id : record->textures)
    {
        // An id of 0 marks a slot whose texture was not created.
        if (id != 0)
            Object::DestroyObject(Object::IDToPointer(id));
        id = 0;
    }
    // After a true result the caller's pointer is dead; after false the record is untouched.
    TRELM_DELETE(record, kMemGI);
    return true;
}
