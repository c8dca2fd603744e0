// Collections built at run time from a texture: entry geometry and texture coordinates for
// upright and turned regions, the packer text, build stamps, refusals that make nothing; and
// the generic forms that put such a sprite on a new object.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"
#include "Scripts/Kits/Pennaro/tilemap/RuntimeBuilderTestSupport.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace PennaroRuntimeCollectionTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Builder = pnroRuntimeCollectionBuilder;
using Tarnix::Collector;
using TE::Rect;
using TE::Vector2;
using TE::Vector3;

// Every collection a test builds goes through Made, so its material and object are destroyed even
// when a later assertion ends the test early. The texture is 256 x 128: unequal sides let a mix-up
// of width and height show in the texture coordinates.
class pnroRuntimeCollectionBuilderTests : public SpriteFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first here and the shader setting second. TearDown takes down the
        // base and only then the setting, so the setting outlasts the objects that were built with
        // its shader.
        SpriteFixture::SetUp();
        setting.emplace();
        texture = TE::Texture2D::New(256, 128);
        TrackAsset(texture);
    }
    // The made objects go before the base fixture is torn down. The Alive test allows an entry
    // that is already gone or listed twice.
    void TearDown() override
    {
        // The builder's objects, materials and the collections' objects.
        for (TE::Object* made : made)
            if (Alive(made))
                TE::Object::DestroyImmediate(made, true);
        SpriteFixture::TearDown();
        setting.reset();
    }
    // Destroyed at the end with its object and material.
    pnroSpriteCollectionData* Made(pnroSpriteCollectionData* collection)
    {
        // Null passes straight through, so a call that is refused can be wrapped as well and the
        // test can check the answer itself.
        if (collection != nullptr)
        {
            // Both pointers are taken now, while the collection can still be read: once its object
            // is destroyed, its fields are no longer a sound way to reach the material.
            made.push_back(collection->singleMaterial);
            made.push_back(collection->GetGameObject());
        }
        return collection;
    }
    static std::vector<Vector3> Positions(pnroSpriteEntry* entry) { return {entry->vertexPositions->begin(), entry->vertexPositions->end()}; }
    static std::vector<Vector2> Uvs(pnroSpriteEntry* entry) { return {entry->vertexUvs->begin(), entry->vertexUvs->end()}; }
    // Scale 0.01: ortho 0.64 over 128 pixels.
    pnroCollectionSize* Size() { return pnroCollectionSize::ForOrtho(0.64f, 128.0f); }
    // Stores the value with a plain assignment, which suits the rectangles, vectors and flags used
    // here. References need the collector's store, as in Names.
    template<class T>
    static Tarnix::ArrayOf<T>* One(T value)
    {
        auto* array = Tarnix::ArrayOf<T>::New(1);
        (*array)[0] = value;
        return array;
    }
    static Tarnix::ArrayOf<Tarnix::String*>* Names(std::initializer_list<const char*> names)
    {
        auto* array = Tarnix::ArrayOf<Tarnix::String*>::New(int32_t(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            Collector::StoreReference(&(*array)[i++], Text(name));
        return array;
    }

    // Optional so that SetUp and TearDown choose when it starts and ends, rather than the
    // fixture's constructor and destructor.
    std::optional<RuntimeBuilderSetting> setting;
    TE::Texture2D* texture = nullptr;
    std::vector<TE::Object*> made;
};

// At the scale of 0.01 used here, 0.001 pixel is 0.00001 units, ten times the tolerance, so even
// the small inset meant for texture coordinates would be noticed if it reached the positions.
void ExpectNear(const std::vector<Vector3>& expected, const std::vector<Vector3>& actual, const char* what = "")
{
    // This ends only the helper, not the calling test. It keeps the loop from reading past the end
    // of a shorter list.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-6f) << what << " " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-6f) << what << " " << i;
        EXPECT_NEAR(expected[i].z, actual[i].z, 1e-6f) << what << " " << i;
    }
}

