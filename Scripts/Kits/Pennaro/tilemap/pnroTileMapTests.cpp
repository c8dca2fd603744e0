// The tile map's build: defaults, layer settings made on first use, layers kept by hash across
// edits of the settings, prefab slots sized to the collection, what forces a rebuild of every
// chunk, edit mode, waking, and the render-data tree (names, depths, loop orders, objects of
// emptied chunks, active states kept); and that a build, the map's end and its scene's unload
// leave no engine object behind, also when a script destroys the map in the middle of a build.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroColorChannel.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroTileMapTest
{
using namespace Pennaro;
using PennaroTest::Text;
using Tarnix::Collector;

class pnroTileMapTests : public TileMapFixture
{
protected:
    void SetUp() override
    {
        TileMapFixture::SetUp();
        // Tests that need another number of sprites call NewSheet again before NewMap, which takes
        // the sheet that is current.
        NewSheet(4);
    }
    static int32_t VertexCount(pnroTileChunk* chunk) { return chunk->renderMesh->GetVertexCount(); }
};

// Eight stored bytes (the size and the chunk size) that would ask for a 17 GB chunk list: one
// error naming the map, under a 1 GiB heap, and no build.
TEST_F(pnroTileMapTests, AStoredGridPastTheBoundsIsNotBuilt)
{
    // Declared first, so the cap covers the map's creation and both builds.
    PennaroTest::HeapCap cap;
    pnroTileMap* map = NewMap("level");
    // 46340 squared is 2147395600, just under the int32 maximum of 2147483647. The product is
    // therefore still positive in 32 bits, and only a real bounds check can refuse it.
    map->width = map->height = 46340;
    map->partitionSizeX = map->partitionSizeY = 1;
    map->Build();
    EXPECT_EQ(nullptr, map->get_layers());
    EXPECT_EQ((std::vector<std::string>{"pnroTileMap level: 46340 x 46340 chunks of 1 x 1 tiles are 2147395600 cells, more than the "
                                        "1048576 a layer holds; the map is not built"}),
              Errors());

    // A held layer whose stored chunk size no longer matches its chunks.
    map->width = map->height = 64;
    // These sizes are valid and give 2 x 2 chunks, so the build makes a layer whose stored chunk
    // width can then be spoiled. The map's own fields stay good, which shows that the layer's
    // values are checked too: 46340 x 32 is 1482880.
    map->partitionSizeX = map->partitionSizeY = 32;
    map->Build();
    ASSERT_EQ(1, map->get_layers()->Count());
    (*map->get_layers())[0]->chunkWidth = 46340;
    map->Build(kBuildForce);
    // Errors() keeps the message of the first part, so the new one is the second.
    ASSERT_EQ(2u, Errors().size());
    EXPECT_EQ("pnroTileMap level: a chunk of 46340 x 32 tiles is 1482880 cells, more than the 16384 one chunk mesh can index; the map is not built",
              Errors()[1]);
}

TEST_F(pnroTileMapTests, DefaultsAndTheFirstLayerSetting)
{
    pnroTileMap* map = NewMap("map");
    EXPECT_EQ(128, map->width);
    EXPECT_EQ(128, map->height);
    EXPECT_EQ(32, map->partitionSizeX);
    EXPECT_EQ(32, map->partitionSizeY);
    EXPECT_EQ(nullptr, map->get_layers());
    EXPECT_EQ(-1, map->GetTile(0, 0, 0)) << "no layer list before the first build";
    // With no layer list yet, this write has to be dropped without a failure.
    map->SetTile(0, 0, 0, 1);

    map->Build();
    ASSERT_EQ(1, map->get_layers()->Count());
    pnroTileLayer* layer = (*map->get_layers())[0];
    // 128 tiles in chunks of 32 make 4 columns and 4 rows.
    EXPECT_EQ(4, layer->numColumns);
    EXPECT_EQ(4, layer->numRows);
    ASSERT_NE(nullptr, map->get_colorChannel());
    EXPECT_EQ(4, map->get_colorChannel()->numColumns);
    EXPECT_EQ(4, map->get_colorChannel()->numRows);
    map->get_colorChannel()->SetColor(0, 0, TE::Color::GetRed());
    // Colours belong to tile corners, one more than the tiles on each axis: 33 x 33 for a chunk of
    // 32 x 32.
    EXPECT_EQ(33 * 33, map->get_colorChannel()->PeekChunk(0, 0)->colors->Count());

    pnroTileLayerInfo* setting = LayerSetting(map, 0);
    EXPECT_EQ(int32_t(0x70D32B98), setting->hash);
    EXPECT_EQ(kDefaultLayerHash, layer->hash);
    // InitLayers sets 0 over the 0.1 that the setting's Ctor gives.
    EXPECT_EQ(0.0f, setting->z);
    EXPECT_TRUE(setting->useColor);
    EXPECT_TRUE(setting->generateCollider);
    EXPECT_EQ("Layer 0", Utf8(setting->name));

    // Bad layer indices read empty and write nothing.
    map->SetTile(3, 3, 0, 2);
    // Neither hash matches the default layer's, so the next build makes two new layers and the
    // tile written above goes with the old one. That is why the loop at the end can expect no
    // active chunks at all.
    SetLayers(map->mapData, {1, 2});
    map->Build();
    // With two layers, 2 is the first index past the end. The calls try it along with -1 and
    // others further out, since each accessor has to do its own range check.
    EXPECT_EQ(-1, map->GetTile(0, 0, 5));
    EXPECT_EQ(0, map->GetTileFlags(0, 0, 2));
    map->SetTile(0, 0, -1, 3);
    map->SetTileFlags(0, 0, 2, 0x01000000);
    map->ClearTile(0, 0, 7);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(0, (*map->get_layers())[i]->NumActiveChunks());
}

TEST_F(pnroTileMapTests, LayersFollowTheirSettingsByHash)
{
    pnroTileMap* map = NewMap("map");
    SetLayers(map->mapData, {11, 22});
    // Both layers are new here, so the sync reports a change. Syncing before the build gives
    // SetTile layers to write to.
    EXPECT_TRUE(pnroTileBuildUtil::SyncLayers(map));
    map->SetTile(1, 1, 0, 1);
    map->SetTile(2, 2, 1, 2);
    // The layer objects are held by pointer, so the checks below can tell a layer that moved from
    // one that was made anew with the same tiles.
    pnroTileLayer* eleven = (*map->layers)[0];
    pnroTileLayer* twentyTwo = (*map->layers)[1];
    map->Build();
    ASSERT_TRUE(IsLive(eleven->layerObject));

    // Swapping the settings must move the layers with their tiles: the tile at (2, 2) was written
    // to index 1 and is now read at index 0.
    SetLayers(map->mapData, {22, 11});
    EXPECT_FALSE(pnroTileBuildUtil::SyncLayers(map)) << "the same number of non-empty layers";
    EXPECT_EQ(twentyTwo, (*map->layers)[0]);
    EXPECT_EQ(eleven, (*map->layers)[1]);
    EXPECT_EQ(2, map->GetTile(2, 2, 0));
    EXPECT_EQ(1, map->GetTile(1, 1, 1));

    TE::GameObject* elevenObject = eleven->layerObject;
    // Counted while both layers have their one chunk mesh, so dropping layer 11 must lower the
    // count by exactly one.
    const int32_t meshes = LiveCount(Mesh::GetTypeStatic());
    SetLayers(map->mapData, {22});
    pnroTileBuildUtil::SyncLayers(map);
    ASSERT_EQ(1, map->layers->Count());
    EXPECT_EQ(twentyTwo, (*map->layers)[0]);
    EXPECT_FALSE(IsLive(elevenObject)) << "a dropped layer takes its objects along";
    EXPECT_EQ(meshes - 1, LiveCount(Mesh::GetTypeStatic())) << "and its chunk mesh";

    // Hash 33 has no layer to match and gets an empty one, while 22 keeps its tile.
    SetLayers(map->mapData, {22, 33});
    pnroTileBuildUtil::SyncLayers(map);
    ASSERT_EQ(2, map->layers->Count());
    EXPECT_EQ(33, (*map->layers)[1]->hash);
    EXPECT_EQ(0, (*map->layers)[1]->NumActiveChunks());
    EXPECT_EQ(2, map->GetTile(2, 2, 0));

    // Two settings of one hash get a layer each, not one shared layer.
    SetLayers(map->mapData, {22, 22});
    pnroTileBuildUtil::SyncLayers(map);
    // The first setting takes the existing layer and the second gets a new one. The write to index
    // 1 must then not show up at index 0.
    EXPECT_EQ(twentyTwo, (*map->layers)[0]);
    EXPECT_NE(twentyTwo, (*map->layers)[1]);
    map->SetTile(5, 5, 1, 3);
    EXPECT_EQ(-1, map->GetTile(5, 5, 0));
}

TEST_F(pnroTileMapTests, PrefabSlotsFollowTheCollectionsEntryCount)
{
    // Replaces the sheet of four from SetUp before the map is made, so the first build sizes the
    // slots to 10.
    NewSheet(10);
    pnroTileMap* map = NewMap("map");
    map->Build();
    ASSERT_EQ(10, map->mapData->tilePrefabs->Count());
    TE::GameObject* prefab = NewWrapped("prefab");
    // Slot 3 lies within all the sizes used below, so its prefab has to survive both growing and
    // shrinking.
    Collector::StoreReference(&(*map->mapData->tilePrefabs)[3], prefab);

    // 12 grows the list from 10 and 8 then shrinks it from 12. Apart from slot 3, the slots must
    // be null, including the ones added at the end.
    for (int32_t entries : {12, 8})
    {
        NewSheet(entries);
        map->set_spriteCollection(sheet);
        map->Build();
        ASSERT_EQ(entries, map->mapData->tilePrefabs->Count());
        for (int32_t i = 0; i < entries; ++i)
            EXPECT_EQ(i == 3 ? prefab : nullptr, (*map->mapData->tilePrefabs)[i]) << entries << " slot " << i;
    }
    // A list that is missing altogether is made again at the size of the current collection.
    Collector::StoreReference(&map->mapData->tilePrefabs, nullptr);
    map->Build();
    EXPECT_EQ(8, map->mapData->tilePrefabs->Count());
}

TEST_F(pnroTileMapTests, OnlyChangedChunksRebuildUnlessTheStampChanged)
{
    pnroTileMap* map = NewMap("map");
    map->Build();
    // With chunks of 32 tiles, x = 1 falls in column 0 and x = 40 in column 1, so the two tiles
    // give two separate chunks.
    map->SetTile(1, 1, 0, 1);
    map->SetTile(40, 1, 0, 2);
    map->Build();
    // The build records the sheet's stamp in the map, and later builds compare against it.
    EXPECT_EQ(100, map->spriteCollectionStamp);
    pnroTileChunk* first = Chunk(map, 0, 0, 0);
    pnroTileChunk* second = Chunk(map, 0, 1, 0);
    ASSERT_EQ(4, VertexCount(first));
    EXPECT_FALSE(first->get_dirty()) << "dirty flags end with the build";

    // Emptied behind the builder's back: only a rebuild refills them.
    first->renderMesh->Clear();
    second->renderMesh->Clear();
    // Makes only the second chunk dirty. It then has two tiles of four vertices, hence 8, while
    // the first stays at 0.
    map->SetTile(41, 1, 0, 2);
    map->Build(0);
    EXPECT_EQ(0, VertexCount(first)) << "a clean chunk is not rebuilt";
    EXPECT_EQ(8, VertexCount(second));

    first->renderMesh->Clear();
    // No tile has changed since the last build, so the difference between 101 and the recorded 100
    // is the only reason to rebuild.
    sheet->buildStamp = 101;
    map->Build(0);
    EXPECT_EQ(4, VertexCount(first)) << "a new stamp rebuilds every chunk";
    EXPECT_EQ(101, map->spriteCollectionStamp);

    first->renderMesh->Clear();
    map->ForceRebuild();
    EXPECT_EQ(4, VertexCount(first));

    // A painted corner rebuilds its chunk.
    first->renderMesh->Clear();
    // The corner (3, 3) lies in chunk (0, 0), so the colour chunk's own dirty flag must be enough
    // to rebuild the tile chunk, and the build must reset it.
    map->get_colorChannel()->SetColor(3, 3, TE::Color::GetRed());
    map->Build();
    EXPECT_EQ(4, VertexCount(first));
    EXPECT_FALSE(map->get_colorChannel()->PeekChunk(0, 0)->get_dirty());
}

TEST_F(pnroTileMapTests, WithoutDataOrCollectionABuildDoesNothing)
{
    pnroTileMap* map = NewMap("map");
    map->set_spriteCollection(nullptr);
    map->Build();
    EXPECT_EQ(nullptr, map->get_layers());
    EXPECT_FALSE(IsLive(map->renderData));
    map->set_spriteCollection(sheet);
    // The collection is back and now the data is missing. ForceRebuild shows that forcing does not
    // get past this check either.
    Collector::StoreReference(&map->mapData, nullptr);
    map->ForceRebuild();
    EXPECT_EQ(nullptr, map->get_layers());
}

TEST_F(pnroTileMapTests, EditModeKeepsChunkObjectsAndDropsColliders)
{
    pnroTileMap* map = NewMap("map");
    // This build only makes the layers, so that SetTile has something to write to.
    map->Build();
    map->SetTile(1, 1, 0, 1);
    map->editMode = true;
    map->Build();
    pnroTileChunk* painted = Chunk(map, 0, 0, 0);
    pnroTileChunk* blank = Chunk(map, 0, 2, 2);
    EXPECT_EQ(4, VertexCount(painted)) << "edit mode builds meshes";
    EXPECT_TRUE(IsLive(blank->chunkObject)) << "in edit mode every chunk of a non-empty layer has its object";

    TE::Mesh* colliderMesh = TE::Mesh::New();
    // A collider mesh planted by hand, so the test can see the edit mode build destroy it and
    // clear the field.
    Collector::StoreReference(&painted->colliderMesh, colliderMesh);
    // The tests here that empty a chunk run Optimize between ClearTile and Build, and the checks
    // on the chunk's objects depend on that order.
    map->ClearTile(1, 1, 0);
    (*map->layers)[0]->Optimize();
    map->Build();
    EXPECT_TRUE(IsLive(painted->chunkObject)) << "an emptied chunk keeps its object while editing";
    EXPECT_FALSE(IsLive(colliderMesh)) << "colliders are not kept while editing";
    EXPECT_EQ(nullptr, painted->colliderMesh);

    TE::GameObject* prefabsRoot = NewWrapped("unused instances");
    // An instances' root with nothing in use under it. Leaving edit mode has to destroy it and set
    // the map's field to null.
    map->set_prefabsRoot(prefabsRoot);
    map->EndEditMode();
    EXPECT_FALSE(map->get_editMode());
    EXPECT_FALSE(IsLive(painted->chunkObject)) << "outside edit mode an empty chunk loses its object";
    EXPECT_FALSE(IsLive(painted->renderMesh));
    EXPECT_FALSE(IsLive(blank->chunkObject));
    EXPECT_FALSE(IsLive(prefabsRoot));
    EXPECT_EQ(nullptr, map->get_prefabsRoot());
}

TEST_F(pnroTileMapTests, WakingBuildsWhatIsMissingOrOutOfDate)
{
    struct Case
    {
        const char* name;
        bool built, editMode, newStamp, cloneMaterials;
        bool expectBuild;
    };
    // The flags are, in order: built before, left in edit mode, new stamp, cloned materials, and
    // whether waking should build.
    for (const Case& c : {Case{"never built", false, false, false, false, true},
                          Case{"built and current", true, false, false, false, false},
                          Case{"new stamp", true, false, true, false, true},
                          Case{"cloned materials", true, false, false, true, true},
                          Case{"left in edit mode", true, true, false, false, true}})
    {
        // A fresh sheet for each case, since the cases change its cloneMaterials flag and its
        // stamp.
        NewSheet(4);
        sheet->cloneMaterials = c.cloneMaterials;
        TE::GameObject* object = NewWrapped(c.name);
        // The object stays inactive while the map gets its data, its collection and a tile, so
        // that SetActive(true) further down wakes a map that is fully set up.
        object->SetActive(false);
        auto* map = object->AddComponent<pnroTileMap>();
        auto* data = NewAsset<pnroTileMapData>();
        data->tileSize = {1, 1, 0};
        Collector::StoreReference(&map->mapData, data);
        map->set_spriteCollection(sheet);
        // Gives the map its layers without building, so even the case that was never built has a
        // tile to show.
        pnroTileBuildUtil::SyncLayers(map);
        map->SetTile(0, 0, 0, 1);
        if (c.built)
        {
            map->ForceRebuild();
            map->SetTile(0, 0, 0, 1);
            // Empties the mesh and clears the dirty flag, so nothing about the chunk itself asks
            // for a rebuild. Four vertices after waking then prove that the map decided to
            // rebuild, and 0 that it left the chunk alone.
            Chunk(map, 0, 0, 0)->renderMesh->Clear();
            Chunk(map, 0, 0, 0)->set_dirty(false);
        }
        map->editMode = c.editMode;
        // Set after ForceRebuild has recorded the old stamp, so the two differ on waking.
        if (c.newStamp)
            sheet->buildStamp = 7;
        object->SetActive(true);
        ASSERT_TRUE(IsLive(map->renderData)) << c.name;
        ASSERT_NE(nullptr, map->get_layers()) << c.name;
        pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
        EXPECT_EQ(c.expectBuild ? 4 : 0, VertexCount(chunk)) << c.name;
        EXPECT_FALSE(map->get_editMode()) << c.name;
    }
}

TEST_F(pnroTileMapTests, LayerDepthsAndNames)
{
    for (bool fixedZ : {false, true})
    {
        pnroTileMap* map = NewMap(fixedZ ? "fixed" : "summed");
        // Away from the origin, so the test can see that the render data is placed where the map
        // is.
        map->GetTransform()->SetPosition({3, 4, 5});
        SetLayers(map->mapData, {1, 2, 3});
        // Summed depths skip the first layer's z and add up the rest: 0, then -0.1, then -0.1 -
        // 0.5 = -0.6. Fixed depths take each z by itself with the sign turned: -0.1, -0.1, -0.5.
        const float z[] = {0.1f, 0.1f, 0.5f};
        for (int32_t i = 0; i < 3; ++i)
            LayerSetting(map, i)->z = z[i];
        LayerSetting(map, 2)->objectLayer = 9;
        map->mapData->layersFixedZ = fixedZ;
        // The first build makes the layers. The tiles follow, one in each layer, so the second
        // build makes an object for every layer and for its chunk (0, 0).
        map->Build();
        for (int32_t i = 0; i < 3; ++i)
            map->SetTile(i, i, i, 1);
        map->Build();

        ASSERT_TRUE(IsLive(map->renderData));
        EXPECT_EQ(std::string(fixedZ ? "fixed" : "summed") + " Render Data", Utf8(map->renderData->GetName()));
        EXPECT_EQ((TE::Vector3{3, 4, 5}), map->renderData->GetTransform()->GetPosition());
        const float expected[2][3] = {{0.0f, -0.1f, -0.6f}, {-0.1f, -0.1f, -0.5f}};
        for (int32_t i = 0; i < 3; ++i)
        {
            TE::GameObject* object = (*map->layers)[i]->layerObject;
            ASSERT_TRUE(IsLive(object));
            EXPECT_NEAR(expected[fixedZ][i], LocalPosition(object).z, 1e-6f) << "layer " << i << (fixedZ ? " fixed" : "");
            EXPECT_EQ("layer " + std::to_string(i + 1), Utf8(object->GetName()));
            EXPECT_EQ(map->renderData->GetTransform(), object->GetTransform()->GetParent());
        }
        TE::GameObject* chunkObject = Chunk(map, 2, 0, 0)->chunkObject;
        // The setting's objectLayer has to reach both the layer's object and the chunk objects
        // below it.
        EXPECT_EQ(9, chunkObject->GetLayer());
        EXPECT_EQ(9, (*map->layers)[2]->layerObject->GetLayer());
        EXPECT_EQ("Chunk 0 0", Utf8(chunkObject->GetName()));
    }
}

TEST_F(pnroTileMapTests, ChunkDepthsFollowTheLoopOrder)
{
    pnroTileMap* map = NewMap("map");
    map->mapData->sortMethod = pnroTileSortMethod::TopRight;
    map->Build();
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            map->SetTile(column * 32 + 1, row * 32 + 1, 0, 1);
    map->Build();
    struct Case
    {
        int32_t column, row, visited;
    };
    // TopRight starts at column 3, row 3, goes left along the row and then down, so a chunk is
    // visited as number (3 - row) * 4 + (3 - column). Column 0, row 3 gives 3, and column 3, row 2
    // gives 4.
    for (const Case& c : {Case{3, 3, 0}, Case{2, 3, 1}, Case{0, 3, 3}, Case{3, 2, 4}, Case{0, 0, 15}})
    {
        TE::GameObject* object = Chunk(map, 0, c.column, c.row)->chunkObject;
        const TE::Vector3 position = LocalPosition(object);
        // Each chunk visited moves the next one nearer by 0.000001. The order changes only the
        // depth, while x and y still follow the column and row.
        EXPECT_NEAR(-0.000001f * float(c.visited), position.z, 1e-9f) << c.column << ", " << c.row;
        EXPECT_EQ(float(c.column * 32), position.x);
        EXPECT_EQ(float(c.row * 32), position.y);
        // The name has the row before the column, the other way round from the arguments of Chunk.
        EXPECT_EQ("Chunk " + std::to_string(c.row) + " " + std::to_string(c.column), Utf8(object->GetName()));
    }

    int32_t xs = 0, xe = 0, dx = 0, ys = 0, ye = 0, dy = 0;
    struct Order
    {
        pnroTileSortMethod method;
        int32_t x[3], y[3];
    };
    // Each triple is start, end and step, with the end itself not visited. Four columns walked
    // backwards are 3, -1, -1, and two rows walked backwards are 1, -1, -1.
    for (const Order& o : {Order{pnroTileSortMethod::BottomLeft, {0, 4, 1}, {0, 2, 1}}, Order{pnroTileSortMethod::TopLeft, {0, 4, 1}, {1, -1, -1}},
                           Order{pnroTileSortMethod::BottomRight, {3, -1, -1}, {0, 2, 1}}, Order{pnroTileSortMethod::TopRight, {3, -1, -1}, {1, -1, -1}}})
    {
        pnroTileBuildUtil::GetLoopOrder(o.method, 4, 2, xs, xe, dx, ys, ye, dy);
        EXPECT_EQ((std::vector<int32_t>{o.x[0], o.x[1], o.x[2], o.y[0], o.y[1], o.y[2]}), (std::vector<int32_t>{xs, xe, dx, ys, ye, dy}))
            << int32_t(o.method);
    }
}

TEST_F(pnroTileMapTests, AnUnknownSortMethodLogsEachTimeAndWalksFromTheBottomLeft)
{
    pnroTileMap* map = NewMap("map");
    map->mapData->sortMethod = static_cast<pnroTileSortMethod>(7);
    map->Build();
    // x = 1 and x = 33 lie in two chunks side by side, so the next build logs 1 + 2 = 3 errors.
    map->SetTile(1, 1, 0, 1);
    map->SetTile(33, 1, 0, 1);
    // Taken after the first build, so errors from that one are not counted.
    const size_t before = Errors().size();
    map->Build();
    // Once for the layer's chunks, once per rebuilt chunk's tiles.
    EXPECT_EQ(before + 3, Errors().size());
    EXPECT_NE(std::string::npos, Errors().back().find("sort method"));
    EXPECT_NEAR(-0.000001f, LocalPosition(Chunk(map, 0, 1, 0)->chunkObject).z, 1e-9f) << "visited second, as BottomLeft";
}

TEST_F(pnroTileMapTests, AnEmptiedChunkLosesItsObjects)
{
    pnroTileMap* map = NewMap("map");
    // The second layer never gets a tile, which shows what a layer without tiles keeps.
    SetLayers(map->mapData, {1, 2});
    map->Build();
    map->SetTile(1, 1, 0, 1);
    // A tile in chunk (1, 1) keeps the layer non-empty, so only the emptied chunk may lose its
    // objects.
    map->SetTile(40, 40, 0, 1);
    map->Build();
    pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
    // Held here because the build clears the chunk's own references, and the checks need the old
    // object and mesh.
    TE::GameObject* object = chunk->chunkObject;
    TE::Mesh* mesh = chunk->renderMesh;
    ASSERT_TRUE(IsLive(object));
    EXPECT_TRUE(IsLive((*map->layers)[1]->layerObject)) << "a layer with chunks has its object, tiles or not";
    EXPECT_FALSE(IsLive(Chunk(map, 1, 0, 0)->chunkObject)) << "but no chunk objects without tiles";

    map->ClearTile(1, 1, 0);
    (*map->layers)[0]->Optimize();
    map->Build();
    EXPECT_FALSE(IsLive(object));
    EXPECT_FALSE(IsLive(mesh));
    EXPECT_FALSE(chunk->HasGameData());
    EXPECT_TRUE(IsLive(Chunk(map, 0, 1, 1)->chunkObject));
}

TEST_F(pnroTileMapTests, ALayerObjectDeactivatedByGameCodeStaysSo)
{
    pnroTileMap* map = NewMap("map");
    map->Build();
    map->SetTile(1, 1, 0, 1);
    map->Build();
    TE::GameObject* layerObject = (*map->layers)[0]->layerObject;
    layerObject->SetActive(false);
    map->SetTile(2, 1, 0, 1);
    // Forcing rebuilds every chunk, which is when a new or reactivated layer object would be most
    // likely to show.
    map->ForceRebuild();
    EXPECT_EQ(layerObject, (*map->layers)[0]->layerObject);
    EXPECT_FALSE(layerObject->GetActiveSelf());
    // The rebuild still has to reach the chunks of an inactive layer: two tiles of four vertices.
    EXPECT_EQ(8, VertexCount(Chunk(map, 0, 0, 0)));
}

TEST_F(pnroTileMapTests, TheMapsEndTakesEveryObjectAndMeshItMade)
{
    // Counted before the map exists, so the last two checks compare against a state without any of
    // its objects.
    const int32_t meshes = LiveCount(Mesh::GetTypeStatic());
    const int32_t objects = LiveCount(GameObject::GetTypeStatic());
    pnroTileMap* map = NewMap("map");
    SetLayers(map->mapData, {1, 2});
    map->Build();
    // The tiles lie on the diagonal at 0, 20, 40, 60, 80 and 100, alternating between the layers.
    // Layer 0 gets chunks 0, 1 and 2 of the diagonal and layer 1 gets 0, 1 and 3, so no two tiles
    // share a chunk mesh and there are six.
    for (int32_t i = 0; i < 6; ++i)
        map->SetTile(i * 20, i * 20, i % 2, 1);
    map->Build();
    map->ForceRebuild();
    const int32_t chunkMeshes = LiveCount(Mesh::GetTypeStatic()) - meshes;
    EXPECT_EQ(6, chunkMeshes) << "one mesh per chunk with tiles, kept across rebuilds";
    // the map, the root, the prefab instances' holder a full rebuild makes, two layers, six chunks
    EXPECT_EQ(objects + 1 + 1 + 1 + 2 + 6, LiveCount(GameObject::GetTypeStatic()));
    TE::Object::DestroyImmediate(map->GetGameObject());
    EXPECT_EQ(meshes, LiveCount(Mesh::GetTypeStatic()));
    EXPECT_EQ(objects, LiveCount(GameObject::GetTypeStatic()));
}
TEST_F(pnroTileMapTests, UnloadingTheMapsSceneLeavesNoObjectOrMeshBehind)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // A scene has to remain when the level is unloaded, so an empty one is made if none is active.
    TrelmScene* kept = scenes.GetActiveScene() != nullptr ? scenes.GetActiveScene() : scenes.CreateAndActivateEmptyScene();
    TrelmScene* level = scenes.CreateScene(0);
    // New objects go to the active scene, so the level must be active before the map and its
    // render data are made.
    ASSERT_TRUE(scenes.SetActiveScene(level));
    const int32_t meshes = LiveCount(Mesh::GetTypeStatic());
    const int32_t objects = LiveCount(GameObject::GetTypeStatic());
    TE::GameObject* mapObject = TE::GameObject::New(Text("map"));
    auto* map = mapObject->AddComponent<pnroTileMap>();
    auto* data = NewAsset<pnroTileMapData>();
    data->tileSize = {1, 1, 0};
    Collector::StoreReference(&map->mapData, data);
    map->set_spriteCollection(sheet);
    SetLayers(data, {1, 2});
    map->Build();
    // The columns 0, 40, 80 and 120 lie in four different chunks, which gives four meshes over the
    // two layers.
    for (int32_t i = 0; i < 4; ++i)
        map->SetTile(i * 40, 3, i % 2, 1);
    map->ForceRebuild();
    EXPECT_EQ(meshes + 4, LiveCount(Mesh::GetTypeStatic()));
    // The kept scene becomes active again first, so the level is not the active scene when it is
    // unloaded.
    ASSERT_TRUE(scenes.SetActiveScene(kept));
    ASSERT_TRUE(scenes.UnloadScene(level, true));
    EXPECT_EQ(meshes, LiveCount(Mesh::GetTypeStatic()));
    EXPECT_EQ(objects, LiveCount(GameObject::GetTypeStatic()));
}

