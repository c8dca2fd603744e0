// The real piece look over a small sprite collection of the sprite kit: a linked half's sprite
// and scale by direction and skin, and the pop-in of the single piece a cleared partner leaves;
// a pooled effect's animation over the same collection, started over at every spawn.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/PieceLook.h"
#include "Scripts/Game/Screens/EffectAnimation.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <gtest/gtest.h>

namespace PieceSpritesTest
{
using namespace GameTest;
using Game::BottleCell;
using Tarnix::Collector;

// The order matters. SetUp builds the collection's entries in this order and Shown uses a sprite's
// index to look up its name here. The effect test plays the first three entries as its frames.
constexpr const char* kNames[] = {"red_single", "pair_red_up", "pair_red_down", "pair_red_up_skin2", "pair_red_down_skin2"};

// Builds a sprite collection in code and a piece prefab that carries the real PieceLook, so the
// names it produces must be found among actual entries. The prefab has no monster animator, so
// these tests keep to codes 0 to 4.
class PieceSpritesTests : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        // A native object made by the test, which TearDown destroys after the base fixture has
        // taken down its own objects, so the material outlives the sprites that draw with it.
        material = CreateObjectFromCode<::Material>();
        auto* wrapped = static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material));
        collection = NewObject("Pieces")->AddComponent<Pennaro::pnroSpriteCollectionData>();
        Collector::StoreReference(&collection->collectionName, Text("Pieces"));
        auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
        Collector::StoreReference(&(*materials)[0], wrapped);
        Collector::StoreReference(&collection->atlasMaterials, materials);
        auto* entries = Tarnix::ArrayOf<Pennaro::pnroSpriteEntry*>::New(int32_t(std::size(kNames)));
        for (size_t i = 0; i < std::size(kNames); ++i)
            Collector::StoreReference(&(*entries)[int32_t(i)], Quad(kNames[i], wrapped));
        Collector::StoreReference(&collection->entries, entries);
        collection->dataVersion = 3;
        collection->inverseOrthoSize = 1.0f;
        collection->halfReferenceHeight = 1.0f;

        // The prefab stays inactive, so its components wake on the copies that Looked switches on
        // and not here. The mesh filter and renderer are what the kit's sprite draws through.
        GameObject& looked = GameObjectUtility::CreateGameObject("Looked", false, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        prefab = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&looked));
        prefab->AddComponent<BottleCell>();
        // The sprite has to be on the prefab as well as the look, because PieceLook::Awake fetches
        // it from its own object.
        auto* sprite = prefab->AddComponent<Pennaro::pnroSprite>();
        Collector::StoreReference(&sprite->spriteCollection, collection);
        // The scene's easing: from 0 to 1 over the tween, flat at both ends.
        auto* curve = TE::AnimationCurve::New(Tarnix::ArrayOf<TE::Keyframe>::New(0));
        curve->AddKey(0.0f, 0.0f);
        curve->AddKey(1.0f, 1.0f);
        Collector::StoreReference(&prefab->AddComponent<Game::PieceLook>()->popCurve, curve);
    }
    void TearDown() override
    {
        BoardFixture::TearDown();
        ::Object::DestroyObject(material);
    }
    // A unit quad of that name.
    static Pennaro::pnroSpriteEntry* Quad(const char* name, TE::Material* atlas)
    {
        Pennaro::pnroSpriteEntry* entry = Pennaro::pnroSpriteEntry::New();
        Collector::StoreReference(&entry->spriteName, Text(name));
        auto* positions = Tarnix::ArrayOf<TE::Vector3>::New(4);
        auto* uvs = Tarnix::ArrayOf<TE::Vector2>::New(4);
        // Counts the corners row by row: i % 2 picks left or right and i / 2 bottom or top. Corner
        // 0 is (-0.5, -0.5), corner 1 (0.5, -0.5), corner 2 (-0.5, 0.5) and corner 3 (0.5, 0.5),
        // with matching texture coordinates from 0 to 1.
        for (int32_t i = 0; i < 4; ++i)
        {
            (*positions)[i] = {float(i % 2) - 0.5f, float(i / 2) - 0.5f, 0};
            (*uvs)[i] = {float(i % 2), float(i / 2)};
        }
        Collector::StoreReference(&entry->vertexPositions, positions);
        Collector::StoreReference(&entry->vertexUvs, uvs);
        // Normals and tangents are empty arrays and not null, so code that reads their length has
        // an array to ask.
        Collector::StoreReference(&entry->vertexNormals, Tarnix::ArrayOf<TE::Vector3>::New(0));
        Collector::StoreReference(&entry->vertexTangents, Tarnix::ArrayOf<TE::Vector4>::New(0));
        // Both bounds get an array of their own, made inside the loop, so changing one cannot
        // alter the other. The second element matches the quad's size of 1 by 1.
        for (Tarnix::ArrayOf<TE::Vector3>** bounds : {&entry->trimmedBounds, &entry->fullBounds})
        {
            auto* pair = Tarnix::ArrayOf<TE::Vector3>::New(2);
            (*pair)[1] = {1, 1, 0};
            Collector::StoreReference(bounds, pair);
        }
        entry->texelScale = {1.0f, 1.0f};
        Collector::StoreReference(&entry->atlasMaterial, atlas);
        return entry;
    }
    // A red piece of the looked prefab at the cell, awake, in the bottle.
    BottleCell* Looked(int32_t x, int32_t y)
    {
        TE::GameObject* made = TE::Object::Instantiate(prefab);
        made->SetActive(true);
        BottleCell* piece = made->GetComponent<BottleCell>();
        piece->Init(TE::Vector3Int{x, y, 0}, grid, gridObject->GetTransform(), false);
        // The key has to be set before the first refresh, because the sprite's name is built from
        // it.
        Collector::StoreReference(&piece->colourKey, Text("red"));
        // A refused cell fails the test here, so a later mismatch is not mistaken for a wrong
        // look.
        EXPECT_TRUE(bottle->TryPlace(x, y, piece));
        return piece;
    }
    // A standing red pair, looks refreshed: the lower half.
    BottleCell* StandingPair(int32_t x, int32_t y)
    {
        BottleCell* lower = Looked(x, y);
        BottleCell* upper = Looked(x, y + 1);
        // Both links are made before either refresh: a half's direction code comes from where its
        // partner is, so refreshing earlier would show a single.
        lower->set_Partner(upper);
        upper->set_Partner(lower);
        lower->RefreshSprite();
        upper->RefreshSprite();
        return lower;
    }
    static Pennaro::pnroSprite* SpriteOf(BottleCell* piece) { return piece->GetComponent<Pennaro::pnroSprite>(); }
    // Valid because the entries and kNames share their order: index 1 reads back as "pair_red_up".
    std::string Shown(BottleCell* piece) { return kNames[SpriteOf(piece)->get_spriteIndex()]; }
    static void ExpectScale(TE::Vector3 expected, TE::Vector3 actual, const char* what)
    {
        EXPECT_EQ(expected.x, actual.x) << what;
        EXPECT_EQ(expected.y, actual.y) << what;
        EXPECT_EQ(expected.z, actual.z) << what;
    }

    ::Material* material = nullptr;
    Pennaro::pnroSpriteCollectionData* collection = nullptr;
    TE::GameObject* prefab = nullptr;
};