TEST_F(pnroRuntimeCollectionBuilderTests, AnUprightRegion)
{
    pnroSpriteCollectionData* collection = Made(Builder::CreateFromTexture(texture, Size(), Names({"a"}), One(Rect{10, 20, 30, 40}),
                                                                           One(Rect{0, 0, 30, 40}), One(Vector2{15, 20}), nullptr, 256, 128));
    // Stops here on a refusal, since all the checks below read through the pointer.
    ASSERT_NE(nullptr, collection);
    EXPECT_TRUE(collection->get_builtAtRunTime());
    EXPECT_EQ(3, collection->dataVersion);
    EXPECT_FLOAT_EQ(1.0f / 0.64f, collection->inverseOrthoSize);
    // Half of the 128 reference pixels. The scale follows from it: 0.64 / 64 = 0.01 units per
    // pixel.
    EXPECT_FLOAT_EQ(64.0f, collection->halfReferenceHeight);
    TE::Material* material = collection->singleMaterial;
    ASSERT_TRUE(Alive(material));
    EXPECT_EQ(material, (*collection->atlasMaterials)[0]);
    EXPECT_EQ(texture, (*collection->atlasTextures)[0]);

    ASSERT_EQ(1, LengthOf(collection->entries));
    pnroSpriteEntry* entry = (*collection->entries)[0];
    EXPECT_EQ(material, entry->atlasMaterial);
    // The turned list was null, which counts as false for each region.
    EXPECT_EQ(pnroUvTurn::Upright, entry->uvTurn);
    EXPECT_EQ(pnroColliderKind::KeepExisting, entry->colliderKind);
    // Corners run bottom left, bottom right, top left, top right. The anchor (15, 20) is the
    // middle of 30 x 40, so x goes from (0 - 15) x 0.01 = -0.15 to (30 - 15) x 0.01 = 0.15, and y
    // from -0.2 to 0.2.
    ExpectNear({{-0.15f, -0.2f, 0}, {0.15f, -0.2f, 0}, {-0.15f, 0.2f, 0}, {0.15f, 0.2f, 0}}, Positions(entry));
    // u is drawn in by 0.001 pixel: 10 + 0.001 and 10 + 30 - 0.001. v is pushed out by as much and
    // flipped, because regions count down from the top: the lower edge is 20 + 40 + 0.001 = 60.001
    // and the upper 20 - 0.001 = 19.999.
    const float uMin = 10.001f / 256, uMax = 39.999f / 256, vMin = 1 - 60.001f / 128, vMax = 1 - 19.999f / 128;
    EXPECT_EQ(std::vector<Vector2>({{uMin, vMin}, {uMax, vMin}, {uMin, vMax}, {uMax, vMax}}), Uvs(entry));
    // Bounds hold a centre and then a size. The quad is centred on its anchor, so the first is
    // zero and the second 30 x 40 pixels at 0.01.
    ExpectNear({{0, 0, 0}, {0.3f, 0.4f, 0}}, {entry->trimmedBounds->begin(), entry->trimmedBounds->end()});
    ExpectNear({{0, 0, 0}, {0.3f, 0.4f, 0}}, {entry->fullBounds->begin(), entry->fullBounds->end()});
    // The values are equal, but the lists must be separate objects, or a later change to one would
    // alter the other.
    EXPECT_NE(entry->trimmedBounds, entry->fullBounds) << "two lists";
    EXPECT_FLOAT_EQ(0.01f, entry->texelScale.x);
    EXPECT_EQ(0, LengthOf(entry->vertexNormals));
    // Two triangles over the four corners.
    EXPECT_EQ(6, LengthOf(entry->triangleIndices));
}

