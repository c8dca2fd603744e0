// The base and plain sprites on a test scene: the compare-first setters and the rebuild each
// chooses, mirroring, pixel-exact scale, switching by name and collection, stored indices
// against platform variants, the mesh the sprite fills, bounds, resizing and clean-up.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroSpriteTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector3;

// Drives sprites over small collections and reads the outcome where a game would see it: in the
// mesh on the filter, the renderer, the transform, the raised events and the logged errors. Quads
// makes centred entries named s0, s1 and so on, and entry i is i + 2 wide, so the x of a corner
// tells which entry was built: -1 for entry 0, -3.5 for entry 5. Several tests write a field
// directly to set up a state and then call the setter or rebuild that has to deal with it. Errors
// and listener calls add up within a test, so later counts include the earlier ones.
class pnroSpriteTests : public SpriteFixture
{
};

TEST_F(pnroSpriteTests, TheIndexSetterClampsAndPicksTheCheapestRebuild)
{
    pnroSpriteCollectionData* collection = Quads("ten", 10);
    CountingSprite* sprite = NewSprite<CountingSprite>("counted", collection, 3);
    SpriteListener* listener = Listen(sprite);

    // The two counters are added so that a rebuild of either kind would fail the check.
    sprite->set_spriteIndex(3);
    EXPECT_EQ(0, sprite->vertexRefreshes + sprite->geometryRefreshes) << "the same index rebuilds nothing";
    EXPECT_EQ(0, listener->calls) << "and raises no event";

    // Ten entries make 9 the last index. 1000 goes to 9 and -5 to 0, two real changes, hence two
    // vertex refreshes and two events below.
    sprite->set_spriteIndex(1000);
    EXPECT_EQ(9, sprite->get_spriteIndex());
    sprite->set_spriteIndex(-5);
    EXPECT_EQ(0, sprite->get_spriteIndex());
    EXPECT_EQ(2, sprite->vertexRefreshes) << "quads with the same custom-geometry flag rewrite vertices only";
    EXPECT_EQ(0, sprite->geometryRefreshes);
    EXPECT_EQ(2, listener->calls);
    EXPECT_FLOAT_EQ(-1.0f, MeshVertices(sprite)[0].x) << "entry 0 is 2 wide";

    (*collection->entries)[5]->customGeometry = true;
    // Entry 5 is a quad like entry 0, with as many vertices, so the flag alone forces the full
    // rebuild.
    sprite->set_spriteIndex(5);
    EXPECT_EQ(1, sprite->geometryRefreshes) << "the custom-geometry flags differ";
    EXPECT_FLOAT_EQ(-3.5f, MeshVertices(sprite)[0].x) << "entry 5 is 7 wide";

    // A six-vertex line replaces the quad in slot 6. The vertex array changes its length here, so
    // rewriting positions in place would not do.
    Collector::StoreReference(&(*collection->entries)[6], LineEntry("line", 6));
    sprite->set_spriteIndex(6);
    EXPECT_EQ(2, sprite->geometryRefreshes) << "the vertex counts differ";
    EXPECT_EQ(6u, MeshVertices(sprite).size());

    // Written past the setter, which would clamp it to 0. With -1 there is no current entry to
    // compare with, so the cheaper vertex path cannot be chosen, and the mesh goes from six
    // vertices back to four.
    sprite->spriteIndex = -1;
    sprite->set_spriteIndex(2);
    EXPECT_EQ(3, sprite->geometryRefreshes) << "from -1 the whole geometry";
    EXPECT_EQ(4u, MeshVertices(sprite).size());
    // Clamping an index is quiet: neither 1000 nor -5 logged anything.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroSpriteTests, ScaleMirrorAndColourSettersCompareFirst)
{
    CountingSprite* sprite = NewSprite<CountingSprite>("scaled", Quads("two", 2));
    SpriteListener* listener = Listen(sprite);
    sprite->set_meshScale({2, 3, 1});
    EXPECT_EQ(1, listener->calls);
    EXPECT_FLOAT_EQ(2.0f, MeshVertices(sprite)[1].x) << "x 2 of the half width 1";

    // Mirroring is held in the sign of meshScale and nowhere else in these checks: x goes from 2
    // to -2 and back while the magnitude stays, and y is negated in the same way.
    sprite->set_mirrorX(true);
    EXPECT_EQ((Vector3{-2, 3, 1}), sprite->get_meshScale());
    EXPECT_TRUE(sprite->get_mirrorX());
    EXPECT_FALSE(sprite->get_mirrorY());
    sprite->set_mirrorX(false);
    EXPECT_EQ((Vector3{2, 3, 1}), sprite->get_meshScale());
    EXPECT_FALSE(sprite->get_mirrorX());
    sprite->set_mirrorY(true);
    EXPECT_EQ((Vector3{2, -3, 1}), sprite->get_meshScale());

    const int32_t calls = listener->calls;
    const int32_t refreshes = sprite->vertexRefreshes;
    const Vector3 scale = sprite->meshScale;
    // The step of 5e-6 squared is 2.5e-11, below the limit of 1e-10, so the setter sees equal
    // vectors.
    sprite->set_meshScale({scale.x + 5e-6f, scale.y, scale.z});
    EXPECT_EQ(calls, listener->calls) << "a change whose square is below 1e-10 is none";
    EXPECT_EQ(refreshes, sprite->vertexRefreshes);
    // Compared exactly, because the setter must not store the tiny change either; a tolerant
    // comparison could not tell.
    EXPECT_EQ(scale.x, sprite->meshScale.x);

    sprite->set_color({1, 0, 0, 0.5f});
    EXPECT_EQ(1, sprite->colourRefreshes);
    sprite->set_color({1, 0, 0, 0.5f});
    EXPECT_EQ(1, sprite->colourRefreshes) << "the same colour";
    EXPECT_EQ(calls, listener->calls) << "colours raise no event";
    // Reads the colours back from the mesh on the filter, one per corner of the quad, which shows
    // that the refresh reached the mesh and not just the sprite's own array.
    Tarnix::ArrayOf<TE::Color32>* colours = sprite->GetComponent<TE::MeshFilter>()->GetSharedMesh()->GetColors32();
    ASSERT_EQ(4, LengthOf(colours));
    EXPECT_EQ(255, (*colours)[3].r);
    EXPECT_EQ(127, (*colours)[3].a) << "0.5 x 255, truncated";

    sprite->spriteCollection->alphaPremultiplied = true;
    // The colour has to differ from the one before, or the setter would return early and the flag
    // would have no effect. Red becomes 1 x 0.5 x 255 = 127.5, stored as 127.
    sprite->set_color({1, 1, 1, 0.5f});
    EXPECT_EQ(127, (*sprite->meshColours)[0].r) << "premultiplied collections take r, g, b times a";
}

TEST_F(pnroSpriteTests, ScaleToPixelSizeKeepsTheSigns)
{
    pnroSpriteCollectionData* collection = Quads("pixels", 1);
    pnroSprite* sprite = NewSprite("pixel exact", collection);
    sprite->set_meshScale({-1, 1, 1});
    // Without a camera the pixel size is unknown. The sprite falls back to factor 1 and logs one
    // error that names it, and the negative x survives.
    sprite->ScaleToPixelSize();
    EXPECT_EQ((Vector3{-1, 1, 1}), sprite->get_meshScale()) << "no camera: factor 1";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'pixel exact'")) << Errors()[0];

    Screen(960, 640);
    NewKitCamera("kit", [](pnroCamera* made) { made->setup->pixelsPerUnit = 32.0f; });
    // At 32 pixels per unit one pixel covers 1/32 unit, and 64 x 1/32 gives 2. The factor reaches
    // z as well, and x keeps its minus sign.
    collection->halfReferenceHeight = 64.0f;
    sprite->ScaleToPixelSize();
    EXPECT_EQ((Vector3{-2, 2, 2}), sprite->get_meshScale()) << "1 x 64 x 1/32 world units per pixel";
    EXPECT_EQ(1u, Errors().size()) << "current data logs nothing more";
    collection->dataVersion = 1;
    sprite->ScaleToPixelSize();
    EXPECT_EQ(2u, Errors().size()) << "old data still scales, with one error";
}

TEST_F(pnroSpriteTests, SwitchingByNameAndCollection)
{
    pnroSpriteCollectionData* first = Quads("first", 3);
    pnroSpriteCollectionData* second = Collection("second", {QuadEntry("wide", 8, 2), QuadEntry("tall", 2, 8)});
    pnroSprite* sprite = NewSprite("switched", first);
    TE::Renderer* renderer = sprite->GetComponent<TE::Renderer>();
    // The renderer shows the collection's own material object, so the same comparison after the
    // switch proves that the material changed along with the mesh.
    EXPECT_EQ((*first->atlasMaterials)[0], renderer->GetSharedMaterial()) << "the entry's material";

    EXPECT_TRUE(sprite->SetSprite(Text("s2")));
    EXPECT_EQ(2, sprite->get_spriteIndex());
    // A miss through SetSprite returns false, logs the name that was asked for and leaves the
    // index at 2.
    EXPECT_FALSE(sprite->SetSprite(Text("missing")));
    EXPECT_EQ(2, sprite->get_spriteIndex()) << "unchanged";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'missing'")) << Errors()[0];
    // The result 0 for a miss looks the same as a hit on entry 0, so a caller that must tell them
    // apart needs SetSprite, which reports the miss.
    EXPECT_EQ(0, sprite->LookUpSpriteIndex(Text("missing"))) << "quietly entry 0";

    EXPECT_TRUE(sprite->SetSpriteFrom(second, Text("tall")));
    EXPECT_EQ(second, sprite->get_spriteCollection());
    EXPECT_EQ(1, sprite->get_spriteIndex());
    EXPECT_EQ((*second->atlasMaterials)[0], renderer->GetSharedMaterial());
    // The tall entry is 8 high around its centre, so its upper corners lie at 4; the wide one
    // would give 1.
    EXPECT_FLOAT_EQ(4.0f, MeshVertices(sprite)[3].y) << "the tall entry";
    EXPECT_TRUE(sprite->UsesCollection(second));
    EXPECT_FALSE(sprite->UsesCollection(first));
    // The name is looked up in the new collection before anything is switched, so the sprite is
    // never left with a collection that lacks its entry. The error names the collection searched.
    EXPECT_FALSE(sprite->SetSpriteFrom(first, Text("tall")));
    EXPECT_EQ(second, sprite->get_spriteCollection()) << "a miss switches nothing";
    ASSERT_EQ(2u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[1].find("'first'")) << Errors()[1];

    sprite->SetSpriteFrom(second, 0);
    EXPECT_EQ(0, sprite->get_spriteIndex()) << "the same collection: the index only";
    // The first 29 characters are exactly the full type name; the rest of the text is left open.
    EXPECT_EQ("System.NullReferenceException", Raised([&] { sprite->SetSpriteFrom(nullptr, 0); }).substr(0, 29));
}

TEST_F(pnroSpriteTests, AStoredIndexIsClampedAgainstTheEffectiveCollection)
{
    pnroSpriteCollectionData* five = Quads("five", 5);
    // A stored index past the end is not clamped to the last entry: 7 of 5 starts again at 0,
    // where set_spriteIndex would give 4.
    pnroSprite* beyond = NewSprite("beyond", five, 7);
    EXPECT_EQ(0, beyond->get_spriteIndex()) << "past the configured collection: entry 0";
    EXPECT_EQ(4u, MeshVertices(beyond).size());

    // A collection resolves its variant once: a fresh one with a variant of three entries.
    pnroSpriteCollectionData* variant = Quads("three", 3);
    // Held under the key that the collection below lists, so the variant can be found when the
    // sprite is built.
    AddHeld("five-1x", variant);
    five = Quads("five again", 5);
    five->hasPlatformVariants = true;
    // Names and keys are parallel lists: the platform name "1x" in slot 0 belongs to the key
    // "five-1x" in slot 0.
    auto* names = Tarnix::ArrayOf<Tarnix::String*>::New(1);
    Collector::StoreReference(&(*names)[0], Text("1x"));
    auto* keys = Tarnix::ArrayOf<Tarnix::String*>::New(1);
    Collector::StoreReference(&(*keys)[0], Text("five-1x"));
    Collector::StoreReference(&five->platformNames, names);
    Collector::StoreReference(&five->platformKeys, keys);
    // Two checks apply in turn. Index 4 is valid among the five configured entries, so it is not
    // reset to 0; the variant has only three, so it is then clamped to 2.
    pnroSprite* clamped = NewSprite("variant", five, 4);
    EXPECT_EQ(variant, clamped->activeCollection);
    EXPECT_EQ(2, clamped->get_spriteIndex()) << "valid in the configured collection, clamped into the variant's";
    EXPECT_FLOAT_EQ(-2.0f, MeshVertices(clamped)[0].x) << "the variant's entry 2 is 4 wide";
    EXPECT_EQ(std::vector<std::string>(), Errors());

    // With no entries there is no index to fall back to. The sprite still gets a mesh, without
    // vertices, and one error names the collection.
    pnroSprite* empty = NewSprite("empty", Collection("none", {}));
    EXPECT_EQ(0u, MeshVertices(empty).size()) << "an empty mesh";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("'none'")) << Errors()[0];
}

