#pragma once
// TilemapScripting: the tile map's asset callbacks over script tile assets. An asset is a
// script-data object (a native MonoBehaviour) whose class derives from the script class
// TileBase; each callback invokes its script method of that name with the cell, the ITilemap
// instance pointed at the tile map, and the record to fill. "RefreshTile" counts TileBase's own
// method; the other three answer only when the asset's class overrides them below TileBase.
//
// An asset that does not resolve, is no MonoBehaviour or has no script object is answered with
// false and no script runs. A script exception is logged with the asset as context ("Error
// running GetTileData for new Tile" and the like) and answered with false. The ITilemap
// instance is one for the process; a call points it at its tile map, and a nested call points it
// back at the outer call's map when it returns, so a callback of map A that reached map B's
// callbacks goes on with A's. Main thread only.

#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class TilemapScripting : public TileAssetCallbacks
{
public:
    // The one set the module installs.
    static TilemapScripting& Get();

    bool RefreshTile(const Vector3Int& position, int32_t assetID, Tilemap& tilemap) override;
    bool GetTileData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileData& data) override;
    bool GetTileAnimationData(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, TileAnimationData& animation) override;
    bool StartUp(const Vector3Int& position, int32_t assetID, Tilemap& tilemap, GameObject* tileObject) override;

    // The ITilemap instance (made by ITilemap.CreateInstance once, then kept), pointed at the
    // tile map's wrapper; null when it cannot be made.
    static ScriptingObjectPtr GetITilemap(Tilemap& tilemap);
    // Forgets the instance; the next call makes a new one. Before the script classes go.
    static void ClearITilemapCache();

private:
    TilemapScripting() = default;
};