// The player's own unlit texture shader, found by the builder's name, samples the texture.
TEST_F(pnroRuntimeCollectionBuilderTests, TheMaterialDrawsTheTextureThroughTheBuiltinUnlitShader)
{
    pnroSpriteCollectionData* collection = Made(Builder::CreateFromTexture(texture, Size(), Rect{0, 0, 16, 16}, Vector2{8, 8}));
    ASSERT_NE(nullptr, collection);
    // The native material behind the script wrapper; the leading colons pick the engine's own
    // class over the script one of the same name.
    auto* material = static_cast<::Material*>(collection->singleMaterial->GetNativePointer());
    // Compared by pointer, so another shader that merely carries the same name would not pass.
    EXPECT_EQ(setting->shader, material->GetShader());
    EXPECT_STREQ(kRuntimeCollectionShaderName, material->GetShader()->GetShaderName());
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    EXPECT_TRUE(material->HasProperty(mainTexture.index)) << "the shader's texture property";
    // The native side is compared by instance ID, and the line after it checks that the script
    // side gives back the very same wrapper.
    EXPECT_EQ(static_cast<::Object*>(texture->GetNativePointer())->GetInstanceID(), material->GetTexture(mainTexture.index).GetInstanceID());
    EXPECT_EQ(texture, collection->singleMaterial->GetMainTexture());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroRuntimeCollectionBuilderTests, ATurnedRegionAndItsDefaultSource)
{
    // With no source rectangles, a turned region takes its size with the sides swapped: 30 x 40 in
    // the texture becomes a sprite of 40 x 30, whose middle is the anchor (20, 15).
    auto* turned = One(true);
    pnroSpriteCollectionData* collection =
        Made(Builder::CreateFromTexture(texture, Size(), Names({"t"}), One(Rect{10, 20, 30, 40}), nullptr, One(Vector2{20, 15}), turned, 256, 128));
    pnroSpriteEntry* entry = (*collection->entries)[0];
    EXPECT_EQ(pnroUvTurn::QuarterTurnB, entry->uvTurn);
    ExpectNear({{-0.2f, -0.15f, 0}, {0.2f, -0.15f, 0}, {-0.2f, 0.15f, 0}, {0.2f, 0.15f, 0}}, Positions(entry), "40 x 30");
    const float uMin = 10.001f / 256, uMax = 39.999f / 256, vMin = 1 - 60.001f / 128, vMax = 1 - 19.999f / 128;
    // The same four texture corners as for the upright region, in another order. Going right along
    // the sprite moves down the texture (vMax to vMin), and going up moves right (uMin to uMax).
    EXPECT_EQ(std::vector<Vector2>({{uMin, vMax}, {uMin, vMin}, {uMax, vMax}, {uMax, vMin}}), Uvs(entry));
    ExpectNear({{0, 0, 0}, {0.4f, 0.3f, 0}}, {entry->fullBounds->begin(), entry->fullBounds->end()});
}