TEST_F(pnroSpriteTests, TheBuildFillsItsOwnMeshAndBounds)
{
    pnroSpriteEntry* entry = QuadEntry("lit", 2, 4);
    auto* normals = Tarnix::ArrayOf<Vector3>::New(4);
    for (Vector3& normal : *normals)
        normal = {0, 0, -1};
    Collector::StoreReference(&entry->vertexNormals, normals);
    (*entry->trimmedBounds)[0] = {0.5f, 1.0f, 0.0f};
    // The callback sets scale and order before the sprite is built, so the first build must
    // already use them.
    pnroSprite* sprite = NewSprite("built", Collection("lit", {entry}), 0, [](pnroSprite* made) {
        made->meshScale = {-2, 1, 1};
        made->renderOrder = 3;
    });
    TE::Mesh* mesh = sprite->GetComponent<TE::MeshFilter>()->GetSharedMesh();
    ASSERT_EQ(sprite->mesh, mesh);
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    EXPECT_EQ(3, sprite->get_renderOrder()) << "Awake gives the renderer the order";
    // Corner 0 of the 2 by 4 quad lies at (-1, -2, 0). Times (-2, 1, 1) this is (2, -2, 0), on the
    // other side because of the mirrored x.
    EXPECT_EQ((Vector3{2, -2, 0}), MeshVertices(sprite)[0]) << "scaled by meshScale";
    EXPECT_EQ(4, LengthOf(mesh->GetNormals()));
    EXPECT_EQ(0, LengthOf(sprite->meshTangents)) << "an entry without tangents";
    // Two triangles of three indices each for the quad.
    EXPECT_EQ(6, LengthOf(mesh->GetIndices(0)));
    EXPECT_EQ(entry->vertexUvs->GetLength(), mesh->GetUV()->GetLength());
    const TE::Bounds bounds = mesh->GetBounds();
    // The trimmed centre (0.5, 1, 0) times the scale gives (-1, 1, 0); order 3 then moves z back
    // by 3 x 0.01.
    EXPECT_EQ((Vector3{-1, 1, -0.03f}), bounds.GetCenter()) << "the trimmed centre scaled, z back by the order";
    // Width 2 x 2 and height 4 x 1. The sign of the scale is dropped here, as a mirrored sprite
    // must not get a negative size.
    EXPECT_EQ((Vector3{4, 4, 0}), bounds.GetSize()) << "the size by the scale's magnitude";

    sprite->set_renderOrder(3);
    // The field is set to 9 behind the renderer's back. The setter compares with the renderer,
    // which is still at 3, and so returns before it touches the field.
    sprite->renderOrder = 9;
    sprite->set_renderOrder(3);
    EXPECT_EQ(9, sprite->renderOrder) << "the renderer already at 3: nothing stored";
    sprite->set_renderOrder(5);
    EXPECT_EQ(5, sprite->GetComponent<TE::Renderer>()->GetSortingOrder());
}

