// The flip-book on a sprite and the sprite collection: frames ordered as text and stepped on the
// unscaled clock (a stall worth at most a second, any rate costing the same), the end without a
// loop; the collection's hit test in turned rectangles, its one fill, its per-key callbacks
// (destruction from inside them) and a table of 100,000 entries.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/EffectsTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteAnimation.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteCollection.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <string>
#include <vector>

namespace SpriteEffectsTest
{
using namespace Oxbel;
using OxbelTest::EffectHearer;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

// Builds atlases, flip-books and collections for the tests and steps them by hand, so each test
// decides when time passes and which event arrives.
class SpriteEffectsTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        // The hook is static and can outlive its collection: the pointer test ends with it still
        // installed.
        Collector::StoreReference(&UICamera::onMouseMove, static_cast<UICameraMoveHook*>(nullptr));
        EffectHearer::heard.clear();
        // Atlases are assets rather than parts of a test's scene objects, so they are listed in
        // m_Atlases and destroyed here if still live.
        for (TE::Object* atlas : m_Atlases)
            if (IsLive(atlas))
                TE::Object::DestroyImmediate(atlas);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    // An atlas of 8 x 8 sprites of these names on a 256 x 256 page.
    UIAtlasAsset* NewAtlas(const std::vector<std::string>& names)
    {
        auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
        m_Atlases.push_back(atlas);
        TE::Material* material = NewMaterial("atlas", 1);
        material->SetMainTexture(TE::Texture2D::New(256, 256));
        atlas->SetSpriteMaterial(material);
        int32_t x = 0;
        for (const std::string& name : names)
        {
            UISpriteData* sprite = UISpriteData::New();
            Collector::StoreReference(&sprite->name, Text(name.c_str()));
            // Sprites fill rows of 32, since 256 / 8 = 32. The 41st has x = 320 and lands at (64,
            // 8).
            sprite->SetRect(x % 256, (x / 256) * 8, 8, 8);
            x += 8;
            atlas->sprites->Add(sprite);
        }
        return atlas;
    }
    UISpriteAnimation* NewAnimation(UIAtlasAsset* atlas, const char* prefix, int32_t fps)
    {
        auto* sprite = NewComponent<UISprite>("flip-book");
        sprite->SetAtlas(atlas);
        auto* animation = sprite->GetGameObject()->AddComponent<UISpriteAnimation>();
        animation->framesPerSecond = fps;
        Collector::StoreReference(&animation->namePrefix, Text(prefix));
        // Called by hand once the prefix and rate are in place, because the tests read the frame
        // list straight afterwards.
        animation->Start();
        return animation;
    }
    void Step(UISpriteAnimation* animation, double seconds)
    {
        *platform.clock += seconds;
        // The clock moves first, then the time manager reads it, and only then does the animation
        // see the new delta.
        time->Update();
        animation->Update();
    }
    std::string Shown(UISpriteAnimation* animation) { return Utf8(animation->sprite->GetSpriteName()); }

    UISpriteCollection* NewCollection(UIAtlasAsset* atlas)
    {
        auto* collection = NewComponent<UISpriteCollection>("collection");
        collection->SetAtlas(atlas);
        return collection;
    }
    template<class Callback>
    Callback* Hook(EffectHearer* hearer, const char* method, int32_t parameters)
    {
        // The name and parameter count must match a method registered for EffectHearer, and its
        // signature must fit the callback type.
        return static_cast<Callback*>(
            Tarnix::CreateDelegate(Callback::StaticClass(), hearer, EffectHearer::StaticClass()->FindOwnMethod(method, parameters)));
    }
    EffectHearer* HearAll(UISpriteCollection* collection)
    {
        EffectHearer* hearer = EffectHearer::New();
        Collector::StoreReference(&collection->onHover, Hook<UISpriteCollectionHover>(hearer, "Hover", 2));
        Collector::StoreReference(&collection->onPress, Hook<UISpriteCollectionPress>(hearer, "Press", 2));
        Collector::StoreReference(&collection->onClick, Hook<UISpriteCollectionClick>(hearer, "Click", 1));
        Collector::StoreReference(&collection->onDrag, Hook<UISpriteCollectionDrag>(hearer, "Drag", 2));
        Collector::StoreReference(&collection->onTooltip, Hook<UISpriteCollectionTooltip>(hearer, "Tooltip", 2));
        return hearer;
    }
    std::string Hit(UISpriteCollection* collection, float x, float y)
    {
        // The cast holds only for collections keyed by strings; the test with boxed numbers calls
        // GetSpriteID itself.
        Tarnix::Object* key = collection->GetSpriteID(TE::Vector3{x, y, 0});
        return key == nullptr ? "none" : Utf8(static_cast<Tarnix::String*>(key));
    }

