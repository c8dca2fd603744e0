// The tile map's chunk colliders as a build makes them: one edge collider per outline of a
// chunk's solid tiles (shared sides gone, mirrored tiles too), colliders reused by position and
// the surplus destroyed, tiles that add nothing, the switch between 2-D and 3-D colliders with
// the collection, the 3-D collider mesh with touching walls dropped (3-D physics through the
// collider doubles), the layers' materials, and the outline answering the 2-D world's queries.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/TileMapTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileLayer.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMap.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroTileMapData.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroTileColliderTest
{
using namespace Pennaro;
using namespace PennaroTileMapTest;
using PennaroTest::Alive;
using Tarnix::Collector;
using TE::Vector2;

// Entries 0 and 1 are unit boxes filling their tile, 2 asks for no collider, 3 keeps what the
// object has.
class pnroTileColliderTests : public TileMapFixture
{
protected:
    // Every entry gets the same box, 2 and 3 included, so a tile without a collider in these tests
    // comes from its colliderKind and not from missing vertices.
    void SetUp() override
    {
        TileMapFixture::SetUp();
        settings = CreateObjectFromCode<Physics2DSettings>();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, settings);
        NewSheet(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            // The box is a centre and half extents: 0.5 plus or minus 0.5 covers 0 to 1 in x and
            // y, one whole cell, and -0.5 to 0.5 in z. Neighbouring tiles therefore meet exactly
            // side to side.
            pnroSpriteEntry* entry = (*sheet->entries)[i];
            entry->colliderKind = i < 2 ? pnroColliderKind::BoxShape : (i == 2 ? pnroColliderKind::NoCollider : pnroColliderKind::KeepExisting);
            auto* box = Tarnix::ArrayOf<TE::Vector3>::New(2);
            (*box)[0] = {0.5f, 0.5f, 0.0f};
            (*box)[1] = {0.5f, 0.5f, 0.5f};
            Collector::StoreReference(&entry->colliderVertices, box);
        }
        SetSpace(pnroColliderSpace::Space2D);
    }
    // The map fixture goes first, while the settings are still in their slot. The slot is emptied
    // before the object is destroyed, so it is not left pointing at freed settings.
    void TearDown() override
    {
        TileMapFixture::TearDown();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, nullptr);
        ::Object::DestroyObject(settings);
    }
    // Changes the sprite entries only and touches no tile, so a test whose map is already built
    // calls ForceRebuild afterwards.
    void SetSpace(pnroColliderSpace space)
    {
        for (pnroSpriteEntry* entry : *sheet->entries)
            entry->colliderSpace = space;
    }
    // All cells go on layer 0 with one sprite id. They are set between two builds, and the second
    // one makes the colliders the tests look at.
    pnroTileMap* MapOf(std::initializer_list<std::pair<int32_t, int32_t>> cells, int32_t id = 0)
    {
        pnroTileMap* map = NewMap("map");
        map->Build();
        for (auto [x, y] : cells)
            map->SetTile(x, y, 0, id);
        map->Build();
        return map;
    }
    // Reads the native collider behind the wrapper and keeps the point order, so a comparison also
    // fixes the start corner and the direction of the path.
    static std::vector<Vector2> PointsOf(TE::EdgeCollider2D* collider)
    {
        std::vector<Vector2> points;
        for (const Vector2f& p : static_cast<EdgeCollider2D*>(collider->GetNativePointer())->GetPoints())
            points.push_back({p.x, p.y});
        return points;
    }
    static Tarnix::List<TE::EdgeCollider2D*>* Edges(pnroTileChunk* chunk) { return chunk->edgeColliders; }
    // Counts the components on the object itself, apart from the chunk's own list: a collider
    // dropped from the list but left on the object shows up here.
    static int32_t CollidersOn(TE::GameObject* object)
    {
        Tarnix::ArrayOf<TE::EdgeCollider2D*>* found = object->GetComponents<TE::EdgeCollider2D>();
        return found != nullptr ? int32_t(found->GetLength()) : 0;
    }

    // Owned by the fixture: made in SetUp, destroyed in TearDown.
    Physics2DSettings* settings = nullptr;
    PennaroTest::SolidColliderDoubles solid;
};

