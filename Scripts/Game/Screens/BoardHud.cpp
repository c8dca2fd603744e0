/*
 * Runs the numbers shown during a board and its pause and game over popups. The board reaches
 * these screens through callbacks that their Awake methods put into the shared BoardLinks.
 * MonsterCounter keeps the monsters left and the seconds played; GameOverPopup reads the seconds
 * and then stops the counter's coroutines. PausePopup freezes the game through the global time
 * scale, so each way out of it sets the scale back to 1. Leaving for another scene from the pause,
 * or finishing a game, also counts an ad placement.
 */
#include "Scripts/Game/Screens/BoardHud.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Screens/SettingsPopups.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using ScreenTexts::SetLabel;

// The load is asynchronous and its result is not kept, so callers do everything else first and
// call this last.
void LoadScene(const char* name)
{
    TE::SceneManagement::SceneManager::LoadSceneAsync(Tarnix::String::New(name));
}

namespace
{
void CountPlacement(const char* placement)
{
    AdsController::GetInstance()->CountPlacement(Tarnix::String::New(placement));
}

// The seconds played: one more after each second of game time, forever.
class SecondsRoutine : public TaskRoutine
{
    TARNIX_CLASS(SecondsRoutine, TaskRoutine)
public:
    bool MoveNext()
    {
        // The first step only starts the wait; each later one adds the second that has just
        // passed. The steps thus leave 0, 1, 2 and so on in elapsedSeconds.
        if (state == 1)
        {
            // The counter can be destroyed during the wait, and the routine then ends without
            // touching it.
            if (!TE::Object::op_Implicit(owner))
                return Finish();
            owner->elapsedSeconds = WrappingAdd(owner->elapsedSeconds, 1);
        }
        state = 1;
        // The wait runs on game time, so the clock stands still while the pause holds the time
        // scale at 0.
        return WaitSeconds(1.0f);
    }

    // Set by CountSeconds before the routine is started.
    MonsterCounter* owner;
};
} // namespace

// --- MonsterCounter -----------------------------------------------------------------------------

void MonsterCounter::Awake()
{
    SingletonBase::Awake();
    // The callback captures nothing and looks the counter up at each kill, so a kill with no
    // counter loaded is ignored.
    GetBoardLinks().monsterKilled = [] {
        if (MonsterCounter* counter = MonsterCounter::FindLoaded())
            counter->OnMonsterKilled();
    };
}

// In mode 3 neither the labels nor the clock are started, and OnMonsterKilled ignores kills to
// match.
void MonsterCounter::Start()
{
    if (GameMode::IsMode3())
        return;
    Refresh();
    if (TE::Object::op_Implicit(this))
        StartCoroutine(CountSeconds());
}

// Takes the numbers from the loaded level; without a host or a config, labels and count stay as
// they are. The level label joins the level and the number of table entries, such as 3 and 50,
// with the separator between. A call in the middle of a board puts monstersLeft back to the full
// count.
void MonsterCounter::Refresh()
{
    LevelHost* host = LevelHost::FindLoaded();
    LevelConfig* config = host != nullptr ? host->config : nullptr;
    if (config == nullptr)
        return;
    monstersLeft = config->monsterCount;
    SetLabel(levelLabel, std::to_string(config->level) + GameNames::kHudSeparator + std::to_string(LevelTable::Entries()->Count()));
    SetLabel(monstersLabel, std::to_string(config->monsterCount));
}

Tarnix::IEnumerator* MonsterCounter::CountSeconds()
{
    auto* routine = static_cast<SecondsRoutine*>(SecondsRoutine::StaticClass()->NewObject());
    Collector::StoreReference(&routine->owner, this);
    return routine->AsEnumerator();
}

void MonsterCounter::OnMonsterKilled()
{
    if (GameMode::IsMode3())
        return;
    monstersLeft = WrappingAdd(monstersLeft, -1);
    SetLabel(monstersLabel, std::to_string(monstersLeft));
}

// The button on the board opens GameSettingsPopup, not the PausePopup below.
void MonsterCounter::OnPauseClicked()
{
    SoundShortcuts::PlayClick();
    GameSettingsPopup::GetInstance()->Open();
}

// --- PausePopup ---------------------------------------------------------------------------------

void PausePopup::Open()
{
    popup->Open();
    TE::Time::SetTimeScale(0.0f);
}

void PausePopup::Resume()
{
    SoundShortcuts::PlayClick();
    TE::Time::SetTimeScale(1.0f);
    popup->Close();
}

void PausePopup::GoHome()
{
    // The time scale is global and is not tied to the scene, so it is restored before the load;
    // otherwise the home scene would start frozen.
    TE::Time::SetTimeScale(1.0f);
    SoundShortcuts::PlayClick();
    CountPlacement(GameNames::kPlacementPause);
    LoadScene(GameNames::kSceneHome);
}

void PausePopup::BackToTrack()
{
    TE::Time::SetTimeScale(1.0f);
    SoundShortcuts::PlayClick();
    CountPlacement(GameNames::kPlacementPause);
    LoadScene(GameNames::kSceneTrack);
}

// --- GameOverPopup ------------------------------------------------------------------------------

void GameOverPopup::Awake()
{
    SingletonBase::Awake();
    // Like the counter's callback, this finds the popup when the game ends and does nothing if
    // none is loaded.
    GetBoardLinks().gameOver = [] {
        if (GameOverPopup* screen = GameOverPopup::FindLoaded())
            screen->Open();
    };
}

