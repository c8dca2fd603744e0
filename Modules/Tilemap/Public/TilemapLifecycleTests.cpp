// The tile map's life cycle: finding its grid, load messages, deferred tile objects and the
// region-limited animation clock, and the module's start-up work.
#include "Modules/Tilemap/Public/TilemapTestFixture.h"

#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/Tilemap/TilemapScripting.h"
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
typedef std::vector<std::string> Log;

// Builds one node of a test hierarchy. Only a root's ID is added to the made list; a child hangs
// under its parent. The grid's enabled state is set before activation, and gridEnabled has no
// effect when withGrid is false.
GameObject& MakeChild(GameObject* parent, bool withGrid, bool gridEnabled, std::vector<int32_t>& made)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic()));
    if (parent != nullptr)
        transform.SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
    else
        made.push_back(gameObject.GetInstanceID());
    if (withGrid)
    {
        Grid& grid = *static_cast<Grid*>(GameObjectUtility::AddComponent(gameObject, Grid::GetTypeStatic()));
        grid.SetEnabled(gridEnabled);
    }
    gameObject.Activate();
    return gameObject;
}

// Null when the object carries no grid.
Grid* GridOf(GameObject& gameObject) { return static_cast<Grid*>(gameObject.FindComponentByTypeIndex(Grid::GetTypeStatic())); }

// The recorder sits on the same game object as the tile map, so the messages sent there end up in
// the log that TakeReceived empties.
Tilemap& AddTilemap(GameObject& gameObject)
{
    Tilemap& tilemap = *static_cast<Tilemap*>(GameObjectUtility::AddComponent(gameObject, Tilemap::GetTypeStatic()));
    GameObjectUtility::AddComponent(gameObject, TilemapMessageRecorder::GetTypeStatic());
    return tilemap;
}

TEST_F(TilemapTest, GridSearchSkipsDisabledGrids)
{
    // Root has an enabled grid, middle a disabled one and leaf none, so the leaf's search must
    // climb two levels.
    GameObject& root = MakeChild(nullptr, true, true, m_Made);
    GameObject& middle = MakeChild(&root, true, false, m_Made);
    GameObject& leaf = MakeChild(&middle, false, false, m_Made);
    Tilemap& tilemap = AddTilemap(leaf);
    EXPECT_EQ(GridOf(root), tilemap.GetGrid());

    // A grid of its own object wins; enabling it re-evaluates with mask 4.
    GameObject& own = MakeChild(&root, true, true, m_Made);
    Tilemap& ownTilemap = AddTilemap(own);
    EXPECT_EQ(GridOf(own), ownTilemap.GetGrid());

    // Enabling the middle grid moves the leaf to it; the root's cell size reaches the tile map
    // as mask 4 even though its grid stays.
    GridOf(middle)->SetEnabled(true);
    EXPECT_EQ(GridOf(middle), tilemap.GetGrid());
    // Drops the messages caused by enabling the grid, so the log that follows holds only those of
    // the cell size change.
    TakeReceived();
    GridOf(middle)->SetCellSize(Vector3f(2, 2, 1));
    Log received = TakeReceived();
    ASSERT_FALSE(received.empty());
    // More than one message is allowed, but each must be the grid re-evaluation; a load or bounds
    // message here would fail the test.
    for (const std::string& message : received)
        EXPECT_EQ("OnTilemapChanged 4", message);
    EXPECT_EQ(GridOf(middle), tilemap.GetGrid());
    EXPECT_EQ(Vector3f(2, 2, 1), tilemap.GetCellSize());

    // Re-parenting an active tile map re-finds its grid.
    leaf.GetTransformPtr()->SetParent(own.GetTransformPtr(), Transform::kLocalPositionStays);
    // The nearest grid is now the new parent's. The root's would also be reachable, but is further
    // up.
    EXPECT_EQ(GridOf(own), tilemap.GetGrid());
}