    std::vector<TE::Object*> m_Atlases;
};

TEST_F(SpriteEffectsTests, FramesAreThePrefixedNamesOrderedAsText)
{
    UIAtlasAsset* atlas = NewAtlas({"run2", "idle", "run10", "run1", "Run3"});
    UISpriteAnimation* animation = NewAnimation(atlas, "run", 30);
    // "idle" lacks the prefix and "Run3" differs in case, which leaves three of the five names.
    ASSERT_EQ(animation->GetFrames(), 3);
    EXPECT_EQ(Utf8((*animation->spriteNames)[0]), "run1");
    // Text order compares character by character, so "run10" comes before "run2".
    EXPECT_EQ(Utf8((*animation->spriteNames)[1]), "run10");
    EXPECT_EQ(Utf8((*animation->spriteNames)[2]), "run2");
    // The same prefix again does not look at the atlas; another one does; none takes every name.
    atlas->sprites->RemoveAt(0);
    animation->SetNamePrefix(Text("run"));
    // "run2" has just left the atlas, yet the count stays at 3 because the list was not rebuilt.
    EXPECT_EQ(animation->GetFrames(), 3);
    animation->SetNamePrefix(Text("ru"));
    // The new prefix rebuilds the list from what is left: "run10" and "run1".
    EXPECT_EQ(animation->GetFrames(), 2);
    animation->SetNamePrefix(Text(""));
    // All four remaining names count, "idle" and "Run3" included.
    EXPECT_EQ(animation->GetFrames(), 4);
    // One frame never animates.
    animation->SetNamePrefix(Text("idle"));
    Step(animation, 0.5);
    EXPECT_EQ(animation->frameIndex, 0);
}

TEST_F(SpriteEffectsTests, FramesFollowTheUnscaledClockAndAStallCountsAsOneSecond)
{
    std::vector<std::string> names;
    // Two digits make the text order equal the numeric order; without the zero, "f10" would come
    // before "f2".
    for (int32_t i = 0; i < 64; ++i)
        names.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    UISpriteAnimation* animation = NewAnimation(NewAtlas(names), "f", 30);
    Step(animation, 0.11);
    // At 30 frames a second 0.11 seconds is 3.3 frames: three are shown and the remaining 0.01
    // seconds is carried over in delta.
    EXPECT_EQ(animation->frameIndex, 3);
    EXPECT_NEAR(animation->delta, 0.01f, 1e-4f);
    EXPECT_EQ(Shown(animation), "f03");
    // Snapped to the record's size.
    EXPECT_EQ(animation->sprite->width, 8);
    // Five seconds without a frame: one second's worth.
    Step(animation, 5.0);
    // One second is 30 frames, so 3 becomes 33; a frame either way allows for rounding. Uncapped,
    // the 150 frames of five seconds would wrap round the 64 names to about 25.
    EXPECT_NEAR(animation->frameIndex, 33, 1);
    // Paused: nothing; a reset shows the first frame at once.
    animation->Pause();
    Step(animation, 0.5);
    EXPECT_NEAR(animation->frameIndex, 33, 1);
    animation->ResetToBeginning();
    // The reset also resumes playback, which Pause had stopped.
    EXPECT_TRUE(animation->GetIsPlaying());
    EXPECT_EQ(Shown(animation), "f00");
    // Any rate costs one step of arithmetic: a billion frames a second wraps within the list.
    animation->framesPerSecond = 1000000000;
    Step(animation, 0.5);
    // Checks the range only, as the exact frame at such a rate depends on float rounding.
    EXPECT_GE(animation->frameIndex, 0);
    EXPECT_LT(animation->frameIndex, 64);
    // Rates below 1 stop playback.
    const int32_t at = animation->frameIndex;
    animation->framesPerSecond = -3;
    Step(animation, 0.5);
    EXPECT_EQ(animation->frameIndex, at);
}