// The expected paths start at the top left corner, run anticlockwise and repeat the first point to
// close: four corners make five points.
TEST_F(pnroTileColliderTests, SolidTilesMakeOneEdgeColliderRoundTheirOutline)
{
    // Two cells cover 0 to 2 by 0 to 1. No point has x = 1: with the shared side gone, (1, 0) and
    // (1, 1) lie on straight lines, and the path keeps corners only.
    const std::vector<Vector2> rectangle{{0, 1}, {0, 0}, {2, 0}, {2, 1}, {0, 1}};
    {
        SCOPED_TRACE("one box tile: a closed path of 5 points");
        pnroTileMap* map = MapOf({{0, 0}});
        pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
        ASSERT_EQ(1, Edges(chunk)->Count());
        EXPECT_EQ((std::vector<Vector2>{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}), PointsOf((*Edges(chunk))[0]));
        EXPECT_EQ(chunk->chunkObject, (*Edges(chunk))[0]->GetGameObject());
        EXPECT_EQ(nullptr, chunk->meshCollider);
    }
    {
        SCOPED_TRACE("two box tiles side by side: their shared side goes");
        pnroTileMap* map = MapOf({{0, 0}, {1, 0}});
        ASSERT_EQ(1, Edges(Chunk(map, 0, 0, 0))->Count());
        EXPECT_EQ(rectangle, PointsOf((*Edges(Chunk(map, 0, 0, 0)))[0]));
    }
    {
        SCOPED_TRACE("mirrored by one flag, a box still meets its neighbour side to side");
        pnroTileMap* map = MapOf({{0, 0}, {1, 0}});
        // Mirroring on one axis reverses the order in which the box's corners run but covers the
        // same cell. The shared side must cancel in that case too, which gives the same rectangle.
        map->SetTileFlags(1, 0, 0, int32_t(pnroTileFlags::FlipX));
        map->Build();
        ASSERT_EQ(1, Edges(Chunk(map, 0, 0, 0))->Count());
        EXPECT_EQ(rectangle, PointsOf((*Edges(Chunk(map, 0, 0, 0)))[0]));
    }
    {
        SCOPED_TRACE("tiles on the odd row of an isometric map sit half a tile right");
        pnroTileMap* map = NewMap("iso");
        // The type is set before the first build. Cell (0, 1) then covers x from 0.5 to 1.5, while
        // y still runs from 1 to 2.
        map->mapData->tileType = pnroTileType::Isometric;
        map->Build();
        map->SetTile(0, 1, 0, 0);
        map->Build();
        ASSERT_EQ(1, Edges(Chunk(map, 0, 0, 0))->Count());
        EXPECT_EQ((std::vector<Vector2>{{0.5f, 2}, {0.5f, 1}, {1.5f, 1}, {1.5f, 2}, {0.5f, 2}}), PointsOf((*Edges(Chunk(map, 0, 0, 0)))[0]));
    }
}

TEST_F(pnroTileColliderTests, TilesThatAddNothing)
{
    TE::GameObject* crate = NewWrapped("crate");
    struct Case
    {
        const char* name;
        int32_t id;
        bool prefab;
    };
    for (const Case& c : {Case{"prefab tile", 0, true}, Case{"NoCollider", 2, false}, Case{"KeepExisting", 3, false}})
    {
        SCOPED_TRACE(c.name);
        pnroTileMap* map = NewMap("map");
        map->Build();
        // Sprite 0 is a box that gives an outline in the other tests, so the prefab alone accounts
        // for the missing collider in this case.
        if (c.prefab)
            Collector::StoreReference(&(*map->mapData->tilePrefabs)[0], crate);
        map->SetTile(0, 0, 0, c.id);
        map->Build();
        pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
        // A live chunk object shows that the build did reach this chunk; without it the zero
        // counts below would prove little.
        ASSERT_TRUE(Alive(chunk->chunkObject));
        EXPECT_EQ(0, Edges(chunk)->Count());
        EXPECT_EQ(0, CollidersOn(chunk->chunkObject));
    }
    {
        SCOPED_TRACE("edit mode builds no colliders");
        pnroTileMap* map = NewMap("painting");
        map->editMode = true;
        map->Build();
        // The same sprite and cell give one edge collider when editMode is off.
        map->SetTile(0, 0, 0, 0);
        map->Build();
        EXPECT_EQ(0, Edges(Chunk(map, 0, 0, 0))->Count());
    }
}

