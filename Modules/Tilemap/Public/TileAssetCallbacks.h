#pragma once
// The four calls a tile map makes to a tile's asset ("RefreshTile", "GetTileData",
// "GetTileAnimationData", "StartUp"). One process-wide set answers them: the script layer's
// (which invokes the asset's script methods) when installed; with none, no asset answers and
// every call returns false.
//
// Each call may re-enter or destroy the tile map and anything else: the tile map re-checks
// itself and its records after every one.

#include "Runtime/Math/Vector3Int.h"

#include <cstdint>

class GameObject;
class Tilemap;
struct TileAnimationData;
struct TileData;

class TileAssetCallbacks
{
public:
    // Asks the tile map (through RefreshTileAsset) for the cells the asset's tile affects.
    virtual bool RefreshTile(const Vector3Int& position, int32_t assetID, Tilemap& tilemap) = 0;
    // Fills data (preset to the TileData defaults); false: the asset gives no data.
    virtual bool GetTileData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileData& data) = 0;
    // Fills animation (preset to no sprites, speed 1, offset 0); false: no animation.
    virtual bool GetTileAnimationData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileAnimationData& animation) = 0;
    // After the tile's object was created; tileObject is null when none was.
    virtual bool StartUp(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, GameObject* tileObject) = 0;

protected:
    ~TileAssetCallbacks() {}
};

// The installed set, or null.
TileAssetCallbacks* GetTileAssetCallbacks();
void SetTileAssetCallbacks(TileAssetCallbacks* callbacks);
