// The scenes' small components over real engine objects: the sound player on a source that can or
// cannot play, the back key as a tap on a canvas button that no later reader sees, the sprite
// probe's companion and log, and the ray utilities against 2-D colliders, their casts read back
// as the debug lines they draw.
#include "Scripts/Game/Board/SmallComponents.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/DebugLines.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"
#include "TestSupport/Audio/MemoryAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SmallComponentsTest
{
using namespace GameTest;
using Strings = std::vector<std::string>;
using Tarnix::Collector;

// Counts whole lines that match exactly, so callers must include the "log: " prefix.
int CountLogged(const Strings& logged, const std::string& line)
{
    int count = 0;
    for (const std::string& entry : logged)
        count += entry == line ? 1 : 0;
    return count;
}

// --- the sound player ---------------------------------------------------------------------------

// Heard on the memory output: clips of constant levels 0.1, 0.2 and 0.4, told apart by the peak
// of the block mixed after each play.
class SoundPlayerTests : public GameFixture
{
protected:
    // A player with its three clips on a new object with an audio source, woken.
    Game::SoundPlayer* Player()
    {
        TE::GameObject* object = NewObject("Sounds");
        // The source goes on before the player, whose Awake looks for it as soon as the player is
        // added to this active object.
        source = object->AddComponent<TE::AudioSource>();
        auto* player = object->AddComponent<Game::SoundPlayer>();
        // The clips can follow after Awake, which does not read them; Play takes them at the time
        // of the call.
        Collector::StoreReference(&player->firstClip, first);
        Collector::StoreReference(&player->secondClip, second);
        Collector::StoreReference(&player->thirdClip, third);
        return player;
    }
    // The peak heard after the play; the source is stopped again.
    float Heard(Game::SoundPlayer* player, void (Game::SoundPlayer::*play)())
    {
        (player->*play)();
        // The peak of one mixed block tells which clip is playing, since each has its own level.
        const float peak = sound.MixPeak();
        // A test may have destroyed the source, so it is stopped only while it is alive.
        if (TE::Object::op_Implicit(source))
            source->Stop();
        // Mixes one more block after the stop and drops its peak, so the next measurement does not
        // begin with this play.
        sound.MixPeak();
        return peak;
    }
    void SetUp() override
    {
        GameFixture::SetUp();
        // The output is started before the clips are made from it.
        sound.Start();
        first = sound.Clip(0.1f);
        second = sound.Clip(0.2f);
        third = sound.Clip(0.4f);
    }
    void TearDown() override
    {
        // The fixture goes down first, while the output its sources play on is still running.
        GameFixture::TearDown();
        sound.Stop();
    }

    AudioTest::MemoryAudio sound;
    TE::AudioClip* first = nullptr;
    TE::AudioClip* second = nullptr;
    TE::AudioClip* third = nullptr;
    TE::AudioSource* source = nullptr;
};

TEST_F(SoundPlayerTests, EachPlayPlaysItsClipOnTheSource)
{
    Game::SoundPlayer* player = Player();
    ASSERT_EQ(source, player->audioSource);
    // The first clip's peak serves as the unit, so the test does not depend on the output's
    // overall gain: 0.2 / 0.1 gives 2 and 0.4 / 0.1 gives 4.
    const float unit = Heard(player, &Game::SoundPlayer::PlayFirst);
    ASSERT_GT(unit, 0.0f);
    EXPECT_NEAR(2.0f, Heard(player, &Game::SoundPlayer::PlaySecond) / unit, 0.01f);
    EXPECT_EQ(second, source->GetClip());
    EXPECT_NEAR(4.0f, Heard(player, &Game::SoundPlayer::PlayThird) / unit, 0.01f);
    // With the clip gone, Play returns before it touches the source: the peak is 0 and the source
    // still holds the third clip.
    Collector::StoreReference(&player->secondClip, static_cast<TE::AudioClip*>(nullptr));
    EXPECT_EQ(0.0f, Heard(player, &Game::SoundPlayer::PlaySecond)) << "a missing clip plays nothing";
    EXPECT_EQ(third, source->GetClip());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundPlayerTests, APlayerThatCannotPlayPlaysNothingAndRaisesNothing)
{
    // Never woken: its object was inactive from the start, so it has no source yet.
    TE::GameObject* sleeping = NewObject("Sleeping");
    sleeping->SetActive(false);
    // The object does have a source. What keeps the play silent is the player's reference, which
    // only Awake would fill, and so this source never receives a clip.
    TE::AudioSource* unused = sleeping->AddComponent<TE::AudioSource>();
    auto* asleep = sleeping->AddComponent<Game::SoundPlayer>();
    Collector::StoreReference(&asleep->firstClip, first);
    EXPECT_EQ(0.0f, Heard(asleep, &Game::SoundPlayer::PlayFirst));
    EXPECT_EQ(nullptr, unused->GetClip());

    Game::SoundPlayer* player = Player();
    // Awake has run and the reference is set, so here it is the enabled test that stops the play.
    player->GetGameObject()->SetActive(false);
    EXPECT_EQ(0.0f, Heard(player, &Game::SoundPlayer::PlayFirst)) << "woken, then its object deactivated";
    // Active again, so that the disabled source alone accounts for the next silence.
    player->GetGameObject()->SetActive(true);
    source->SetEnabled(false);
    EXPECT_EQ(0.0f, Heard(player, &Game::SoundPlayer::PlaySecond)) << "its source disabled";
    // Neither the play on the inactive object nor the one on the disabled source got as far as
    // setting a clip.
    EXPECT_EQ(nullptr, source->GetClip());
    // The player's pointer is still set after this; only the object test sees that the source is
    // gone. Heard makes the same test before it stops the source.
    TE::Object::DestroyImmediate(source);
    EXPECT_EQ(0.0f, Heard(player, &Game::SoundPlayer::PlayThird)) << "its source destroyed";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundPlayerTests, AwakeWithoutASourceLogsOnce)
{
    NewObject("Silent")->AddComponent<Game::SoundPlayer>();
    EXPECT_EQ(1, CountLogged(Logged(), std::string("log: ") + GameNames::kLogSoundPlayerNoSource));
    // A player that has a source adds no line, so the count stays at 1.
    Player();
    EXPECT_EQ(1, CountLogged(Logged(), std::string("log: ") + GameNames::kLogSoundPlayerNoSource));
}

// --- the back key -------------------------------------------------------------------------------

constexpr char kBack[] = "Back";

// Drives the component with key states fed through an input manager that has one axis, "Back" on
// escape. The manager fills its slot before a test runs and leaves it before being destroyed.
class BackKeyButtonTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Built before the StringToKey call below looks up "escape".
        BuildKeyNameTables();
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        InputAxis axis;
        axis.SetName(kBack);
        axis.positiveButton = StringToKey("escape");
        input->AddAxis(axis);
        // Starts each test with an empty record, so what Take returns comes from the test's own
        // frames.
        Recorded().clear();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        // The slot is cleared before the manager is destroyed, so it never points at a dead
        // object.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
    }
    // A canvas button that records "click", with the back key watching `name` on its object.
    Game::BackKeyButton* BackKey(const char* name, bool withButton = true)
    {
        TE::GameObject* object = NewObject("Close");
        // The canvas button goes on before the BackKeyButton, whose Awake looks for it at once.
        // Without it the component's reference stays null.
        if (withButton)
            object->AddComponent<CanvasUI::Button>()->GetOnClick()->Subscribe(Call("click"));
        auto* back = object->AddComponent<Game::BackKeyButton>();
        // Set after Awake, which is early enough: the name is read only in Update.
        Collector::StoreReference(&back->buttonName, name != nullptr ? Text(name) : nullptr);
        return back;
    }
    // One frame with escape held down (pressed when it was up before).
    void FrameWithEscape(bool down)
    {
        // The order matters. The key state is set, ProcessInput turns it into button states, Frame
        // runs Update on them, and InputEndFrame closes the frame, so a key that is still down
        // next time counts as held and not as pressed.
        input->SetKeyState(StringToKey("escape"), down);
        input->ProcessInput();
        Frame();
        input->InputEndFrame();
    }

    InputManager* input = nullptr;
};

