#pragma once
// The tile-map tests' fixture: a tile map on a game object with a message recorder, stand-in
// tile assets (plain game objects: a tile asset is only compared by instance ID here), and
// direct record insertion standing for the asset-setting path.

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Modules/Tilemap/Public/TilemapMarshalling.h"
#include "Modules/Tilemap/Public/TilemapTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameObject;

// Reaches the records the way the asset-setting path does, and corrupts them for load tests.
struct TilemapTestAccess
{
    // A record for asset at position, as a fresh set makes it (no data yet).
    static void InsertTile(Tilemap& tilemap, const Vector3Int& position, Object& asset);
    static Tile& TileAt(Tilemap& tilemap, const Vector3Int& position) { return tilemap.m_Tiles.at(position); }
    static Tilemap::SharedArray<ColorRGBAf>& Colors(Tilemap& tilemap) { return tilemap.m_TileColorArray; }
    static Tilemap::SharedArray<PPtr<Object>>& Assets(Tilemap& tilemap) { return tilemap.m_TileAssetArray; }
    static float& FrameRate(Tilemap& tilemap) { return tilemap.m_AnimationFrameRate; }
    // Shows a frame sprite entry at position as SetTileAnimationFrame does for a sprite that
    // resolves (none can here: this test program does not link the sprite class): the entry's index.
    static uint32_t ShowFrameEntry(Tilemap& tilemap, const Vector3Int& position, int32_t spriteID);
};

class TilemapTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A tile map (with transform and recorder) on a new root game object.
    Tilemap& MakeTilemap();
    // An object standing for a tile asset.
    Object& MakeAsset();
    // A tile of asset at position that took data of colour color.
    void PlaceTile(Tilemap& tilemap, const Vector3Int& position, Object& asset, const ColorRGBAf& color);
    // Messages received since the last call.
    std::vector<std::string> TakeReceived();

    std::vector<int32_t> m_Made;
};

inline const ColorRGBAf kWhite(1, 1, 1, 1);
inline const ColorRGBAf kRed(1, 0, 0, 1);
inline const ColorRGBAf kBlue(0, 0, 1, 1);
