#pragma once
// BoardStandalone: the loading screen's start-up steps for data whose first scene is the board
// (the board-alone data of the data writer's --game-board): as it starts, first of the scene's
// scripts (its execution order and its place in the scene), it loads the saved progress, does the first run's set-up (progress reset, music and
// effects switched on) and plays the theme. The game's own data starts at the loading scene
// instead. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Game
{
class BoardStandalone : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BoardStandalone, TrelmEngine::MonoBehaviour)
public:
    void Start();
};

void RegisterBoardStandalone(Tarnix::Image* game);
} // namespace Game