TEST_F(SpriteEffectsTests, WithoutALoopTheWrapStopsAndKeepsTheLastFrame)
{
    UISpriteAnimation* animation = NewAnimation(NewAtlas({"a0", "a1", "a2"}), "a", 10);
    animation->SetLoop(false);
    // At 10 frames a second each step of 0.11 seconds moves one frame on, so two steps reach the
    // third and last name.
    Step(animation, 0.11);
    Step(animation, 0.11);
    EXPECT_EQ(Shown(animation), "a2");
    Step(animation, 0.11);
    EXPECT_FALSE(animation->GetIsPlaying());
    // The index has wrapped to 0, but the sprite is not given that frame, so index and picture
    // differ here.
    EXPECT_EQ(animation->frameIndex, 0);
    EXPECT_EQ(Shown(animation), "a2");
    // A long step past the end stops the same way.
    animation->Play();
    // Nine frames' worth in a list of three passes the end several times over and must still stop
    // on the last picture.
    Step(animation, 0.9);
    EXPECT_FALSE(animation->GetIsPlaying());
    EXPECT_EQ(Shown(animation), "a2");
    // No sprite on the object: no frames and no fault.
    auto* bare = NewComponent<UISpriteAnimation>("bare");
    bare->Start();
    EXPECT_EQ(bare->GetFrames(), 0);
    bare->Update();
    bare->ResetToBeginning();
}

TEST_F(SpriteEffectsTests, TheHitTestUsesEachEntrysTurnedRectangleInTableOrder)
{
    UISpriteCollection* collection = NewCollection(NewAtlas({"dot"}));
    // Turned by 90 degrees about its centre, the 40 x 10 entry covers x 95 to 105 and y -20 to 20.
    // The point (115, 0) would be inside only without the turn.
    collection->AddSprite(Text("turned"), Text("dot"), TE::Vector2{100, 0}, 40, 10, TE::Color32{255, 255, 255, 255}, TE::Vector2{0.5f, 0.5f}, 90,
                          int32_t(SpriteType::Simple), 0, true);
    // Covers x 280 to 320 and y -5 to 5, wholly within the 80 x 80 entry added next at the same
    // centre. At (315, 0) both match, and the order of adding decides.
    collection->AddSprite(Text("flat"), Text("dot"), TE::Vector2{300, 0}, 40, 10);
    collection->AddSprite(Text("over flat"), Text("dot"), TE::Vector2{300, 0}, 80, 80);
    struct Case
    {
        float x, y;
        const char* key;
    } cases[] = {
        {100, 15, "turned"}, {115, 0, "none"},       // 90 degrees: 10 across, 40 up
        {315, 0, "flat"},    {300, 15, "over flat"}, // the first added wins where both hold the point
        {340, 40, "over flat"}, {341, 0, "none"},
    };
    // The edge belongs to the rectangle: (340, 40) is exactly the corner of the larger entry and
    // hits, while x = 341 misses.
    for (const Case& c : cases)
        EXPECT_EQ(Hit(collection, c.x, c.y), c.key) << c.x << ", " << c.y;
    // A hidden entry is still found; a missing key changes nothing.
    EXPECT_TRUE(collection->SetActive(Text("flat"), false));
    EXPECT_FALSE(collection->IsActive(Text("flat")));
    EXPECT_EQ(Hit(collection, 315, 0), "flat");
    EXPECT_FALSE(collection->SetActive(Text("gone"), true));
    EXPECT_FALSE(collection->RemoveSprite(Text("gone")));
    // A name the atlas lacks adds nothing.
    collection->AddSprite(Text("unknown"), Text("nothing"), TE::Vector2{0, 0}, 10, 10);
    UISpriteCollection::Sprite entry{};
    EXPECT_FALSE(collection->GetSprite(Text("unknown"), entry));
    // Angles are in degrees and turn anticlockwise: (1, 0) goes to (0, 1).
    EXPECT_EQ(UISpriteCollection::Rotate(1, 0, 90).y, 1.0f);
}

