// Tile prefab instances: clones numbered in processing order and recorded by cell, reused by
// later builds (full and incremental, of any chunk: a build keeps the records of the chunks it
// does not rebuild), their chunk-local places (isometric rows, the prefab's own position when
// asked), cleared tiles' instances parked under the prefabs root until edit mode ends, a slot
// whose clone is no game object, the record accessors, and scripts that destroy the map from a
// clone's wake-up or a chunk child's destruction.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileBuildUtil.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace PennaroTilePrefabTest
{
using namespace Pennaro;
using namespace PennaroTileMapTest;
using PennaroTest::Alive;
using PennaroTest::Text;
using Tarnix::Collector;
using TE::Vector3;

// A copy of one of the map's records, so that the state before a rebuild can be compared with the
// state after it.
struct Record
{
    int32_t x, y, layer;
    TE::GameObject* instance;
};

// Sprite id 1 stands for the prefab "crate"; id 0 is a plain tile.
class pnroTilePrefabTests : public TileMapFixture
{
protected:
    void SetUp() override
    {
        TileMapFixture::SetUp();
        NewSheet(3);
        crate = NewWrapped("crate");
    }
    // A map whose sprite id 1 spawns the crate. The slot is overwritten in place, so the prefab
    // list must already reach index 1, which is why the build comes first. Maps made by this
    // helper in one test share the same crate.
    pnroTileMap* PrefabMap(const char* name = "map")
    {
        pnroTileMap* map = NewMap(name);
        map->Build();
        Collector::StoreReference(&(*map->mapData->tilePrefabs)[1], crate);
        return map;
    }
    // Reads the records in index order, which is the order the numbering test relies on.
    static std::vector<Record> Records(pnroTileMap* map)
    {
        std::vector<Record> records;
        for (int32_t i = 0; i < map->PrefabRecordCount(); ++i)
        {
            Record r{};
            map->GetPrefabRecord(i, r.x, r.y, r.layer, r.instance);
            records.push_back(r);
        }
        return records;
    }
    // Live game objects named "crate <n>", inactive ones too.
    static int32_t LiveClones()
    {
        // Searches all live objects, not just the map's children, so clones that lost their parent
        // are counted too.
        dynamic_array<::Object*> found(kMemTempAlloc);
        ::Object::FindObjectsOfType(GameObject::GetTypeStatic(), found);
        int32_t count = 0;
        // The six characters include the space, which leaves out the prefab "crate" itself and a
        // clone still named "crate(Clone)".
        for (::Object* object : found)
            if (std::strncmp(static_cast<GameObject*>(object)->GetName(), "crate ", 6) == 0)
                ++count;
        return count;
    }
    static TE::Transform* ParentOf(TE::GameObject* object) { return object->GetTransform()->GetParent(); }

    TE::GameObject* crate = nullptr;
};

TEST_F(pnroTilePrefabTests, ClonesAreNumberedInBuildOrderAndReusedByTheNextFullRebuild)
{
    pnroTileMap* map = PrefabMap();
    // Set in the reverse of the expected order, so the numbers can only come from the build's walk
    // and not from the order of the calls.
    map->SetTile(40, 0, 0, 1);
    map->SetTile(5, 3, 0, 1);
    map->SetTile(2, 3, 0, 1);
    map->Build();

    // Chunk row 0: chunk column 0 (its tile row 3, columns 2 and 5), then chunk column 1.
    const std::vector<Record> records = Records(map);
    ASSERT_EQ(3u, records.size());
    const int32_t cells[3][2] = {{2, 3}, {5, 3}, {40, 0}};
    // Places are relative to the chunk. Chunks are 32 tiles wide, so column 40 is column 8 of
    // chunk column 1.
    const Vector3 local[3] = {{2, 3, 0}, {5, 3, 0}, {8, 0, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i][0], records[i].x);
        EXPECT_EQ(cells[i][1], records[i].y);
        EXPECT_EQ(0, records[i].layer);
        ASSERT_TRUE(Alive(records[i].instance));
        EXPECT_EQ("crate " + std::to_string(i + 1), Utf8(records[i].instance->GetName()));
        // The first two records belong to chunk column 0 and the third to chunk column 1.
        pnroTileChunk* chunk = Chunk(map, 0, i < 2 ? 0 : 1, 0);
        EXPECT_EQ(chunk->chunkObject->GetTransform(), ParentOf(records[i].instance));
        EXPECT_EQ(local[i], LocalPosition(records[i].instance));
    }
    EXPECT_EQ(3, LiveClones());

    // A full rebuild visits all three tiles again, so a lost record would show up as a new clone.
    map->ForceRebuild();
    const std::vector<Record> again = Records(map);
    ASSERT_EQ(3u, again.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i].instance, again[i].instance) << "reused, not cloned again";
        EXPECT_EQ("crate " + std::to_string(i + 1), Utf8(again[i].instance->GetName()));
        EXPECT_EQ(Chunk(map, 0, i < 2 ? 0 : 1, 0)->chunkObject->GetTransform(), ParentOf(again[i].instance)) << "back under its chunk";
    }
    // Checked apart from the records, since a second set of clones could exist without being
    // recorded.
    EXPECT_EQ(3, LiveClones());

    // Three records have the indices 0 to 2, so 3 is the first invalid one. Raised returns the
    // error as text, and anything but an empty string means the call was refused.
    EXPECT_FALSE(PennaroTest::Raised([&] {
                     int32_t x = 0, y = 0, layer = 0;
                     TE::GameObject* instance = nullptr;
                     map->GetPrefabRecord(3, x, y, layer, instance);
                 }).empty())
        << "an index past the records";
}