TEST_F(pnroTileColliderTests, CollidersAreReusedByPositionAndTheSurplusDestroyed)
{
    // The gaps at x = 1 and x = 3 keep the tiles from sharing sides, so each has an outline of its
    // own.
    pnroTileMap* map = MapOf({{0, 0}, {2, 0}, {4, 0}});
    pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
    ASSERT_EQ(3, Edges(chunk)->Count());
    std::vector<TE::EdgeCollider2D*> before;
    for (TE::EdgeCollider2D* collider : *Edges(chunk))
        before.push_back(collider);

    // Two outlines are left, for the tiles at x = 2 and x = 4. Reuse goes by place in the list and
    // not by tile: the collider that stood round x = 0 now takes the outline at x = 2, the second
    // moves from 2 to 4, and the third is surplus.
    map->ClearTile(0, 0, 0);
    map->Build();
    ASSERT_EQ(2, Edges(chunk)->Count());
    EXPECT_EQ(before[0], (*Edges(chunk))[0]);
    EXPECT_EQ(before[1], (*Edges(chunk))[1]);
    EXPECT_FALSE(Alive(before[2])) << "the third is destroyed";
    EXPECT_EQ((std::vector<Vector2>{{2, 1}, {2, 0}, {3, 0}, {3, 1}, {2, 1}}), PointsOf(before[0])) << "points replaced";
    EXPECT_EQ(2, CollidersOn(chunk->chunkObject));

    // A collider removed by game code is replaced in its place.
    TE::Object::DestroyImmediate(before[1]);
    // Destroying a component changes no tile, so the rebuild is forced.
    map->ForceRebuild();
    ASSERT_EQ(2, Edges(chunk)->Count());
    EXPECT_EQ(before[0], (*Edges(chunk))[0]);
    EXPECT_TRUE(Alive((*Edges(chunk))[1]));
    EXPECT_EQ((std::vector<Vector2>{{4, 1}, {4, 0}, {5, 0}, {5, 1}, {4, 1}}), PointsOf((*Edges(chunk))[1]));

    // No edges at all: every collider goes and the list is empty.
    map->SetTile(2, 0, 0, 2);
    // Sprite 2 is the NoCollider entry: the cells still hold tiles, but none of them adds an edge.
    map->SetTile(4, 0, 0, 2);
    map->Build();
    EXPECT_EQ(0, Edges(chunk)->Count());
    EXPECT_EQ(0, CollidersOn(chunk->chunkObject));
    EXPECT_FALSE(Alive(before[0]));
    EXPECT_EQ(nullptr, chunk->meshCollider);
}

// The chunk holds either edge colliders or a mesh collider with its mesh. Each switch has to
// destroy the old kind as well as make the new one, so the old pointers are kept and tested with
// Alive.
TEST_F(pnroTileColliderTests, SolidCollidersDropTouchingWallsAndSwitchWithTheCollection)
{
    SetSpace(pnroColliderSpace::Space3D);
    pnroTileMap* one = MapOf({{0, 0}});
    pnroTileChunk* single = Chunk(one, 0, 0, 0);
    auto* collider = TE::SoftCast<PennaroTest::SolidMeshDouble>(single->meshCollider);
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(single->chunkObject, collider->GetGameObject());
    ASSERT_TRUE(Alive(single->colliderMesh));
    EXPECT_EQ(single->colliderMesh, collider->mesh);
    EXPECT_FALSE(collider->convex);
    // Four corners at two depths make 8 vertices. Four side walls of two triangles each make 8
    // triangles, or 24 indices; there are no front and back faces.
    EXPECT_EQ(8u, Vertices(single->colliderMesh).size());
    EXPECT_EQ(24u, Indices(single->colliderMesh, 0).size()) << "a single box keeps all 8 triangles";
    EXPECT_EQ(0, Edges(single)->Count());

    pnroTileMap* two = MapOf({{0, 0}, {1, 0}});
    pnroTileChunk* pair = Chunk(two, 0, 0, 0);
    ASSERT_TRUE(Alive(pair->colliderMesh));
    // Six corner positions at two depths make 12 vertices, the corners at x = 1 being shared. Of
    // the eight walls the two that touch are dropped, and 6 walls x 2 triangles x 3 gives 36
    // indices.
    EXPECT_EQ(12u, Vertices(pair->colliderMesh).size());
    EXPECT_EQ(36u, Indices(pair->colliderMesh, 0).size()) << "the touching walls' triangles are gone";

    // To 2-D physics: the mesh collider and its mesh go, edge colliders come.
    TE::Mesh* oldMesh = pair->colliderMesh;
    // Taken before the rebuild, because the chunk's own fields are null afterwards.
    TE::Component* solid3d = pair->meshCollider;
    SetSpace(pnroColliderSpace::Space2D);
    two->ForceRebuild();
    EXPECT_FALSE(Alive(solid3d));
    EXPECT_FALSE(Alive(oldMesh));
    EXPECT_EQ(nullptr, pair->meshCollider);
    ASSERT_EQ(1, Edges(pair)->Count());
    TE::EdgeCollider2D* edge = (*Edges(pair))[0];

    // And back.
    SetSpace(pnroColliderSpace::Space3D);
    two->ForceRebuild();
    EXPECT_FALSE(Alive(edge));
    EXPECT_EQ(0, Edges(pair)->Count());
    EXPECT_NE(nullptr, TE::SoftCast<PennaroTest::SolidMeshDouble>(pair->meshCollider));

    // A chunk whose tiles give no faces loses its collider and mesh.
    TE::Mesh* mesh = pair->colliderMesh;
    // The space is still 3-D here; the tiles lose their faces through the NoCollider entry alone.
    two->SetTile(0, 0, 0, 2);
    two->SetTile(1, 0, 0, 2);
    two->Build();
    EXPECT_EQ(nullptr, pair->meshCollider);
    EXPECT_FALSE(Alive(mesh));
}