TEST_F(pnroRuntimeCollectionBuilderTests, PackerTexts)
{
    // The smallest complete text: a header closed by "~", then one sprite without "o" or "r". Its
    // source is then the whole 16 x 16 region and its anchor the middle.
    pnroSpriteCollectionData* one = Made(Builder::CreateFromPackerText(Size(), Text("w 256\nh 128\n~\nn a\ns 0 0 16 16\n~\n"), texture));
    ASSERT_NE(nullptr, one);
    ASSERT_EQ(1, LengthOf(one->entries));
    pnroSpriteEntry* a = (*one->entries)[0];
    EXPECT_EQ("a", Utf8(a->spriteName));
    ExpectNear({{-0.08f, -0.08f, 0}, {0.08f, -0.08f, 0}, {-0.08f, 0.08f, 0}, {0.08f, 0.08f, 0}}, Positions(a), "anchor (8, 8) of 16 x 16");
    // Corner 0 is the bottom left: u is 0 + 0.001 over 256, and v below is 1 - (0 + 16 + 0.001) /
    // 128. Different divisors show which header number is used for which axis.
    EXPECT_FLOAT_EQ(0.001f / 256, (*a->vertexUvs)[0].x) << "W 256";
    EXPECT_FLOAT_EQ(1 - 16.001f / 128, (*a->vertexUvs)[0].y) << "H 128";

    // The second sprite has no name; the first an "o" rectangle 15 wide (anchor x 7), and the
    // header ignores what it does not know.
    pnroSpriteCollectionData* two = Made(Builder::CreateFromPackerText(
        Size(), Text("x ignored\r\nw 256\n\nh 128\n~\nn first\ns 0 0 10 10\no 2 3 15 20\n~\ns 20 0 8 4\nr 1\n~\n"), texture));
    // The header also held a carriage return and a blank line, and neither made a sprite or
    // raised.
    ASSERT_EQ(2, LengthOf(two->entries));
    pnroSpriteEntry* first = (*two->entries)[0];
    EXPECT_EQ("first", Utf8(first->spriteName));
    // off.x = (2 - 7) x 0.01; the full sprite from -7 to 8 pixels.
    EXPECT_NEAR(-0.05f, (*first->vertexPositions)[0].x, 1e-6f);
    // The centre lies halfway between -7 and 8, at 0.5 pixel, which is 0.005 units; the size is
    // the full 15 pixels. The odd width is what exposes the whole-number halving of the anchor.
    EXPECT_NEAR(0.005f, (*first->fullBounds)[0].x, 1e-6f);
    EXPECT_NEAR(0.15f, (*first->fullBounds)[1].x, 1e-6f);
    pnroSpriteEntry* second = (*two->entries)[1];
    // The name of the sprite before must not carry over to one that has no "n" line.
    EXPECT_EQ("", Utf8(second->spriteName));
    EXPECT_EQ(pnroUvTurn::QuarterTurnB, second->uvTurn) << "r 1";
    // The 8 x 4 region is turned, so the full sprite is 4 x 8, and its default anchor (2, 4) puts
    // the centre at zero.
    ExpectNear({{0, 0, 0}, {0.04f, 0.08f, 0}}, {second->fullBounds->begin(), second->fullBounds->end()}, "turned default source 4 x 8");

    // Made is inside the call so that a collection built by mistake, when nothing raises, would
    // still be destroyed at the end.
    EXPECT_EQ("System.FormatException: packer text: 'x1' is not a number",
              Raised([&] { Made(Builder::CreateFromPackerText(Size(), Text("w x1\nh 1\n"), texture)); }));
    EXPECT_EQ("System.FormatException: packer text: 's 1 2 3' needs four numbers",
              Raised([&] { Made(Builder::CreateFromPackerText(Size(), Text("w 1\nh 1\n~\ns 1 2 3\n~\n"), texture)); }));
}

TEST_F(pnroRuntimeCollectionBuilderTests, ATextWithoutASizeOrAShaderMakesNothing)
{
    size_t errors = 0;
    // The three cases are a missing "w", a zero "h" and a negative "w" in a header that is never
    // closed.
    for (const char* text : {"h 128\n~\nn a\ns 0 0 16 16\n~\n", "w 256\nh 0\n~\n", "w -4\nh 4\n"})
    {
        EXPECT_EQ(nullptr, Builder::CreateFromPackerText(Size(), Text(text), texture)) << text;
        // Counts up by exactly one for each refusal. It has to stop on a mismatch, as the later
        // counts rest on this one.
        ASSERT_EQ(++errors, Errors().size()) << text;
        EXPECT_NE(std::string::npos, Errors().back().find("\"w\" and \"h\"")) << Errors().back();
    }
    // A new object would carry this fixed name, so finding none shows that the refusals came
    // before it was made.
    EXPECT_EQ(nullptr, TE::GameObject::Find(Text(kRuntimeCollectionObjectName))) << "no object made";

    // From here on the shader lookup fails although the arguments are good. That refusal too must
    // log once, name the shader and leave no object behind.
    setting->HideShaders();
    EXPECT_EQ(nullptr, Builder::CreateFromTexture(texture, Size(), Rect{0, 0, 4, 4}, Vector2{0, 0}));
    ASSERT_EQ(++errors, Errors().size());
    EXPECT_NE(std::string::npos, Errors().back().find("Unlit/Texture")) << Errors().back();
    EXPECT_EQ(nullptr, TE::GameObject::Find(Text(kRuntimeCollectionObjectName)));
}