// The reset reaches the platform's input records (its touches here); the input manager's button
// states stay as they are for the rest of the frame.
TEST_F(BackKeyButtonTests, APressClicksTheButtonOnceThenResetsTheInput)
{
    Game::BackKeyButton* back = BackKey(kBack);
    ASSERT_NE(nullptr, back->button);
    // One touch in the platform's records makes the reset visible: the list must be empty
    // afterwards.
    platform.touches.resize(1);
    FrameWithEscape(true);
    EXPECT_EQ(Strings{"click"}, Take());
    EXPECT_EQ(1, platform.touchResets);
    EXPECT_TRUE(platform.touches.empty());
    FrameWithEscape(true);
    EXPECT_TRUE(Take().empty()) << "held: no second click";
    // A frame with the key up makes the next one a new press. The reset count goes from 1 to 2 in
    // all, so neither the held frame nor the released one reset anything.
    FrameWithEscape(false);
    FrameWithEscape(true);
    EXPECT_EQ(Strings{"click"}, Take()) << "a second press clicks again";
    EXPECT_EQ(2, platform.touchResets);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(BackKeyButtonTests, WithoutANameItNeverReadsInput)
{
    // An input axis of the empty name on the same key: a read of "" would see its press.
    InputAxis unnamed;
    unnamed.SetName("");
    unnamed.positiveButton = StringToKey("escape");
    input->AddAxis(unnamed);
    // The object with the null name is still there when the empty name is tried, so a read by
    // either of them would show in that round.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        BackKey(name);
        FrameWithEscape(true);
        FrameWithEscape(false);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, platform.touchResets);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty()) << "a null name is not read either";
}