TEST_F(SpriteEffectsTests, OneFillDrawsTheShownEntriesPlacedAndTurned)
{
    UIAtlasAsset* atlas = NewAtlas({"dot", "ring"});
    UISpriteCollection* collection = NewCollection(atlas);
    collection->AddSprite(Text("a"), Text("dot"), TE::Vector2{10, 20}, 4, 2, TE::Color32{255, 0, 0, 255});
    collection->AddSprite(Text("b"), Text("ring"), TE::Vector2{0, 0}, 4, 2, TE::Color32{0, 255, 0, 255}, TE::Vector2{0, 0}, 90,
                          int32_t(SpriteType::Simple), 0, true);
    collection->AddSprite(Text("hidden"), Text("dot"), TE::Vector2{0, 0}, 4, 2, TE::Color32{0, 0, 255, 255}, TE::Vector2{0.5f, 0.5f}, 0,
                          int32_t(SpriteType::Simple), 0, false);
    auto* verts = Tarnix::List<TE::Vector3>::New();
    auto* uvs = Tarnix::List<TE::Vector2>::New();
    auto* cols = Tarnix::List<TE::Color>::New();
    collection->effectiveAlpha = 0.5f;
    collection->OnFill(verts, uvs, cols);
    // Two shown entries with four corners each; the hidden one adds none.
    ASSERT_EQ(verts->Count(), 8);
    // "a": (-2, -1)-(2, 1) moved to (10, 20), red at the widget's alpha.
    EXPECT_EQ((*verts)[0].x, 8.0f);
    EXPECT_EQ((*verts)[0].y, 19.0f);
    EXPECT_EQ((*cols)[0].r, 1.0f);
    EXPECT_EQ((*cols)[0].a, 0.5f);
    // "b": pivot at its corner, turned a quarter: its top-right (4, 2) goes to (-2, 4).
    EXPECT_NEAR((*verts)[6].x, -2.0f, 1e-5f);
    // Index 6 is the third corner of the second entry. A quarter turn takes (x, y) to (-y, x),
    // hence the small tolerance, while the unturned entry above is compared exactly.
    EXPECT_NEAR((*verts)[6].y, 4.0f, 1e-5f);
    // The second entry's first corner: "ring" is the atlas's second sprite and starts 8 pixels
    // into the 256 pixel page.
    EXPECT_EQ((*uvs)[4].x, 8.0f / 256.0f);
    EXPECT_EQ(collection->currentSprite, nullptr);
    // A widget alpha of 0 draws nothing.
    verts->Clear();
    collection->effectiveAlpha = 0.0f;
    collection->OnFill(verts, uvs, cols);
    EXPECT_EQ(verts->Count(), 0);
    // Showing an entry at the place it has changes nothing.
    collection->changed = false;
    EXPECT_TRUE(collection->SetActive(Text("a"), true, TE::Vector2{10, 20}));
    // The flag was cleared by hand above, so it shows whether this one call asked for a redraw;
    // the move by one unit below has to set it.
    EXPECT_FALSE(collection->changed);
    EXPECT_TRUE(collection->SetActive(Text("a"), true, TE::Vector2{11, 20}));
    EXPECT_TRUE(collection->changed);
    // Another atlas empties the table; no atlas refuses new entries with an error.
    collection->SetAtlas(NewAtlas({"dot"}));
    EXPECT_EQ(collection->sprites->Count(), 0);
    collection->SetAtlas(nullptr);
    collection->AddSprite(Text("a"), Text("dot"), TE::Vector2{0, 0}, 4, 2);
    EXPECT_EQ(collection->sprites->Count(), 0);
    // An assertion that ends the test, because reading the last message of an empty log would be
    // undefined.
    ASSERT_GT(log->Count(), 0u);
    EXPECT_NE(log->Messages().back().find("no atlas"), std::string::npos);
}

