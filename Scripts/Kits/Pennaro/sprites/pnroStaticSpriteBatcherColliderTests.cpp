// The static batcher's colliders: a collider of the object's own left alone, colliders removed
// when not generated or not needed, boxes of shaped entries merged into one 3-D collider mesh
// (through the collider calls' doubles: the script API has no 3-D physics yet), and a sprite's
// chains and outlines as 2-D edge colliders.
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/BatcherTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace PennaroStaticSpriteBatcherColliderTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector2;
using TE::Vector3;

// The helpers build sprites with known collider shapes and read results back as plain vectors, so
// a test can compare whole point lists. Tests check results straight after NewBatcher, whose
// callback adds the components and entries that the first build works on.
class pnroStaticSpriteBatcherColliderTests : public BatcherFixture
{
protected:
    // Callers name T themselves, since it cannot be deduced from nested braces such as {{0, 0, 0},
    // {1, 0, 0}}. Elements are plainly assigned, so this serves value types; arrays of objects are
    // filled through Collector::StoreReference instead.
    template<class T>
    static Tarnix::ArrayOf<T>* ArrayOf(std::initializer_list<T> values)
    {
        auto* array = Tarnix::ArrayOf<T>::New(int32_t(values.size()));
        int32_t i = 0;
        for (const T& value : values)
            (*array)[i++] = value;
        return array;
    }
    // The points are stored as given, without repeating the first one; closing a polygon is left
    // to the collider build.
    static pnroColliderOutline* Outline(std::initializer_list<Vector2> points)
    {
        auto* outline = static_cast<pnroColliderOutline*>(pnroColliderOutline::StaticClass()->NewObject());
        Collector::StoreReference(&outline->outlinePoints, ArrayOf<Vector2>(points));
        return outline;
    }
    // A quad whose collider is a triangle (3-D) or two chains and a triangle outline (2-D).
    pnroSpriteEntry* MeshShaped(const char* name, pnroColliderSpace space)
    {
        pnroSpriteEntry* entry = QuadEntry(name);
        // Only the space tells the build which of the shapes below to use: the triangle mesh for
        // 3-D, the chains and outlines for 2-D. Both sets are always filled in, so a test can
        // switch between them by this one argument.
        entry->colliderSpace = space;
        entry->colliderKind = pnroColliderKind::MeshShape;
        Collector::StoreReference(&entry->colliderVertices, ArrayOf<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        Collector::StoreReference(&entry->colliderFrontIndices, ArrayOf<int32_t>({0, 1, 2}));
        // The same triangle with its winding reversed, the back face to the front indices 0, 1, 2.
        Collector::StoreReference(&entry->colliderBackIndices, ArrayOf<int32_t>({0, 2, 1}));
        auto* chains = Tarnix::ArrayOf<pnroColliderOutline*>::New(2);
        // The two chains differ in length and in y, so a test can tell from the points alone which
        // collider came from which chain.
        Collector::StoreReference(&(*chains)[0], Outline({{0, 0}, {1, 0}}));
        Collector::StoreReference(&(*chains)[1], Outline({{0, 1}, {1, 1}, {2, 1}}));
        Collector::StoreReference(&entry->edgeChains, chains);
        auto* outlines = Tarnix::ArrayOf<pnroColliderOutline*>::New(1);
        Collector::StoreReference(&(*outlines)[0], Outline({{0, 0}, {1, 0}, {0, 1}}));
        Collector::StoreReference(&entry->polygonOutlines, outlines);
        return entry;
    }
    // Reads the points from the native collider, so it checks what physics received and not just
    // the script-side object. The collider must still be alive, as its native pointer is used
    // unchecked.
    static std::vector<Vector2> PointsOf(TE::EdgeCollider2D* collider)
    {
        std::vector<Vector2> points;
        for (const Vector2f& p : static_cast<EdgeCollider2D*>(collider->GetNativePointer())->GetPoints())
            points.push_back({p.x, p.y});
        return points;
    }
    // Returns a copy, which stays readable after a rebuild has destroyed the mesh it came from.
    static std::vector<Vector3> VerticesOf(TE::Mesh* mesh)
    {
        Tarnix::ArrayOf<Vector3>* vertices = mesh->GetVertices();
        return std::vector<Vector3>(vertices->begin(), vertices->end());
    }
    // Lists the components present at the time of the call, so a test has to call it again after a
    // rebuild.
    static std::vector<TE::EdgeCollider2D*> Edges(pnroStaticSpriteBatcher* batcher)
    {
        Tarnix::ArrayOf<TE::EdgeCollider2D*>* found = batcher->GetComponents<TE::EdgeCollider2D>();
        return std::vector<TE::EdgeCollider2D*>(found->begin(), found->end());
    }
    // Three sliced entries of 30 x 20 texels, boxed, side by side.
    void ThreeBoxedPanels(pnroStaticSpriteBatcher* batcher, pnroSpriteCollectionData* collection)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            pnroBatchEntry* entry = AddEntry(batcher, pnroBatchKind::Sliced, collection);
            entry->size = {30, 20};
            entry->SetOption(pnroBatchOption::BoxCollider, true);
            // The placement is written directly, without local values: UpgradeData recomputes it
            // only for data below version 3. The panels stand at x 0, 10 and 20, all at z 5, which
            // gives the flattening test a depth to remove.
            entry->localToBatch = TE::Matrix4x4::TRS({10.0f * float(i), 0, 5}, TE::Quaternion::GetIdentity(), {1, 1, 1});
        }
    }
};

