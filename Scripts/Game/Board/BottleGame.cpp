/*
 * Runs one game, from building the board to the end of the level or of the game. Once the board is
 * ready, a capsule is stepped in; its landing clears runs and either starts a resolve or goes
 * straight to the decision that follows one. That decision steps in the next capsule or ends the
 * level, and a capsule that cannot step in ends the game. Waits are done by routine objects that
 * hold the game as owner and go on from their state at each MoveNext. Outside calls may destroy
 * the game, so it is tested before new routines start.
 */
#include "Scripts/Game/Board/BottleGame.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/BoardBackground.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/SoundManager.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using CellList = Tarnix::List<BottleCell*>;

namespace
{
constexpr float kGravityStep = 0.1f;
constexpr float kLevelClearedDelay = 1.0f;
constexpr float kGameOverDelay = 0.5f;
// Equals the centre piece plus the three beside it that the bottle's search asks for; the two must
// change together.
constexpr int32_t kRunLength = 4;
constexpr TE::Vector3 kBoardPosition{-4.2f, -9.0f, 0.0f};

// R needs an owner field. No state is set here, though the level-end and game-over routines count
// on 0 at their first MoveNext.
template<class R>
R* NewRoutine(BottleGame* owner)
{
    auto* routine = static_cast<R*>(R::StaticClass()->NewObject());
    Collector::StoreReference(&routine->owner, owner);
    return routine;
}

// One resolve: gravity passes 0.1 s apart while anything moves, then one scan of the board
// cleared as one group; a clear starts the next resolve, else the decision after it.
class ResolveSteps : public TaskRoutine
{
    TARNIX_CLASS(ResolveSteps, TaskRoutine)
public:
    // Each call makes one gravity pass. A single piece with three free rows below moves at 0, 0.1
    // and 0.2 s; the pass at 0.3 s moves nothing, and only then is the board scanned.
    bool MoveNext()
    {
        if (state < 0 || !TE::Object::op_Implicit(owner) || owner->bottle == nullptr)
            return Finish();
        if (owner->bottle->ApplyGravity())
        {
            state = 1;
            return WaitSeconds(kGravityStep);
        }
        BottleGame* game = owner;
        CellList* group = Scan(game->bottle);
        // Ended before the kills and before another routine starts, so the exits below simply
        // answer false. The game was copied to a local for use from here on.
        Finish();
        const bool cleared = game->ClearGroup(group);
        // A kill's link may have destroyed the game.
        if (!TE::Object::op_Implicit(game))
            return false;
        if (cleared)
            game->StartCoroutine(game->ResolveRoutine());
        else
            game->AfterResolve();
        return false;
    }

    // Every run of four on the board, rows from the bottom, each piece once.
    static CellList* Scan(Bottle* board)
    {
        // A list of its own, because each FindLinesAt call overwrites the one before. A run of
        // four is found from each of its four pieces, and the Contains test keeps the repeats out.
        auto* group = CellList::New();
        for (int32_t y = 0; y < board->get_Height(); ++y)
            for (int32_t x = 0; x < board->get_Width(); ++x)
            {
                CellList* found = board->FindLinesAt(x, y);
                // The search answers no piece, the centre alone, or at least four.
                if (found->Count() < kRunLength)
                    continue;
                for (int32_t i = 0; i < found->Count(); ++i)
                    if (!group->Contains((*found)[i]))
                        group->Add((*found)[i]);
            }
        return group;
    }

    BottleGame* owner;
};

// The level's end: the board emptied, the music stopped, the cleared sound, a second, the link.
class LevelClearedSteps : public TaskRoutine
{
    TARNIX_CLASS(LevelClearedSteps, TaskRoutine)
public:
    bool MoveNext()
    {
        if (state == 0)
        {
            // Moved on before the work, so the board is not emptied again by the next MoveNext.
            state = 1;
            if (TE::Object::op_Implicit(owner->capsules))
                owner->capsules->DestroyWaitingCapsule();
            // AfterResolve starts this routine only when no monster is left, so what remains to be
            // killed then is capsule halves.
            owner->KillEveryPiece(false);
            // Stopped before the cleared sound starts, so that the sound is not cut off with the
            // music.
            if (SoundManager* sound = SoundManager::GetInstance())
                sound->StopAll();
            SoundShortcuts::PlayLevelCleared();
            return WaitSeconds(kLevelClearedDelay);
        }
        if (state == 1)
            LinkLevelCleared();
        return Finish();
    }