TEST_F(pnroTilePrefabTests, InstancesSitOnTheirTileInTheChunk)
{
    {
        SCOPED_TRACE("isometric: odd rows half a tile right");
        pnroTileMap* map = PrefabMap("iso");
        map->mapData->tileType = pnroTileType::Isometric;
        map->mapData->tileSize = {2, 1, 0};
        map->SetTile(3, 1, 0, 1);
        map->Build();
        ASSERT_EQ(1, map->PrefabRecordCount());
        // Row 1 is odd, so x is (3 + 0.5) * 2 = 7. This is the same place the mesh builder gives
        // the tile's sprite.
        EXPECT_EQ((Vector3{7, 1, 0}), LocalPosition(Records(map)[0].instance));
    }
    {
        SCOPED_TRACE("the prefab's own position added when its tile info asks");
        pnroTileMap* map = PrefabMap("raised");
        // The prefab is moved off the origin so that adding its position makes a visible
        // difference.
        crate->GetTransform()->SetPosition({0, 0.5f, 0});
        auto* infos = Tarnix::List<pnroTileInfo*>::New();
        for (int32_t id = 0; id < 2; ++id)
        {
            // NewObject is followed by an explicit Ctor call, which sets the fields up before the
            // flag is changed.
            auto* info = static_cast<pnroTileInfo*>(pnroTileInfo::StaticClass()->NewObject());
            info->Ctor();
            // The list is indexed by sprite id, and only the crate's id asks for the position.
            info->addPrefabPosition = id == 1;
            infos->Add(info);
        }
        Collector::StoreReference(&map->mapData->tileInfo, infos);
        map->SetTile(4, 2, 0, 1);
        map->Build();
        ASSERT_EQ(1, map->PrefabRecordCount());
        // The cell gives (4, 2), and the prefab's own height of 0.5 is added to y.
        EXPECT_EQ((Vector3{4, 2.5f, 0}), LocalPosition(Records(map)[0].instance));
    }
}

// An instance whose tile is gone is kept aside while editing. The test follows two clones, one
// still in use and one without a tile, through a rebuild and then through the end of edit mode.
TEST_F(pnroTilePrefabTests, AClearedTilesInstanceWaitsUnderThePrefabsRootUntilEditModeEnds)
{
    pnroTileMap* map = PrefabMap();
    map->SetTile(2, 3, 0, 1);
    map->SetTile(5, 3, 0, 1);
    map->Build();
    // After the rebuild the map has no record of the second clone, so this copy is the only way to
    // look at it again.
    const std::vector<Record> before = Records(map);
    ASSERT_EQ(2u, before.size());

    map->ClearTile(5, 3, 0);
    map->ForceRebuild();
    ASSERT_TRUE(Alive(map->get_prefabsRoot()));
    EXPECT_EQ(map->renderData->GetTransform(), ParentOf(map->get_prefabsRoot()));
    ASSERT_EQ(1, map->PrefabRecordCount());
    // The remaining tile keeps its own clone and does not take over the spare one.
    EXPECT_EQ(before[0].instance, Records(map)[0].instance);
    EXPECT_EQ(Chunk(map, 0, 0, 0)->chunkObject->GetTransform(), ParentOf(before[0].instance));
    ASSERT_TRUE(Alive(before[1].instance)) << "not reused, not destroyed";
    EXPECT_EQ(map->get_prefabsRoot()->GetTransform(), ParentOf(before[1].instance));

    // Destroying the prefabs root takes its children along, so only parked clones go; the clone in
    // use hangs under its chunk.
    map->EndEditMode();
    EXPECT_FALSE(Alive(before[1].instance)) << "gone with the prefabs root";
    EXPECT_EQ(nullptr, map->get_prefabsRoot());
    EXPECT_TRUE(Alive(before[0].instance));
    // Counts the whole scene, to show that the spare clone is gone and nothing was cloned in its
    // place.
    EXPECT_EQ(1, LiveClones());
}