TEST_F(TilemapTest, LoadModesAndDeferredTileObjects)
{
    // Each row gives the mode, whether the load message is expected and whether tile objects
    // become pending. Mode 8 does neither, since it only looks up the grid, and 1 | 16 does both.
    const struct Row
    {
        int mode;
        bool loadedMessage, pending;
    } rows[] = { { 0, true, false }, { 16, true, false }, { 1, false, true }, { 4, false, true }, { 8, false, false }, { 1 | 16, true, true } };
    for (const Row& row : rows)
    {
        Tilemap& tilemap = MakeTilemap();
        // A new tile map may already be pending and may have sent messages. Both are reset so that
        // the checks see the effect of this one AwakeFromLoad call.
        tilemap.SetInstantiationPending(false);
        TakeReceived();
        tilemap.AwakeFromLoad(row.mode);
        bool loaded = false;
        // Other messages may come along, for example from setting the grid, so the loop only asks
        // whether the load message is among them.
        for (const std::string& message : TakeReceived())
            loaded |= message == "OnTilemapChanged 2";
        EXPECT_EQ(row.loadedMessage, loaded) << row.mode;
        EXPECT_EQ(row.pending, tilemap.GetInstantiationPending()) << row.mode;
    }

    // Tile objects of a loaded map come at the first update.
    Tilemap& tilemap = MakeTilemap();
    GameObject& prefab = *CreateObjectFromCode<GameObject>();
    m_Made.push_back(prefab.GetInstanceID());
    GameObjectUtility::AddComponent(prefab, Transform::GetTypeStatic());
    Object& asset = MakeAsset();
    TilemapTestAccess::InsertTile(tilemap, Vector3Int(1, 1, 0), asset);
    TileData data;
    data.gameObject = PPtr<GameObject>(&prefab);
    // Mode 1 makes the map pending, so applying the data stores the prefab without cloning it. The
    // object ID stays 0 until Update runs the deferred pass.
    tilemap.AwakeFromLoad(1);
    tilemap.ApplyTileData(Vector3Int(1, 1, 0), data);
    EXPECT_EQ(0, tilemap.GetTiles().begin()->second.instantiatedObjectID);
    tilemap.Update();
    EXPECT_NE(nullptr, Object::IDToPointer(tilemap.GetTiles().begin()->second.instantiatedObjectID));
    EXPECT_FALSE(tilemap.GetInstantiationPending());
}

// A load frees the frame sprites: no tile may keep naming an entry of the freed array.
TEST_F(TilemapTest, ALoadLeavesNoTileShowingAFrame)
{
    Tilemap& tilemap = MakeTilemap();
    Object& asset = MakeAsset();
    PlaceTile(tilemap, Vector3Int(1, 0, 0), asset, kWhite);
    PlaceTile(tilemap, Vector3Int(2, 0, 0), asset, kWhite);
    // Two tiles with different sprites give two entries, so the load has more than one tile to
    // reset.
    TilemapTestAccess::ShowFrameEntry(tilemap, Vector3Int(1, 0, 0), 41);
    TilemapTestAccess::ShowFrameEntry(tilemap, Vector3Int(2, 0, 0), 42);
    tilemap.AwakeFromLoad(1);
    EXPECT_TRUE(tilemap.GetAnimationFrameSprites().empty());
    for (const auto& entry : tilemap.GetTiles())
    {
        EXPECT_EQ(0, entry.second.m_TileFlags & kTileFlagAnimationFrame);
        EXPECT_EQ(TilemapIndex::kNone, entry.second.animationSpriteIndex);
    }
    // The array starts again from nothing: the next sprite gets entry 0, used by one tile. An
    // index left over from before the load would now name this entry without being counted.
    EXPECT_EQ(0u, TilemapTestAccess::ShowFrameEntry(tilemap, Vector3Int(2, 0, 0), 43));
    EXPECT_EQ(1u, tilemap.GetAnimationFrameSprites()[0].m_RefCount);
}

