// The tiled sprite on a test scene: the tiles it keeps in its own mesh, the compare-first
// setters and the arrays a rebuild reuses, the box fitted only when asked, resizing through the
// area, and normals of entries with and without their four corners.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PennaroTiledSpriteTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector2;
using TE::Vector3;
using TE::Vector4;

// Each test makes a sprite whose fields are set by a callback before its first build, then reads
// back the mesh held by its filter.
class pnroTiledSpriteTests : public ShapedSpriteFixture
{
protected:
    // Tiles of 2 x 2 units (20 texels of 0.1); the area (50, 30) is 2.5 x 1.5 tiles.
    pnroSpriteEntry* Tile(const char* name) { return TexelQuad(name, 2, 2, 0.1f); }
    // Writes the field directly, not through the setter, so that the first build already sees this
    // area and no extra build is counted.
    static void Tiled(pnroTiledSprite* made) { made->areaSize = {50, 30}; }
    static float MaxX(const std::vector<Vector3>& vertices)
    {
        // Starts below any x used here; an empty list would return this start value.
        float x = -1e9f;
        for (const Vector3& v : vertices)
            x = std::max(x, v.x);
        return x;
    }
};

TEST_F(pnroTiledSpriteTests, FillsTheAreaWithTilesAndCutsTheLastOnes)
{
    CountingTiledSprite* sprite = NewSprite<CountingTiledSprite>("floor", Collection("floor", {Tile("floor")}), 0,
                                                                 [](CountingTiledSprite* made) { made->areaSize = {50, 30}; });
    TE::Mesh* mesh = FilterMesh(sprite);
    ASSERT_EQ(sprite->mesh, mesh);
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    const std::vector<Vector3> vertices = Vertices(sprite);
    // 50 / 20 = 2.5 rounds up to 3 columns and 30 / 20 = 1.5 to 2 rows; 6 tiles of 4 vertices make
    // 24, and of 6 indices make 36.
    ASSERT_EQ(24u, vertices.size()) << "3 columns x 2 rows";
    EXPECT_EQ(36u, Indices(sprite).size());
    EXPECT_EQ((Vector3{0, 0, 0}), vertices[0]) << "from the lower-left pin";
    // Vertex 3 is the first tile's upper-right corner, one whole tile of 2 units from the pin.
    EXPECT_EQ((Vector3{2, 2, 0}), vertices[3]);
    // Two whole columns of 2 units plus half a column of 1 unit reach x = 5.
    EXPECT_FLOAT_EQ(5.0f, MaxX(vertices)) << "the third column cut at half a tile";
    // Vertices 8 to 11 belong to the third tile of the bottom row, so 11 is the upper-right corner
    // of a cut tile.
    EXPECT_FLOAT_EQ(0.5f, (*mesh->GetUV())[11].x) << "its texture cut with it";
    EXPECT_EQ(16, sprite->GetVertexCount()) << "whatever the tiling";
    // The filled rectangle is 5 x 3 units from the origin, so its centre and its half size agree
    // in x and y.
    EXPECT_EQ((Vector3{2.5f, 1.5f, 0}), sprite->colliderCentre);
    EXPECT_EQ((Vector3{2.5f, 1.5f, 0.5f}), sprite->colliderHalfSize);
    EXPECT_EQ(std::vector<uint32_t>(24, 0xFFFFFFFF), Colours(sprite));

    sprite->set_areaSize({50, 30});
    EXPECT_EQ(1, sprite->builds) << "the same area rebuilds nothing";
    // The pointers are kept to tell a reused array from a new one of equal length.
    Tarnix::ArrayOf<Vector3>* positions = sprite->meshPositions;
    Tarnix::ArrayOf<int32_t>* indices = sprite->meshIndices;
    // 55 / 20 = 2.75 still rounds up to 3 columns, so the mesh changes but the counts do not.
    sprite->set_areaSize({55, 30});
    EXPECT_EQ(2, sprite->builds);
    EXPECT_EQ(positions, sprite->meshPositions) << "the same tile counts reuse the arrays";
    EXPECT_EQ(indices, sprite->meshIndices);
    EXPECT_FLOAT_EQ(5.5f, MaxX(Vertices(sprite)));
    // 70 / 20 = 3.5 needs 4 columns: 4 x 2 tiles of 4 vertices make 32. This is the third build.
    sprite->set_areaSize({70, 30});
    EXPECT_EQ(32u, Vertices(sprite).size()) << "four columns";
    EXPECT_NE(positions, sprite->meshPositions);

    sprite->set_pin(pnroPin::TopRight);
    EXPECT_EQ(4, sprite->builds);
    // Pinned at its top right, the rectangle lies wholly at x of 0 or less.
    EXPECT_FLOAT_EQ(0.0f, MaxX(Vertices(sprite))) << "the right edge at the origin";
    sprite->set_color({1, 0, 0, 1});
    EXPECT_EQ(4, sprite->builds) << "colours only";
    // Red sits in the lowest byte and alpha in the highest, so opaque red reads 0xFF0000FF.
    EXPECT_EQ(std::vector<uint32_t>(32, 0xFF0000FF), Colours(sprite));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroTiledSpriteTests, TheBoxIsFittedOnlyWhenAsked)
{
    SolidColliderDoubles doubles;
    pnroSpriteEntry* boxed = Tile("boxed");
    // The entry asks for a box of its own, to show that the sprite's flag decides and not the
    // entry.
    boxed->colliderKind = pnroColliderKind::BoxShape;
    auto* box = Tarnix::ArrayOf<Vector3>::New(2);
    (*box)[1] = {1, 1, 1};
    Collector::StoreReference(&boxed->colliderVertices, box);
    SolidBoxDouble* solid = nullptr;
    CountingTiledSprite* sprite = NewSprite<CountingTiledSprite>("boxed", Collection("boxed", {boxed}), 0, [&](CountingTiledSprite* made) {
        Tiled(made);
        solid = made->GetGameObject()->AddComponent<SolidBoxDouble>();
        // 7 matches no side of the 5 x 3 rectangle, so any fitting would show.
        solid->centre = {7, 7, 7};
        solid->size = {7, 7, 7};
    });
    EXPECT_EQ(solid, sprite->solidBoxCollider) << "found after the first build";
    EXPECT_EQ((Vector3{7, 7, 7}), solid->centre) << "fitBoxCollider clear: untouched, though the entry asks for a box";
    EXPECT_EQ((Vector3{7, 7, 7}), solid->size);
    // A rebuild with the flag clear must leave the box alone as well.
    sprite->set_areaSize({60, 30});
    EXPECT_EQ((Vector3{7, 7, 7}), solid->size);

    // Setting the flag fits the box from the last build's numbers: 60 x 30 texels are 6 x 3 units,
    // centred at (3, 1.5).
    sprite->set_fitBoxCollider(true);
    EXPECT_EQ((Vector3{3, 1.5f, 7}), solid->centre) << "the rectangle's box at the box's own depth";
    EXPECT_EQ((Vector3{6, 3, 7}), solid->size);
}

