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
constexpr uint32_t kSeed = 20261219;
constexpr float kCellSize = 0.84f;
} // namespace

void RecordingLook::SetLook(int32_t code, Tarnix::String* colourKey)
{
    lastCode = code;
    Tarnix::Collector::StoreReference(&lastKey, colourKey);
    ++calls;
}

CapsuleRecorder* CapsuleRecorder::New()
{
    return static_cast<CapsuleRecorder*>(StaticClass()->NewObject());
}

void CapsuleRecorder::OnCapsule(int32_t code, BottleCell*, BottleCell*)
{
    codes.push_back(code);
}

void RegisterBoardTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<CapsuleRecorder>(game, "GameTest", "CapsuleRecorder").Method("OnCapsule", &CapsuleRecorder::OnCapsule);
    Tarnix::ClassBuilder<RecordingLook>(game, "GameTest", "RecordingLook")
        .Field("lastCode", &RecordingLook::lastCode)
        .Field("lastKey", &RecordingLook::lastKey)
        .Field("calls", &RecordingLook::calls)
        .Method("SetLook", &RecordingLook::SetLook, TrelmEngine::RegistrationHelpers::kOverride);
}

void BoardFixture::SetUp()
{
    SaveFixture::SetUp();
    Game::SaveData::Load();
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
        pop->SetActive(false);
        pop->AddComponent<Game::DespawnAfterDelay>()->delay = 0.5f;
        effects->Despawn(effects->Spawn(pop));
    }

    gridObject = NewObject("Grid");
    ::GameObject* native = static_cast<::GameObject*>(gridObject->GetNativePointer());
    auto* nativeGrid = static_cast<Grid*>(GameObjectUtility::AddComponent(*native, Grid::GetTypeStatic()));
    nativeGrid->SetCellSize(Vector3f(kCellSize, kCellSize, 1.0f));
    grid = gridObject->GetComponent<TE::GridLayout>();

    piecePrefab = NewObject("Piece");
    piecePrefab->AddComponent<BottleCell>();
    piecePrefab->AddComponent<RecordingLook>();

    bottle = Game::Bottle::New();
    ASSERT_TRUE(bottle->Setup(10, 22, 4, 2));

    Game::BoardLinks& links = Game::GetBoardLinks();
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
        ++frame;
        Frame();
    }
}

BottleCell* BoardFixture::Piece(int32_t x, int32_t y, int32_t colour, bool monster, bool place)
{
    BottleCell* piece = TE::Object::Instantiate(piecePrefab)->GetComponent<BottleCell>();
    piece->Init(TE::Vector3Int{x, y, 0}, grid, gridObject->GetTransform(), monster);
    Tarnix::Collector::StoreReference(&piece->colourKey, (*BottleCell::ColourKeys())[colour]);
    if (place)
    {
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
    taken.swap(linked);
    return taken;
}
} // namespace GameTest
