#pragma once
// BoardLinks: what the board calls outside itself (the monster counter, the end screens and
// popups, the online match, the advertising banner), which sit above it and need the widget kit.
// One struct of functions, each set where the game's scripts are registered by the code that
// builds its target (the screens as they wake); the entries stay once filled. Each of the game's
// events writes its line to the log ("Board: level cleared (mode 0, level 1, score 64)"), which
// the tests and replays read, and then runs its entry when one is set; the banner's line is
// written only while its entry is not set. Main thread.
#include <functional>

namespace Game
{
struct BoardLinks
{
    // A monster killed in modes 0 to 2 (the monster counter).
    std::function<void()> monsterKilled;
    // An own monster killed in mode 3 (the online match).
    std::function<void()> ownMonsterKilled;
    // The level-cleared screen (modes 0 to 2) and the online win popup (mode 3).
    std::function<void()> levelCleared;
    std::function<void()> onlineLevelCleared;
    // The game-over popup (modes 0 to 2); the online match's own game over, then its defeat
    // popup (mode 3).
    std::function<void()> gameOver;
    std::function<void()> onlineGameOver;
    // The advertising banner of the game screen.
    std::function<void()> updateBanner;
};

BoardLinks& GetBoardLinks();

// Each runs its entry, or writes the entry's line.
void LinkMonsterKilled(bool suppressOnlineReport);
void LinkLevelCleared();
void LinkGameOver();
void LinkUpdateBanner();
} // namespace Game