// An incremental build goes through the changed chunks only, so the records of the others have to
// be carried over. If they were dropped, the next full rebuild would find nothing to reuse and
// would clone again.
TEST_F(pnroTilePrefabTests, IncrementalBuildsOfDifferentChunksKeepEachOthersRecords)
{
    pnroTileMap* map = PrefabMap();
    map->SetTile(1, 1, 0, 1);
    // Column 40 lies in chunk column 1, so the two prefab tiles are in different chunks.
    map->SetTile(40, 1, 0, 1);
    map->Build();
    const std::vector<Record> first = Records(map);
    ASSERT_EQ(2u, first.size());

    // A plain tile in one chunk, then in the other.
    for (int32_t x : {2, 41})
    {
        SCOPED_TRACE(x);
        // Sprite id 0 has no prefab, so the tile changes its chunk without asking for a new clone.
        // Columns 2 and 41 touch each chunk once.
        map->SetTile(x, 1, 0, 0);
        map->Build();
        EXPECT_EQ(2, map->PrefabRecordCount()) << "the chunk not rebuilt keeps its record";
        EXPECT_EQ(2, LiveClones()) << "no clone made twice";
    }
    // Visits both chunks again and must find both records; a missing one would make the clone
    // count 3.
    map->ForceRebuild();
    EXPECT_EQ(2, LiveClones());
    const std::vector<Record> last = Records(map);
    ASSERT_EQ(2u, last.size());
    EXPECT_EQ(first[0].instance, last[0].instance);
    EXPECT_EQ(first[1].instance, last[1].instance);
}

TEST_F(pnroTilePrefabTests, ASlotWhoseCloneIsNoGameObjectSpawnsNothing)
{
    pnroTileMap* map = PrefabMap();
    // Stored data may put any engine object in a slot.
    TE::Material* notAnObject = NewMaterial("slot");
    // The cast only gets the material past the slot's type. The build has to check what the clone
    // really is before treating it as a game object.
    Collector::StoreReference(&(*map->mapData->tilePrefabs)[1], reinterpret_cast<TE::GameObject*>(notAnObject));
    // Counted after the slot's material exists and before the build, so a clone left behind would
    // make the later count one higher.
    const int32_t materials = LiveCount(::Material::GetTypeStatic());
    map->SetTile(0, 0, 0, 1);
    // An empty string means that nothing was raised: the odd slot is skipped quietly.
    EXPECT_EQ("", PennaroTest::Raised([&] { map->Build(); }));
    EXPECT_EQ(0, map->PrefabRecordCount());
    EXPECT_EQ(materials, LiveCount(::Material::GetTypeStatic())) << "the clone does not linger";
    EXPECT_EQ(0, Chunk(map, 0, 0, 0)->chunkObject->GetTransform()->GetChildCount());
}

// Item i of each of the four lists makes up record i, so the lists must be equally long.
TEST_F(pnroTilePrefabTests, RecordsSetFromParallelLists)
{
    pnroTileMap* map = PrefabMap();
    auto* xs = Tarnix::List<int32_t>::New();
    auto* ys = Tarnix::List<int32_t>::New();
    auto* layers = Tarnix::List<int32_t>::New();
    auto* instances = Tarnix::List<TE::GameObject*>::New();
    for (int32_t i = 0; i < 2; ++i)
    {
        xs->Add(i);
        ys->Add(10 + i);
        layers->Add(0);
        // The second instance is null, which shows that a record without an object is accepted and
        // still counted.
        instances->Add(i == 0 ? crate : nullptr);
    }
    map->SetPrefabRecords(xs, ys, layers, instances);
    const std::vector<Record> records = Records(map);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(1, records[1].x);
    EXPECT_EQ(11, records[1].y);
    EXPECT_EQ(crate, records[0].instance);
    // Looks the instance up by column 0, row 10 and layer 0, so the new records serve the search
    // as well as the accessors.
    EXPECT_EQ(crate, pnroTileBuildUtil::FindPrefabInstance(map, 0, 10, 0));

    // Leaves one row for two columns. The lengths have to be compared before anything is stored,
    // or the old records would be half replaced.
    ys->RemoveAt(1);
    EXPECT_FALSE(PennaroTest::Raised([&] { map->SetPrefabRecords(xs, ys, layers, instances); }).empty());
    EXPECT_EQ(2, map->PrefabRecordCount()) << "a refused list leaves the records";
}