TEST_F(pnroRuntimeCollectionBuilderTests, ShortListsFailBeforeAnythingIsMade)
{
    // Two regions against one name and one anchor: the second region has no partner in either
    // list.
    auto* regions = Tarnix::ArrayOf<Rect>::New(2);
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              Raised([&] { Builder::CreateFromTexture(texture, Size(), Names({"a"}), regions, nullptr, One(Vector2{}), nullptr, 4, 4); }));
    EXPECT_EQ(nullptr, TE::GameObject::Find(Text(kRuntimeCollectionObjectName)));
}

TEST_F(pnroRuntimeCollectionBuilderTests, EveryBuildDrawsANewStampAndATargetIsUsed)
{
    // A set drops repeats, so four members at the end mean four different stamps.
    std::set<int32_t> stamps;
    for (int i = 0; i < 4; ++i)
    {
        pnroSpriteCollectionData* collection = Made(Builder::CreateFromTexture(texture, Size(), Rect{0, 0, 8, 8}, Vector2{}));
        EXPECT_EQ(kRuntimeSpriteName, Utf8((*collection->entries)[0]->spriteName));
        EXPECT_EQ(kRuntimeCollectionObjectName, Utf8(collection->GetGameObject()->GetName()));
        EXPECT_GE(collection->buildStamp, 0);
        stamps.insert(collection->buildStamp);
    }
    EXPECT_EQ(4u, stamps.size());

    TE::GameObject* target = NewWrapped("target");
    pnroSpriteCollectionData* on = Made(Builder::CreateFromTextureOn(target, texture, Size(), Names({"a"}), One(Rect{0, 0, 8, 8}), nullptr,
                                                                     One(Vector2{}), nullptr, 256, 128));
    // The collection sits on the object that was passed in, not on a new one.
    EXPECT_EQ(target, on->GetGameObject());
}

// The collection's own forms hand their arguments to the builder's.
TEST_F(pnroRuntimeCollectionBuilderTests, TheCollectionsFormsAreTheBuilders)
{
    pnroSpriteCollectionData* lists = Made(pnroSpriteCollectionData::CreateFromTexture(texture, Size(), Names({"a"}), One(Rect{10, 20, 30, 40}),
                                                                                      One(Vector2{15, 20})));
    ASSERT_NE(nullptr, lists);
    EXPECT_TRUE(lists->get_builtAtRunTime());
    EXPECT_EQ(kRuntimeCollectionObjectName, Utf8(lists->GetGameObject()->GetName()));
    ASSERT_EQ(1, LengthOf(lists->entries));
    pnroSpriteEntry* entry = (*lists->entries)[0];
    EXPECT_EQ("a", Utf8(entry->spriteName));
    ExpectNear({{-0.15f, -0.2f, 0}, {0.15f, -0.2f, 0}, {-0.15f, 0.2f, 0}, {0.15f, 0.2f, 0}}, Positions(entry));
    EXPECT_FLOAT_EQ(10.001f / 256, (*entry->vertexUvs)[0].x) << "the texture's own 256 x 128";
    EXPECT_FLOAT_EQ(1 - 60.001f / 128, (*entry->vertexUvs)[0].y);

    // The text says 64 x 32 while the texture is 256 x 128, so the check of 15.999 / 64 can tell
    // which size the coordinates were divided by.
    pnroSpriteCollectionData* packed = Made(pnroSpriteCollectionData::CreateFromPackerText(Size(), Text("w 64\nh 32\n~\nn b\ns 0 0 16 16\n~\n"), texture));
    ASSERT_NE(nullptr, packed);
    ASSERT_EQ(1, LengthOf(packed->entries));
    EXPECT_EQ("b", Utf8((*packed->entries)[0]->spriteName));
    EXPECT_FLOAT_EQ(15.999f / 64, (*(*packed->entries)[0]->vertexUvs)[1].x) << "W from the text";
    EXPECT_EQ(nullptr, pnroSpriteCollectionData::CreateFromPackerText(Size(), Text("h 32\n~\n"), texture));
    EXPECT_EQ(1u, Errors().size()) << "the builder's refusal";
}

