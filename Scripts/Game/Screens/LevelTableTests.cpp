// The level table against the rules of its rows, written here as a chain of conditions, and
// the fall interval per game mode.
#include "Scripts/Game/Screens/LevelTable.h"

#include "Platform/Tarnix/List.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameTestSupport.h"

#include <gtest/gtest.h>

namespace LevelTableTest
{
using namespace GameTest;
using Game::LevelConfig;
using Game::LevelTable;

// The expected values for one level.
struct Row
{
    int32_t monsters;
    int32_t freeRows;
};

// The order of the tests matters, since each upper bound relies on the earlier returns. Levels 2,
// 3 and 8 to 10 share the fourth bound because 1, 4, 5, 6 and 7 have already left.
Row Expected(int32_t level)
{
    if (level == 1)
        return {2, 7};
    if (level == 4)
        return {6, 7};
    if (level == 5)
        return {6, 6};
    if (level == 6 || level == 7)
        return {8, 6};
    if (level <= 10)
        return {level + 1, 6};
    if (level <= 18)
        return {level + 1, 7};
    if (level <= 27)
        return {level + 1, 6};
    if (level <= 40)
        return {level + 1, 5};
    if (level <= 49)
        return {level + 1, 4};
    if (level <= 56)
        return {level + 1, 3};
    // Only 57 to 59 get here, and the count climbs by two: 59, 61, 63.
    if (level <= 59)
        return {59 + 2 * (level - 57), 3};
    if (level <= 78)
        return {level + 5, 3};
    if (level <= 89)
        return {level + 6, 3};
    if (level <= 100)
        return {95, 3};
    if (level <= 111)
        return {100, 3};
    if (level <= 122)
        return {102, 3};
    return {104, 3};
}

using LevelTableTests = GameFixture;

TEST_F(LevelTableTests, EveryRowFollowsTheTableInLevelOrder)
{
    Tarnix::List<LevelConfig*>* entries = LevelTable::Entries();
    // Stops the test on a wrong count; the loop below runs to the list's own count and would not
    // notice missing rows.
    ASSERT_EQ(130, entries->Count());
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        LevelConfig* row = (*entries)[i];
        const Row expected = Expected(i + 1);
        EXPECT_EQ(i + 1, row->level);
        EXPECT_EQ(expected.monsters, row->monsterCount) << "level " << i + 1;
        EXPECT_EQ(expected.freeRows, row->freeTopRows) << "level " << i + 1;
        // Compares pointers: Find must return the very row of the list, not an equal copy.
        EXPECT_EQ(row, LevelTable::Find(i + 1));
        // No level places more monsters than its band has slots on the 10-wide board.
        EXPECT_LE(row->monsterCount, 10 * (16 - row->freeTopRows));
    }
}

TEST_F(LevelTableTests, FindAnswersTheRowOrNull)
{
    struct Case
    {
        int32_t level, monsters, freeRows;
    };
    // Levels 89 and 90 meet at 95 monsters, the first from its offset (89 + 6) and the second from
    // a fixed count.
    for (const Case& c : {Case{1, 2, 7}, Case{95, 95, 3}, Case{130, 104, 3}, Case{89, 95, 3}, Case{90, 95, 3}})
    {
        LevelConfig* row = LevelTable::Find(c.level);
        ASSERT_NE(nullptr, row) << c.level;
        EXPECT_EQ(c.level, row->level);
        EXPECT_EQ(c.monsters, row->monsterCount) << c.level;
        EXPECT_EQ(c.freeRows, row->freeTopRows) << c.level;
    }
    // Covers both direct neighbours of the range and the extreme integers.
    for (int32_t outside : {0, 131, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(nullptr, LevelTable::Find(outside)) << outside;
}

TEST_F(LevelTableTests, TheFallIntervalFollowsTheMode)
{
    // Modes 3 and 4 stand for those without an interval of their own.
    const float expected[] = {1.0f, 0.7f, 0.5f, 1.0f, 1.0f};
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        Game::GameMode::mode = mode;
        EXPECT_EQ(expected[mode], LevelTable::FallInterval()) << mode;
    }
    // The mode is static and would otherwise stay at 4 for later tests.
    Game::GameMode::mode = 0;
}
} // namespace LevelTableTest