// Fills the popup from the finished game before the clock is stopped and the placement is counted.
// Each call adds one to the finished games, so it is meant to run once per game.
void GameOverPopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayGameOverScreen();
    SetLabel(scoreLabel, GameNames::kLabelScorePrefix + std::to_string(ScoreKeeper::get_Instance()->total));
    MonsterCounter* counter = MonsterCounter::FindLoaded();
    // Without a loaded counter the time reads 0.
    SetLabel(timeLabel, GameNames::kLabelTimePrefix + std::to_string(counter != nullptr ? counter->elapsedSeconds : 0));
    // Reading a static field directly does not run the class's initializer, so that is done before
    // highlightedRecord is used.
    ModeResultCache::StaticClass()->EnsureInitialized();
    if (TE::Object::op_Implicit(bestRow))
    {
        AppData* best = ModeResultCache::highlightedRecord;
        // The row is hidden when there is no record. Activating an object can run scripts, so the
        // row is tested once more before Setup fills it as rank 1.
        bestRow->GetGameObject()->SetActive(best != nullptr);
        if (best != nullptr && TE::Object::op_Implicit(bestRow))
            bestRow->Setup(1, best);
    }
    StoreRatingTrigger::finishedGames = WrappingAdd(StoreRatingTrigger::finishedGames, 1);
    // Ends the seconds routine, so elapsedSeconds no longer moves on behind the popup.
    if (MonsterCounter* running = MonsterCounter::FindLoaded())
        running->StopAllCoroutines();
    CountPlacement(GameNames::kPlacementGameOver);
}

void GameOverPopup::PlayAgain()
{
    SoundShortcuts::PlayClick();
    LoadScene(GameNames::kSceneBoard);
}

void GameOverPopup::GoHome()
{
    SoundShortcuts::PlayClick();
    // Cleared before the home scene loads; PlayAgain leaves the flag alone, so the next board
    // keeps it.
    ModeResultCache::SetModeFlag(false);
    LoadScene(GameNames::kSceneHome);
}

// --- small scripts ------------------------------------------------------------------------------

void OfflineOnlyActivator::Start()
{
    if (!GameMode::IsMode3() && TE::Object::op_Implicit(target))
        target->SetActive(true);
}

// The score and the audio source pool are shared and not owned by the scene, so without this they
// would carry over into the next board.
void BoardSceneReset::ResetShared()
{
    ScoreKeeper::Reset();
    AudioSourcePool::ClearInstance();
}

void RegisterBoardHud(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    // For values that belong to the running game: Refresh and the clock set them, and they are not
    // stored with the scene.
    constexpr auto kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<MonsterCounter> counter(game, kNamespace, "MonsterCounter");
    counter.Field("levelLabel", &MonsterCounter::levelLabel)
        .Field("monstersLabel", &MonsterCounter::monstersLabel)
        .Field("monstersLeft", &MonsterCounter::monstersLeft, kRunTime)
        .Field("elapsedSeconds", &MonsterCounter::elapsedSeconds, kRunTime)
        .Method("Start", &MonsterCounter::Start, MethodAttributes::Private)
        .Method("Refresh", &MonsterCounter::Refresh)
        .Method("CountSeconds", &MonsterCounter::CountSeconds)
        .Method("OnMonsterKilled", &MonsterCounter::OnMonsterKilled)
        .Method("OnPauseClicked", &MonsterCounter::OnPauseClicked);
    RegisterSingletonStatics<MonsterCounter>(counter);
    // The interface is what lets CountSeconds hand the routine to StartCoroutine as an enumerator.
    ClassBuilder<SecondsRoutine>(game, kNamespace, "SecondsRoutine", TypeAttributes::NotPublic)
        .Field("owner", &SecondsRoutine::owner, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SecondsRoutine::MoveNext);
    ClassBuilder<PausePopup> pause(game, kNamespace, "PausePopup");
    pause.Field("popup", &PausePopup::popup)
        .Method("Open", &PausePopup::Open)
        .Method("Resume", &PausePopup::Resume)
        .Method("GoHome", &PausePopup::GoHome)
        .Method("BackToTrack", &PausePopup::BackToTrack);
    RegisterSingletonStatics<PausePopup>(pause);
    ClassBuilder<GameOverPopup> over(game, kNamespace, "GameOverPopup");
    over.Field("popup", &GameOverPopup::popup)
        .Field("bestRow", &GameOverPopup::bestRow)
        .Field("scoreLabel", &GameOverPopup::scoreLabel)
        .Field("timeLabel", &GameOverPopup::timeLabel)
        .Method("Open", &GameOverPopup::Open)
        .Method("PlayAgain", &GameOverPopup::PlayAgain)
        .Method("GoHome", &GameOverPopup::GoHome);
    RegisterSingletonStatics<GameOverPopup>(over);
    ClassBuilder<OfflineOnlyActivator>(game, kNamespace, "OfflineOnlyActivator")
        .Field("target", &OfflineOnlyActivator::target)
        .Method("Start", &OfflineOnlyActivator::Start, MethodAttributes::Private);
    ClassBuilder<BoardSceneReset>(game, kNamespace, "BoardSceneReset")
        .Method("OnDestroy", &BoardSceneReset::OnDestroy, MethodAttributes::Private)
        .Method("ResetShared", &BoardSceneReset::ResetShared);
}
} // namespace Game