    BottleGame* owner;
};

// The game's end: the best score saved, the board emptied (monster kills not reported to the
// match), the game-over sound, half a second, the link.
class GameOverSteps : public TaskRoutine
{
    TARNIX_CLASS(GameOverSteps, TaskRoutine)
public:
    bool MoveNext()
    {
        if (state == 0)
        {
            state = 1;
            // The total is final here: emptying the board goes through KillEveryPiece, which adds
            // no score.
            ScoreKeeper::get_Instance()->SaveBest();
            if (TE::Object::op_Implicit(owner->capsules))
                owner->capsules->DestroyWaitingCapsule();
            // Monsters may well be left at this point, and they go through the same Kill as beaten
            // ones; the flag is what keeps them out of the match report.
            owner->KillEveryPiece(true);
            SoundShortcuts::PlayGameOver();
            return WaitSeconds(kGameOverDelay);
        }
        if (state == 1)
            LinkGameOver();
        return Finish();
    }

    BottleGame* owner;
};
} // namespace

// Defaults that scene data may replace. They give 10 columns by 22 rows, as the neck's 2 rows come
// on top of the 20.
void BottleGame::Ctor()
{
    boardSize = TE::Vector2Int{10, 20};
    neckHeight = 2;
    neckWidth = 4;
}

// The order matters: the bottle is accepted before anything is placed, stored before the capsules
// and the setup receive it, and both handlers are subscribed before StartLevel sets things going.
void BottleGame::StartGame()
{
    LevelHost* host = LevelHost::GetInstance();
    // Without a configuration LevelHost has said why; no level starts.
    if (host == nullptr || host->config == nullptr)
        return;
    // Scene data that leaves a part out fails as the script runtime would, not as a crash.
    if (!TE::Object::op_Implicit(capsules) || !TE::Object::op_Implicit(grid))
        Tarnix::Raise(nullptr);
    // Sizes come from scene data: the bottle refuses unusable ones before anything is built.
    Bottle* board = Bottle::New();
    // On refusal the bottle field is left unset and nothing is subscribed, so no capsule ever
    // comes.
    if (!board->Setup(boardSize.x, BoardRows(), neckWidth, neckHeight))
        return;
    // Only reported; the game goes on with an off-centre neck. Width 9 and neck 4 put it on
    // columns 2 to 5, with two columns free on the left and three on the right.
    if (boardSize.x % 2 != 0)
        TE::Debug::LogError(Tarnix::String::New(GameNames::kLogOddWidth));
    PlaceBoard();
    Collector::StoreReference(&bottle, board);
    capsules->Init(grid, bottle);
    CapsuleEvents::Subscribe(capsules->onCapsule, this, "OnCapsuleEvent");
    Collector::StoreReference(&setup, grid->GetComponent<BoardSetup>());
    if (setup == nullptr)
        Tarnix::Raise(nullptr);
    setup->SetBoard(bottle, grid);
    // The handler is found by its registered name and its count of 0 parameters, so both must stay
    // in step with the registration below.
    setup->onReady->Subscribe(static_cast<TE::Events::TrelmAction<>*>(
        Tarnix::Delegate::Create(TE::Events::TrelmAction<>::StaticClass(), this, StaticClass()->FindOwnMethod("OnBoardReady", 0))));
    ScoreKeeper* score = ScoreKeeper::get_Instance();
    // Set before StartLevel, which reads the level back from the score keeper.
    score->level = host->config->level;
    score->total = 0;
    StartLevel();
}