TEST_F(BackKeyButtonTests, APressWithoutAButtonRaisesAndResetsNothing)
{
    BackKey(kBack, false);
    Frame();
    EXPECT_TRUE(Errors().empty()) << "nothing is read before the press";
    EXPECT_TRUE(Exceptions().empty());
    FrameWithEscape(true);
    // Update raises between the press and the reset, so there is one exception and the reset count
    // stays 0.
    const Strings raised = Exceptions();
    ASSERT_EQ(1u, raised.size());
    EXPECT_NE(std::string::npos, raised[0].find("NullReferenceException")) << raised[0];
    EXPECT_EQ(0, platform.touchResets);
}

TEST_F(BackKeyButtonTests, AClickThatDestroysTheButtonStillResetsTheInput)
{
    TE::GameObject* object = BackKey(kBack)->GetGameObject();
    // The hook runs inside the recorded click, so the component and its button are gone before
    // OnPointerClick returns. All that is left for Update is the static reset, which needs
    // neither.
    Recorder::s_Hook = [object] { TE::Object::DestroyImmediate(object); };
    FrameWithEscape(true);
    EXPECT_FALSE(Alive(object));
    EXPECT_EQ(Strings{"click"}, Take());
    EXPECT_EQ(1, platform.touchResets);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}

// --- the sprite probe ---------------------------------------------------------------------------

class CollectionSpriteProbeTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // An engine material is wrapped and put in the collection's one-element array. The fixture
        // made it, so TearDown destroys it, after the base has gone down.
        material = CreateObjectFromCode<::Material>();
        auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
        Collector::StoreReference(&(*materials)[0], static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
        collection = NewObject("Sprites")->AddComponent<Pennaro::pnroSpriteCollectionData>();
        Collector::StoreReference(&collection->atlasMaterials, materials);
        // Entry 0 is a free slot, entry 1 a sprite.
        auto* entries = Tarnix::ArrayOf<Pennaro::pnroSpriteEntry*>::New(2);
        // This entry gets no name and entry 1 does, which is the only difference between them.
        // Index 1 is thus the usable one.
        Collector::StoreReference(&(*entries)[0], Pennaro::pnroSpriteEntry::New());
        Collector::StoreReference(&(*entries)[1], Pennaro::pnroSpriteEntry::New());
        Collector::StoreReference(&(*entries)[1]->spriteName, Text("star"));
        Collector::StoreReference(&collection->entries, entries);
        // Lines logged while the collection was built must not be counted in a test.
        ClearLog();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        ::Object::DestroyObject(material);
    }
    Game::CollectionSpriteProbe* Probe(TE::GameObject* object, Pennaro::pnroSpriteCollectionData* probed, int32_t id)
    {
        // The object is inactive while the probe is added and its fields are set, so that Awake
        // and Start find them filled. Activating it runs Awake, and the frame after that runs
        // Start.
        object->SetActive(false);
        auto* probe = object->AddComponent<Game::CollectionSpriteProbe>();
        Collector::StoreReference(&probe->collection, probed);
        probe->spriteId = id;
        object->SetActive(true);
        Frame();
        return probe;
    }

    ::Material* material = nullptr;
    Pennaro::pnroSpriteCollectionData* collection = nullptr;
};

