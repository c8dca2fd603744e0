// The tile map's records: sharing of colours, bounds, colouring and clearing with their
// messages, cell order, animation records, and the layout forwarded to the grid.
#include "Modules/Tilemap/Public/TilemapTestFixture.h"

#include "Modules/Grid/Public/Grid.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Profiler/ProfilerManager.h"

#include <utility>

namespace
{
typedef std::vector<std::pair<uint32_t, uint32_t>> IndexCounts;

// (index, count) of each tile's colour entry, in the order given.
IndexCounts ColourUse(Tilemap& tilemap, std::initializer_list<Vector3Int> cells)
{
    IndexCounts use;
    for (const Vector3Int& cell : cells)
    {
        const uint32_t index = TilemapTestAccess::TileAt(tilemap, cell).m_TileColorIndex;
        use.emplace_back(index, TilemapTestAccess::Colors(tilemap)[index].m_RefCount);
    }
    return use;
}

const Vector3Int kA(0, 0, 0), kB(1, 0, 0), kC(2, 0, 0);

// Three white tiles, two turned red, the third walked through blue, red and blue again.
TEST_F(TilemapTest, ColourEntriesAreSharedAndFreeOnesReused)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    for (const Vector3Int& cell : { kA, kB, kC })
        PlaceTile(tilemap, cell, asset, kWhite);
    EXPECT_EQ((IndexCounts{ { 0, 3 }, { 0, 3 }, { 0, 3 } }), ColourUse(tilemap, { kA, kB, kC }));

    tilemap.SetTileColor(kA, kRed);
    tilemap.SetTileColor(kB, kRed);
    EXPECT_EQ((IndexCounts{ { 1, 2 }, { 1, 2 }, { 0, 1 } }), ColourUse(tilemap, { kA, kB, kC }));

    tilemap.SetTileColor(kC, kBlue);
    EXPECT_EQ((IndexCounts{ { 1, 2 }, { 0, 1 } }), ColourUse(tilemap, { kA, kC }));
    EXPECT_EQ(kBlue.b, TilemapTestAccess::Colors(tilemap)[0].m_Data.b);

    tilemap.SetTileColor(kC, kRed);
    EXPECT_EQ(0u, TilemapTestAccess::Colors(tilemap)[0].m_RefCount);
    EXPECT_EQ(3u, TilemapTestAccess::Colors(tilemap)[1].m_RefCount);

    // The freed entry still holds blue and is revived in place.
    tilemap.SetTileColor(kC, kBlue);
    EXPECT_EQ((IndexCounts{ { 1, 2 }, { 0, 1 } }), ColourUse(tilemap, { kA, kC }));
    EXPECT_EQ(2u, TilemapTestAccess::Colors(tilemap).size());
}

// A tile whose data was cleared keeps its record; the next data must not release its old
// entries a second time (that would free an entry the other tiles still use).
TEST_F(TilemapTest, ClearedDataIsNotReleasedTwice)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    for (const Vector3Int& cell : { kA, kB, kC })
        PlaceTile(tilemap, cell, asset, kWhite);
    tilemap.ClearTileData(kA);
    const Tile& cleared = TilemapTestAccess::TileAt(tilemap, kA);
    EXPECT_EQ(TilemapIndex::kNone, cleared.m_TileColorIndex);
    EXPECT_EQ(TilemapIndex::kNone, cleared.m_TileMatrixIndex);
    EXPECT_EQ(0u, cleared.m_TileIndex);
    EXPECT_EQ(2u, TilemapTestAccess::Colors(tilemap)[0].m_RefCount);
    EXPECT_EQ(2u, tilemap.GetTileMatrixArray()[0].m_RefCount);

    TileData white;
    tilemap.ApplyTileData(kA, white);
    EXPECT_EQ((IndexCounts{ { 0, 3 }, { 0, 3 }, { 0, 3 } }), ColourUse(tilemap, { kA, kB, kC }));
    EXPECT_EQ(3u, tilemap.GetTileMatrixArray()[0].m_RefCount);
}