TEST_F(pnroStaticSpriteBatcherColliderTests, AColliderOfTheObjectsOwnAheadOfTheMeshColliderLeavesAllAlone)
{
    SolidColliderDoubles doubles;
    pnroSpriteCollectionData* collection = Collection("own", {MeshShaped("own", pnroColliderSpace::Space3D)});
    SolidMeshDouble* meshCollider = nullptr;
    TE::EdgeCollider2D* edge = nullptr;
    pnroStaticSpriteBatcher* batcher = NewBatcher("own", [&](pnroStaticSpriteBatcher* made) {
        // The order of these calls matters: the box has to be on the object ahead of the mesh
        // collider for the build to take it as the object's own.
        made->GetGameObject()->AddComponent<SolidBoxDouble>();
        meshCollider = made->GetGameObject()->AddComponent<SolidMeshDouble>();
        edge = made->GetGameObject()->AddComponent<TE::EdgeCollider2D>();
        AddEntry(made, pnroBatchKind::Plain, collection);
    });
    EXPECT_EQ(nullptr, meshCollider->mesh) << "the hand-added box comes first";
    // The sprite is in 3-D space, yet the edge collider survives too, so the build stopped before
    // removing anything.
    EXPECT_TRUE(Alive(edge));
    EXPECT_EQ(nullptr, batcher->colliderMesh);
}

TEST_F(pnroStaticSpriteBatcherColliderTests, CollidersNotGeneratedOrNotNeededAreRemoved)
{
    SolidColliderDoubles doubles;
    pnroSpriteCollectionData* shaped = Collection("shaped", {MeshShaped("shaped", pnroColliderSpace::Space3D)});
    pnroSpriteCollectionData* plain = Collection("plain", {QuadEntry("plain")});
    // Each pass has a single reason for removal. With the option off the sprite does have a
    // collider shape; with it on the sprite has none.
    for (bool generated : {false, true})
    {
        SCOPED_TRACE(generated ? "no collider data" : "GenerateCollider off");
        SolidMeshDouble* meshCollider = nullptr;
        std::vector<TE::EdgeCollider2D*> edges;
        pnroStaticSpriteBatcher* batcher = NewBatcher("removed", [&](pnroStaticSpriteBatcher* made) {
            meshCollider = made->GetGameObject()->AddComponent<SolidMeshDouble>();
            edges = {made->GetGameObject()->AddComponent<TE::EdgeCollider2D>(), made->GetGameObject()->AddComponent<TE::EdgeCollider2D>()};
            // Assigned directly because SetOption would start a build at once, before the entry
            // below is added.
            made->options = generated ? int32_t(pnroBatcherOption::GenerateCollider) : 0;
            AddEntry(made, pnroBatchKind::Plain, generated ? plain : shaped);
        });
        EXPECT_FALSE(Alive(meshCollider));
        for (TE::EdgeCollider2D* edge : edges)
            EXPECT_FALSE(Alive(edge));
        EXPECT_EQ(nullptr, batcher->colliderMesh);
        // Four vertices are the one quad, so dropping the colliders did not cut the render step
        // short.
        EXPECT_EQ(4, FilterMesh(batcher)->GetVertexCount()) << "the sprite is drawn all the same";
    }
}

