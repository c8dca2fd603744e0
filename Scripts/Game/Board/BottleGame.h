#pragma once
// BottleGame: the game controller on the board. It builds the board for the level (the grid
// placed, the background, the bottle, the capsules and the monster set-up wired), lets capsules
// in, resolves each landing (the landed runs cleared at once, then gravity passes every 0.1 s
// while anything falls and a scan of the whole board clearing every run of four as one group,
// again until nothing falls or clears), scores the clears, and ends the level when no monster
// is left (1.0 s later the level-cleared link) or the game when a capsule cannot enter (the best
// score saved, 0.5 s later the game-over link). Its sequences are coroutines on this component
// on scaled time. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorInt.h"

namespace Tarnix
{
class IEnumerator;
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class GridLayout;
}

namespace Game
{
class Bottle;
class BottleCell;
class BoardBackground;
class BoardSetup;
class CapsuleController;

class BottleGame : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BottleGame, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // The start message: the board built and the level started; nothing starts without a level
    // configuration or with board sizes the bottle refuses.
    void StartGame();
    // Moves the grid to (-4.2, -9, 0), builds the background; the rows with the neck.
    int32_t PlaceBoard();
    // The body rows and the neck's.
    int32_t BoardRows();
    void StartLevel();
    void OnBoardReady();

    // Acts on landings (code 6) only.
    void OnCapsuleEvent(int32_t code, BottleCell* first, BottleCell* second);
    // Clears and scores a group of four or more: (pieces) x (10 a monster + 2 a half).
    bool ClearGroup(Tarnix::List<BottleCell*>* group);
    Tarnix::IEnumerator* ResolveRoutine();
    void AfterResolve();
    bool HasMonsterLeft();
    void NextCapsule();
    Tarnix::IEnumerator* LevelClearedRoutine();
    Tarnix::IEnumerator* GameOverRoutine();
    // Every piece in the slots killed, each slot emptied first.
    void KillEveryPiece(bool suppressOnlineReport);

    CapsuleController* capsules;
    TrelmEngine::GridLayout* grid;
    BoardBackground* background;
    TrelmEngine::Vector2Int boardSize;
    Bottle* bottle;
    BoardSetup* setup;
    int32_t neckHeight;
    int32_t neckWidth;
};

void RegisterBottleGame(Tarnix::Image* game);
} // namespace Game
