// The tile map's four internal calls, resolved by their full signatures as script code resolves
// them: a board coloured as a checkerboard and cleared, and the null-reference refusal.
#include "Player/Export/Tilemap/TilemapExport.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
// These types must mirror the parameter lists of the bound functions. Resolve gets just a type and
// a string, so the compiler cannot notice a difference.
typedef void SetTileAssetInjected(Tarnix::Object*, const Vector3Int*, Tarnix::Object*);
typedef void RefreshTileInjected(Tarnix::Object*, const Vector3Int*);
typedef void SetColorInjected(Tarnix::Object*, const Vector3Int*, const ColorRGBAf*);
typedef void ClearAllTilesCall(Tarnix::Object*);
const char* const kSetTileAsset = "TrelmEngine.Tilemaps.Tilemap::SetTileAsset_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Object)";
const char* const kRefreshTile = "TrelmEngine.Tilemaps.Tilemap::RefreshTile_Injected(TrelmEngine.Vector3Int&)";
const char* const kSetColor = "TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)";
const char* const kClearAllTiles = "TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()";

struct TilemapExportTests : ExportTest::Fixture
{
    // The cast holds because the component is added with Tilemap's own type.
    Tilemap& NewTilemap()
    {
        GameObject& board = NewGameObject("Board");
        return *static_cast<Tilemap*>(GameObjectUtility::AddComponent(board, Tilemap::GetTypeStatic()));
    }
};
} // namespace

TEST_F(TilemapExportTests, BoardIsColouredAsACheckerboardAndCleared)
{
    auto setTileAsset = Resolve<SetTileAssetInjected>(kSetTileAsset);
    auto refreshTile = Resolve<RefreshTileInjected>(kRefreshTile);
    auto setColor = Resolve<SetColorInjected>(kSetColor);
    auto clearAllTiles = Resolve<ClearAllTilesCall>(kClearAllTiles);
    // Stop here if a signature was not found, since calling through a null pointer would end the
    // whole test run.
    ASSERT_NE(nullptr, setTileAsset);
    ASSERT_NE(nullptr, refreshTile);
    ASSERT_NE(nullptr, setColor);
    ASSERT_NE(nullptr, clearAllTiles);

    Tilemap& tilemap = NewTilemap();
    Tarnix::Object* self = WrapperOf(&tilemap);
    Tarnix::Object* asset = WrapperOf(&NewGameObject("Cell"));
    const ColorRGBAf light(0.9f, 0.9f, 0.9f, 1.0f), dark(0.2f, 0.2f, 0.3f, 1.0f);
    // Even sums are light and odd sums dark: (0,0) is light, (1,0) is dark, and (2,3) with sum 5
    // is dark.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const Vector3Int cell(x, y, 0);
            setTileAsset(self, &cell, asset);
            // The colour goes on after the asset, because fetching a cell's tile data again would
            // wipe it, as the refresh below shows.
            setColor(self, &cell, (x + y) % 2 == 0 ? &light : &dark);
        }
    // No asset class answers here, so a refresh clears a cell's data: colour and all.
    const Vector3Int refreshed(2, 3, 0);
    refreshTile(self, &refreshed);
    EXPECT_EQ(nullptr, tilemap.GetTileColor(refreshed));
    // Cell (2,3) gets its dark colour back, so the loop below can expect the pattern in every
    // cell.
    setColor(self, &refreshed, &dark);
    ASSERT_EQ(12u, tilemap.GetTiles().size());
    // x runs 0 to 2 and y 0 to 3 in the single layer z 0, which gives 3 x 4 x 1.
    EXPECT_EQ(Vector3Int(3, 4, 1), tilemap.GetSize());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const ColorRGBAf* color = tilemap.GetTileColor(Vector3Int(x, y, 0));
            ASSERT_NE(nullptr, color);
            // Red alone tells the two colours apart, 0.9 against 0.2.
            EXPECT_EQ((x + y) % 2 == 0 ? light.r : dark.r, color->r) << x << "," << y;
        }
    // Twelve coloured cells need just two entries, as equal colours share one.
    EXPECT_EQ(2u, tilemap.GetTileColorArray().size()) << "the two colours are shared";

    // A null asset removes the tile.
    const Vector3Int corner(0, 0, 0);
    setTileAsset(self, &corner, nullptr);
    EXPECT_EQ(11u, tilemap.GetTiles().size());

    clearAllTiles(self);
    EXPECT_TRUE(tilemap.GetTiles().empty());
    // An empty map keeps a depth of 1, so its size is not zero on every axis.
    EXPECT_EQ(Vector3Int(0, 0, 1), tilemap.GetSize());
}

TEST_F(TilemapExportTests, ANullOrDestroyedTilemapRaises)
{
    Tilemap& tilemap = NewTilemap();
    // The wrapper is taken while the map is alive. After the destruction it stands for a reference
    // that script code still holds, and the native reference must not be used again.
    Tarnix::Object* wrapper = WrapperOf(&tilemap);
    GameObjectUtility::DestroyObjectFully(&tilemap.GetGameObject());
    auto setTileAsset = Resolve<SetTileAssetInjected>(kSetTileAsset);
    auto refreshTile = Resolve<RefreshTileInjected>(kRefreshTile);
    auto setColor = Resolve<SetColorInjected>(kSetColor);
    auto clearAllTiles = Resolve<ClearAllTilesCall>(kClearAllTiles);
    // Two cases go through the same calls: a wrapper whose native map is gone, and no wrapper at
    // all.
    for (Tarnix::Object* self : { wrapper, static_cast<Tarnix::Object*>(nullptr) })
    {
        // The arguments' addresses are null: each call must refuse before it reads them.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setTileAsset(self, nullptr, nullptr); }));
        // The expected text ends after the colon and space, as this exception carries no message
        // of its own.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { refreshTile(self, nullptr); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setColor(self, nullptr, nullptr); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { clearAllTiles(self); }));
    }
}