TEST_F(CollectionSpriteProbeTests, ItLogsOnceForAUsableIndexOnly)
{
    // In order: no collection, an index below the range, the free slot, one past the two entries,
    // and the named sprite, the only case that logs.
    const struct
    {
        bool withCollection;
        int32_t id;
        int logs;
    } kCases[] = {{false, 1, 0}, {true, -1, 0}, {true, 0, 0}, {true, 2, 0}, {true, 1, 1}};
    for (const auto& probed : kCases)
    {
        ClearLog();
        Probe(NewObject("Probe"), probed.withCollection ? collection : nullptr, probed.id);
        // Two frames beyond the one in Probe would reveal a line logged on every frame.
        Frames(2);
        EXPECT_EQ(probed.logs, CountLogged(Logged(), std::string("log: ") + GameNames::kLogCollectionSpriteUsable + std::to_string(probed.id)))
            << "collection " << probed.withCollection << ", index " << probed.id;
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(Strings{}, Exceptions());
    }
}

TEST_F(CollectionSpriteProbeTests, ItKeepsTheObjectsSpriteOrAddsOne)
{
    TE::GameObject* bare = NewObject("Bare");
    // The object has neither a sprite nor the components it draws through, so Awake must add both,
    // the latter first.
    Game::CollectionSpriteProbe* added = Probe(bare, collection, 1);
    ASSERT_TRUE(TE::Object::op_Implicit(added->sprite));
    EXPECT_EQ(bare, added->sprite->GetGameObject());
    EXPECT_TRUE(TE::Object::op_Implicit(added->sprite->mesh)) << "it woke with what it draws through";
    EXPECT_EQ(Strings{}, Exceptions());

    TE::GameObject* drawn = NewObject("Drawn");
    Pennaro::SpriteForms::AddDrawComponents(drawn);
    auto* own = drawn->AddComponent<Pennaro::pnroSprite>();
    // The collection is null here, which does not matter to Awake: it takes the sprite that is
    // already on the object.
    EXPECT_EQ(own, Probe(drawn, nullptr, 0)->sprite);
    EXPECT_EQ(1, drawn->GetComponents<Pennaro::pnroSprite>()->GetLength()) << "no second sprite";
    EXPECT_EQ(Strings{}, Exceptions());
    EXPECT_TRUE(Errors().empty());
}

// --- the singletons -----------------------------------------------------------------------------

class SmallSingletonTests : public GameFixture
{
};

TEST_F(SmallSingletonTests, MarkerAndPlaceholderAreFoundInTheSceneOrMadeOnce)
{
    // With no marker in the scene the first call makes one, and the second must return that same
    // object.
    Game::MarkerSingleton* marker = Game::MarkerSingleton::GetInstance();
    ASSERT_TRUE(TE::Object::op_Implicit(marker));
    EXPECT_EQ(marker, Game::MarkerSingleton::GetInstance());
    // Placed before the first GetInstance of its class, so the lookup has something to find.
    auto* placed = NewObject("Placed")->AddComponent<Game::PlaceholderSingleton>();
    EXPECT_EQ(placed, Game::PlaceholderSingleton::GetInstance()) << "the scene's own serves";
    Game::PlaceholderSingleton::GetInstance()->Init();
    // Init has no effect to observe, so the test checks that it is registered, without parameters.
    EXPECT_NE(nullptr, Game::PlaceholderSingleton::StaticClass()->FindOwnMethod("Init", 0));
    EXPECT_TRUE(Errors().empty());
}

// --- the ray utilities --------------------------------------------------------------------------

constexpr int32_t kSelfLayer = 8;
// Every layer but the caster's: 1 << 8 is 256, and the complement clears just that bit. Rays start
// on the caster's own edge, and the mask keeps them from hitting it.
constexpr int32_t kOthers = ~(1 << kSelfLayer);
const TE::Color kOrange{1.0f, 0.5f, 0.0f, 1.0f};

