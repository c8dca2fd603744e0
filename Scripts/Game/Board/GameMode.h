#pragma once
// The game's static play values: the game mode the menus choose before the board scene loads
// (0 to 2 the single-player tracks, 3 the online match), the play state (1 playing, 2 paused,
// 3 match over) and the level configuration record the level table and the online room give.
// Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Game
{
class GameMode : public Tarnix::Object
{
    TARNIX_CLASS(GameMode, Tarnix::Object)
public:
    static void SetMode0() { mode = 0; }
    static void SetMode1() { mode = 1; }
    static void SetMode2() { mode = 2; }
    static void SetMode3() { mode = 3; }
    static bool IsMode0() { return mode == 0; }
    static bool IsMode1() { return mode == 1; }
    static bool IsMode2() { return mode == 2; }
    static bool IsMode3() { return mode == 3; }

    static inline int32_t mode = 0;
};

class PlayState : public Tarnix::Object
{
    TARNIX_CLASS(PlayState, Tarnix::Object)
public:
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kPaused = 2;
    static constexpr int32_t kMatchOver = 3;

    static inline int32_t state = 0;
};

class LevelConfig : public Tarnix::Object
{
    TARNIX_CLASS(LevelConfig, Tarnix::Object)
public:
    static LevelConfig* New(int32_t level, int32_t monsterCount, int32_t freeTopRows);

    int32_t level;
    int32_t monsterCount;
    // Rows at the top of the 16-row monster band that stay free.
    int32_t freeTopRows;
};

void RegisterGameMode(Tarnix::Image* game);
} // namespace Game
