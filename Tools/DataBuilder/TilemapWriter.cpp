/*
 * Adds a tile map below a grid's game object in two stages: the settings are checked as a whole,
 * then a child object is created and filled tile by tile. Checking first means refused settings
 * leave the grid untouched. Filling runs foreign callbacks, so the map's existence is tested after
 * each change and the fill stops as soon as it is gone. Failures are logged against the grid's
 * object and returned as null.
 */
#include "Tools/DataBuilder/TilemapWriter.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <cstdio>
#include <set>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/TilemapWriter.cpp"

// Stops at the first problem in the order of the tiles, so a list with several faults reports one.
// An empty list passes.
core::string CheckTilemapSettings(const TilemapSettings& settings)
{
    char text[160];
    std::set<Vector3Int, TilemapCellOrder> cells;
    for (const TileSettings& tile : settings.tiles)
    {
        if (tile.assetID == 0 || Object::IDToPointer(tile.assetID) == nullptr)
        {
            snprintf(text, sizeof(text), "the tile at (%d, %d, %d) names no existing asset", tile.cell.x, tile.cell.y, tile.cell.z);
            return core::string(text);
        }
        // insert reports false when an equivalent cell is already in the set; the later of the two
        // tiles is the one that trips it.
        if (!cells.insert(tile.cell).second)
        {
            snprintf(text, sizeof(text), "the cell (%d, %d, %d) is given twice", tile.cell.x, tile.cell.y, tile.cell.z);
            return core::string(text);
        }
    }
    return core::string();
}

Tilemap* AddTilemap(GameObject& gridObject, const TilemapSettings& settings)
{
    const core::string refused = CheckTilemapSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gridObject.GetInstanceID(), "The tile map of '%s' is not written: %s",
            gridObject.GetName(), refused.c_str());
        return nullptr;
    }
    GameObject& child = GameObjectUtility::CreateGameObjectWithComponents(settings.name, "Transform", nullptr);
    child.GetTransformPtr()->SetParent(gridObject.GetTransformPtr(), Transform::kLocalPositionStays);
    core::string error;
    Tilemap* tilemap = static_cast<Tilemap*>(GameObjectUtility::AddComponent(child, Tilemap::GetTypeStatic(), nullptr, &error));
    if (tilemap == nullptr)
    {
        TRELM_ERROR_OBJECT(gridObject.GetInstanceID(), "The tile map of '%s' is not written: %s",
            gridObject.GetName(), error.c_str());
        // The child already hangs below the grid here, so it is removed to leave the grid as it
        // was.
        GameObjectUtility::DestroyObjectFully(&child);
        return nullptr;
    }
    // Setting an asset runs its callbacks and every change sends messages; any of them may
    // destroy the tile map, so it is looked up again before each next step.
    const int32_t gridObjectID = gridObject.GetInstanceID();
    // Copied, together with the object's ID, so that the message can still be written if a
    // callback destroys the grid's object too.
    const core::string name = gridObject.GetName();
    const int32_t tilemapID = tilemap->GetInstanceID();
    // Tests the map by its ID and pointer without reading through the pointer, which may dangle by
    // now. It logs as well, so the caller only has to return.
    auto destroyed = [&]() {
        if (Object::StillExists(tilemapID, tilemap))
            return false;
        TRELM_ERROR_OBJECT(gridObjectID, "The tile map of '%s' is not written: it was destroyed while its tiles were set", name.c_str());
        return true;
    };
    for (const TileSettings& tile : settings.tiles)
    {
        tilemap->SetTileAsset(tile.cell, tile.assetID);
        // Checked between the two setters as well as after them, because the colour call would
        // otherwise run on a destroyed map.
        if (destroyed())
            return nullptr;
        tilemap->SetTileColor(tile.cell, tile.color);
        if (destroyed())
            return nullptr;
    }
    return tilemap;
}
