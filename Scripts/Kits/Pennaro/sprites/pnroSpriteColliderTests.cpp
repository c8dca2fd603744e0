// The colliders a sprite's entry asks for: 2-D boxes, polygons and edges through the engine's
// 2-D physics (outlines reuse the colliders on the object, the surplus disabled), 3-D boxes
// and meshes through the collider calls (doubles here: the script API has no 3-D physics yet),
// box data too short to use, and the box kind swapped with the entry's space.
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace PennaroSpriteColliderTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector2;
using TE::Vector3;

// The helpers build entries by hand on top of a plain quad entry and read results back, for
// polygons from the native collider, so the checks see what the physics received and not just what
// the sprite remembers.
class pnroSpriteColliderTests : public SpriteFixture
{
protected:
    // A box entry: centre and half size.
    pnroSpriteEntry* BoxEntry(const char* name, pnroColliderSpace space, Vector3 centre, Vector3 half)
    {
        pnroSpriteEntry* entry = QuadEntry(name);
        entry->colliderSpace = space;
        entry->colliderKind = pnroColliderKind::BoxShape;
        SetColliderVertices(entry, {centre, half});
        return entry;
    }
    // Replaces the entry's whole vertex array. An empty list gives an array of length zero, not
    // null, which is how a box entry without any data is made below.
    void SetColliderVertices(pnroSpriteEntry* entry, std::initializer_list<Vector3> vertices)
    {
        auto* array = Tarnix::ArrayOf<Vector3>::New(int32_t(vertices.size()));
        int32_t i = 0;
        for (Vector3 v : vertices)
            (*array)[i++] = v;
        Collector::StoreReference(&entry->colliderVertices, array);
    }
    // Outlines of 3, 4, 5 ... points, point k of outline o at (o + k, k).
    Tarnix::ArrayOf<pnroColliderOutline*>* Outlines(int32_t count)
    {
        // Length and starting point both depend on the outline's index, so a collider's points
        // tell which outline it was given: outline 2 has 3 + 2 = 5 points, from (2, 0) to (6, 4).
        auto* outlines = Tarnix::ArrayOf<pnroColliderOutline*>::New(count);
        for (int32_t o = 0; o < count; ++o)
        {
            auto* outline = static_cast<pnroColliderOutline*>(pnroColliderOutline::StaticClass()->NewObject());
            auto* points = Tarnix::ArrayOf<Vector2>::New(3 + o);
            for (int32_t k = 0; k < 3 + o; ++k)
                (*points)[k] = {float(o + k), float(k)};
            Collector::StoreReference(&outline->outlinePoints, points);
            Collector::StoreReference(&(*outlines)[o], outline);
        }
        return outlines;
    }
    // Reads path 0 only, which is enough because each outline here is a single path. The points
    // are converted to the script vector type so that they compare with literal lists.
    static std::vector<Vector2> PointsOf(TE::PolygonCollider2D* collider)
    {
        const auto& path = static_cast<PolygonCollider2D*>(collider->GetNativePointer())->GetPoints().GetPath(0);
        std::vector<Vector2> points;
        for (const Vector2f& p : path)
            points.push_back({p.x, p.y});
        return points;
    }
    // One flag per slot in list order, so a single comparison checks both how many colliders there
    // are and which of them are on.
    template<class C>
    static std::vector<bool> Enabled(Tarnix::List<C*>* colliders)
    {
        std::vector<bool> enabled;
        for (int32_t i = 0; i < colliders->Count(); ++i)
            enabled.push_back((*colliders)[i]->GetEnabled());
        return enabled;
    }
};

