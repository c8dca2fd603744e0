/*
 * Keeps shadow map records in an ordered map keyed by light instance ID. Clearing hands the
 * records' textures back to the temporary pool before dropping the records; destroying alone
 * releases no texture, so a table that still holds some has to be cleared first.
 */
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"

#include <functional>
#include <map>

struct PersistentShadowMaps
{
    std::map<int32_t, CachedShadowMap, std::less<int32_t>, stl_allocator<std::pair<const int32_t, CachedShadowMap>, kMemShadowId>> entries;
};

PersistentShadowMaps* CreatePersistentShadowMaps()
{
    return TRELM_NEW(PersistentShadowMaps, kMemShadow)();
}

void DestroyPersistentShadowMaps(PersistentShadowMaps* table)
{
    if (table != nullptr)
        TRELM_DELETE(table, kMemShadow);
}

void ClearPersistentShadowMaps(PersistentShadowMaps& table)
{
    for (auto& entry : table.entries)
    {
        if (entry.second.shadowMap != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(entry.second.shadowMap);
    }
    table.entries.clear();
}

const CachedShadowMap* FindPersistentShadowMap(const PersistentShadowMaps& table, int32_t lightInstanceID)
{
    auto found = table.entries.find(lightInstanceID);
    // Points into the map's own node: adding other lights leaves it valid, clearing or destroying
    // the table does not.
    return found != table.entries.end() ? &found->second : nullptr;
}

void AddPersistentShadowMap(PersistentShadowMaps& table, const CachedShadowMap& record, int32_t lightInstanceID)
{
    // emplace does nothing when the key exists, so the first record of a light wins.
    table.entries.emplace(lightInstanceID, record);
}

size_t GetPersistentShadowMapCount(const PersistentShadowMaps& table)
{
    return table.entries.size();
}
