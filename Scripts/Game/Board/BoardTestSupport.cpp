/*
 * Builds a board scene in code and records what the board does in it. The recorders keep calls as
 * plain values in static lists or fields, and BoardFixture turns the board's outgoing links into
 * entries stamped with its own frame counter. BoardGameFixture adds the real controllers on top,
 * and its helpers work on the game's bottle rather than the fixture's. Shared static state is set
 * in SetUp and put back in TearDown, so one test does not leak into the next.
 */
#include "Scripts/Game/Board/BoardTestSupport.h"

#include "Modules/Grid/Public/Grid.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BottleGame.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

namespace GameTest
{
using Game::BottleCell;

namespace
{
// A fixed seed makes the scripting generator yield the same sequence in every test.
constexpr uint32_t kSeed = 20261219;
constexpr float kCellSize = 0.84f;
} // namespace

void RecordingLook::SetLook(int32_t code, Tarnix::String* colourKey)
{
    lastCode = code;
    Tarnix::Collector::StoreReference(&lastKey, colourKey);
    // Counts each call, repeated identical ones included, so a test can tell a redundant refresh
    // from none.
    ++calls;
}

CapsuleRecorder* CapsuleRecorder::New()
{
    return static_cast<CapsuleRecorder*>(StaticClass()->NewObject());
}

void CapsuleRecorder::OnCapsule(int32_t code, BottleCell*, BottleCell*)
{
    // The list is static and therefore shared by all recorders; BoardFixture::SetUp empties it.
    // The two cells are ignored.
    codes.push_back(code);
}

namespace
{
bool RecordControl(const char* operation, int32_t value)
{
    // Rotate(-1) in frame 3 becomes "Rotate -1 @3". The list and the frame are static, so entries
    // stay until a test clears them.
    ControlRecorder::calls.push_back(std::string(operation) + " " + std::to_string(value) + " @" + std::to_string(ControlRecorder::frame));
    // Reports success every time, so the caller sees no refused move.
    return true;
}
} // namespace

bool ControlRecorder::Rotate(int32_t direction) { return RecordControl("Rotate", direction); }
bool ControlRecorder::MoveSideways(int32_t dx) { return RecordControl("MoveSideways", dx); }
bool ControlRecorder::MoveDown(int32_t dy) { return RecordControl("MoveDown", dy); }

void RegisterBoardTestScripts(Tarnix::Image* game)
{
    // The C++ class does not derive from ICapsuleControl; the interface is attached here, in the
    // registration.
    Tarnix::ClassBuilder<ControlRecorder>(game, "GameTest", "ControlRecorder")
        .Interface<Game::ICapsuleControl>()
        .Method("Rotate", &ControlRecorder::Rotate)
        .Method("MoveSideways", &ControlRecorder::MoveSideways)
        .Method("MoveDown", &ControlRecorder::MoveDown);
    Tarnix::ClassBuilder<CapsuleRecorder>(game, "GameTest", "CapsuleRecorder").Method("OnCapsule", &CapsuleRecorder::OnCapsule);
    Tarnix::ClassBuilder<RecordingLook>(game, "GameTest", "RecordingLook")
        .Field("lastCode", &RecordingLook::lastCode)
        .Field("lastKey", &RecordingLook::lastKey)
        .Field("calls", &RecordingLook::calls)
        .Method("SetLook", &RecordingLook::SetLook, TrelmEngine::RegistrationHelpers::kOverride);
}

void BoardFixture::SetUp()
{
    // The base set-up comes first because it provides the preference store that the load and the
    // reset below work on.
    SaveFixture::SetUp();
    Game::SaveData::Load();
    // The first run's values, as the loading screen sets them: every track at level 1.
    Game::SaveData::ResetProgress();
    step = 0.04;
    GetScriptingRandom().SetSeed(kSeed);
    Game::GameMode::mode = 0;
    Game::PlayState::state = Game::PlayState::kPlaying;
    Game::ScoreKeeper::Reset();

    effects = NewObject(GameNames::kEffectsPool)->AddComponent<Pooling::SpawnPool>();
    NewObject(GameNames::kSoundsPool)->AddComponent<Pooling::SpawnPool>();
    NewObject("Sound")->AddComponent<Game::SoundManager>();
    for (const char* name : GameNames::kPopEffects)
    {
        TE::GameObject* pop = NewObject(name);
        // Switched off before the component is added, so the template itself is not an active
        // effect.
        pop->SetActive(false);
        pop->AddComponent<Game::DespawnAfterDelay>()->delay = 0.5f;
        // One instance is spawned and handed straight back, so the pool has met each effect before
        // the test while none is left in use for ActivePops to count.
        effects->Despawn(effects->Spawn(pop));
    }

    gridObject = NewObject("Grid");
    ::GameObject* native = static_cast<::GameObject*>(gridObject->GetNativePointer());
    // The grid is added and sized on the native object; the script-side component is then fetched
    // from the same game object.
    auto* nativeGrid = static_cast<Grid*>(GameObjectUtility::AddComponent(*native, Grid::GetTypeStatic()));
    nativeGrid->SetCellSize(Vector3f(kCellSize, kCellSize, 1.0f));
    grid = gridObject->GetComponent<TE::GridLayout>();

    piecePrefab = NewObject("Piece");
    piecePrefab->AddComponent<BottleCell>();
    // Sits on the prefab so that each piece instantiated from it has a look of its own for LookOf
    // to find.
    piecePrefab->AddComponent<RecordingLook>();

    bottle = Game::Bottle::New();
    // ASSERT_TRUE returns from SetUp on failure, so the links below are then not installed.
    ASSERT_TRUE(bottle->Setup(10, 22, 4, 2));

    Game::BoardLinks& links = Game::GetBoardLinks();
    // The inner function holds the fixture's address and reads frame when the event fires, not
    // when the link is made.
    auto record = [this](const char* entry) { return [this, entry] { linked.push_back(std::string(entry) + " @" + std::to_string(frame)); }; };
    links.monsterKilled = record("monster killed");
    links.ownMonsterKilled = record("own monster killed");
    links.levelCleared = record("level cleared");
    links.onlineLevelCleared = record("online level cleared");
    links.gameOver = record("game over");
    links.onlineGameOver = record("online game over");
    links.updateBanner = record("banner");
    CapsuleRecorder::codes.clear();
    Take();
}

void BoardFixture::TearDown()
{
    // The recording links point into this fixture, so they must be gone before it is destroyed.
    Game::GetBoardLinks() = Game::BoardLinks{};
    Game::GameMode::mode = 0;
    Game::PlayState::state = 0;
    Game::ScoreKeeper::Reset();
    Game::OnlineRoomState::Reset();
    SaveFixture::TearDown();
}

void BoardFixture::Tick(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Raised before the frame runs, so an event in the first ticked frame is stamped "@1".
        ++frame;
        Frame();
    }
}

