// Whole levels in the board scene made in code, mode 0 with the generator seeded: level 1 of
// the table played by a scripted player that stacks capsules of one colour on the monster of
// that colour and drops the others in the lowest other column, until the level-cleared link;
// then a level where every capsule drops where it enters, until the game-over link.
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BottleGame.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/ScoreKeeper.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace WholeLevelTest
{
using namespace GameTest;
using Game::BottleCell;
using Strings = std::vector<std::string>;

class WholeLevelTests : public BoardGameFixture
{
protected:
    // The lowest empty row of the column (the first empty slot above the highest piece).
    int32_t Top(int32_t x)
    {
        int32_t top = 0;
        for (int32_t y = 0; y < 20; ++y)
            if (At(x, y) != nullptr)
                top = y + 1;
        return top;
    }
    // Stands the falling capsule in the body's top rows, carries it to the column, drops it.
    void DropStanding(int32_t column)
    {
        capsules->Rotate(-1);
        capsules->MoveDown(-1);
        capsules->MoveDown(-1);
        for (int32_t guard = 0; guard < 10 && capsules->active->cell.x != column; ++guard)
            capsules->MoveSideways(column < capsules->active->cell.x ? -1 : 1);
        while (capsules->MoveDown(-1))
        {
        }
    }
    // One turn of the scripted player.
    void Play()
    {
        BottleCell* first = capsules->active;
        const int32_t a = ColourOf(first), b = ColourOf(first->partner);
        std::vector<int32_t> monsterColumns;
        int32_t target = -1;
        for (int32_t x = 0; x < 10; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (At(x, y) != nullptr && At(x, y)->isMonster)
                {
                    monsterColumns.push_back(x);
                    if (a == b && ColourOf(At(x, y)) == a)
                        target = x;
                }
        if (target < 0)
        {
            int32_t lowest = 99;
            for (int32_t x = 0; x < 10; ++x)
                if (std::find(monsterColumns.begin(), monsterColumns.end(), x) == monsterColumns.end() && Top(x) < lowest)
                {
                    lowest = Top(x);
                    target = x;
                }
        }
        DropStanding(target);
    }
};

TEST_F(WholeLevelTests, LevelOneIsClearedByStackingColoursOnTheMonsters)
{
    StartBoard();
    Tick(6);
    ASSERT_EQ(2, Monsters());
    TakeLinked();
    int turns = 0;
    int cleared = -1;
    int emptied = -1;
    for (; turns < 200 && cleared < 0; ++turns)
    {
        // The level-cleared sequence begins with the waiting capsule's end, in a landing or in
        // a frame's resolve.
        auto noteEmptied = [&] {
            if (emptied < 0 && Monsters() == 0 && !Alive(capsules->waiting))
                emptied = frame;
        };
        if (Alive(capsules->active) && Monsters() > 0)
            Play();
        noteEmptied();
        Tick();
        noteEmptied();
        for (const std::string& line : TakeLinked())
            if (line.rfind("level cleared", 0) == 0)
                cleared = frame;
    }
    ASSERT_GT(cleared, 0) << "after " << turns << " turns";
    EXPECT_EQ(kLevelClearedFrames, cleared - emptied);
    EXPECT_GT(Game::ScoreKeeper::get_Instance()->total, 0);
    Tick(50);
    EXPECT_TRUE(TakeLinked().empty()) << "the link runs once";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WholeLevelTests, ALevelPlayedWithoutSteeringEndsInAGameOver)
{
    StartBoard();
    Tick(6);
    TakeLinked();
    int overAt = -1;
    for (int turns = 0; turns < 2000 && overAt < 0; ++turns)
    {
        if (Alive(capsules->active))
            while (capsules->MoveDown(-1))
            {
            }
        Tick();
        for (const std::string& line : TakeLinked())
            if (line.rfind("game over", 0) == 0)
                overAt = frame;
    }
    ASSERT_GT(overAt, 0);
    EXPECT_EQ(0, Monsters());
    Tick(50);
    EXPECT_TRUE(TakeLinked().empty());
    EXPECT_TRUE(Errors().empty());
}
} // namespace WholeLevelTest
