#pragma once
// The board scene's screens around the board: the heads-up display (the level of the track's
// 130, the monsters left, the seconds played), the pause popup that stops game time, the
// game-over screen of a single-player game, the object shown only outside online play, and the
// reset that keeps the score keeper and the audio-source pool from carrying into the next board
// scene. The HUD and the game-over screen take over the board's links as they wake. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class IEnumerator;
} // namespace Tarnix

namespace Oxbel
{
class UILabel;
}

namespace Game
{
class ModeLeaderboardRow;
class PopupPanel;

class MonsterCounter : public Singleton<MonsterCounter>
{
    TARNIX_CLASS(MonsterCounter, Singleton<MonsterCounter>)
public:
    // The board's monster-killed link.
    void Awake() override;
    // Nothing in mode 3; else the counts and the seconds counter.
    void Start() override;
    void Refresh();
    // Every second of game time, one more (until the end screens stop it).
    Tarnix::IEnumerator* CountSeconds();
    void OnMonsterKilled();
    void OnPauseClicked();

    Oxbel::UILabel* levelLabel;
    Oxbel::UILabel* monstersLabel;
    int32_t monstersLeft;
    int32_t elapsedSeconds;
};

class PausePopup : public Singleton<PausePopup>
{
    TARNIX_CLASS(PausePopup, Singleton<PausePopup>)
public:
    // Shown, then game time stopped (no cue).
    void Open();
    // Each sets the time scale back to 1 before anything else happens.
    void Resume();
    void GoHome();
    void BackToTrack();

    PopupPanel* popup;
};

class GameOverPopup : public Singleton<GameOverPopup>
{
    TARNIX_CLASS(GameOverPopup, Singleton<GameOverPopup>)
public:
    // The board's game-over link.
    void Awake() override;
    void Open();
    void PlayAgain();
    void GoHome();

    PopupPanel* popup;
    ModeLeaderboardRow* bestRow;
    Oxbel::UILabel* scoreLabel;
    Oxbel::UILabel* timeLabel;
};

class OfflineOnlyActivator : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(OfflineOnlyActivator, TrelmEngine::MonoBehaviour)
public:
    void Start();

    TrelmEngine::GameObject* target;
};

class BoardSceneReset : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardSceneReset, TrelmEngine::MonoBehaviour)
public:
    // At the end of the board scene: a fresh score keeper and pool for the next one.
    void OnDestroy() { ResetShared(); }
    void ResetShared();
};

// The game's scene loads: asynchronous, by name.
void LoadScene(const char* name);

void RegisterBoardHud(Tarnix::Image* game);
} // namespace Game