// Sprites never resolve here (this test program does not link the sprite class), so every tile has no sprite entry
// and counts as never having had data: each ApplyTileData takes matrix and colour again and
// sends no pre-change.
TEST_F(TilemapTest, ApplyTileDataOnATileWithoutSprite)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    PlaceTile(tilemap, kA, asset, kWhite);
    EXPECT_EQ((std::vector<std::string>{ "OnTilemapChanged 1", "kOnTilemapTileChanged (0,0,0) 0x10000" }), TakeReceived());

    TileData red;
    red.color = kRed;
    red.flags = kTileFlagAnimationFrame | 4;
    red.colliderType = 3;
    tilemap.ApplyTileData(kA, red);
    const Tile& tile = TilemapTestAccess::TileAt(tilemap, kA);
    EXPECT_EQ(TilemapIndex::kNone, tile.m_TileSpriteIndex);
    EXPECT_EQ(kRed.g, tilemap.GetTileColor(kA)->g);
    EXPECT_EQ(4, tile.m_TileFlags) << "flag 8 is never taken from the asset";
    EXPECT_EQ(3, tile.m_ColliderType);
    // White was released first, so red takes over its free entry.
    ASSERT_EQ(1u, tilemap.GetTileColorArray().size());
    EXPECT_EQ(1u, tilemap.GetTileColorArray()[0].m_RefCount);
    EXPECT_EQ((std::vector<std::string>{ "kOnTilemapTileChanged (0,0,0) 0x10000" }), TakeReceived());

    // The asset owns the colour: colouring leaves it alone and says nothing.
    red.flags = kTileFlagLockColor;
    tilemap.ApplyTileData(kA, red);
    TakeReceived();
    tilemap.SetTileColor(kA, kBlue);
    EXPECT_EQ(kRed.b, tilemap.GetTileColor(kA)->b);
    EXPECT_TRUE(TakeReceived().empty());
}

TEST_F(TilemapTest, SetTileColorSaysNothingWhenNothingChanges)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    PlaceTile(tilemap, kA, asset, kWhite);
    TakeReceived();

    tilemap.SetTileColor(kA, kWhite);
    tilemap.SetTileColor(Vector3Int(7, 7, 0), kRed);
    EXPECT_TRUE(TakeReceived().empty());
    EXPECT_EQ(1u, tilemap.GetTiles().size()) << "colouring an empty cell makes no tile";

    tilemap.SetTileColor(kA, kRed);
    EXPECT_EQ((std::vector<std::string>{ "kOnTilemapTilePreChange (0,0,0) 0x100000", "kOnTilemapTileChanged (0,0,0) 0x100000" }), TakeReceived());
}

TEST_F(TilemapTest, BoundsGrowUntilAllTilesAreCleared)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    EXPECT_EQ(Vector3Int(0, 0, 0), tilemap.GetOrigin());
    EXPECT_EQ(Vector3Int(0, 0, 1), tilemap.GetSize());

    const struct Step
    {
        Vector3Int cell;
        Vector3Int origin, size;
    } steps[] = {
        { Vector3Int(5, 5, 0), Vector3Int(0, 0, 0), Vector3Int(6, 6, 1) },
        { Vector3Int(-3, 2, 0), Vector3Int(-3, 0, 0), Vector3Int(9, 6, 1) },
    };
    for (const Step& step : steps)
    {
        PlaceTile(tilemap, step.cell, asset, kWhite);
        EXPECT_EQ(step.origin, tilemap.GetOrigin());
        EXPECT_EQ(step.size, tilemap.GetSize());
    }
    // A cell inside the bounds says nothing about them.
    TakeReceived();
    tilemap.GrowBounds(Vector3Int(1, 1, 0));
    EXPECT_TRUE(TakeReceived().empty());
    // Cells at the int32 limits do not wrap the size.
    tilemap.GrowBounds(Vector3Int(INT32_MAX, INT32_MIN, 0));
    EXPECT_EQ(INT32_MIN, tilemap.GetOrigin().y);
    EXPECT_LT(0, tilemap.GetSize().x);
    EXPECT_LT(0, tilemap.GetSize().y);

    TakeReceived();
    tilemap.ClearAllTiles();
    EXPECT_EQ((std::vector<std::string>{ "OnTilemapChanged 7" }), TakeReceived());
    EXPECT_EQ(Vector3Int(0, 0, 0), tilemap.GetOrigin());
    EXPECT_EQ(Vector3Int(0, 0, 1), tilemap.GetSize());
    EXPECT_TRUE(tilemap.GetTiles().empty());
    EXPECT_TRUE(tilemap.GetTileColorArray().empty());
    EXPECT_TRUE(tilemap.GetTileAssetArray().empty());
}