TEST_F(pnroSpriteTests, ForceRebuildAndTheEmptySprite)
{
    pnroSprite* bare = NewSprite("bare", nullptr);
    ASSERT_TRUE(Alive(bare->mesh)) << "a mesh without a collection";
    EXPECT_EQ(0, bare->mesh->GetVertexCount());
    // With no collection there is nothing to build from, and both this call and the entry getter
    // below must return without raising.
    bare->ForceRebuild();
    EXPECT_EQ(nullptr, bare->get_activeEntry()) << "both quiet without a collection";

    pnroSpriteCollectionData* collection = Quads("rebuilt", 4);
    pnroSprite* sprite = NewSprite("rebuilt", collection, 3);
    SpriteListener* listener = Listen(sprite);
    // Of four entries only 0 to 3 are valid, and the direct write skips the setter's clamp, so
    // ForceRebuild has to repair the index itself.
    sprite->spriteIndex = 12;
    sprite->ForceRebuild();
    EXPECT_EQ(0, sprite->get_spriteIndex()) << "an index outside the entries starts again at 0";
    EXPECT_EQ(2, listener->calls) << "the index change and the rebuild";
    // Takes the mesh off the filter while the sprite still holds it. The rebuild must attach that
    // same mesh again, or the sprite would fill a mesh that nothing draws.
    sprite->GetComponent<TE::MeshFilter>()->SetMesh(nullptr);
    sprite->ForceRebuild();
    EXPECT_EQ(sprite->mesh, sprite->GetComponent<TE::MeshFilter>()->GetSharedMesh()) << "the mesh goes back on its filter";
}

