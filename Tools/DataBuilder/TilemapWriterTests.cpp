// The tile-map writer: refused settings, an asset callback that destroys the map, and the
// board's checkerboard written into a scene file read back by the player's reader.
#include "Tools/DataBuilder/TilemapWriter.h"

#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const ColorRGBAf kLight(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kDark(0.2f, 0.2f, 0.3f, 1.0f);

// A 3 x 4 checkerboard of one asset.
TilemapSettings Checkerboard(int32_t assetID)
{
    TilemapSettings settings;
    settings.name = "Tiles";
    // Row by row, so the tile at (x, y) has index y * 3 + x; the tests below rely on that to pick
    // out single tiles.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            settings.tiles.push_back(TileSettings{ Vector3Int(x, y, 0), assetID, (x + y) % 2 == 0 ? kLight : kDark });
    return settings;
}

// Destroys the tile map's game object from the first "RefreshTile".
struct DestroyingAssets : TileAssetCallbacks
{
    // Destroys the map while the map's own SetTileAsset is still running. The reference is dead
    // afterwards and is not touched again.
    bool RefreshTile(const Vector3Int&, int32_t, Tilemap& tilemap) override
    {
        GameObjectUtility::DestroyObjectFully(tilemap.GetGameObjectPtr());
        return true;
    }
    bool GetTileData(const Vector3Int&, int32_t, Tilemap&, TileData&) override { return false; }
    bool GetTileAnimationData(const Vector3Int&, int32_t, Tilemap&, TileAnimationData&) override { return false; }
    bool StartUp(const Vector3Int&, int32_t, Tilemap&, GameObject*) override { return true; }
};
} // namespace

// Each row breaks a valid checkerboard in one place and expects the same reason from the check
// itself and from the log line of AddTilemap.
TEST(TilemapWriterTests, RefusedSettingsAddNothing)
{
    GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
    GameObject& asset = GameObjectUtility::CreateGameObjectWithComponents("Cell", nullptr);
    TilemapSettings missing = Checkerboard(asset.GetInstanceID());
    // Index 4 is 1 * 3 + 1, the cell (1, 1, 0) named in the expected text.
    missing.tiles[4].assetID = 0;
    TilemapSettings twice = Checkerboard(asset.GetInstanceID());
    // Index 5 was (2, 1, 0) and now repeats (0, 0, 0). The first tile passes and the sixth is
    // refused.
    twice.tiles[5].cell = twice.tiles[0].cell;
    const struct
    {
        TilemapSettings settings;
        const char* reason;
    } rows[] = {
        { missing, "the tile at (1, 1, 0) names no existing asset" },
        { twice, "the cell (0, 0, 0) is given twice" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.reason, std::string(CheckTilemapSettings(row.settings).c_str()));
        // Opened after the direct check, so the single message counted below comes from
        // AddTilemap.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddTilemap(board, row.settings));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The tile map of 'Board' is not written: ") + row.reason, log.Messages()[0]);
    }
    // No child after both refusals: the settings were turned down before anything was created.
    EXPECT_EQ(0, board.GetTransformPtr()->GetChildrenCount());
    GameObjectUtility::DestroyObjectFully(&board);
    GameObjectUtility::DestroyObjectFully(&asset);
}

// The first tile's refresh destroys the map, so AddTilemap has to notice this, stop and return
// null although the settings were valid.
TEST(TilemapWriterTests, AnAssetCallbackThatDestroysTheMapEndsTheWriteWithAnError)
{
    GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
    GameObject& asset = GameObjectUtility::CreateGameObjectWithComponents("Cell", nullptr);
    DestroyingAssets destroying;
    // The callbacks are installed globally and point at a local object, so they are taken out
    // again below before that object goes out of scope.
    SetTileAssetCallbacks(&destroying);
    {
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddTilemap(board, Checkerboard(asset.GetInstanceID())));
        // Exactly one message: the loop ended at the first tile instead of reporting for each of
        // the twelve.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The tile map of 'Board' is not written: it was destroyed while its tiles were set"), log.Messages()[0]);
    }
    SetTileAssetCallbacks(nullptr);
    EXPECT_EQ(0, board.GetTransformPtr()->GetChildrenCount());
    GameObjectUtility::DestroyObjectFully(&board);
    GameObjectUtility::DestroyObjectFully(&asset);
}

// Takes the map through the whole path: filled in memory, written to bytes, then read into a fresh
// Tilemap that never saw the settings.
TEST(TilemapWriterTests, TheBoardCheckerboardReadsBackFromItsSceneFile)
{
    GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
    GameObject& asset = GameObjectUtility::CreateGameObjectWithComponents("Cell", nullptr);
    Tilemap* tilemap = AddTilemap(board, Checkerboard(asset.GetInstanceID()));
    ASSERT_NE(nullptr, tilemap);
    GameObject& tiles = *tilemap->GetGameObjectPtr();
    EXPECT_EQ(board.GetTransformPtr(), tiles.GetTransformPtr()->GetParent());

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // Gives the objects and their components a place in the level before writing, so that
    // references between them can be turned into file references. Walking the components by index
    // also covers those the test does not name.
    for (GameObject* gameObject : { &board, &tiles, &asset })
    {
        remapper.Assign(gameObject->GetInstanceID(), level);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            remapper.Assign(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    }
    SerializedFileWriter writer("/data/Data");
    int32_t tilemapFileID = 0;
    {
        // The scope covers the AddObject calls, in which the objects are serialized, and ends
        // before the file is put together.
        WriteReferenceScope scope(remapper, level, writer);
        writer.AddObject(board);
        writer.AddObject(*board.GetTransformPtr());
        writer.AddObject(tiles);
        writer.AddObject(*tiles.GetTransformPtr());
        // The returned ID is the map's key inside the file; ReadObject needs it below.
        tilemapFileID = writer.AddObject(*tilemap);
        writer.AddObject(asset);
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // The child goes with the board, so the map checked below can owe its contents only to the
    // bytes.
    GameObjectUtility::DestroyObjectFully(&board);

    // Opened before the file is, so that a complaint from opening it counts as well as one from
    // reading the object.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    Tilemap& read = *CreateObjectFromCode<Tilemap>();
    const TypeTree* tree = nullptr;
    bool withTypeTree = true;
    file->ReadObject(tilemapFileID, 0, false, &tree, &withTypeTree, read);
    // 3 columns by 4 rows give 12 tiles; the size has 1 in z because all cells lie in layer 0.
    ASSERT_EQ(12u, read.GetTiles().size());
    EXPECT_EQ(Vector3Int(3, 4, 1), read.GetSize());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const ColorRGBAf* color = read.GetTileColor(Vector3Int(x, y, 0));
            ASSERT_NE(nullptr, color) << x << "," << y;
            // Exact comparison is fine here: the floats are stored and read back, not computed
            // again.
            EXPECT_EQ((x + y) % 2 == 0 ? kLight.b : kDark.b, color->b) << x << "," << y;
        }
    // The twelve tiles share one entry for their common asset, and its reference count records how
    // many use it.
    ASSERT_EQ(1u, read.GetTileAssetArray().size());
    EXPECT_EQ(12u, read.GetTileAssetArray()[0].m_RefCount);
    ExpectNothingLogged(log);
    Object::DestroyObject(&read);
    GameObjectUtility::DestroyObjectFully(&asset);
}