// Rows of the whole board, neck included: 20 + 2 = 22. Added as unsigned because signed overflow
// is undefined in C++; 2147483647 + 1 becomes a negative height.
int32_t BottleGame::BoardRows()
{
    // A sum past the int32 range wraps as in the script runtime; the bottle refuses it.
    return static_cast<int32_t>(static_cast<uint32_t>(boardSize.y) + static_cast<uint32_t>(neckHeight));
}

int32_t BottleGame::PlaceBoard()
{
    grid->GetTransform()->SetPosition(kBoardPosition);
    const int32_t rows = BoardRows();
    if (TE::Object::op_Implicit(background))
        background->Build(grid, boardSize.x, rows);
    return rows;
}

// The capsule is spawned while the board is being set up, but its first step waits for
// OnBoardReady.
void BottleGame::StartLevel()
{
    setup->Begin(ScoreKeeper::get_Instance()->level);
    if (TE::Object::op_Implicit(capsules))
        capsules->SpawnCapsule();
}

void BottleGame::OnBoardReady()
{
    NextCapsule();
}

// Both halves must be given, and codes other than landed are ignored. Halves of one colour in the
// same run are judged once; otherwise each half's run is cleared and scored as its own group.
void BottleGame::OnCapsuleEvent(int32_t code, BottleCell* first, BottleCell* second)
{
    if (code != CapsuleEvents::kLanded || first == nullptr || second == nullptr)
        return;
    // The bottle's match list is reused by the next search: test it first.
    CellList* found = bottle->FindLinesAt(first->cell.x, first->cell.y);
    // With halves at (3, 0) and (4, 0) matching (5, 0) and (6, 0), the first search already holds
    // the second half, and searching again would look at an emptied slot.
    const bool judgedTogether = found->Contains(second);
    const bool clearedFirst = ClearGroup(found);
    const bool clearedSecond = !judgedTogether && ClearGroup(bottle->FindLinesAt(second->cell.x, second->cell.y));
    if (!TE::Object::op_Implicit(this))
        return;
    // Without a clear no piece has lost its support, so gravity is skipped and the decision comes
    // at once.
    if (clearedFirst || clearedSecond)
        StartCoroutine(ResolveRoutine());
    else
        AfterResolve();
}

// Scores the piece count times the summed values: four halves give 4 * 8 = 32, three halves and a
// monster 4 * 16 = 64. Two runs of four halves in one group give 8 * 16 = 128, twice what they
// bring apart. The group may be the bottle's own match list, so nothing called in the loop may
// start another search.
bool BottleGame::ClearGroup(CellList* group)
{
    const int32_t count = group->Count();
    if (count < kRunLength)
        return false;
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        BottleCell* piece = (*group)[i];
        // Kill leaves the slot alone, so it is emptied here, by the piece's own cell, which must
        // agree with the slot.
        bottle->RemoveCell(piece->cell.x, piece->cell.y);
        sum += piece->isMonster ? 10 : 2;
        // An earlier kill may have destroyed this piece; its slot is emptied and its value counted
        // all the same.
        if (TE::Object::op_Implicit(piece))
            piece->Vanish();
    }
    ScoreKeeper* score = ScoreKeeper::get_Instance();
    // Unsigned arithmetic lets a huge total wrap instead of overflowing.
    score->total = static_cast<int32_t>(static_cast<uint32_t>(score->total) + static_cast<uint32_t>(count) * static_cast<uint32_t>(sum));
    SoundShortcuts::PlayClear();
    return true;
}

// Makes a new routine at each call; the steps run only once it is handed to StartCoroutine.
Tarnix::IEnumerator* BottleGame::ResolveRoutine()
{
    return NewRoutine<ResolveSteps>(this)->AsEnumerator();
}

Tarnix::IEnumerator* BottleGame::LevelClearedRoutine()
{
    return NewRoutine<LevelClearedSteps>(this)->AsEnumerator();
}

Tarnix::IEnumerator* BottleGame::GameOverRoutine()
{
    return NewRoutine<GameOverSteps>(this)->AsEnumerator();
}

void BottleGame::AfterResolve()
{
    // Asked before the next capsule, so clearing the last monster ends the level even when no
    // further capsule could step in.
    if (HasMonsterLeft())
        NextCapsule();
    else
        StartCoroutine(LevelClearedRoutine());
}