TEST_F(TilemapTest, TilesAreKeptInCellOrder)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    for (const Vector3Int& cell : { Vector3Int(0, 1, 0), Vector3Int(5, 0, 0), Vector3Int(5, 0, -1), Vector3Int(-2, 1, 0) })
        PlaceTile(tilemap, cell, asset, kWhite);
    std::vector<Vector3Int> order;
    for (const auto& entry : tilemap.GetTiles())
        order.push_back(entry.first);
    EXPECT_EQ((std::vector<Vector3Int>{ Vector3Int(5, 0, -1), Vector3Int(5, 0, 0), Vector3Int(-2, 1, 0), Vector3Int(0, 1, 0) }), order);
}

// A receiver of the tile messages destroys the tile map: the operation stops without touching it.
TEST_F(TilemapTest, ReceiverDestroyingTheTilemapIsSurvived)
{
    for (int step = 0; step < 4; ++step)
    {
        Tilemap& tilemap = MakeTilemap();
        Object& asset = MakeAsset();
        PlaceTile(tilemap, kA, asset, kWhite);
        const int32_t tilemapID = tilemap.GetInstanceID();
        TilemapMessageRecorder::s_OnMessage = [tilemapID](TilemapMessageRecorder&) {
            if (Object* target = Object::IDToPointer(tilemapID))
                GameObjectUtility::DestroyObjectFully(target);
        };
        TileData red;
        red.color = kRed;
        red.flags = kTileFlagLockColor;
        switch (step)
        {
        case 0: tilemap.SetTileColor(kA, kRed); break;
        case 1: tilemap.ClearTileData(kA); break;
        case 2: tilemap.ApplyTileData(kA, red); break;
        case 3: tilemap.ClearAllTiles(); break;
        }
        TilemapMessageRecorder::s_OnMessage = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(tilemapID)) << step;
    }
}

TEST_F(TilemapTest, AnimationRecordsComeAndGo)
{
    Tilemap& tilemap = MakeTilemap();
    TileAnimationData animation;
    animation.m_AnimatedSprites.push_back(PPtr<Sprite>(41));
    animation.m_AnimatedSprites.push_back(PPtr<Sprite>(42));
    animation.m_AnimationSpeed = 2.0f;
    animation.m_AnimationTimeOffset = 0.25f;
    tilemap.SetTileAnimationData(kB, std::move(animation));
    ASSERT_EQ(1u, tilemap.GetAnimatedTiles().size());
    const TileAnimationData& record = tilemap.GetAnimatedTiles().at(kB);
    EXPECT_EQ(2u, record.m_AnimatedSprites.size());
    EXPECT_EQ(0.25f, record.animationTime);
    EXPECT_EQ(TilemapIndex::kNone, record.currentFrame);
    EXPECT_TRUE(record.m_IsLooping);
    EXPECT_EQ((std::vector<std::string>{ "kOnTilemapTilePreChange (1,0,0) 0x40000", "kOnTilemapTileChanged (1,0,0) 0x40000" }), TakeReceived());

    // No sprites: the record goes, and only the pre-change is sent.
    tilemap.SetTileAnimationData(kB, TileAnimationData());
    EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
    EXPECT_EQ((std::vector<std::string>{ "kOnTilemapTilePreChange (1,0,0) 0x40000" }), TakeReceived());

    // A frame on a tile sets flag 8; an unresolved sprite takes no shared entry.
    Object& asset = MakeAsset();
    PlaceTile(tilemap, kA, asset, kWhite);
    tilemap.SetTileAnimationFrame(kA, 41);
    EXPECT_NE(0, TilemapTestAccess::TileAt(tilemap, kA).m_TileFlags & kTileFlagAnimationFrame);
    EXPECT_EQ(TilemapIndex::kNone, TilemapTestAccess::TileAt(tilemap, kA).animationSpriteIndex);
    EXPECT_TRUE(tilemap.GetAnimationFrameSprites().empty());
    TakeReceived();
    tilemap.SetTileAnimationFrame(kC, 41);
    EXPECT_TRUE(TakeReceived().empty()) << "no tile, nothing";
}