// A GeometryChanged listener that destroys the sprite ends what the sprite was doing.
TEST_F(pnroSpriteTests, AListenerMayDestroyTheSprite)
{
    pnroSpriteCollectionData* collection = Quads("doomed", 4);
    // One call for each path that raises the event. Each changes something on a sprite at index 1
    // with its default scale, since a setter that finds equal values raises nothing and the
    // listener would not run.
    const std::function<void(pnroSprite*)> calls[] = {
        [](pnroSprite* sprite) { sprite->set_spriteIndex(2); },
        [](pnroSprite* sprite) { sprite->set_meshScale({2, 2, 2}); },
        [this](pnroSprite* sprite) { sprite->SetSpriteFrom(Quads("other", 2), 1); },
        [](pnroSprite* sprite) {
            // The index outside the entries makes ForceRebuild raise two events. The sprite is
            // destroyed in the first one, so the rest of the rebuild must notice that and stop.
            sprite->spriteIndex = 12;
            sprite->ForceRebuild();
        },
    };
    for (const auto& call : calls)
    {
        pnroSprite* sprite = NewSprite("doomed", collection, 1);
        Listen(sprite)->destroyOnCall = true;
        call(sprite);
        EXPECT_FALSE(Alive(sprite));
    }
    // An attempt to go on working with the destroyed sprite after the event would be expected to
    // show up here as a logged error.
    EXPECT_EQ(std::vector<std::string>(), Errors());
}

