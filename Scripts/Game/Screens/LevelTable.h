#pragma once
// LevelTable: the 130 levels of the single-player tracks, one row each (level, monsters, free
// top rows of the monster band), built once by the class's type initialiser from the table in
// LevelTable.cpp; and the fall interval of the capsules per game mode. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace Game
{
class LevelConfig;

class LevelTable : public Singleton<LevelTable>
{
    TARNIX_CLASS(LevelTable, Singleton<LevelTable>)
public:
    static constexpr int32_t kLevelCount = 130;

    // The entry of that level; null outside 1..130.
    static LevelConfig* Find(int32_t level);
    // Seconds between two automatic down steps: 1.0, 0.7, 0.5 in modes 0, 1, 2, else 1.0.
    static float FallInterval();
    // The rows in level order (the board's display reads their count).
    static Tarnix::List<LevelConfig*>* Entries();

    static void Cctor();
    static inline Tarnix::List<LevelConfig*>* entries = nullptr;
};

void RegisterLevelTable(Tarnix::Image* game);
} // namespace Game
