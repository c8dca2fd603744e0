/*
 * Finds the chunks whose colliders need building and lists the tiles in one chunk that contribute
 * a shape. ForEachColliderChunk walks layers, then rows, then columns, and hands each chunk to a
 * callback with its first column and row. That row is what ColliderTilesOf needs to shift the
 * right rows. The callback may destroy the map, so the walk checks that the map is live before
 * touching it again.
 */
#include "Scripts/Kits/Pennaro/tilemap/TileColliderTiles.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

namespace Pennaro
{
std::vector<ColliderTile> ColliderTilesOf(pnroTileMap* map, pnroTileChunk* chunk, int32_t firstRow)
{
    if (map == nullptr || chunk == nullptr || map->mapData == nullptr)
        RaiseNullReference();
    pnroSpriteCollectionData* collection = map->GetActiveCollection();
    if (collection == nullptr)
        RaiseNullReference();
    pnroTileMapData* data = map->mapData;
    const int32_t entryCount = LengthOf(collection->entries);
    Tarnix::List<TE::GameObject*>* prefabs = data->tilePrefabs;
    float oddShift = 0.0f, unusedY = 0.0f;
    data->GetTileOffset(oddShift, unusedY);
    const TE::Vector3 size = data->tileSize;

    std::vector<ColliderTile> tiles;
    // A chunk without id storage has no tiles, so the result is empty and not an error.
    if (chunk->tileIds == nullptr)
        return tiles;
    for (int32_t y = 0; y < map->partitionSizeY; ++y)
    {
        // Parity is taken from the row in the layer, not in the chunk: with firstRow 3, the
        // chunk's row 0 is odd and shifted. The sum is made in 64 bits so it cannot overflow.
        const bool oddRow = ((int64_t(firstRow) + y) & 1) != 0;
        for (int32_t x = 0; x < map->partitionSizeX; ++x)
        {
            const int32_t raw = (*chunk->tileIds)[TileGrid::Index(x + int64_t(y) * map->partitionSizeX)];
            if (raw == kEmptyTile)
                continue;
            // A cell packs flag bits together with the id; the id must be masked out before it is
            // used as an index.
            const int32_t id = raw & kTileIdMask;
            // The prefab list may be absent or shorter than the collection, and a slot whose
            // object is not live does not count as a prefab.
            if (id >= entryCount || (prefabs != nullptr && id < prefabs->Count() && IsLive((*prefabs)[id])))
                continue;
            pnroSpriteEntry* entry = (*collection->entries)[id];
            if (entry == nullptr)
                continue;
            const bool flipX = (raw & int32_t(pnroTileFlags::FlipX)) != 0;
            const bool flipY = (raw & int32_t(pnroTileFlags::FlipY)) != 0;
            const bool rotate90 = (raw & int32_t(pnroTileFlags::Rotate90)) != 0;
            // The shift is a fraction of a tile width: with width 2 and shift 0.5, column 3 of an
            // odd row lies at x 7.
            const TE::Vector3 position{size.x * (float(x) + (oddRow ? oddShift : 0.0f)), size.y * float(y), 0.0f};
            // Two flips together amount to a half turn, which keeps the winding, so mirrored is
            // set only when the flips differ.
            tiles.push_back(ColliderTile{entry, flipX, flipY, rotate90, flipX != flipY, position});
        }
    }
    return tiles;
}

void ForEachColliderChunk(pnroTileMap* map, bool force, const ColliderChunkVisit& visit)
{
    if (map == nullptr || map->mapData == nullptr || map->layers == nullptr)
        RaiseNullReference();
    Tarnix::ArrayOf<pnroTileLayerInfo*>* settings = map->mapData->GetLayerInfos();
    // Layers and settings are paired by index, and a layer without a settings entry is not
    // visited.
    for (int32_t i = 0; IsLive(map) && i < map->layers->Count() && i < int32_t(settings->GetLength()); ++i)
    {
        pnroTileLayer* layer = (*map->layers)[i];
        pnroTileLayerInfo* setting = (*settings)[i];
        if (layer == nullptr || layer->IsEmpty() || setting == nullptr || !setting->generateCollider)
            continue;
        for (int32_t row = 0; row < layer->numRows; ++row)
            for (int32_t column = 0; column < layer->numColumns; ++column)
            {
                pnroTileChunk* chunk = layer->GetChunk(column, row);
                // The dirty flag is only read here, never cleared.
                if ((!force && !chunk->dirty) || chunk->IsEmpty())
                    continue;
                visit(chunk, setting, column * layer->chunkWidth, row * layer->chunkHeight);
                // Must come straight after the visit, before the loop conditions read the layer
                // again.
                if (!IsLive(map))
                    return;
            }
    }
}
} // namespace Pennaro
