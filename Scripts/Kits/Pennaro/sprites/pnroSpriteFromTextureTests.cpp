// A whole texture as a sprite: the pin offsets, the collection it builds and owns (its names,
// hide flags, geometry about the pin), the sprite it adds or drives, and the collection, its
// object and its material gone after a rebuild, a missing texture, a refusal and destruction.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteFromTexture.h"
#include "Scripts/Kits/Pennaro/tilemap/RuntimeBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace PennaroSpriteFromTextureTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector2;
using TE::Vector3;

// Gives each test the runtime builder's setting and a component that has already built, and checks
// afterwards that no collection is left.
class pnroSpriteFromTextureTests : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // Held in an optional so that it starts after the base SetUp and ends after the base
        // TearDown; the discards during teardown still run with it.
        setting.emplace();
    }
    void TearDown() override
    {
        // Components destroyed with their objects discard what they built.
        SpriteFixture::TearDown();
        // Counted only after the base teardown, when the components' OnDestroy has had its chance
        // to discard.
        EXPECT_EQ(0, Collections()) << "a built collection outlived its component";
        setting.reset();
    }
    // The name matters: it becomes part of the host's and the collection's names. The component
    // does not destroy its picture, so the texture is handed to TrackAsset.
    TE::Texture2D* Picture(const char* name, int32_t width, int32_t height)
    {
        TE::Texture2D* texture = TE::Texture2D::New(width, height);
        texture->SetName(Text(name));
        TrackAsset(texture);
        return texture;
    }
    // A component on an object with a mesh filter and renderer, given its picture before it wakes.
    pnroSpriteFromTexture* NewPictureSprite(const char* name, TE::Texture* texture, pnroPin anchor = pnroPin::Centre)
    {
        // The object sleeps while the fields are set, so Awake runs inside SetActive with the
        // picture in place. Tests can read builtCollection as soon as this returns.
        TE::GameObject* object = NewSleepingObject(name);
        auto* component = object->AddComponent<pnroSpriteFromTexture>();
        Collector::StoreReference(&component->pictureTexture, texture);
        // At one pixel per unit, mesh positions equal pixel counts.
        Collector::StoreReference(&component->collectionSize, pnroCollectionSize::ForPixelDensity(1.0f));
        component->anchorPoint = int32_t(anchor);
        object->SetActive(true);
        return component;
    }
    // Searches the loaded objects instead of following the component's reference, so a leaked
    // collection is counted even when nothing points to it.
    static int32_t Collections() { return int32_t(TE::Resources::FindObjectsOfTypeAll<pnroSpriteCollectionData>()->GetLength()); }

    std::optional<RuntimeBuilderSetting> setting;
};