// A tile that stops showing its frame (its data cleared or applied again) no longer counts in
// the frame's sprite entry, so the entry is freed and taken again by the next frame.
TEST_F(TilemapTest, ATileThatLosesItsFrameReleasesTheFrameEntry)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    PlaceTile(tilemap, kA, asset, kWhite);
    PlaceTile(tilemap, kB, asset, kWhite);
    ASSERT_EQ(0u, TilemapTestAccess::ShowFrameEntry(tilemap, kA, 41));
    ASSERT_EQ(0u, TilemapTestAccess::ShowFrameEntry(tilemap, kB, 41));
    ASSERT_EQ(2u, tilemap.GetAnimationFrameSprites()[0].m_RefCount);

    tilemap.ClearTileData(kA);
    EXPECT_EQ(1u, tilemap.GetAnimationFrameSprites()[0].m_RefCount);
    EXPECT_EQ(TilemapIndex::kNone, TilemapTestAccess::TileAt(tilemap, kA).animationSpriteIndex);

    TileData red;
    red.color = kRed;
    tilemap.ApplyTileData(kB, red);
    EXPECT_EQ(0u, tilemap.GetAnimationFrameSprites()[0].m_RefCount);
    EXPECT_EQ(0, tilemap.GetAnimationFrameSprites()[0].m_Data.GetInstanceID());
    EXPECT_EQ(0, TilemapTestAccess::TileAt(tilemap, kB).m_TileFlags & kTileFlagAnimationFrame);

    EXPECT_EQ(0u, TilemapTestAccess::ShowFrameEntry(tilemap, kA, 42)) << "the freed entry is taken again";
    EXPECT_EQ(1u, tilemap.GetAnimationFrameSprites().size());
}

TEST_F(TilemapTest, LayoutComesFromTheGrid)
{
    Tilemap& tilemap = MakeTilemap();
    EXPECT_EQ(Vector3f(1, 1, 1), tilemap.GetCellSize());
    EXPECT_EQ(Vector3f(0, 0, 0), tilemap.CellToLocal(Vector3Int(3, 4, 0)));
    EXPECT_EQ(0, tilemap.GetCellShapeVertexCount());
    EXPECT_EQ(nullptr, tilemap.GetCellShapeVertices());
    {
        TestLogCapture log;
        tilemap.SetCellGap(Vector3f(0.1f, 0.1f, 0));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("SetCellGap failed on Tilemap as it is not attached to a Grid.", log.Messages()[0]);
        EXPECT_EQ(tilemap.GetInstanceID(), log.InstanceIDs()[0]);
        EXPECT_EQ(231, log.Lines()[0]);
    }

    // The grid counts once it is enabled and active.
    Grid& grid = *static_cast<Grid*>(GameObjectUtility::AddComponent(*tilemap.GetGameObjectPtr(), Grid::GetTypeStatic()));
    EXPECT_EQ(nullptr, tilemap.GetGrid());
    tilemap.GetGameObjectPtr()->Activate();
    EXPECT_EQ(&grid, tilemap.GetGrid());
    tilemap.SetCellSize(Vector3f(2, 3, 1));
    EXPECT_EQ(Vector3f(2, 3, 1), grid.GetCellSize());
    EXPECT_EQ(Vector3f(6, 12, 0), tilemap.CellToLocal(Vector3Int(3, 4, 0)));
    EXPECT_EQ(Vector3Int(3, 4, 0), tilemap.WorldToCell(Vector3f(6.5f, 12.5f, 0)));
    EXPECT_EQ(4, tilemap.GetCellShapeVertexCount());

    // A destroyed grid reads as none.
    GameObjectUtility::DestroyObjectFully(&grid);
    EXPECT_EQ(nullptr, tilemap.GetGrid());
    EXPECT_EQ(Vector3f(1, 1, 1), tilemap.GetCellSize());
}
}

namespace
{
TEST(TilemapRendererHooks, MarkersAndPropertyNamesExistAtStartUp)
{
    for (const char* name : { "TilemapRenderer.CameraBoundsJob", "TilemapRenderer.BuildChunkJob", "TilemapRenderer.DispatchJob", "TilemapRenderer.GeometryJob",
             "TilemapRenderer.Render", "TilemapRenderer.IndividualJob", "TilemapRenderer.ScheduleIndividual" })
    {
        ASSERT_NE(nullptr, GetProfilerManager());
        EXPECT_NE(nullptr, GetProfilerManager()->GetMarker(name)) << name;
    }
}
}
