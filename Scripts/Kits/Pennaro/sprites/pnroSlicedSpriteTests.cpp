// The sliced sprite on a test scene: the nine-slice grid it keeps in its own mesh, the
// compare-first setters and the rebuild each runs, the old stored layout's conversion, resizing
// through the area, entries it cannot slice, the fitted box collider, a tween writing the area
// every frame, and the meshes the three shaped kinds release.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroSlicedSpriteTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector2;
using TE::Vector3;

// All tests read the same default numbers: margins of 0.2 taken of the entry's 2 units give
// borders of 0.4 units, on a panel 5 units wide whose pin is the lower left corner.
class pnroSlicedSpriteTests : public ShapedSpriteFixture
{
protected:
    // A 2 x 2 quad with a texel of 0.1: the default area (50, 50) is 5 x 5 units.
    pnroSpriteCollectionData* Panel(const char* name) { return Collection(name, {TexelQuad(name, 2, 2, 0.1f)}); }
};

TEST_F(pnroSlicedSpriteTests, BuildsTheNineSliceGridIntoItsOwnMesh)
{
    pnroSpriteEntry* lit = TexelQuad("lit", 2, 2, 0.1f);
    // The same normal goes to all four corners, so any weighting of them yields (0, 0, -1) at
    // vertex 9. The check below shows that normals reach the grid, not how they are weighted.
    GiveNormals(lit, {0, 0, -1}, true);
    CountingSlicedSprite* sprite = NewSprite<CountingSlicedSprite>("panel", Collection("lit", {lit}), 0,
                                                                   [](CountingSlicedSprite* made) { made->renderOrder = 2; });
    TE::Mesh* mesh = FilterMesh(sprite);
    ASSERT_EQ(sprite->mesh, mesh);
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    EXPECT_EQ(1, sprite->builds);
    // The grid is 4 x 4 vertices. Indices 0, 5, 10 and 15 are its diagonal: outer corner, inner
    // corner, opposite inner corner, opposite outer corner. Vertex 10 lies at 5 - 0.4 = 4.6.
    const std::vector<Vector3> vertices = Vertices(sprite);
    ASSERT_EQ(16u, vertices.size());
    EXPECT_EQ((Vector3{0, 0, 0}), vertices[0]) << "pinned at the lower left";
    EXPECT_FLOAT_EQ(0.4f, vertices[5].x) << "margin 0.2 of the entry's 2 units";
    EXPECT_FLOAT_EQ(0.4f, vertices[5].y);
    EXPECT_FLOAT_EQ(4.6f, vertices[10].x);
    EXPECT_EQ((Vector3{5, 5, 0}), vertices[15]) << "50 texels of 0.1";
    // Texture coordinates take the margins as fractions, 0.2 and 1 - 0.2 = 0.8, so they do not
    // depend on the area.
    Tarnix::ArrayOf<Vector2>* uvs = mesh->GetUV();
    EXPECT_FLOAT_EQ(0.2f, (*uvs)[5].x);
    EXPECT_FLOAT_EQ(0.8f, (*uvs)[10].y);
    // Nine cells of two triangles, three indices each: 9 x 6 = 54.
    EXPECT_EQ(54u, Indices(sprite).size());
    EXPECT_EQ((Vector3{2.5f, 2.5f, -0.02f}), mesh->GetBounds().GetCenter()) << "the grid's bounds, z back by the order";
    ASSERT_EQ(16, LengthOf(mesh->GetNormals()));
    EXPECT_EQ((Vector3{0, 0, -1}), (*mesh->GetNormals())[9]) << "blended from the entry's four corners";
    EXPECT_EQ(16, LengthOf(mesh->GetTangents()));
    EXPECT_EQ((*sprite->spriteCollection->atlasMaterials)[0], sprite->GetComponent<TE::Renderer>()->GetSharedMaterial());

    sprite->set_color({1, 0, 0, 1});
    // Red and alpha are both full and sit at the two ends of the word, so this value would read
    // the same in either channel order.
    EXPECT_EQ(std::vector<uint32_t>(16, 0xFF0000FF), Colours(sprite));
    EXPECT_EQ(1, sprite->builds) << "a colour rewrites the colours only";
    EXPECT_EQ(0, sprite->vertexRefreshes);

    // The counters are never reset, so each expectation is a running total since Awake.
    sprite->set_pin(pnroPin::Centre);
    EXPECT_EQ(1, sprite->vertexRefreshes);
    EXPECT_EQ((Vector3{-2.5f, -2.5f, 0}), Vertices(sprite)[0]) << "half of 50 texels to the left and down";
    sprite->set_pin(pnroPin::Centre);
    EXPECT_EQ(1, sprite->vertexRefreshes) << "the same pin";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroSlicedSpriteTests, MarginsAndTheHollowCentreRebuildOnlyWhatTheyChange)
{
    CountingSlicedSprite* sprite = NewSprite<CountingSlicedSprite>("framed", Panel("framed"));
    sprite->SetMargins(0.2f, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(0, sprite->vertexRefreshes + sprite->geometryRefreshes) << "the same margins do nothing";

    // The parameters run left, bottom, right, top, as the four field checks show. The bottom keeps
    // its 0.2, so a swapped pair would show up as a wrong field.
    sprite->SetMargins(0.25f, 0.2f, 0.3f, 0.1f);
    EXPECT_EQ(1, sprite->vertexRefreshes) << "one margin changed: the vertices";
    EXPECT_EQ(0, sprite->geometryRefreshes);
    EXPECT_EQ(1, sprite->builds) << "the build of Awake only";
    EXPECT_EQ(0.25f, sprite->marginLeft);
    EXPECT_EQ(0.2f, sprite->marginBottom);
    EXPECT_EQ(0.3f, sprite->marginRight);
    EXPECT_EQ(0.1f, sprite->marginTop);
    // The left margin is 0.25 x 2 = 0.5 units and the top edge lies at 5 - 0.1 x 2 = 4.8.
    EXPECT_FLOAT_EQ(0.5f, Vertices(sprite)[5].x);
    EXPECT_FLOAT_EQ(4.8f, Vertices(sprite)[10].y) << "the top margin is 0.1 of 2 units";

    // The array's address is kept as well as its contents: equal contents alone would not show
    // that the vertices were left alone rather than rebuilt.
    Tarnix::ArrayOf<Vector3>* positions = sprite->meshPositions;
    const std::vector<Vector3> before = Vertices(sprite);
    const std::vector<int32_t> solid = Indices(sprite);
    sprite->set_hollowCentre(true);
    const std::vector<int32_t> hollow = Indices(sprite);
    ASSERT_EQ(48u, hollow.size());
    // The centre cell has to come last in the index list. Only then is the hollow list of 8 x 6 =
    // 48 indices a plain prefix of the solid one.
    EXPECT_EQ(std::vector<int32_t>(solid.begin(), solid.begin() + 48), hollow) << "the centre cell's six indices dropped";
    EXPECT_EQ(1, sprite->vertexRefreshes) << "vertices untouched";
    EXPECT_EQ(positions, sprite->meshPositions);
    EXPECT_EQ(before, Vertices(sprite));
    // The refresh counters do not move for an index change, so the address of the index array
    // stands in for one here.
    Tarnix::ArrayOf<int32_t>* indices = sprite->meshIndices;
    sprite->set_hollowCentre(true);
    EXPECT_EQ(indices, sprite->meshIndices) << "the same value";
    sprite->set_hollowCentre(false);
    EXPECT_EQ(54u, Indices(sprite).size());
}

// The old layout: the entry drawn at some meshScale, the pin implied by where its untrimmed
// rectangle lies about the origin.
struct LegacyCase
{
    // Names the entry, the collection and the sprite alike, and is looked for in the error text.
    const char* name;
    // Decides the pin together with size: a centre of (0.5, 0.25) with a size of (1, 0.5) spans 0
    // to 1 and 0 to 0.5, so the origin is its lower left corner. A centre of (0, -0.25) puts the
    // origin at the middle of the top edge.
    Vector3 centre;
    Vector3 size;
    Vector3 meshScale;
    bool fullBounds; // false: a stored entry without its untrimmed centre and size
    pnroPin pin;
    // In texels, with the scale folded in: at 0.01 units a texel, 1 x 2 / 0.01 = 200 and 0.5 x 3 /
    // 0.01 = 150.
    Vector2 area;
    bool error;
};

TEST_F(pnroSlicedSpriteTests, TheOldStoredLayoutIsConvertedOnTheFirstBuild)
{
    // An origin that fits no pin still converts, with the centre pin and one error. Only the last
    // row, whose entry lacks its bounds, stays unconverted.
    const LegacyCase cases[] = {
        {"centred", {0, 0, 0}, {1, 0.5f, 0}, {2, 3, 1}, true, pnroPin::Centre, {200, 150}, false},
        {"right and above", {0.5f, 0.25f, 0}, {1, 0.5f, 0}, {1, 1, 1}, true, pnroPin::BottomLeft, {100, 50}, false},
        {"below", {0, -0.25f, 0}, {1, 0.5f, 0}, {1, 1, 1}, true, pnroPin::TopMid, {100, 50}, false},
        {"left", {-0.5f, 0, 0}, {1, 0.5f, 0}, {1, 1, 1}, true, pnroPin::MidRight, {100, 50}, false},
        {"off every pin", {0.3f, 0.1f, 0}, {1, 0.5f, 0}, {1, 1, 1}, true, pnroPin::Centre, {100, 50}, true},
        // Kept as stored, and converted once the entry can tell.
        {"short fullBounds", {0, 0, 0}, {1, 0.5f, 0}, {2, 3, 1}, false, pnroPin::BottomRight, {7, 9}, true},
    };
    for (const LegacyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Errors pile up over the cases, so each case compares with the count from before its own
        // sprite.
        const size_t before = Errors().size();
        pnroSpriteEntry* entry = TexelQuad(c.name, c.size.x, c.size.y, 0.01f);
        if (c.fullBounds)
            (*entry->fullBounds)[0] = c.centre;
        else
            Collector::StoreReference(&entry->fullBounds, Tarnix::ArrayOf<Vector3>::New(1));
        // The callback runs before Awake, so the stored fields are in place when the first build
        // converts them.
        pnroSlicedSprite* sprite = NewSprite<pnroSlicedSprite>(c.name, Collection(c.name, {entry}), 0, [&](pnroSlicedSprite* made) {
            made->needsUpgrade = true;
            made->meshScale = c.meshScale;
            // The area (7, 9) and the pin BottomRight match no converted result in the table, so a
            // value that was kept can be told from one that was computed.
            made->areaSize = {7, 9};
            made->pin = pnroPin::BottomRight;
        });
        EXPECT_EQ(c.pin, sprite->get_pin());
        EXPECT_FLOAT_EQ(c.area.x, sprite->get_areaSize().x);
        EXPECT_FLOAT_EQ(c.area.y, sprite->get_areaSize().y);
        // Conversion moves the scale into the area and leaves a scale of one; otherwise the panel
        // would be scaled twice.
        EXPECT_EQ(c.fullBounds ? (Vector3{1, 1, 1}) : c.meshScale, sprite->get_meshScale());
        // The flag stays set when nothing could be converted, so a later build can try again.
        EXPECT_EQ(!c.fullBounds, sprite->needsUpgrade);
        EXPECT_EQ(16u, Vertices(sprite).size()) << "built either way";
        const std::vector<std::string> errors = Errors();
        // Asserted rather than expected: the error case reads errors.back(), which needs a list
        // that is not empty.
        ASSERT_EQ(before + (c.error ? 1 : 0), errors.size());
        if (c.error)
        {
            EXPECT_NE(std::string::npos, errors.back().find("on '" + std::string(c.name) + "'")) << errors.back();
        }
    }
}

TEST_F(pnroSlicedSpriteTests, ResizeByChangesTheAreaAndKeepsTheLowerLeftCorner)
{
    pnroSlicedSprite* sprite = NewSprite<pnroSlicedSprite>("resized", Panel("resized"));
    // The pin is the lower left corner, so growing by one unit at the right needs no move of the
    // object.
    sprite->ResizeBy({0, 0, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(60.0f, sprite->get_areaSize().x) << "one unit is 10 texels";
    EXPECT_FLOAT_EQ(50.0f, sprite->get_areaSize().y);
    EXPECT_EQ((Vector3{1, 1, 1}), sprite->get_meshScale()) << "the area changes, not the scale";
    EXPECT_FLOAT_EQ(0.0f, sprite->GetTransform()->GetPosition().x);

    sprite->set_pin(pnroPin::Centre);
    // The width grows from 6 to 7 units. The left edge was at 0 - 3 = -3 and is now at 0.5 - 3.5 =
    // -3.
    sprite->ResizeBy({0, 0, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(70.0f, sprite->get_areaSize().x);
    EXPECT_FLOAT_EQ(0.5f, sprite->GetTransform()->GetPosition().x) << "a centred panel moves by half the growth";
    EXPECT_FLOAT_EQ(-3.0f, sprite->GetTransform()->TransformPoint(Vertices(sprite)[0]).x) << "so its left edge stays";

    // The new width would be 7 - 6.496 - 0.5 = 0.004 units, below the limit of 0.1 / 10 = 0.01.
    // The whole change along x is then dropped, the move included.
    sprite->ResizeBy({0.5f, 0, 0}, {-6.496f, 0, 0});
    EXPECT_FLOAT_EQ(70.0f, sprite->get_areaSize().x) << "under a tenth of a texel keeps the width";
    EXPECT_FLOAT_EQ(0.5f, sprite->GetTransform()->GetPosition().x) << "and ignores deltaMin.x";
}

TEST_F(pnroSlicedSpriteTests, AnEntryThatIsNoPlainQuadDrawsAtTheOrigin)
{
    pnroSpriteEntry* custom = TexelQuad("custom", 2, 2, 0.1f);
    // The entry still has a quad's corners; the flag alone makes it one that cannot be sliced.
    custom->customGeometry = true;
    for (pnroSpriteEntry* entry : {LineEntry("line", 6), custom})
    {
        SCOPED_TRACE(Utf8(entry->spriteName));
        pnroSlicedSprite* sprite = NewSprite<pnroSlicedSprite>("unsliced", Collection("unsliced", {entry}));
        // The grid keeps its full 16 vertices and 54 indices with every vertex at the origin. The
        // triangles have no area, so nothing shows, and no error is logged.
        const std::vector<Vector3> vertices = Vertices(sprite);
        ASSERT_EQ(16u, vertices.size());
        for (const Vector3& vertex : vertices)
            EXPECT_EQ((Vector3{0, 0, 0}), vertex);
        EXPECT_EQ(54u, Indices(sprite).size());
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroSlicedSpriteTests, TheFittedBoxFollowsThePanel)
{
    pnroSpriteEntry* flat = TexelQuad("flat", 2, 2, 0.1f);
    flat->colliderSpace = pnroColliderSpace::Space2D;
    pnroSlicedSprite* sprite = NewSprite<pnroSlicedSprite>("boxed", Collection("flat", {flat}), 0, [](pnroSlicedSprite* made) {
        made->GetGameObject()->AddComponent<TE::BoxCollider2D>();
    });
    TE::BoxCollider2D* box = sprite->flatBoxCollider;
    ASSERT_TRUE(Alive(box)) << "Awake finds the object's box";
    // Remembered rather than written as a number, since only its staying the same matters.
    const Vector2 unfitted = box->GetSize();
    sprite->set_areaSize({60, 60});
    EXPECT_EQ(unfitted, box->GetSize()) << "not fitted while fitBoxCollider is clear";
    // Back to 50 x 50 before the flag is set, so the fitted box of 50 x 0.1 = 5 units comes from
    // the setter itself and not from an area change.
    sprite->set_areaSize({50, 50});
    sprite->set_fitBoxCollider(true);
    EXPECT_EQ((Vector2{5, 5}), box->GetSize());
    // With the pin at the lower left, the box's centre lies half its size from the object: 2.5
    // here, and 5 along x once the width is 10.
    EXPECT_EQ((Vector2{2.5f, 2.5f}), box->GetOffset());
    sprite->set_areaSize({100, 50});
    EXPECT_EQ((Vector2{10, 5}), box->GetSize());
    EXPECT_EQ((Vector2{5, 2.5f}), box->GetOffset());

    // 3-D through the collider calls: the box's own depth is kept.
    SolidColliderDoubles doubles;
    pnroSpriteEntry* solid = TexelQuad("solid", 2, 2, 0.1f);
    // The flag is set before Awake here, so the first build does the fitting and no setter is
    // called.
    pnroSlicedSprite* deep = NewSprite<pnroSlicedSprite>("deep", Collection("solid", {solid}), 0, [](pnroSlicedSprite* made) {
        auto* held = made->GetGameObject()->AddComponent<SolidBoxDouble>();
        held->centre = {0, 0, 1};
        held->size = {0, 0, 4};
        made->fitBoxCollider = true;
    });
    auto* solidBox = static_cast<SolidBoxDouble*>(deep->solidBoxCollider);
    ASSERT_TRUE(Alive(solidBox));
    // Only x and y follow the panel. The z centre of 1 and the depth of 4 are the values given to
    // the box above.
    EXPECT_EQ((Vector3{2.5f, 2.5f, 1}), solidBox->centre);
    EXPECT_EQ((Vector3{5, 5, 4}), solidBox->size);
}

TEST_F(pnroSlicedSpriteTests, ATweenWritingTheAreaEveryFrameRewritesVerticesOnly)
{
    CountingSlicedSprite* sprite = NewSprite<CountingSlicedSprite>("tweened", Panel("tweened"));
    TE::Mesh* mesh = sprite->mesh;
    Tarnix::ArrayOf<Vector3>* positions = sprite->meshPositions;
    // Work left over from creating the sprite runs first, so it cannot change the object count
    // during the loop.
    delayedCalls->Update(-1);
    const size_t objects = ObjectCount();
    // Starts at 1 because the setter compares first: a frame 0 would write the default 50 again
    // and cause no refresh, and the total of 60 would not hold.
    for (int32_t frame = 1; frame <= 60; ++frame)
    {
        sprite->set_areaSize({50.0f + float(frame), 50.0f});
        delayedCalls->Update(-1);
    }
    EXPECT_EQ(60, sprite->vertexRefreshes);
    EXPECT_EQ(0, sprite->geometryRefreshes);
    EXPECT_EQ(1, sprite->builds);
    EXPECT_EQ(mesh, FilterMesh(sprite)) << "no new mesh";
    EXPECT_EQ(positions, sprite->meshPositions) << "nor new arrays";
    EXPECT_EQ(objects, ObjectCount());
    // The last frame writes 50 + 60 = 110 texels, 11 units at 0.1 each, so the reused arrays hold
    // the newest area and not an earlier one.
    EXPECT_FLOAT_EQ(11.0f, Vertices(sprite)[15].x) << "110 texels";
}

TEST_F(pnroSlicedSpriteTests, EachShapedKindDestroysItsMeshWithItself)
{
    pnroSpriteCollectionData* collection = Panel("doomed");
    std::vector<pnroBaseSprite*> sprites = {NewSprite<pnroSlicedSprite>("sliced", collection), NewSprite<pnroClippedSprite>("clipped", collection),
                                            NewSprite<pnroTiledSprite>("tiled", collection)};
    std::vector<TE::Mesh*> meshes;
    for (pnroBaseSprite* sprite : sprites)
    {
        // The mesh is noted while the sprite still lives, as there is no way to ask the sprite for
        // it afterwards.
        meshes.push_back(FilterMesh(sprite));
        ASSERT_TRUE(Alive(meshes.back()));
        TE::Object::DestroyImmediate(sprite);
    }
    // The meshes are checked only after this update, so a destruction that was put off rather than
    // done at once has had its turn.
    delayedCalls->Update(-1);
    for (TE::Mesh* mesh : meshes)
        EXPECT_FALSE(Alive(mesh));
}
} // namespace PennaroSlicedSpriteTest