BottleCell* BoardFixture::Piece(int32_t x, int32_t y, int32_t colour, bool monster, bool place)
{
    BottleCell* piece = TE::Object::Instantiate(piecePrefab)->GetComponent<BottleCell>();
    piece->Init(TE::Vector3Int{x, y, 0}, grid, gridObject->GetTransform(), monster);
    // The colour is used as an index without a check, so it must be 0 to 2.
    Tarnix::Collector::StoreReference(&piece->colourKey, (*BottleCell::ColourKeys())[colour]);
    if (place)
    {
        // EXPECT_TRUE notes a refused cell but lets the test go on, so the piece is returned even
        // when it is not in the bottle.
        EXPECT_TRUE(bottle->TryPlace(x, y, piece)) << x << ", " << y;
    }
    return piece;
}

BottleCell* BoardFixture::Pair(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t firstColour, int32_t secondColour, bool place)
{
    BottleCell* first = Piece(x, y, firstColour, false, place);
    BottleCell* second = Piece(x + dx, y + dy, secondColour, false, place);
    first->set_Partner(second);
    second->set_Partner(first);
    // Refreshed only once both links are set, so neither half is refreshed while its partner is
    // still missing.
    first->RefreshSprite();
    second->RefreshSprite();
    return first;
}

RecordingLook* BoardFixture::LookOf(BottleCell* piece)
{
    return piece->GetComponent<RecordingLook>();
}

std::string BoardFixture::Key(int32_t colour)
{
    return GameNames::kColourKeys[colour];
}

int32_t BoardFixture::ColourOf(BottleCell* piece)
{
    // Compares the text of the keys, so a key held in a different string object still matches.
    for (int32_t i = 0; i < 3; ++i)
        if (Utf8(piece->colourKey) == GameNames::kColourKeys[i])
            return i;
    return -1;
}