// Cloning and destroying objects runs script code, which may destroy the map while its build is
// still under way. Each part sets up one such moment and checks what is left afterwards.
TEST_F(pnroTilePrefabTests, AScriptThatDestroysTheMapMidwayStopsTheBuild)
{
    {
        SCOPED_TRACE("a clone's wake-up");
        pnroTileMap* map = PrefabMap("woken");
        auto* trap = crate->AddComponent<PennaroTest::DestroyTargetOnAwake>();
        // The target lies outside the prefab, so the clone's copy of the component still refers to
        // the map.
        Collector::StoreReference(&trap->target, map->GetGameObject());
        // Armed only once the component is on the crate and has its target, so that the clone's
        // wake-up springs the trap and not the crate's.
        trap->armed = true;
        map->SetTile(0, 0, 0, 1);
        // A second prefab tile gives the build something left to do after the map is gone; it must
        // stop instead of going on with it.
        map->SetTile(1, 0, 0, 1);
        map->Build();
        EXPECT_FALSE(Alive(map));
        // Takes the trap off the shared crate, or the clones made in the next parts would carry it
        // too.
        TE::Object::DestroyImmediate(trap);
        // The clone woke before it was placed: it is a scene root of its own.
        dynamic_array<::Object*> found(kMemTempAlloc);
        ::Object::FindObjectsOfType(GameObject::GetTypeStatic(), found);
        // The build stopped before the clone got its number, so it still has the name the engine
        // gave it. No map owns it, and the test has to destroy it.
        for (::Object* object : found)
            if (std::strcmp(static_cast<GameObject*>(object)->GetName(), "crate(Clone)") == 0)
                TE::Object::DestroyImmediate(static_cast<TE::Object*>(Scripting::ScriptingWrapperFor(object)));
    }
    {
        SCOPED_TRACE("a clone that destroys itself as it wakes: the engine refuses the clone");
        pnroTileMap* map = PrefabMap("vanishing");
        auto* trap = crate->AddComponent<PennaroTest::DestroyTargetOnAwake>();
        // The clone's reference to its own root points at the clone.
        Collector::StoreReference(&trap->target, crate);
        trap->armed = true;
        map->SetTile(0, 0, 0, 1);
        // The error passes out of Build to the caller; only the start of its text is compared.
        EXPECT_NE(std::string::npos, PennaroTest::Raised([&] { map->Build(); }).find("TrelmEngine.TrelmException: Instantiate failed"));
        ASSERT_TRUE(Alive(map));
        EXPECT_TRUE(Alive(crate));
        TE::Object::DestroyImmediate(trap);
        // A plain build is enough, so the chunk must still count as changed after the build that
        // failed.
        map->Build();
        EXPECT_EQ(1, map->PrefabRecordCount()) << "the next build places it";
        EXPECT_EQ(1, LiveClones());
    }
    {
        SCOPED_TRACE("a chunk child destroyed by a full rebuild");
        pnroTileMap* map = PrefabMap("cleared");
        // A plain tile gives the chunk its game object without bringing any clone into this case.
        map->SetTile(0, 0, 0, 0);
        map->Build();
        TE::GameObject* child = NewWrapped("stray");
        // Put under the chunk by hand, so the map has no record of it and the full rebuild
        // destroys it as a leftover child.
        child->GetTransform()->SetParent(Chunk(map, 0, 0, 0)->chunkObject->GetTransform());
        // The script acts while the rebuild is clearing the chunk's children, so the map
        // disappears in the middle of that step.
        Collector::StoreReference(&child->AddComponent<PennaroTest::DestroyTargetOnDestroy>()->target, map->GetGameObject());
        map->ForceRebuild();
        EXPECT_FALSE(Alive(map));
        EXPECT_FALSE(Alive(child));
    }
}
} // namespace PennaroTilePrefabTest