TEST_F(pnroRuntimeCollectionBuilderTests, GenericFormsPutASpriteOnANewObject)
{
    TE::GameObject* object = CreateFromTexture<>(texture, Size(), Rect{0, 0, 256, 128}, Vector2{0, 0});
    ASSERT_TRUE(Alive(object));
    // Listed ahead of the collection, so the sprite's object is destroyed before the material and
    // the collection it draws with.
    made.push_back(object);
    pnroSprite* sprite = object->GetComponent<pnroSprite>();
    ASSERT_TRUE(Alive(sprite));
    Made(sprite->spriteCollection);
    EXPECT_EQ(0, sprite->get_spriteIndex());
    EXPECT_EQ(1, sprite->spriteCollection->get_EntryCount());
    // The mesh has to exist as soon as the call returns, with no frame run in between.
    ASSERT_TRUE(Alive(sprite->mesh)) << "built on return";
    EXPECT_EQ(4, sprite->mesh->GetVertexCount());
    // The shared material is asked for because it is the one assigned; the renderer must draw with
    // the collection's own and not a copy.
    EXPECT_EQ(sprite->spriteCollection->singleMaterial, object->GetComponent<TE::Renderer>()->GetSharedMaterial());

    CountingSprite* counted = AttachSprite<CountingSprite>(NewWrapped("typed"), sprite->spriteCollection, 0);
    ASSERT_TRUE(Alive(counted));
    EXPECT_EQ(4, counted->mesh->GetVertexCount());

    TE::GameObject* bare = NewWrapped("missing");
    // Counted from here so that the checks below measure only the errors added by the two refusals
    // that follow.
    const size_t before = Errors().size();
    EXPECT_EQ(nullptr, pnroSprite::AttachSprite(bare, sprite->spriteCollection, Text("nothing")));
    ASSERT_EQ(before + 1, Errors().size());
    EXPECT_NE(std::string::npos, Errors().back().find("'nothing'")) << Errors().back();
    EXPECT_NE(std::string::npos, Errors().back().find(kRuntimeCollectionObjectName)) << Errors().back();
    // An unknown sprite name must be refused before the object is touched: neither a sprite nor a
    // mesh filter may have been added.
    EXPECT_EQ(nullptr, bare->GetComponent<pnroBaseSprite>()) << "no component";
    EXPECT_EQ(nullptr, bare->GetComponent<TE::MeshFilter>());
    EXPECT_EQ(nullptr, AttachSprite<DoomedSprite>(NewWrapped("doomed"), sprite->spriteCollection, 0)) << "destroyed as it woke";

    // No collection from the builder: no object.
    setting->HideShaders();
    EXPECT_EQ(nullptr, CreateFromTexture<CountingSprite>(texture, Size(), Rect{0, 0, 4, 4}, Vector2{}));
    // One error for the unknown name and one from the builder. The sprite destroyed as it woke
    // logged nothing, and the generic form adds no error of its own to the builder's.
    EXPECT_EQ(before + 2, Errors().size()) << "the builder's one";
}
} // namespace PennaroRuntimeCollectionTest