// 4 sprites, speed 1, offset 0, frame rate 10, created at 0.35 (last update time 0).
TEST_F(TilemapTest, AnimationAdvancesInItsRegionsOnly)
{
    // In order: present time, scaled delta, unscaled delta and time scale.
    const Tilemap::AnimationClock kFrame{ 0.0, 0.016f, 0.016f, 1.0f };
    // At 0.35 the frame is 0.35 * 10 = 3.5, cut to 3. At 0.42 it is 4.2, cut to 4: looping wraps
    // this to 0 with 0.42 - 0.4 = 0.02 left, while the non-looping one is already on its last
    // sprite and keeps 3 and 0.35. In the third row the clock doesn't move, so the record is left
    // alone.
    const struct Row
    {
        const char* what;
        bool looping;
        double secondTime;
        float timeScale;
        uint32_t frameAt035, frameLater;
        float timeLater;
    } rows[] = {
        { "looping wraps", true, 0.42, 1.0f, 3, 0, 0.02f },
        { "not looping stays", false, 0.42, 1.0f, 3, 3, 0.35f },
        { "time scale 0, clock still", true, 0.35, 0.0f, 3, 3, 0.35f },
    };
    for (const Row& row : rows)
    {
        Tilemap& tilemap = MakeTilemap();
        TilemapTestAccess::FrameRate(tilemap) = 10.0f;
        Object& asset = MakeAsset();
        PlaceTile(tilemap, Vector3Int(2, 0, 0), asset, kWhite);
        TileAnimationData animation;
        for (int32_t sprite : { 11, 12, 13, 14 })
            animation.m_AnimatedSprites.push_back(PPtr<Sprite>(sprite));
        animation.m_AnimationSpeed = 1.0f;
        tilemap.SetTileAnimationData(Vector3Int(2, 0, 0), std::move(animation));
        // The looping flag is written straight into the stored record, which the accessor hands
        // out as const.
        const_cast<TileAnimationData&>(tilemap.GetAnimatedTiles().begin()->second).m_IsLooping = row.looping;
        // Looks the record up on each use, so no reference is held across the calls that change
        // the map.
        auto record = [&tilemap]() -> const TileAnimationData& { return tilemap.GetAnimatedTiles().begin()->second; };

        // Without a region nothing advances; the regions serve one update.
        Tilemap::AnimationClock clock = kFrame;
        clock.now = 0.35;
        // The record's last update time must stay untouched as well: the next call, with the same
        // clock, still counts the full 0.35 seconds.
        tilemap.AnimateTilesAt(clock);
        EXPECT_EQ(TilemapIndex::kNone, record().currentFrame) << row.what;

        // The region covers the tile's cell, (2,0,0). AnimateTilesAt doesn't use regions up, so
        // this one also serves the second call below.
        tilemap.AddAnimationRegion({ 0, 0, 3, 0 });
        tilemap.AnimateTilesAt(clock);
        EXPECT_EQ(row.frameAt035, record().currentFrame) << row.what;
        EXPECT_FLOAT_EQ(0.35f, record().animationTime) << row.what;
        EXPECT_NE(0, TilemapTestAccess::TileAt(tilemap, Vector3Int(2, 0, 0)).m_TileFlags & kTileFlagAnimationFrame);

        clock.now = row.secondTime;
        clock.timeScale = row.timeScale;
        // A paused game: scaled time stands still, but the unscaled delta of 0.016 still makes
        // this a step. The visit therefore reaches the record and is stopped there, because no
        // time has passed since its last update.
        if (row.timeScale == 0.0f)
            clock.deltaTime = 0.0f;
        tilemap.AnimateTilesAt(clock);
        EXPECT_EQ(row.frameLater, record().currentFrame) << row.what;
        // Folding the time back by whole periods leaves a rounding error, so an exact comparison
        // would be too strict.
        EXPECT_NEAR(row.timeLater, record().animationTime, 1e-5f) << row.what;

        // Update clears the regions at its end, whether or not a frame changed.
        tilemap.Update();
        EXPECT_EQ(0u, tilemap.GetAnimationRegionCount());
    }
}
}

// The "Tilemap" module's initialise callback installs the script asset callbacks and its clean-up
// takes them out, each acting once however often the lists run; a set installed since stays.
TEST(TilemapModuleTests, TheModuleInstallsTheScriptAssetCallbacksWhileInitialised)
{
    // A set that refuses every request; only its address matters to this test.
    struct NoAssets : TileAssetCallbacks
    {
        bool RefreshTile(const Vector3Int&, int32_t, Tilemap&) override { return false; }
        bool GetTileData(const Vector3Int&, int32_t, Tilemap&, TileData&) override { return false; }
        bool GetTileAnimationData(const Vector3Int&, int32_t, Tilemap&, TileAnimationData&) override { return false; }
        bool StartUp(const Vector3Int&, int32_t, Tilemap&, GameObject*) override { return false; }
    } other;
    // The table holds this module alone, so running the registry's lists runs no other module's
    // work.
    const ModuleDescriptor* const table[] = { &kTilemapModule };
    RuntimeCallbackRegistry registry;
    ASSERT_TRUE(RegisterLinkedModules(registry, table));
    ASSERT_EQ(nullptr, GetTileAssetCallbacks());
    // The second round shows that a clean-up leaves the module ready to be initialised again.
    for (int run = 0; run < 2; ++run)
    {
        registry.moduleInitialize.Invoke();
        EXPECT_TRUE(IsLinkedModuleInitialized("Tilemap"));
        EXPECT_EQ(&TilemapScripting::Get(), GetTileAssetCallbacks());
        registry.moduleCleanup.Invoke();
        EXPECT_EQ(nullptr, GetTileAssetCallbacks());
    }
    registry.moduleInitialize.Invoke();
    // Replaces the module's own set after initialisation. Clean-up must then see that the
    // installed set isn't its own and leave it in place.
    SetTileAssetCallbacks(&other);
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(&other, GetTileAssetCallbacks());
    // The pointer is global and the set is a local of this test, so it must be taken out before
    // the test returns.
    SetTileAssetCallbacks(nullptr);
}