TEST_F(pnroSpriteTests, ResizeByMovesTheCornersThroughScaleAndPosition)
{
    pnroSprite* sprite = NewSprite("resized", Quads("resize", 1));
    // The quad is 2 wide, from -1 to 1. Moving the right edge by 1 makes it 3 wide, so the scale
    // is 3 / 2 = 1.5 and the centre has to move to 0.5 to keep the left edge at -1.
    sprite->ResizeBy({0, 0, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(1.5f, sprite->get_meshScale().x);
    EXPECT_FLOAT_EQ(0.5f, sprite->GetTransform()->GetPosition().x) << "the left edge stays put";
    EXPECT_FLOAT_EQ(1.0f, sprite->get_meshScale().y);

    // The width would go from 3 to 3 - 10 - 0.5, below zero. Such an axis is left out as a whole:
    // neither its scale nor its position changes, so the 0.5 has no effect.
    sprite->ResizeBy({0.5f, 0, 0}, {-10, 0, 0});
    EXPECT_FLOAT_EQ(1.5f, sprite->get_meshScale().x) << "under a tenth of a texel keeps the width";
    EXPECT_FLOAT_EQ(0.5f, sprite->GetTransform()->GetPosition().x) << "and ignores deltaMin.x";
}

TEST_F(pnroSpriteTests, DestroyingTheSpriteTakesItsMeshes)
{
    pnroSprite* sprite = NewSprite("doomed", Quads("doomed", 1));
    TE::Mesh* mesh = sprite->mesh;
    TE::Mesh* colliderMesh = TE::Mesh::New();
    // Assigned by hand, so that the clean-up has a second mesh to take along.
    Collector::StoreReference(&sprite->colliderMesh, colliderMesh);
    TE::Object::DestroyImmediate(sprite);
    EXPECT_FALSE(Alive(sprite));
    // The meshes are checked only after the delayed calls have run, since their destruction may be
    // queued when the sprite goes.
    delayedCalls->Update(-1);
    EXPECT_FALSE(Alive(mesh));
    EXPECT_FALSE(Alive(colliderMesh));
}

} // namespace PennaroSpriteTest