TEST_F(pnroTiledSpriteTests, ResizeByChangesTheAreaAndMovesTheOrigin)
{
    pnroTiledSprite* sprite = NewSprite<pnroTiledSprite>("resized", Collection("resized", {Tile("resized")}), 0, &Tiled);
    // The left edge moves 1 unit right and the right edge stays: 1 unit is 10 texels, so 50
    // becomes 40.
    sprite->ResizeBy({1, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(40.0f, sprite->get_areaSize().x) << "one unit narrower";
    EXPECT_FLOAT_EQ(30.0f, sprite->get_areaSize().y);
    EXPECT_FLOAT_EQ(1.0f, sprite->GetTransform()->GetPosition().x) << "the origin one unit right";
    // Vertices are relative to the object, so the right edge reads 4 here and still lies at 5 in
    // the scene.
    EXPECT_FLOAT_EQ(4.0f, MaxX(Vertices(sprite)));

    // The width would be 4 - 0.5 - 3.496 = 0.004 units, or 0.04 texels, which is under the limit
    // of 0.1.
    sprite->ResizeBy({0.5f, 0, 0}, {-3.496f, 0, 0});
    EXPECT_FLOAT_EQ(40.0f, sprite->get_areaSize().x) << "under a tenth of a texel keeps the width";
    EXPECT_FLOAT_EQ(1.0f, sprite->GetTransform()->GetPosition().x) << "and ignores deltaMin.x";
}

TEST_F(pnroTiledSpriteTests, NormalsAreBlendedOnlyFromAnEntrysFourCorners)
{
    pnroSpriteEntry* lit = Tile("lit");
    // All four corners get the same normal, so a blend at any point must give that normal back.
    GiveNormals(lit, {0, 0, -1}, true);
    pnroTiledSprite* sprite = NewSprite<pnroTiledSprite>("lit", Collection("lit", {lit}), 0, &Tiled);
    Tarnix::ArrayOf<Vector3>* normals = FilterMesh(sprite)->GetNormals();
    ASSERT_EQ(24, LengthOf(normals));
    for (const Vector3& normal : *normals)
        EXPECT_EQ((Vector3{0, 0, -1}), normal);
    EXPECT_EQ(24, LengthOf(FilterMesh(sprite)->GetTangents()));
    EXPECT_TRUE(Errors().empty());

    // Three vertices carry no corners to blend from (nor tiles to draw).
    pnroSpriteEntry* three = LineEntry("three corners", 3);
    // Normals are given here too, so the empty arrays below come from the missing corner and not
    // from missing normals.
    GiveNormals(three, {0, 0, -1}, true);
    pnroTiledSprite* flat = NewSprite<pnroTiledSprite>("flat", Collection("three", {three}), 0, &Tiled);
    EXPECT_EQ(0, LengthOf(flat->meshNormals));
    EXPECT_EQ(0, LengthOf(flat->meshTangents));
    EXPECT_EQ(0, LengthOf(FilterMesh(flat)->GetNormals()));
    EXPECT_EQ(0u, Vertices(flat).size());
    // Exactly one error also shows that the entry was refused in a single build.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'three corners'")) << Errors()[0];
}

// A stored area of 16,384 x 16,384 tiles would ask for gigabytes of arrays: under a 1 GiB heap it
// is refused with one error naming the object; 128 x 128 tiles fill one mesh exactly.
TEST_F(pnroTiledSpriteTests, AnAreaOfMoreTilesThanAMeshHoldsIsRefusedBeforeItsArrays)
{
    // Must be in force before the sprite is made, because the first build is the one that could
    // ask for the arrays.
    HeapCap cap;
    // 327680 / 20 = 16384 tiles each way.
    pnroTiledSprite* huge = NewSprite<pnroTiledSprite>("huge", Collection("huge", {Tile("wall")}), 0,
                                                       [](pnroTiledSprite* made) { made->areaSize = {327680, 327680}; });
    EXPECT_EQ(0u, Vertices(huge).size());
    EXPECT_EQ(0, LengthOf(huge->meshPositions));
    EXPECT_EQ((std::vector<std::string>{"pnroTiledSprite on 'huge': sprite 'wall' is 16384 x 16384 tiles at this size, more than the 16384 "
                                        "(65536 vertices) one mesh holds; nothing is drawn"}),
              Errors());

    // 2560 / 20 = 128 tiles each way; 128 x 128 x 4 = 65536 vertices, the largest count accepted.
    huge->set_areaSize({2560, 2560});
    EXPECT_EQ(65536u, Vertices(huge).size());
    // Still only the first error: a refused sprite draws again once its area fits.
    EXPECT_EQ(1u, Errors().size());
}
} // namespace PennaroTiledSpriteTest