// Walks the full rectangle; the corners beside the neck read as null. An empty board answers false
// and so counts as cleared.
bool BottleGame::HasMonsterLeft()
{
    for (int32_t y = 0; y < bottle->get_Height(); ++y)
        for (int32_t x = 0; x < bottle->get_Width(); ++x)
        {
            BottleCell* piece = bottle->GetCell(x, y);
            if (piece != nullptr && piece->isMonster)
                return true;
        }
    return false;
}

void BottleGame::NextCapsule()
{
    // Step runs first and may destroy the game, so the test after it is on the state it leaves. A
    // failed step is what ends the game.
    if (!capsules->Step() && TE::Object::op_Implicit(this))
        StartCoroutine(GameOverRoutine());
}

// Each piece leaves its slot before it is killed. Killing one half only unlinks the other, which
// stays in its slot until the walk reaches it. Without a bottle there is nothing to do.
void BottleGame::KillEveryPiece(bool suppressOnlineReport)
{
    if (bottle == nullptr)
        return;
    for (int32_t x = 0; x < bottle->get_Width(); ++x)
        for (int32_t y = 0; y < bottle->get_Height(); ++y)
            if (BottleCell* piece = bottle->RemoveCell(x, y))
                if (TE::Object::op_Implicit(piece))
                    piece->Kill(suppressOnlineReport);
}

// StartGame is known to the runtime as Start. OnBoardReady and OnCapsuleEvent are looked up by
// these strings in StartGame, so a rename has to be made in both places.
void RegisterBottleGame(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace MethodAttributes = Tarnix::MethodAttributes;
    using Self = BottleGame;
    // The bottle and the setup are filled in by StartGame and kept out of the scene data, unlike
    // the parts and sizes registered without this flag.
    constexpr uint16_t kRunTime = Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, GameNames::kNamespace, "BottleGame")
        .Field("capsules", &Self::capsules)
        .Field("grid", &Self::grid)
        .Field("background", &Self::background)
        .Field("boardSize", &Self::boardSize)
        .Field("bottle", &Self::bottle, kRunTime)
        .Field("setup", &Self::setup, kRunTime)
        .Field("neckHeight", &Self::neckHeight)
        .Field("neckWidth", &Self::neckWidth)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::StartGame, MethodAttributes::Private)
        .Method("PlaceBoard", &Self::PlaceBoard)
        .Method("StartLevel", &Self::StartLevel)
        .Method("OnBoardReady", &Self::OnBoardReady)
        .Method("OnCapsuleEvent", &Self::OnCapsuleEvent)
        .Method("ClearGroup", &Self::ClearGroup)
        .Method("ResolveRoutine", &Self::ResolveRoutine)
        .Method("AfterResolve", &Self::AfterResolve)
        .Method("HasMonsterLeft", &Self::HasMonsterLeft)
        .Method("NextCapsule", &Self::NextCapsule)
        .Method("LevelClearedRoutine", &Self::LevelClearedRoutine)
        .Method("GameOverRoutine", &Self::GameOverRoutine);
    // The routines are handed out as enumerators, so each is registered with that interface and
    // its own MoveNext.
    ClassBuilder<ResolveSteps>(game, GameNames::kNamespace, "ResolveSteps", Tarnix::TypeAttributes::NotPublic)
        .Field("owner", &ResolveSteps::owner, Tarnix::FieldAttributes::Private)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &ResolveSteps::MoveNext);
    ClassBuilder<LevelClearedSteps>(game, GameNames::kNamespace, "LevelClearedSteps", Tarnix::TypeAttributes::NotPublic)
        .Field("owner", &LevelClearedSteps::owner, Tarnix::FieldAttributes::Private)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &LevelClearedSteps::MoveNext);
    ClassBuilder<GameOverSteps>(game, GameNames::kNamespace, "GameOverSteps", Tarnix::TypeAttributes::NotPublic)
        .Field("owner", &GameOverSteps::owner, Tarnix::FieldAttributes::Private)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &GameOverSteps::MoveNext);
}
} // namespace Game