TEST_F(pnroSpriteColliderTests, OutlinesReuseThePolygonCollidersAndParkTheSurplus)
{
    pnroSpriteEntry* five = QuadEntry("five");
    five->colliderSpace = pnroColliderSpace::Space2D;
    five->colliderKind = pnroColliderKind::MeshShape;
    Collector::StoreReference(&five->polygonOutlines, Outlines(5));
    pnroSpriteEntry* three = QuadEntry("three");
    three->colliderSpace = pnroColliderSpace::Space2D;
    three->colliderKind = pnroColliderKind::MeshShape;
    Collector::StoreReference(&three->polygonOutlines, Outlines(3));
    Collector::StoreReference(&three->edgeChains, Outlines(1));
    pnroSprite* sprite = NewSprite("outlined", Collection("outlines", {five, three}));

    ASSERT_EQ(5, sprite->flatPolygonColliders->Count());
    EXPECT_EQ(std::vector<bool>(5, true), Enabled(sprite->flatPolygonColliders));
    TE::PolygonCollider2D* first = (*sprite->flatPolygonColliders)[0];
    // Going from five outlines to three refits the list in place: slots 0 to 2 take the new
    // outlines, slots 3 and 4 stay in the list but are switched off.
    sprite->set_spriteIndex(1);
    ASSERT_EQ(5, sprite->flatPolygonColliders->Count()) << "reused, none destroyed";
    EXPECT_EQ(first, (*sprite->flatPolygonColliders)[0]);
    EXPECT_EQ(std::vector<bool>({true, true, true, false, false}), Enabled(sprite->flatPolygonColliders));
    EXPECT_EQ(std::vector<Vector2>({{2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}}), PointsOf((*sprite->flatPolygonColliders)[2])) << "as stored at scale 1";
    ASSERT_EQ(1, sprite->flatEdgeColliders->Count());
    // The single chain is outline 0 of its list, (0, 0), (1, 1), (2, 2), so the last point is (2,
    // 2).
    const auto& edge = static_cast<EdgeCollider2D*>((*sprite->flatEdgeColliders)[0]->GetNativePointer())->GetPoints();
    ASSERT_EQ(3u, edge.size());
    EXPECT_EQ(Vector2f(2.0f, 2.0f), edge[2]);

    // A new scale refits the colliders without a change of sprite. Outline 0 holds (0, 0), (1, 1),
    // (2, 2); times (2, -1) that gives (0, 0), (2, -1), (4, -2).
    sprite->set_meshScale({2, -1, 1});
    EXPECT_EQ(std::vector<Vector2>({{0, 0}, {2, -1}, {4, -2}}), PointsOf((*sprite->flatPolygonColliders)[0])) << "scaled by x and y";

    // A collider removed from the object is replaced in its slot.
    TE::Object::DestroyImmediate((*sprite->flatPolygonColliders)[1]);
    // Slot 1 is among the three in use, so this refit has to notice that its collider is dead. The
    // count stays at 5 because the new collider takes over the slot and is not appended.
    sprite->set_meshScale({1, 1, 1});
    EXPECT_TRUE(Alive((*sprite->flatPolygonColliders)[1]));
    EXPECT_EQ(5, sprite->flatPolygonColliders->Count());
}

// Follows one flat box through being fitted, switched off and switched on again, holding on to the
// first pointer to show that no second box is made.
TEST_F(pnroSpriteColliderTests, FlatBoxesAndNoCollider)
{
    pnroSpriteEntry* box = BoxEntry("box", pnroColliderSpace::Space2D, {1, 2, 0}, {3, 4, 0});
    pnroSpriteEntry* none = QuadEntry("none");
    none->colliderSpace = pnroColliderSpace::Space2D;
    none->colliderKind = pnroColliderKind::NoCollider;
    pnroSprite* sprite = NewSprite("boxed", Collection("boxes", {box, none}), 0, [](pnroSprite* made) { made->meshScale = {-2, 1, 1}; });
    TE::BoxCollider2D* collider = sprite->flatBoxCollider;
    ASSERT_TRUE(Alive(collider));
    // The offset keeps the sign of the scale: (1 * -2, 2 * 1) = (-2, 2). The size doubles the half
    // size and drops the sign: 2 * 3 * |-2| = 12 and 2 * 4 * 1 = 8.
    EXPECT_EQ((Vector2{-2, 2}), collider->GetOffset());
    EXPECT_EQ((Vector2{12, 8}), collider->GetSize()) << "the full size, its magnitude";
    sprite->set_spriteIndex(1);
    EXPECT_FALSE(collider->GetEnabled()) << "no collider: disabled, kept";
    sprite->set_spriteIndex(0);
    EXPECT_TRUE(collider->GetEnabled());
    EXPECT_EQ(collider, sprite->flatBoxCollider);
}