TEST_F(SpriteEffectsTests, PointerEventsReachTheEntryUnderThePointer)
{
    UISpriteCollection* collection = NewCollection(NewAtlas({"dot"}));
    collection->AddSprite(Text("a"), Text("dot"), TE::Vector2{0, 0}, 10, 10);
    collection->AddSprite(Text("b"), Text("dot"), TE::Vector2{100, 0}, 10, 10);
    EffectHearer* hearer = HearAll(collection);
    auto& heard = EffectHearer::heard;
    // The collection takes the pointer's position from this static field, so it is set before the
    // events are sent.
    UICamera::lastHitPoint = TE::Vector3{0, 0, 0};
    // Entering also installs the mouse move hook that the test invokes below; leaving takes it
    // away again.
    collection->OnHover(true);
    collection->OnPress(true);
    collection->OnDrag(TE::Vector2{3, 4});
    collection->OnTooltip(true);
    UICamera::lastHitPoint = TE::Vector3{100, 0, 0};
    // The move reports leaving "a" before entering "b".
    UICamera::onMouseMove->Invoke(TE::Vector2{100, 0});
    collection->OnTooltip(true);
    // The release goes to "a", where the press began, although the pointer is over "b"; the click
    // after it goes to "b".
    collection->OnPress(false);
    collection->OnClick();
    collection->OnTooltip(false);
    collection->OnHover(false);
    EXPECT_EQ(UICamera::onMouseMove, nullptr);
    // Showing a tooltip on "b" first closes the one on "a". Leaving the collection adds no "hover
    // b off", so the list ends with the tooltip.
    const std::vector<std::string> expected{"hover a on",     "press a on", "drag a 3 4",     "tooltip a on",   "hover a off", "hover b on",
                                            "tooltip a off", "tooltip b on", "press a off", "click b", "tooltip b off"};
    EXPECT_EQ(heard, expected);
    // A hover callback that destroys the collection ends the move there.
    heard.clear();
    // Adds no line of its own, as the single line expected below shows: "b" was still the hovered
    // entry.
    collection->OnHover(true);
    Collector::StoreReference(&hearer->destroyAfter, Text("hover b off"));
    Collector::StoreReference(&hearer->victim, collection->GetGameObject());
    UICamera::lastHitPoint = TE::Vector3{0, 0, 0};
    UICamera::onMouseMove->Invoke(TE::Vector2{-100, 0});
    // The pointer is now over "a", but "hover a on" never comes, because the collection was
    // destroyed inside the call before it.
    EXPECT_EQ(heard, std::vector<std::string>{"hover b off"});
    EXPECT_FALSE(IsLive(collection));
    // The hook is still installed and still bound to the destroyed collection; invoking it must
    // add nothing and not fail.
    UICamera::onMouseMove->Invoke(TE::Vector2{0, 0});
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SpriteEffectsTests, AHundredThousandEntriesFillAsMuchAsADrawCallTakes)
{
    UISpriteCollection* collection = NewCollection(NewAtlas({"dot"}));
    constexpr int32_t kEntries = 100000;
    // Entries half a unit wide stand one unit apart, 1000 to a row in 100 rows, so no two overlap
    // and each point belongs to one entry at most.
    for (int32_t i = 0; i < kEntries; ++i)
        collection->AddSprite(Tarnix::Box(i), Text("dot"), TE::Vector2{float(i % 1000), float(i / 1000)}, 0.5f, 0.5f);
    EXPECT_EQ(collection->sprites->Count(), kEntries);
    auto* verts = Tarnix::List<TE::Vector3>::New();
    auto* uvs = Tarnix::List<TE::Vector2>::New();
    auto* cols = Tarnix::List<TE::Color>::New();
    collection->effectiveAlpha = 1.0f;
    collection->OnFill(verts, uvs, cols);
    // No more than a draw call takes.
    EXPECT_EQ(verts->Count(), 65000);
    // The centre of the last entry: 99999 % 1000 is 999 and 99999 / 1000 is 99. The hit test still
    // finds it although the fill stopped long before.
    Tarnix::Object* key = collection->GetSpriteID(TE::Vector3{999, 99, 0});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Tarnix::Unbox(key)), kEntries - 1);
    collection->Clear();
    EXPECT_EQ(collection->sprites->Count(), 0);
}
} // namespace SpriteEffectsTest
