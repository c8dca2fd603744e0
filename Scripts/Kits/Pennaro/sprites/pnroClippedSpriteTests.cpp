// The clipped sprite on a test scene: the window setters and the builds they run, the window as
// a rectangle, an empty window, the box fitted to the visible quad, colours of entries it
// cannot clip, and resizing through the scale.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroClippedSpriteTest
{
using namespace Pennaro;
using namespace PennaroTest;
using TE::Vector2;
using TE::Vector3;

class pnroClippedSpriteTests : public ShapedSpriteFixture
{
protected:
    // The lower-left and upper-right corners of the drawn quad.
    static std::pair<Vector3, Vector3> Corners(pnroBaseSprite* sprite)
    {
        const std::vector<Vector3> vertices = Vertices(sprite);
        // Vertices 0 and 3 are the ends of the diagonal shared by both triangles of 0, 3, 1, 2, 3,
        // 0. at() throws when the mesh has fewer than four vertices, so a short mesh fails the
        // test instead of being read past its end.
        return {vertices.at(0), vertices.at(3)};
    }
};

TEST_F(pnroClippedSpriteTests, TheWindowSettersBuildOnlyForANewValue)
{
    CountingClippedSprite* sprite = NewSprite<CountingClippedSprite>("window", Quads("window", 1));
    EXPECT_EQ(1, sprite->builds);
    EXPECT_EQ((std::pair<Vector3, Vector3>{{-1, -1, 0}, {1, 1, 0}}), Corners(sprite)) << "the whole 2 x 2 quad";
    EXPECT_EQ((std::vector<int32_t>{0, 3, 1, 2, 3, 0}), Indices(sprite));

    sprite->set_clipMin({0, 0});
    EXPECT_EQ(1, sprite->builds) << "the stored value";
    EXPECT_EQ(1, sprite->colliderRefreshes) << "only the build of Awake refreshed the collider";

    // The left edge moves to -1 + 0.5 x 2 = 0 and the right edge stays at 1. One changed corner
    // costs one build but two collider refreshes, which takes the count from 1 to 3.
    sprite->set_clipMin({0.5f, 0});
    EXPECT_EQ(2, sprite->builds);
    EXPECT_EQ(3, sprite->colliderRefreshes) << "the build's and the setter's";
    EXPECT_EQ((std::pair<Vector3, Vector3>{{0, -1, 0}, {1, 1, 0}}), Corners(sprite));
    Tarnix::ArrayOf<Vector2>* uvs = FilterMesh(sprite)->GetUV();
    EXPECT_EQ((Vector2{0.5f, 0}), (*uvs)[0]) << "coordinates cut with the positions";

    // The rectangle is x, y, width, height, so its corners are (0, 0) and (0.5, 1). The window was
    // (0.5, 0) to (1, 1) before, so both corners change and the count goes from 2 to 4.
    sprite->set_clipArea({0, 0, 0.5f, 1});
    EXPECT_EQ((Vector2{0, 0}), sprite->get_clipMin());
    EXPECT_EQ((Vector2{0.5f, 1}), sprite->get_clipMax());
    const TE::Rect area = sprite->get_clipArea();
    EXPECT_EQ((TE::Rect{0, 0, 0.5f, 1}), area);
    EXPECT_EQ(area, sprite->clipArea) << "the getter stores the rectangle";
    EXPECT_EQ(4, sprite->builds) << "two corners changed: two builds";
    EXPECT_EQ((std::pair<Vector3, Vector3>{{-1, -1, 0}, {0, 1, 0}}), Corners(sprite));

    sprite->set_clipArea({0, 0, 1, 1});
    EXPECT_EQ(5, sprite->builds) << "back: only clipMax changes";
    EXPECT_EQ((std::pair<Vector3, Vector3>{{-1, -1, 0}, {1, 1, 0}}), Corners(sprite));

    // Zero width and height put both corners on (0.5, 0.5), the middle of the quad, which is the
    // origin here.
    sprite->set_clipArea({0.5f, 0.5f, 0, 0});
    for (const Vector3& vertex : Vertices(sprite))
        EXPECT_EQ((Vector3{0, 0, 0}), vertex) << "clipMin = clipMax: a quad of no area";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroClippedSpriteTests, TheFittedBoxIsTheClippedQuad)
{
    pnroSpriteEntry* flat = QuadEntry("flat");
    flat->colliderSpace = pnroColliderSpace::Space2D;
    pnroClippedSprite* sprite = NewSprite<pnroClippedSprite>("boxed", Collection("flat", {flat}), 0, [](pnroClippedSprite* made) {
        // The box and the flag are written straight to the fields, with no setter call. The full
        // size checked right after creation shows that the sprite's first build already fits the
        // box.
        Tarnix::Collector::StoreReference(&made->flatBoxCollider, made->GetGameObject()->AddComponent<TE::BoxCollider2D>());
        made->fitBoxCollider = true;
    });
    TE::BoxCollider2D* box = sprite->flatBoxCollider;
    EXPECT_EQ((Vector2{2, 2}), box->GetSize()) << "the whole sprite";
    // The visible quad now runs from -1 to 0 in x: width 1, centre -0.5. Its height stays 2 around
    // 0.
    sprite->set_clipMax({0.5f, 1});
    EXPECT_EQ((Vector2{1, 2}), box->GetSize()) << "the clipped size, not the sprite's";
    EXPECT_EQ((Vector2{-0.5f, 0}), box->GetOffset());

    sprite->set_fitBoxCollider(false);
    // A window this narrow leaves a quad 0.5 wide, so a box still being fitted would show it. The
    // old width of 1 proves that the build left the collider alone.
    sprite->set_clipMax({0.25f, 1});
    EXPECT_EQ((Vector2{1, 2}), box->GetSize()) << "no longer fitted";
}

TEST_F(pnroClippedSpriteTests, AnEntryItCannotClipStillTakesTheTint)
{
    pnroSpriteCollectionData* collection = Collection("mixed", {LineEntry("line", 6), QuadEntry("quad")});
    // The sprite starts on entry 0, the line, and moves to the quad only through
    // set_spriteIndex(1) below.
    pnroClippedSprite* sprite = NewSprite<pnroClippedSprite>("tinted", collection);
    for (const Vector3& vertex : Vertices(sprite))
        EXPECT_EQ((Vector3{0, 0, 0}), vertex) << "nothing drawn";
    EXPECT_EQ(std::vector<uint32_t>(4, 0xFFFFFFFF), Colours(sprite)) << "the tint, not unset colours";
    sprite->set_color({0, 1, 0, 1});
    sprite->set_spriteIndex(1);
    EXPECT_EQ((std::pair<Vector3, Vector3>{{-1, -1, 0}, {1, 1, 0}}), Corners(sprite)) << "the quad is drawn";
    // The bytes read red, green, blue, alpha: (0, 1, 0, 1) gives 00 FF 00 FF.
    EXPECT_EQ(std::vector<uint32_t>(4, 0x00FF00FF), Colours(sprite)) << "in the tint set while the entry was not drawable";
}

TEST_F(pnroClippedSpriteTests, NormalsAreBlendedAndResizeGoesThroughTheScale)
{
    pnroSpriteEntry* lit = QuadEntry("lit");
    GiveNormals(lit, {0, 0, -1});
    pnroClippedSprite* sprite = NewSprite<pnroClippedSprite>("lit", Collection("lit", {lit}), 0,
                                                             [](pnroClippedSprite* made) { made->clipMax = {0.5f, 1}; });
    ASSERT_EQ(4, LengthOf(FilterMesh(sprite)->GetNormals()));
    // All the entry's normals are equal, so blending them gives the same vector wherever the
    // window cuts.
    EXPECT_EQ((Vector3{0, 0, -1}), (*FilterMesh(sprite)->GetNormals())[1]);
    EXPECT_EQ(0, LengthOf(sprite->meshTangents));

    sprite->ResizeBy({0, 0, 0}, {1, 0, 0});
    // The untrimmed width of 2 grows by 1 to 3, and 3 / 2 = 1.5. Measured on the visible half,
    // width 1 would become 2 and the scale 2. The transform moves by half the growth, which keeps
    // the left edge at 0.5 - 1.5 = -1.
    EXPECT_FLOAT_EQ(1.5f, sprite->get_meshScale().x) << "as the plain sprite: the untrimmed rectangle grows";
    EXPECT_FLOAT_EQ(0.5f, sprite->GetTransform()->GetPosition().x);
    EXPECT_EQ((Vector2{0.5f, 1}), sprite->get_clipMax()) << "the window stays";
}
} // namespace PennaroClippedSpriteTest