TEST_F(pnroTileColliderTests, CollidersTakeTheirLayersMaterial)
{
    PhysicsMaterial2D* bouncy = CreateObjectFromCode<PhysicsMaterial2D>();
    // The 3-D half compares references only, so an ordinary Material will do.
    TE::Material* solidMaterial = NewMaterial("stone");
    pnroTileMap* map = NewMap("map");
    map->Build();
    // The materials are stored in the layer's settings before the build that makes the colliders,
    // and they must reach both kinds.
    pnroTileLayerInfo* setting = LayerSetting(map, 0);
    Collector::StoreReference(&setting->physicsMaterial2D, static_cast<TE::PhysicsMaterial2D*>(Scripting::ScriptingWrapperFor(bouncy)));
    Collector::StoreReference(&setting->physicMaterial, solidMaterial);
    map->SetTile(0, 0, 0, 0);
    // Cells 0 and 5 do not touch, so there are two colliders, and the loop shows that the material
    // is not given to the first one only.
    map->SetTile(5, 0, 0, 0);
    map->Build();
    pnroTileChunk* chunk = Chunk(map, 0, 0, 0);
    ASSERT_EQ(2, Edges(chunk)->Count());
    // The native collider keeps its material as an instance id, so ids are compared and not
    // pointers.
    for (TE::EdgeCollider2D* edge : *Edges(chunk))
        EXPECT_EQ(bouncy->GetInstanceID(), static_cast<Collider2D*>(edge->GetNativePointer())->GetMaterialID());

    SetSpace(pnroColliderSpace::Space3D);
    map->ForceRebuild();
    auto* collider = TE::SoftCast<PennaroTest::SolidMeshDouble>(chunk->meshCollider);
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(solidMaterial, collider->material);
    ::Object::DestroyObject(bouncy);
}

TEST_F(pnroTileColliderTests, TheOutlineStandsInTheTwoDimensionalWorld)
{
    // The point (1, 0.5) used below lies exactly where the two tiles meet. A shared side left in
    // the outline would be found there by the point test.
    pnroTileMap* map = MapOf({{0, 0}, {1, 0}});
    ASSERT_EQ(1, Edges(Chunk(map, 0, 0, 0))->Count());
    TE::EdgeCollider2D* outline = (*Edges(Chunk(map, 0, 0, 0)))[0];
    // Edge colliders are lines without an inside: the point test finds them on the outline
    // only, and a ray from inside leaves through the side it faces.
    EXPECT_EQ(nullptr, TE::Physics2D::OverlapPoint({1.0f, 0.5f}, -1)) << "inside the 2 x 1 rectangle";
    EXPECT_EQ(nullptr, TE::Physics2D::OverlapPoint({3.0f, 0.5f}, -1)) << "outside it";
    auto* near = TE::Physics2D::OverlapCircleAll({2.0f, 0.5f}, 0.05f);
    ASSERT_EQ(1, int32_t(near->GetLength())) << "on its right side";
    EXPECT_EQ(outline, (*near)[0]);
    // The nearest side is at x = 2, a whole unit away from a circle of radius 0.05.
    EXPECT_EQ(0, int32_t(TE::Physics2D::OverlapCircleAll({3.0f, 0.5f}, 0.05f)->GetLength()));

    struct Ray
    {
        Vector2 direction;
        Vector2 exit;
    };
    // From the middle of the rectangle the sides are 1 away to the left and right and 0.5 away up
    // and down, which gives the four exit points.
    for (const Ray& ray : {Ray{{1, 0}, {2, 0.5f}}, Ray{{-1, 0}, {0, 0.5f}}, Ray{{0, 1}, {1, 1}}, Ray{{0, -1}, {1, 0}}})
    {
        const TE::RaycastHit2D hit = TE::Physics2D::Raycast({1.0f, 0.5f}, ray.direction);
        // The hit names its collider by instance id, and 0 means that nothing was hit.
        EXPECT_EQ(outline->GetInstanceID(), hit.collider) << ray.direction.x << "," << ray.direction.y;
        EXPECT_NEAR(ray.exit.x, hit.point.x, 0.05f);
        EXPECT_NEAR(ray.exit.y, hit.point.y, 0.05f);
    }
    EXPECT_EQ(0, TE::Physics2D::Raycast({3.0f, 0.5f}, {1, 0}).collider) << "nothing beyond the rectangle";
}
} // namespace PennaroTileColliderTest