int32_t BoardFixture::ActivePops()
{
    int32_t count = 0;
    for (int32_t i = 0; i < effects->GetCount(); ++i)
        if (effects->IsActiveInstance(effects->GetItem(i)))
            ++count;
    return count;
}

std::vector<std::string> BoardFixture::TakeLinked()
{
    std::vector<std::string> taken;
    // The swap empties the record, so the next call returns only events that came after this one.
    taken.swap(linked);
    return taken;
}

void BoardGameFixture::StartBoard(int32_t monsters, int32_t freeRows, int32_t level)
{
    host = NewObject("Host")->AddComponent<Game::LevelHost>();
    // Gives the host a frame to start on its own, before its configuration is replaced and before
    // the game exists to read it.
    Tick();
    // A negative count keeps the configuration the host made; freeRows and level are then ignored.
    if (monsters >= 0)
        Tarnix::Collector::StoreReference(&host->config, Game::LevelConfig::New(level, monsters, freeRows));
    Build();
    Tick();
}

void BoardGameFixture::Build()
{
    setup = gridObject->AddComponent<Game::BoardSetup>();
    // The references are filled in right after each component is added and before the next Tick,
    // the frame in which the components start.
    Tarnix::Collector::StoreReference(&setup->piecePrefab, piecePrefab);
    capsules = NewObject("Capsules")->AddComponent<Game::CapsuleController>();
    Tarnix::Collector::StoreReference(&capsules->piecePrefab, piecePrefab);
    game = NewObject("Game")->AddComponent<Game::BottleGame>();
    Tarnix::Collector::StoreReference(&game->capsules, capsules);
    Tarnix::Collector::StoreReference(&game->grid, grid);
}

void BoardGameFixture::Land(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t firstColour, int32_t secondColour)
{
    if (Alive(capsules->active))
    {
        // The partner goes first, because it is reached through the active half. Both halves are
        // expected to exist.
        TE::Object::Destroy(capsules->active->partner->GetGameObject());
        TE::Object::Destroy(capsules->active->GetGameObject());
    }
    std::swap(bottle, game->bottle);
    // Built without being placed in the bottle: the pair becomes the controller's active capsule
    // and Land is called at once, with no frame between.
    BottleCell* first = Pair(x, y, dx, dy, firstColour, secondColour, false);
    std::swap(bottle, game->bottle);
    Tarnix::Collector::StoreReference(&capsules->active, first);
    capsules->Land();
}

BottleCell* BoardGameFixture::Put(int32_t x, int32_t y, int32_t colour, bool monster)
{
    // Piece places into the fixture's bottle member, so the game's bottle is swapped in for the
    // call and back afterwards. A refused placement does not return early, so the second swap is
    // still reached.
    std::swap(bottle, game->bottle);
    BottleCell* piece = Piece(x, y, colour, monster);
    std::swap(bottle, game->bottle);
    return piece;
}

int32_t BoardGameFixture::Score()
{
    return Game::ScoreKeeper::get_Instance()->total;
}

BottleCell* BoardGameFixture::At(int32_t x, int32_t y)
{
    return game->bottle->GetCell(x, y);
}

int32_t BoardGameFixture::Monsters()
{
    int32_t count = 0;
    for (int32_t x = 0; x < game->bottle->get_Width(); ++x)
        for (int32_t y = 0; y < game->bottle->get_Height(); ++y)
            count += At(x, y) != nullptr && At(x, y)->isMonster ? 1 : 0;
    return count;
}

void BoardGameFixture::StartEmpty()
{
    StartBoard(0);
    // Comes after StartBoard because Put needs the game's bottle. Column 9 is the last of a board
    // 10 wide.
    keeper = Put(9, 12, 2, true);
    // Drops the events of the start, so the test's record begins empty.
    TakeLinked();
}

void BoardGameFixture::TearDownBoard()
{
    TE::Object::Destroy(game->GetGameObject());
    TE::Object::Destroy(capsules->GetGameObject());
    // Only the component is destroyed, since its object is the grid that the fixture and the next
    // start still use.
    TE::Object::Destroy(setup);
    TE::Object::Destroy(host->GetGameObject());
    // Lets a frame pass with the objects destroyed before the score is reset, so another
    // StartBoard begins without them.
    Tick();
    Game::ScoreKeeper::Reset();
}
} // namespace GameTest