// Casts from one box against others and reads the geometry back from the debug lines. The physics
// settings are in their slot before the first collider is made and leave it after the fixture has
// gone down.
class RayUtilitiesTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        settings = CreateObjectFromCode<Physics2DSettings>();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, settings);
        // The caster spans x 0..4, y 0..2 on a layer of its own; targets wait on each side.
        caster = Box("Caster", TE::Vector2{2, 1}, TE::Vector2{4, 2}, kSelfLayer);
        ReadBounds();
        // Lines and records from before the test must not be counted in it.
        DebugLines::Clear();
        Recorded().clear();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        DebugLines::Clear();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, nullptr);
        ::Object::DestroyObject(settings);
    }
    // The default layer 0 is one that kOthers lets through, so boxes made without a layer can be
    // hit.
    TE::BoxCollider2D* Box(const char* name, TE::Vector2 centre, TE::Vector2 size, int32_t layer = 0)
    {
        TE::GameObject* object = NewObject(name);
        object->SetLayer(layer);
        object->GetTransform()->SetPosition(TE::Vector3{centre.x, centre.y, 0});
        auto* box = object->AddComponent<TE::BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
    // The caster's bounds: 0..4 by 0..2 and the collision skin around the box.
    void ReadBounds()
    {
        const TE::Bounds bounds = caster->GetBounds();
        x0 = bounds.GetMin().x;
        x1 = bounds.GetMax().x;
        y0 = bounds.GetMin().y;
        y1 = bounds.GetMax().y;
        // The tests build their expected points from the measured values, since the skin moves
        // them slightly off 0, 4 and 2. These checks only make sure that the shift stays small.
        ASSERT_NEAR(0.0f, x0, 0.02f);
        ASSERT_NEAR(4.0f, x1, 0.02f);
        ASSERT_NEAR(0.0f, y0, 0.02f);
        ASSERT_NEAR(2.0f, y1, 0.02f);
    }
    static dynamic_array<DebugLine> TakeLines()
    {
        // Copied before the clear, so the caller keeps the lines, and the next call returns only
        // those drawn since.
        dynamic_array<DebugLine> lines = DebugLines::GetLines();
        DebugLines::Clear();
        return lines;
    }

    Physics2DSettings* settings = nullptr;
    TE::BoxCollider2D* caster = nullptr;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// The points are compared with float tolerance because they come out of additions; the colour is
// passed through unchanged and must match exactly. The z values are not compared.
void ExpectLine(const DebugLine& line, TE::Vector2 start, TE::Vector2 end, TE::Color colour)
{
    EXPECT_FLOAT_EQ(start.x, line.start.x);
    EXPECT_FLOAT_EQ(start.y, line.start.y);
    EXPECT_FLOAT_EQ(end.x, line.end.x);
    EXPECT_FLOAT_EQ(end.y, line.end.y);
    EXPECT_EQ(ColorRGBAf(colour.r, colour.g, colour.b, colour.a), line.colour);
}

TEST_F(RayUtilitiesTests, EachEdgeCastsOutwardFromItsFirstEndToItsSecond)
{
    // Inset 0.5, distance 3: (edge, ray index of 3, origin, end).
    const float top = y1 - 0.5f, bottom = y0 + 0.5f, left = x0 + 0.5f, right = x1 - 0.5f;
    const struct
    {
        int32_t edge;
        int32_t index;
        TE::Vector2 from;
        TE::Vector2 to;
    } kCases[] = {
        {0, 0, {x0, top}, {x0 - 3, top}},        {0, 2, {x0, bottom}, {x0 - 3, bottom}},
        {0, 1, {x0, (top + bottom) / 2}, {x0 - 3, (top + bottom) / 2}},
        {1, 0, {x1, top}, {x1 + 3, top}},        {1, 2, {x1, bottom}, {x1 + 3, bottom}},
        {2, 0, {left, y1}, {left, y1 + 3}},      {2, 2, {right, y1}, {right, y1 + 3}},
        {3, 0, {left, y0}, {left, y0 - 3}},      {3, 2, {right, y0}, {right, y0 - 3}},
        // Indices outside 0..n - 1 stay on the edge.
        {3, -1, {left, y0}, {left, y0 - 3}},     {3, 5, {right, y0}, {right, y0 - 3}},
        {4, 1, {0, 0}, {0, 0}},                  {-1, 0, {0, 0}, {0, 0}},
    };
    for (const auto& cast : kCases)
    {
        // With three rays the indices 0, 1 and 2 start at the first end, the middle and the second
        // end, and each expected end lies 3 units outward. An unknown edge still draws one line, a
        // point at (0, 0).
        Game::EdgeRaycaster::CastFromEdge(caster, cast.index, 3, cast.edge, kOthers, true, 3.0f, 0.5f, kOrange);
        const dynamic_array<DebugLine> lines = TakeLines();
        ASSERT_EQ(1u, lines.size()) << "edge " << cast.edge << ", ray " << cast.index;
        SCOPED_TRACE(testing::Message() << "edge " << cast.edge << ", ray " << cast.index);
        ExpectLine(lines[0], cast.from, cast.to, kOrange);
    }
    // The arguments are valid and only the draw flag is off, so the missing line is due to the
    // flag.
    Game::EdgeRaycaster::CastFromEdge(caster, 0, 3, 1, kOthers, false, 3.0f, 0.5f, kOrange);
    EXPECT_TRUE(TakeLines().empty()) << "no draw flag, no line";
}

// Mended: i / (n - 1) has no value for one ray, which put its origin at NaN and found nothing.
TEST_F(RayUtilitiesTests, ASingleRayStartsAtTheEdgesFirstEnd)
{
    Box("Left", TE::Vector2{-2, 1.5f}, TE::Vector2{1, 1});
    // The ray starts near (0, 1.75) and reaches x -3. The box covers x -2.5 to -1.5 and y 1 to 2,
    // so it lies in the way.
    const TE::RaycastHit2D hit = Game::EdgeRaycaster::CastFromEdge(caster, 0, 1, 0, kOthers, true, 3.0f, 0.25f, kOrange);
    ASSERT_TRUE(TE::RaycastHit2D::op_Implicit(hit));
    EXPECT_EQ("Left", Utf8(hit.GetCollider()->GetGameObject()->GetName()));
    const dynamic_array<DebugLine> lines = TakeLines();
    ASSERT_EQ(1u, lines.size());
    ExpectLine(lines[0], TE::Vector2{x0, y1 - 0.25f}, TE::Vector2{x0 - 3, y1 - 0.25f}, kOrange);
}

TEST_F(RayUtilitiesTests, CastAndReportGivesTheHitColliderOrNull)
{
    Box("Right", TE::Vector2{5.5f, 1}, TE::Vector2{1, 2});
    Box("Above", TE::Vector2{0.35f, 3}, TE::Vector2{0.5f, 0.5f});
    // The recorder writes "hit" and the collider's object name, or "hit null" when the cast found
    // nothing.
    auto* report = Bind<Game::EdgeRaycaster::ColliderCallback>(Recorder::New("hit"), "Collider", 1);
    // Ray 1 of 3 leaves from the middle of its edge. From (4, 1) to the right it meets the box at
    // x 5, one unit away. Nothing lies below the caster, and a distance of 0.5 ends at x 4.5,
    // before the box.
    Game::EdgeRaycaster::CastAndReport(caster, 1, 3, 1, kOthers, false, 3.0f, TE::Color::GetRed(), report);
    Game::EdgeRaycaster::CastAndReport(caster, 1, 3, 3, kOthers, false, 3.0f, TE::Color::GetRed(), report);
    Game::EdgeRaycaster::CastAndReport(caster, 1, 3, 1, kOthers, false, 0.5f, TE::Color::GetRed(), report);
    EXPECT_EQ((Strings{"hit Right", "hit null", "hit null"}), Take()) << "right, down, right but short of it";

    // Without inset the top edge's first ray runs up x = 0, beside the box at x 0.1..0.6; the
    // angled twin's inset of 0.25 puts it through the box.
    Game::EdgeRaycaster::CastAndReport(caster, 0, 2, 2, kOthers, true, 3.0f, TE::Color::GetRed(), report);
    // The two casts use different colours, so the lines below show which is which and that each
    // passes its own colour on.
    Game::EdgeRaycaster::CastAndReportAngled(caster, 0, 2, 2, kOthers, true, 3.0f, 0.25f, TE::Color::GetGreen(), report);
    EXPECT_EQ((Strings{"hit null", "hit Above"}), Take());
    const dynamic_array<DebugLine> lines = TakeLines();
    ASSERT_EQ(2u, lines.size());
    ExpectLine(lines[0], TE::Vector2{x0, y1}, TE::Vector2{x0, y1 + 3}, TE::Color::GetRed());
    ExpectLine(lines[1], TE::Vector2{x0 + 0.25f, y1}, TE::Vector2{x0 + 0.25f, y1 + 3}, TE::Color::GetGreen());
}

TEST_F(RayUtilitiesTests, AReportThatDestroysTheCasterEndsTheCastCleanly)
{
    Box("Right", TE::Vector2{5.5f, 1}, TE::Vector2{1, 2});
    TE::GameObject* object = caster->GetGameObject();
    // The hook destroys the caster from inside the callback. By then the ray has been cast and its
    // line drawn, so nothing of the caster is needed any more.
    Recorder::s_Hook = [object] { TE::Object::DestroyImmediate(object); };
    Game::EdgeRaycaster::CastAndReport(caster, 1, 3, 1, kOthers, true, 3.0f, TE::Color::GetRed(),
                                       Bind<Game::EdgeRaycaster::ColliderCallback>(Recorder::New("hit"), "Collider", 1));
    EXPECT_EQ(Strings{"hit Right"}, Take());
    EXPECT_FALSE(Alive(object));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RayUtilitiesTests, ALinecastAppendsItsHitEvenWhenEmptyAndDrawsBlue)
{
    Box("Wall", TE::Vector2{6, 0}, TE::Vector2{1, 4});
    auto* hits = Game::RaycastHitList::New();
    // The wall covers x 5.5 to 6.5 and y -2 to 2. The line at y 0 enters it at x 5.5, while those
    // at y 5 pass above. The three calls have a list and a line, a list only, and a line only,
    // which makes two hits and two lines.
    Game::LinecastUtil::Linecast(kOthers, hits, true, TE::Vector2{5, 0}, TE::Vector2{8, 0});
    Game::LinecastUtil::Linecast(kOthers, hits, false, TE::Vector2{5, 5}, TE::Vector2{8, 5});
    Game::LinecastUtil::Linecast(kOthers, nullptr, true, TE::Vector2{5, 5}, TE::Vector2{8, 5});
    ASSERT_EQ(2, hits->Count());
    ASSERT_TRUE(TE::RaycastHit2D::op_Implicit((*hits)[0]));
    EXPECT_EQ("Wall", Utf8((*hits)[0].GetCollider()->GetGameObject()->GetName()));
    EXPECT_NEAR(5.5f, (*hits)[0].point.x, 0.02f);
    EXPECT_FALSE(TE::RaycastHit2D::op_Implicit((*hits)[1])) << "the miss is appended too";
    const dynamic_array<DebugLine> lines = TakeLines();
    ASSERT_EQ(2u, lines.size());
    ExpectLine(lines[0], TE::Vector2{5, 0}, TE::Vector2{8, 0}, TE::Color::GetBlue());
    ExpectLine(lines[1], TE::Vector2{5, 5}, TE::Vector2{8, 5}, TE::Color::GetBlue());
}

TEST_F(RayUtilitiesTests, CastAcrossColliderSpacesItsCastsFromTheBoundsMinimum)
{
    // The box's size is 4: casts 1 apart from the bounds' minimum x for a count of 3.
    Box("Floor", TE::Vector2{2, -3}, TE::Vector2{8, 1});
    // The loop over the casts does not run for either count, so there is neither a hit nor a line.
    for (int32_t count : {0, -2})
    {
        auto* none = Game::RaycastHitList::New();
        Game::LinecastUtil::CastAcrossCollider(caster, count, kOthers, none, true, -1.0f, -5.0f);
        EXPECT_EQ(0, none->Count()) << "count " << count;
        EXPECT_TRUE(TakeLines().empty());
    }
    auto* hits = Game::RaycastHitList::New();
    Game::LinecastUtil::CastAcrossCollider(caster, 3, kOthers, hits, true, -1.0f, -5.0f);
    ASSERT_EQ(3, hits->Count());
    const dynamic_array<DebugLine> lines = TakeLines();
    ASSERT_EQ(3u, lines.size());
    // The floor reaches from x -2 to 6 with its top at y -2.5, so each cast from y -1 down to -5
    // meets it straight below its own start. The step is 4 / (3 + 1) = 1, which puts cast i at x0
    // + i.
    for (int32_t i = 0; i < 3; ++i)
    {
        const float x = x0 + float(i);
        ExpectLine(lines[size_t(i)], TE::Vector2{x, -1}, TE::Vector2{x, -5}, TE::Color::GetBlue());
        EXPECT_FLOAT_EQ(x, (*hits)[i].point.x);
        EXPECT_NEAR(-2.5f, (*hits)[i].point.y, 0.02f) << "the floor's top";
    }
}
} // namespace SmallComponentsTest