TEST_F(pnroSpriteColliderTests, BoxDataTooShortIsRefusedWithOneError)
{
    pnroSpriteEntry* flat = BoxEntry("flat", pnroColliderSpace::Space2D, {}, {});
    // Overwrites the pair BoxEntry stored: one vertex gives a centre but no half size, while the
    // solid entry below gets no vertices at all.
    SetColliderVertices(flat, {{1, 1, 0}});
    pnroSpriteEntry* solid = BoxEntry("solid", pnroColliderSpace::Space3D, {}, {});
    SetColliderVertices(solid, {});
    SolidColliderDoubles doubles;
    pnroSprite* sprite = NewSprite("short", Collection("short", {flat, solid}));
    EXPECT_FALSE(Alive(sprite->flatBoxCollider)) << "no box made";
    EXPECT_EQ(nullptr, sprite->GetComponent<TE::BoxCollider2D>());
    // A fatal check, so the test stops here and does not index an empty error list on the next
    // line.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'flat'")) << Errors()[0];
    sprite->ForceRebuild();
    sprite->set_spriteIndex(1);
    sprite->ForceRebuild();
    EXPECT_FALSE(Alive(sprite->GetComponent<SolidBoxDouble>())) << "nor a 3-D one";
    // Errors add up over the whole test: [0] comes from creating the sprite, [1] from the first
    // rebuild, [2] from the change of index and [3] from the last rebuild.
    ASSERT_EQ(4u, Errors().size()) << "one per refusal: the flat entry's build, then the solid one's refresh and build";
    EXPECT_NE(std::string::npos, Errors()[1].find("'flat'")) << Errors()[1];
    EXPECT_NE(std::string::npos, Errors()[3].find("'solid'")) << Errors()[3];
}

TEST_F(pnroSpriteColliderTests, SolidBoxesAreFittedAndParked)
{
    // Set up before the sprite is made, because making it already fits a collider, and kept in
    // scope until the test ends.
    SolidColliderDoubles doubles;
    pnroSpriteEntry* box = BoxEntry("box", pnroColliderSpace::Space3D, {1, 2, 3}, {1, 1, 1});
    pnroSpriteEntry* none = QuadEntry("none");
    none->colliderKind = pnroColliderKind::NoCollider;
    pnroSprite* sprite = NewSprite("solid", Collection("solid", {box, none}), 0, [](pnroSprite* made) { made->meshScale = {2, -1, 1}; });
    SolidBoxDouble* collider = sprite->GetComponent<SolidBoxDouble>();
    ASSERT_TRUE(Alive(collider));
    EXPECT_EQ(collider, sprite->solidBoxCollider);
    // Centre (1 * 2, 2 * -1, 3 * 1) = (2, -2, 3). Each side is twice the half size times the
    // scale's magnitude, so the mirrored y still gives 2.
    EXPECT_EQ((Vector3{2, -2, 3}), collider->centre);
    EXPECT_EQ((Vector3{4, 2, 2}), collider->size);
    // Unlike the flat box, the 3-D one is not checked for being disabled: it is taken out of play
    // by a zero size and a far away centre.
    sprite->set_spriteIndex(1);
    EXPECT_TRUE(Alive(collider)) << "kept";
    EXPECT_EQ((Vector3{0, 0, -100000}), collider->centre) << "parked out of the way";
    EXPECT_EQ((Vector3{0, 0, 0}), collider->size);
}