TEST_F(pnroStaticSpriteBatcherColliderTests, BoxedEntriesMergeIntoOneMeshCollider)
{
    pnroSpriteCollectionData* collection = Collection("panels", {QuadEntry("panel")});
    {
        SolidColliderDoubles doubles;
        pnroStaticSpriteBatcher* batcher = NewBatcher("panels", [&](pnroStaticSpriteBatcher* made) { ThreeBoxedPanels(made, collection); });
        auto* meshCollider = batcher->GetComponent<SolidMeshDouble>();
        // The object had no collider before, so this one can only have been added by the build.
        ASSERT_TRUE(Alive(meshCollider)) << "added as the object's first collider";
        ASSERT_TRUE(Alive(batcher->colliderMesh));
        EXPECT_EQ(batcher->colliderMesh, meshCollider->mesh);
        EXPECT_EQ(TE::HideFlags::DontSave, batcher->colliderMesh->GetHideFlags());
        // Three boxes of 8 corners make 24 vertices. Each box has 6 faces of 2 triangles, so 36
        // indices, and three of them give 108.
        EXPECT_EQ(24, batcher->colliderMesh->GetVertexCount());
        EXPECT_EQ(108, LengthOf(batcher->colliderMesh->GetIndices(0)));
        // Copied before the option changes, because the rebuild destroys this collider mesh and
        // makes another.
        const std::vector<Vector3> deep = VerticesOf(batcher->colliderMesh);
        EXPECT_FLOAT_EQ(4.0f, deep[0].z) << "the box about its depth (0 +- 1) at z 5";

        // Changing the option rebuilds by itself, so no call to Build is needed before reading the
        // new mesh.
        batcher->SetOption(pnroBatcherOption::FlattenDepth, true);
        const std::vector<Vector3> flat = VerticesOf(batcher->colliderMesh);
        for (size_t i = 0; i < flat.size(); ++i)
        {
            // Only the placement's depth is taken away and the box keeps its thickness: the first
            // corner goes from z 4 to z -1, not to 0.
            EXPECT_EQ((Vector3{deep[i].x, deep[i].y, deep[i].z - 5}), flat[i]) << "as if placed at z 0";
        }
    }
    // The block above ends the life of the collider doubles before this object is made, so the two
    // setups never overlap.
    WithoutSolidColliders noPhysics;
    pnroStaticSpriteBatcher* without = NewBatcher("no physics", [&](pnroStaticSpriteBatcher* made) { ThreeBoxedPanels(made, collection); });
    EXPECT_EQ(nullptr, without->colliderMesh) << "without 3-D physics no collider mesh is made";
}

TEST_F(pnroStaticSpriteBatcherColliderTests, A2DSpriteGivesOneEdgeColliderPerChainAndOutline)
{
    pnroSpriteCollectionData* collection = Collection("flat", {MeshShaped("flat", pnroColliderSpace::Space2D)});
    pnroStaticSpriteBatcher* batcher = NewBatcher("edges", [&](pnroStaticSpriteBatcher* made) {
        // One edge collider is there beforehand, so the count below covers both reusing a
        // component and adding the rest.
        made->GetGameObject()->AddComponent<TE::EdgeCollider2D>();
        AddEntry(made, pnroBatchKind::Plain, collection)->localToBatch =
            TE::Matrix4x4::TRS({10, 0, 0}, TE::Quaternion::GetIdentity(), {1, 1, 1});
    });
    const std::vector<TE::EdgeCollider2D*> edges = Edges(batcher);
    // Two chains and one outline need three colliders. They come in that order, chains first,
    // which the next checks rely on.
    ASSERT_EQ(3u, edges.size()) << "the one on the object reused, two added";
    // Every point is moved by the entry's placement: the chain from (0, 0) to (1, 0) lands at x 10
    // to 11.
    EXPECT_EQ((std::vector<Vector2>{{10, 0}, {11, 0}}), PointsOf(edges[0]));
    EXPECT_EQ((std::vector<Vector2>{{10, 1}, {11, 1}, {12, 1}}), PointsOf(edges[1]));
    // The outline's three points become four, the first repeated at the end, since an edge
    // collider does not close itself.
    EXPECT_EQ((std::vector<Vector2>{{10, 0}, {11, 0}, {10, 1}, {10, 0}}), PointsOf(edges[2])) << "the outline closed";
    EXPECT_EQ(nullptr, batcher->colliderMesh);

    batcher->SetOption(pnroBatcherOption::GenerateCollider, false);
    // The collider that was on the object from the start is removed as well, not just the two
    // added by the build.
    EXPECT_TRUE(Edges(batcher).empty());
}
} // namespace PennaroStaticSpriteBatcherColliderTest