TEST_F(PieceSpritesTests, AStandingPairShowsUpBelowDownAndItsSkin)
{
    BottleCell* lower = StandingPair(2, 2);
    EXPECT_EQ("pair_red_up", Shown(lower));
    // The lower half points up at its partner and the upper half points down, so the names are
    // crossed against the positions.
    EXPECT_EQ("pair_red_down", Shown(lower->partner));
    ExpectScale({0.95f, 1.0f, 1.0f}, SpriteOf(lower)->get_meshScale(), "default skin");
    Game::SaveData::SetSkin(2);
    // The look reads the skin when it is set, so the piece is refreshed after the skin changes.
    // Both the name and the mesh scale must follow.
    lower->RefreshSprite();
    EXPECT_EQ("pair_red_up_skin2", Shown(lower));
    ExpectScale({1.41f, 1.31f, 1.0f}, SpriteOf(lower)->get_meshScale(), "skin 2");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PieceSpritesTests, AHalfWhosePartnerClearedPopsInOverFourTenthsOfASecond)
{
    BottleCell* lower = StandingPair(2, 2);
    // Cell (2, 3) holds the upper half. It is taken out of the bottle before it vanishes, and
    // lower still reaches it through its partner link.
    bottle->RemoveCell(2, 3);
    lower->partner->Vanish();
    EXPECT_EQ("red_single", Shown(lower));
    // Two scales are involved. The sprite's mesh scale is at its final 0.82 at once, while the
    // transform's scale starts from 0 and grows.
    ExpectScale({0.82f, 0.82f, 0.82f}, SpriteOf(lower)->get_meshScale(), "single");
    EXPECT_EQ(0.0f, lower->GetTransform()->GetLocalScale().x);
    Tick(5);
    const float midway = lower->GetTransform()->GetLocalScale().x;
    // Strictly between 0 and 1, so a tween that never started and one that jumped straight to its
    // end would both fail.
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
    // Twelve ticks in all, enough to pass the 0.4 s of the tween. The end value has to be exactly
    // 1, with no remainder left by the easing curve.
    Tick(7);
    EXPECT_EQ(1.0f, lower->GetTransform()->GetLocalScale().x);
    EXPECT_TRUE(Errors().empty());
}