TEST_F(pnroTileMapTests, AScriptThatDestroysTheMapWhileABuildDestroysItsObjectStopsTheBuild)
{
    for (bool editMode : {false, true})
    {
        pnroTileMap* map = NewMap(editMode ? "edited" : "played");
        SetLayers(map->mapData, {1, 2});
        map->Build();
        map->SetTile(1, 1, 0, 1);
        // The same tile in both layers gives each layer one chunk mesh. These are the two meshes
        // missing from the count at the end.
        map->SetTile(1, 1, 1, 1);
        map->Build();
        pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
        // A chunk of the second layer, which the build has not finished with when the first
        // layer's chunk sets off the trap.
        TE::GameObject* later = Chunk(map, 1, 0, 0)->chunkObject;
        const int32_t meshes = LiveCount(Mesh::GetTypeStatic());
        // Playing, the emptied chunk's object goes; editing, only its colliders.
        TE::GameObject* holder = editMode ? NewWrapped("collider holder") : chunk->chunkObject;
        auto* trap = holder->AddComponent<PennaroTest::DestroyTargetOnDestroy>();
        // When the build destroys the holder, the trap destroys the map's own object, so the map
        // ends while its Build is still running.
        Collector::StoreReference(&trap->target, map->GetGameObject());
        if (editMode)
        {
            // The trap stands in for the chunk's collider. Build drops colliders in edit mode, and
            // that is what destroys it here.
            Collector::StoreReference(&chunk->meshCollider, trap);
            map->editMode = true;
        }
        else
        {
            // Emptying the chunk makes the playing build destroy its object, which carries the
            // trap.
            map->ClearTile(1, 1, 0);
            (*map->layers)[0]->Optimize();
        }
        map->Build();
        // Build has to return normally although its map is gone. From here on the pointer is only
        // passed to IsLive.
        EXPECT_FALSE(IsLive(map)) << editMode;
        EXPECT_FALSE(IsLive(later)) << "the map's end took the rest";
        EXPECT_EQ(meshes - 2, LiveCount(Mesh::GetTypeStatic())) << editMode;
    }
}
} // namespace PennaroTileMapTest