TEST_F(pnroSpriteFromTextureTests, AnchorOffsetsAreWholePixelsFromTheTopLeft)
{
    struct Case
    {
        int32_t pin;
        Vector2 offset;
    };
    // The odd sizes have halves of 50.5 and 25.5, which must come out as 50 and 25. The bottom
    // pins have y 51 because y runs down. 9 and -1 lie just outside the pins and give the same
    // offset as TopLeft.
    const Case cases[] = {
        {int32_t(pnroPin::BottomLeft), {0, 51}}, {int32_t(pnroPin::BottomMid), {50, 51}}, {int32_t(pnroPin::BottomRight), {101, 51}},
        {int32_t(pnroPin::MidLeft), {0, 25}},    {int32_t(pnroPin::Centre), {50, 25}},    {int32_t(pnroPin::MidRight), {101, 25}},
        {int32_t(pnroPin::TopLeft), {0, 0}},     {int32_t(pnroPin::TopMid), {50, 0}},     {int32_t(pnroPin::TopRight), {101, 0}},
        {9, {0, 0}},                             {-1, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector2 offset = pnroSpriteFromTexture::AnchorOffset(c.pin, 101.0f, 51.0f);
        EXPECT_EQ(c.offset.x, offset.x) << "pin " << c.pin;
        EXPECT_EQ(c.offset.y, offset.y) << "pin " << c.pin;
    }
    // The right column gives the width itself, so this shows that 10.75 is cut to 10 without any
    // halving.
    const Vector2 fractional = pnroSpriteFromTexture::AnchorOffset(int32_t(pnroPin::TopRight), 10.75f, 3.5f);
    EXPECT_EQ(10.0f, fractional.x) << "fractions cut off";
}

// Follows the whole wake path: Awake, BuildFrom with the stored settings, and the sprite that
// GetTargetSprite adds.
TEST_F(pnroSpriteFromTextureTests, WakingBuildsAnOwnedCollectionAndAddsAPlainSprite)
{
    TE::Texture2D* texture = Picture("tree", 64, 32);
    pnroSpriteFromTexture* component = NewPictureSprite("tree sprite", texture, pnroPin::BottomLeft);
    ASSERT_TRUE(component->HasBuiltCollection());
    pnroSpriteCollectionData* built = component->builtCollection;
    EXPECT_EQ("TextureCollection tree", Utf8(built->collectionName));
    TE::GameObject* host = built->GetGameObject();
    EXPECT_EQ("pnroSpriteFromTexture tree", Utf8(host->GetName()));
    EXPECT_EQ(TE::HideFlags::DontSave, host->GetHideFlags());
    ASSERT_EQ(1, built->get_EntryCount());
    pnroSpriteEntry* entry = (*built->entries)[0];
    EXPECT_EQ(kTextureSpriteName, Utf8(entry->spriteName));
    TE::Material* material = entry->atlasMaterial;
    EXPECT_EQ("TextureCollection tree", Utf8(material->GetName()));
    // The number of kHiddenMaterial, DontSave and HideInInspector together.
    EXPECT_EQ(54, int32_t(material->GetHideFlags()));

    pnroBaseSprite* sprite = component->GetTargetSprite();
    ASSERT_TRUE(Alive(sprite));
    // Compares the exact class, so a derived sprite kind would fail.
    EXPECT_EQ(pnroSprite::StaticClass(), sprite->GetClass());
    EXPECT_EQ(built, sprite->get_spriteCollection());
    EXPECT_EQ(0, sprite->get_spriteIndex());
    // One world unit per pixel, the origin at the picture's lower-left corner.
    const std::vector<Vector3> corners = MeshVertices(static_cast<pnroSprite*>(sprite));
    ASSERT_EQ(4u, corners.size());
    EXPECT_FLOAT_EQ(0.0f, corners[0].x);
    EXPECT_FLOAT_EQ(0.0f, corners[0].y);
    // The pin lies at (0, 32) from the top-left corner, so the lower-left vertex is the origin and
    // the opposite one is at (64, 32).
    EXPECT_FLOAT_EQ(64.0f, corners[3].x);
    EXPECT_FLOAT_EQ(32.0f, corners[3].y);
    EXPECT_EQ(1, Collections());
}

// The sprite starts on entry 2 of another collection, so finding entry 0 of the built one proves
// that it was switched.
TEST_F(pnroSpriteFromTextureTests, AnExistingSpriteIsDrivenNotReplaced)
{
    TE::Texture2D* texture = Picture("rock", 16, 16);
    pnroSprite* sprite = NewSprite("rock sprite", Quads("sheet", 3), 2);
    // No picture is set yet, so waking would build nothing; the first build is the BuildFrom
    // below.
    auto* component = sprite->GetGameObject()->AddComponent<pnroSpriteFromTexture>();
    component->BuildFrom(pnroCollectionSize::ForPixelDensity(2.0f), texture, int32_t(pnroPin::Centre));
    EXPECT_EQ(sprite, component->GetTargetSprite());
    EXPECT_EQ(component->builtCollection, sprite->get_spriteCollection());
    EXPECT_EQ(0, sprite->get_spriteIndex());
    EXPECT_EQ(pnroSizeKind::PixelDensity, component->collectionSize->sizeKind);
    EXPECT_EQ(2.0f, component->collectionSize->pixelsPerUnit) << "the size is copied in";
    EXPECT_EQ(texture, component->pictureTexture);
    const std::vector<Vector3> corners = MeshVertices(sprite);
    // 16 pixels at 2 a unit are 8 units, and the Centre pin puts half of them on either side: -4
    // to 4.
    EXPECT_FLOAT_EQ(-4.0f, corners[0].x) << "centred: 8 pixels at 2 a unit";
    EXPECT_FLOAT_EQ(4.0f, corners[3].y);
}

TEST_F(pnroSpriteFromTextureTests, BuildingAgainLeavesOnlyTheNewCollection)
{
    TE::Texture2D* first = Picture("first", 8, 8);
    TE::Texture2D* second = Picture("second", 4, 4);
    pnroSpriteFromTexture* component = NewPictureSprite("twice", first);
    pnroSpriteCollectionData* old = component->builtCollection;
    // Host and material are taken now, because they are not to be reached through the collection
    // once it is destroyed.
    TE::GameObject* oldHost = old->GetGameObject();
    TE::Material* oldMaterial = (*old->entries)[0]->atlasMaterial;
    const int32_t materials = int32_t(TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength());

    // The component's own size record is passed back in, so source and target of the copy are the
    // same object, as in RebuildFromSettings.
    component->BuildFrom(component->collectionSize, second, int32_t(pnroPin::TopLeft));
    EXPECT_FALSE(Alive(old));
    EXPECT_FALSE(Alive(oldHost));
    EXPECT_FALSE(Alive(oldMaterial));
    EXPECT_EQ(1, Collections());
    // One material destroyed and one made leave the total unchanged; a higher total would mean the
    // old one leaked.
    EXPECT_EQ(materials, int32_t(TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength())) << "one material for one material";
    EXPECT_EQ("TextureCollection second", Utf8(component->builtCollection->collectionName));
    EXPECT_EQ(component->builtCollection, component->GetTargetSprite()->get_spriteCollection());
    EXPECT_EQ(std::vector<std::string>(), Errors());
}

TEST_F(pnroSpriteFromTextureTests, NoTextureDiscardsTheOldCollectionAndBuildsNothing)
{
    pnroSpriteFromTexture* component = NewPictureSprite("emptied", Picture("gone", 8, 8));
    pnroSpriteCollectionData* old = component->builtCollection;
    // Density 5 and TopLeft differ from the stored 1 and Centre, so a value stored before the
    // texture test would show below.
    component->BuildFrom(pnroCollectionSize::ForPixelDensity(5.0f), nullptr, int32_t(pnroPin::TopLeft));
    EXPECT_FALSE(Alive(old));
    EXPECT_FALSE(component->HasBuiltCollection());
    EXPECT_EQ(0, Collections());
    EXPECT_EQ(1.0f, component->collectionSize->pixelsPerUnit) << "nothing else is stored";
    EXPECT_EQ(int32_t(pnroPin::Centre), component->anchorPoint);

    pnroSpriteFromTexture* sleeping = NewPictureSprite("no picture", nullptr);
    EXPECT_FALSE(sleeping->HasBuiltCollection());
    // The field is read directly, because GetTargetSprite would add a sprite and spoil the check.
    EXPECT_FALSE(Alive(sleeping->spriteRef)) << "no sprite is added for nothing";
}

TEST_F(pnroSpriteFromTextureTests, ARefusedTextureLeavesNoHostObject)
{
    pnroSpriteFromTexture* component = NewPictureSprite("refused", Picture("first", 8, 8));
    // Counted while the first host is alive. The refused build discards that host and destroys its
    // own new one, so the total must fall by exactly one.
    const int32_t objects = int32_t(TE::Resources::FindObjectsOfTypeAll<TE::GameObject>()->GetLength());
    // Without its shader the builder refuses (one error) before it makes anything.
    setting->HideShaders();
    component->BuildFrom(component->collectionSize, Picture("second", 8, 8), int32_t(pnroPin::Centre));
    setting->RestoreShaders();
    EXPECT_FALSE(component->HasBuiltCollection());
    EXPECT_EQ(objects - 1, int32_t(TE::Resources::FindObjectsOfTypeAll<TE::GameObject>()->GetLength())) << "the old host went, no new one stays";
    // The refusal itself is the one error; cleaning up the host must add none.
    EXPECT_EQ(1u, Errors().size());
}

TEST_F(pnroSpriteFromTextureTests, ClearingAndDestroyingTakeTheCollectionAlong)
{
    pnroSpriteFromTexture* component = NewPictureSprite("cleared", Picture("pic", 8, 8));
    TE::Renderer* renderer = component->GetComponent<TE::Renderer>();
    // A live material beforehand gives the later check its meaning: clearing is what removed it.
    ASSERT_TRUE(Alive(renderer->GetSharedMaterial()));
    component->ClearSprite();
    EXPECT_FALSE(component->HasBuiltCollection());
    EXPECT_FALSE(Alive(renderer->GetSharedMaterial()));

    // Clearing keeps the stored picture, size and pin, so a rebuild needs no arguments.
    component->RebuildFromSettings();
    pnroSpriteCollectionData* built = component->builtCollection;
    ASSERT_TRUE(Alive(built));
    // Only the component is destroyed and its object stays, so the collection can go only through
    // OnDestroy, which has to reach the separate host.
    TE::Object::DestroyImmediate(component);
    EXPECT_FALSE(Alive(built));
    EXPECT_EQ(0, Collections());
}
} // namespace PennaroSpriteFromTextureTest