// An effect as the board's data makes its pops: a kit sprite, an animator that does not play on
// start with a play-once clip of the first three entries at 10 frames a second, the effect
// animation after it, and a despawn after 0.4 s.
TEST_F(PieceSpritesTests, APooledEffectPlaysItsClipFromTheStartAtEverySpawn)
{
    GameObject& made = GameObjectUtility::CreateGameObject("Burst", false, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    auto* burst = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&made));
    auto* sprite = burst->AddComponent<Pennaro::pnroSprite>();
    Collector::StoreReference(&sprite->spriteCollection, collection);
    Pennaro::pnroAnimationClip* clip = Pennaro::pnroAnimationClip::New();
    Collector::StoreReference(&clip->clipName, Text("burst"));
    auto* frames = Tarnix::ArrayOf<Pennaro::pnroAnimationFrame*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Pennaro::pnroAnimationFrame* frame = Pennaro::pnroAnimationFrame::New();
        Collector::StoreReference(&frame->frameCollection, collection);
        // Frame i shows entry i, so the sprite index read back below is also the number of the
        // frame being played.
        frame->frameSpriteIndex = i;
        Collector::StoreReference(&(*frames)[i], frame);
    }
    Collector::StoreReference(&clip->frameList, frames);
    clip->framesPerSecond = 10.0f;
    // At 10 frames a second the three frames take 0.3 s, less than the 0.4 s before the despawn.
    // The clip therefore ends first and its last frame stays visible for about 0.1 s.
    clip->wrapKind = Pennaro::pnroClipWrap::PlayOnce;
    auto* library = NewObject("Library")->AddComponent<Pennaro::pnroSpriteAnimation>();
    auto* clips = Tarnix::ArrayOf<Pennaro::pnroAnimationClip*>::New(1);
    Collector::StoreReference(&(*clips)[0], clip);
    Collector::StoreReference(&library->clipList, clips);
    auto* animator = burst->AddComponent<Pennaro::pnroSpriteAnimator>();
    animator->set_animationLibrary(library);
    // With the animator's own start switched off, EffectAnimation has to start the clip, which is
    // what this test is about.
    animator->playOnStart = false;
    burst->AddComponent<Game::EffectAnimation>();
    burst->AddComponent<Game::DespawnAfterDelay>()->delay = 0.4f;

    const TE::Quaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
    // The inactive object serves as the prefab; the pool returns the transform of a copy.
    TE::Transform* first = Game::PoolSpawner::SpawnEffect(burst->GetTransform(), TE::Vector3{}, identity);
    ASSERT_TRUE(Alive(first));
    auto shown = [](TE::Transform* effect) { return effect->GetComponent<Pennaro::pnroSprite>()->get_spriteIndex(); };
    EXPECT_EQ(0, shown(first));
    Tick(3);
    // The second frame covers 0.1 s to 0.2 s after the spawn, and three ticks land inside it.
    EXPECT_EQ(1, shown(first));
    Tick(5);
    EXPECT_EQ(2, shown(first)) << "the clip has ended on its last frame";
    Tick(3);
    // The object is not destroyed but handed back to the pool, so its pointer can still be
    // compared below.
    ASSERT_FALSE(effects->IsActiveInstance(first)) << "despawned after 0.4 s";

    TE::Transform* second = Game::PoolSpawner::SpawnEffect(burst->GetTransform(), TE::Vector3{}, identity);
    // Getting the same object back is what gives the next check its meaning: it was left on frame
    // 2, so index 0 can only come from a restart.
    EXPECT_EQ(first, second) << "the pool hands the same object out again";
    EXPECT_EQ(0, shown(second)) << "the second spawn starts the clip over";
    Tick(3);
    EXPECT_EQ(1, shown(second));
    // Spawned again while its clip still runs (despawned early): from the first frame again.
    Game::PoolSpawner::DespawnEffect(second);
    TE::Transform* third = Game::PoolSpawner::SpawnEffect(burst->GetTransform(), TE::Vector3{}, identity);
    // The clip had reached frame 1 when the object was despawned, so an animation that merely
    // resumed would show 1 here.
    EXPECT_EQ(0, shown(third));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PieceSpritesTests, AnEffectAnimationWithoutAnAnimatorDoesNothing)
{
    TE::GameObject* bare = NewObject("Bare");
    // Switched off before the component is added, so the component wakes with the final SetActive,
    // on an object that has no animator to find. The empty error log shows that this case is
    // accepted quietly.
    bare->SetActive(false);
    bare->AddComponent<Game::EffectAnimation>();
    bare->SetActive(true);
    EXPECT_TRUE(Errors().empty());
}
} // namespace PieceSpritesTest