TEST_F(pnroSpriteColliderTests, SolidMeshesTakeTheFrontOrBackIndices)
{
    SolidColliderDoubles doubles;
    pnroSpriteEntry* entry = QuadEntry("meshed");
    entry->colliderKind = pnroColliderKind::MeshShape;
    entry->colliderConvex = true;
    SetColliderVertices(entry, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Both lists describe the same triangle with opposite winding, so the element at index 1 is
    // enough to tell them apart: 1 for the front list, 2 for the back list.
    auto* front = Tarnix::ArrayOf<int32_t>::New(3);
    (*front)[0] = 0, (*front)[1] = 1, (*front)[2] = 2;
    auto* back = Tarnix::ArrayOf<int32_t>::New(3);
    (*back)[0] = 0, (*back)[1] = 2, (*back)[2] = 1;
    Collector::StoreReference(&entry->colliderFrontIndices, front);
    Collector::StoreReference(&entry->colliderBackIndices, back);
    struct Case
    {
        Vector3 scale;
        int32_t second;
    };
    // The sign of x * y * z picks the list. One negative axis gives -1 and the back list, two give
    // 1 and the front list again. A zero scale counts as not mirrored: 0 * -1 * 1 is negative
    // zero, which still compares as >= 0.
    const Case cases[] = {{{1, 1, 1}, 1}, {{-1, 1, 1}, 2}, {{-1, -1, 1}, 1}, {{0, -1, 1}, 1}};
    for (const Case& c : cases)
    {
        // Each case gets a fresh sprite, with the scale and the body put in place through the
        // callback, so the collider is fitted with both present.
        pnroSprite* sprite = NewSprite("meshed", Collection("meshed", {entry}), 0, [&](pnroSprite* made) {
            made->meshScale = c.scale;
            made->GetGameObject()->AddComponent<BodyDouble>();
        });
        SolidMeshDouble* collider = sprite->GetComponent<SolidMeshDouble>();
        ASSERT_TRUE(Alive(collider));
        ASSERT_EQ(sprite->colliderMesh, collider->mesh);
        EXPECT_TRUE(collider->convex);
        EXPECT_EQ(TE::HideFlags::DontSave, sprite->colliderMesh->GetHideFlags());
        Tarnix::ArrayOf<int32_t>* indices = collider->mesh->GetIndices(0);
        ASSERT_EQ(3, LengthOf(indices));
        EXPECT_EQ(c.second, (*indices)[1]) << c.scale.x << " " << c.scale.y;
        // Vertex 1 is (1, 0, 0), so its scaled x equals the scale's x, including 0 in the last
        // case.
        EXPECT_EQ(c.scale.x, (*sprite->colliderPoints)[1].x) << "points scaled";
        EXPECT_TRUE(sprite->GetComponent<BodyDouble>()->centreSet);
    }
}

// The same kind of entry that yields a 3-D box above must here be passed over quietly: no collider
// and no error, since its data is valid.
TEST_F(pnroSpriteColliderTests, WithoutThreeDPhysicsOnlyTheFlatCollidersAreFitted)
{
    WithoutSolidColliders without;
    pnroSprite* sprite = NewSprite("plain", Collection("solid", {BoxEntry("box", pnroColliderSpace::Space3D, {1, 2, 3}, {1, 1, 1})}));
    EXPECT_EQ(nullptr, sprite->solidBoxCollider);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroSpriteColliderTests, TheBoxKindFollowsTheEntrysSpace)
{
    SolidColliderDoubles doubles;
    pnroSpriteEntry* flat = BoxEntry("flat", pnroColliderSpace::Space2D, {}, {1, 1, 0});
    pnroSpriteEntry* solid = BoxEntry("solid", pnroColliderSpace::Space3D, {}, {1, 1, 1});
    // Starts on entry 1, the solid one, so the first swap has a 3-D box to remove.
    pnroSprite* sprite = NewSprite("swapped", Collection("swap", {flat, solid}), 1);
    ASSERT_TRUE(Alive(sprite->GetComponent<SolidBoxDouble>()));
    // Writes the field and not set_spriteIndex, which would refit the colliders itself; this way
    // the change of kind comes from SwapBoxColliderKind alone.
    sprite->spriteIndex = 0;
    sprite->SwapBoxColliderKind();
    EXPECT_FALSE(Alive(sprite->GetComponent<SolidBoxDouble>())) << "the 3-D box destroyed";
    ASSERT_TRUE(Alive(sprite->flatBoxCollider));
    sprite->spriteIndex = 1;
    sprite->SwapBoxColliderKind();
    // The way back must remove the flat box too, so the object never ends up with both kinds, and
    // the sprite's own reference must point at the new 3-D box.
    EXPECT_FALSE(Alive(sprite->GetComponent<TE::BoxCollider2D>()));
    EXPECT_TRUE(Alive(sprite->GetComponent<SolidBoxDouble>()));
    EXPECT_EQ(sprite->GetComponent<SolidBoxDouble>(), sprite->solidBoxCollider);
}
} // namespace PennaroSpriteColliderTest
