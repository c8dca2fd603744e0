/*
 * Drives the player loop with recording functions in place of real systems and compares the order
 * in which they ran. The fixture gives each test an empty function table, and the recorders append
 * their cell number to s_Calls, which the tests read after one or more frames. The cases cover the
 * default table's layout, the repeated fixed phase, nested groups, the replacement of tables
 * between frames, quitting in mid-walk, refused tables, recursion and exceptions.
 */
#include "Player/PlayerLoop.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    // Shared by all recorders because cells are bare functions. SetUp empties it, and tests that
    // compare several frames one by one clear it in between.
    std::vector<int> s_Calls;

    // One recording function per cell: cell i records i.
    template<int I>
    void RecordCell() { s_Calls.push_back(I); }

    // The fold over the comma operator makes one assignment per index, so cell 0 gets
    // RecordCell<0>, cell 1 gets RecordCell<1>, and so on up to the last cell.
    template<int... I>
    void FillRecorders(PlayerLoopFunctionTable& table, std::integer_sequence<int, I...>)
    {
        ((table.systems[I] = &RecordCell<I>), ...);
    }

    // Saves and clears the process-wide function table and tables; restores the cells after.
    class PlayerLoopTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The table is saved before it is emptied, since the tests work on the one the whole
            // process uses. Emptied cells mean that only what a test installs can be recorded.
            m_Saved = GetPlayerLoopFunctionTable();
            GetPlayerLoopFunctionTable() = PlayerLoopFunctionTable{};
            PlayerLoop::Cleanup();
            s_Calls.clear();
        }
        void TearDown() override
        {
            // Loop tables made by the test are dropped before the saved functions return, so that
            // no test table is left to run with them.
            PlayerLoop::Cleanup();
            GetPlayerLoopFunctionTable() = m_Saved;
        }
        void FillAllCells() { FillRecorders(GetPlayerLoopFunctionTable(), std::make_integer_sequence<int, kPlayerLoopSystemCount>()); }

        PlayerLoopFunctionTable m_Saved;
    };

    // The number of times ScriptedCondition still answers true. With 3 it answers true three times
    // and then false; with 0 the first answer is already false. Each question lowers it, so it
    // must be set again before every frame that counts on it.
    int s_ConditionAnswers = 0;
    bool ScriptedCondition() { return s_ConditionAnswers-- > 0; }

    // The default table with FixedUpdate's condition replaced, made current for the next frame.
    void UseDefaultWithFixedCondition(PlayerLoopSystem::LoopCondition condition)
    {
        PlayerLoop::BuildDefault();
        dynamic_array<PlayerLoopSystem> table(PlayerLoop::GetDefaultTable());
        // Index of the FixedUpdate entry: one for the root, then a header and its systems for each
        // of the two phases before it. A header is followed directly by its systems, so the sum
        // lands on the third header.
        const size_t fixedPhase = 1 + 1 + GetPlayerLoopPhaseSystemCount(0) + 1 + GetPlayerLoopPhaseSystemCount(1);
        table[fixedPhase].loopCondition = condition;
        ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
    }

    // Cell numbers run on through the phases without counting headers, so the first fixed cell is
    // the sum of the first two phases' system counts, with no extra ones as in the table index.
    std::vector<int> FixedCells()
    {
        std::vector<int> cells;
        const int first = GetPlayerLoopPhaseSystemCount(0) + GetPlayerLoopPhaseSystemCount(1);
        for (int i = 0; i < GetPlayerLoopPhaseSystemCount(2); ++i)
            cells.push_back(first + i);
        return cells;
    }
}

TEST_F(PlayerLoopTests, DefaultTableHas119EntriesAndTheFixedConditionOnly)
{
    PlayerLoop::BuildDefault();
    const dynamic_array<PlayerLoopSystem>& table = PlayerLoop::GetDefaultTable();
    // One root, seven phase headers and 111 systems make 119 entries. The root's nestedCount
    // leaves out the root itself and is therefore 118.
    ASSERT_EQ(size_t(119), table.size());
    EXPECT_EQ(118, table[0].nestedCount);
    EXPECT_EQ(table.data(), PlayerLoop::GetCurrentTable());
    int conditions = 0;
    int cells = 0;
    for (const PlayerLoopSystem& entry : table)
    {
        conditions += entry.loopCondition != nullptr;
        cells += entry.updateCell != nullptr;
        EXPECT_FALSE(entry.updateDelegate.HasHandle());
        EXPECT_TRUE(entry.name.empty());
    }
    EXPECT_EQ(1, conditions);
    EXPECT_EQ(kPlayerLoopSystemCount, cells);
    const size_t fixedPhase = 1 + 1 + GetPlayerLoopPhaseSystemCount(0) + 1 + GetPlayerLoopPhaseSystemCount(1);
    EXPECT_NE(nullptr, table[fixedPhase].loopCondition);
    EXPECT_EQ(GetPlayerLoopPhaseSystemCount(2), table[fixedPhase].nestedCount);
    EXPECT_EQ(std::string("FixedUpdate/ScriptRunDelayedFixedFrameRate"), GetPlayerLoopSystemName(GetPlayerLoopCellIndex("FixedUpdate/ScriptRunDelayedFixedFrameRate")));
    EXPECT_EQ(-1, GetPlayerLoopCellIndex("Update/NoSuchSystem"));
}

TEST_F(PlayerLoopTests, EveryCellRunsOnceInTableOrderWithoutFixedSteps)
{
    FillAllCells();
    UseDefaultWithFixedCondition(&ScriptedCondition);
    s_ConditionAnswers = 0;
    PlayerLoop();
    std::vector<int> expected;
    const std::vector<int> fixed = FixedCells();
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        // A condition that answers false at once skips the whole phase, so the fixed cells are
        // missing from the expected list and all the others appear once.
        if (i < fixed.front() || i > fixed.back())
            expected.push_back(i);
    }
    EXPECT_EQ(expected, s_Calls);
    EXPECT_EQ(std::string("Initialization/PlayerUpdateTime"), GetPlayerLoopSystemName(0));
    EXPECT_EQ(std::string("PostLateUpdate/ProfilerEndFrame"), GetPlayerLoopSystemName(110));
}

// The condition is asked before each pass, so the number of true answers is the number of passes:
// 0 skips the phase, and 3 runs its cells three times in a row, each pass in full and in order.
TEST_F(PlayerLoopTests, FixedPhaseRepeatsWhileItsConditionAnswersTrue)
{
    struct Case
    {
        int trueAnswers;
    };
    for (const Case c : {Case{0}, Case{1}, Case{3}})
    {
        PlayerLoop::Cleanup();
        s_Calls.clear();
        FillAllCells();
        UseDefaultWithFixedCondition(&ScriptedCondition);
        s_ConditionAnswers = c.trueAnswers;
        PlayerLoop();
        std::vector<int> expected;
        const std::vector<int> fixed = FixedCells();
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        {
            if (i == fixed.front())
            {
                for (int repeat = 0; repeat < c.trueAnswers; ++repeat)
                    expected.insert(expected.end(), fixed.begin(), fixed.end());
                // The whole block has been added, so the index jumps to the last fixed cell and
                // the loop's increment moves on to the next phase.
                i = fixed.back();
                continue;
            }
            expected.push_back(i);
        }
        EXPECT_EQ(expected, s_Calls) << c.trueAnswers << " fixed steps";
    }
}

TEST_F(PlayerLoopTests, NullCellsAreSkipped)
{
    GetPlayerLoopFunctionTable().systems[3] = &RecordCell<3>;
    GetPlayerLoopFunctionTable().systems[100] = &RecordCell<100>;
    PlayerLoop();
    EXPECT_EQ((std::vector<int>{3, 100}), s_Calls);
}

TEST_F(PlayerLoopTests, NestedGroupRunsInPlaceAndTheWalkContinuesAfterIt)
{
    // root { A, group { B, subgroup { C } }, D }
    PlayerLoopSystem::UpdateFunction cells[4] = {&RecordCell<0>, &RecordCell<1>, &RecordCell<2>, &RecordCell<3>};
    // nestedCount covers all descendants, not just direct children: the group at 2 counts B, the
    // subgroup header and C, which makes 3, and the root counts the six entries after it. Entry 6
    // therefore lies outside the group and runs after it.
    dynamic_array<PlayerLoopSystem> table(7, PlayerLoopSystem(), kMemDynamicArray);
    table[0].nestedCount = 6;
    table[1].updateCell = &cells[0];
    table[2].nestedCount = 3;
    table[3].updateCell = &cells[1];
    table[4].nestedCount = 1;
    table[5].updateCell = &cells[2];
    table[6].updateCell = &cells[3];
    PlayerLoop::ExecuteSystems(table[0]);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), s_Calls);
}

TEST_F(PlayerLoopTests, PendingTableBecomesCurrentAtTheFrameStart)
{
    PlayerLoop();
    PlayerLoopSystem::UpdateFunction cell = &RecordCell<7>;
    dynamic_array<PlayerLoopSystem> table(2, PlayerLoopSystem(), kMemDynamicArray);
    table[0].nestedCount = 1;
    table[1].updateCell = &cell;
    ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
    // The new table is only pending at this point; the walk that starts with the next call takes
    // it over.
    EXPECT_EQ(PlayerLoop::GetDefaultTable().data(), PlayerLoop::GetCurrentTable());
    PlayerLoop();
    EXPECT_EQ((std::vector<int>{7}), s_Calls);
    // A second replacement retires the first; both stay usable frame after frame.
    ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ((std::vector<int>{7, 7, 7}), s_Calls);

    // Before quitting, the default table comes back from the next frame on; the freed one is
    // not left current in between.
    GlobalCallbacks::Get().BeforePlayerQuit().Invoke();
    EXPECT_EQ(nullptr, PlayerLoop::GetCurrentTable());
    s_Calls.clear();
    PlayerLoop();
    // The default table is back, and its cells are empty in this test, so nothing is recorded.
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(PlayerLoop::GetDefaultTable().data(), PlayerLoop::GetCurrentTable());
}

namespace
{
    void QuitFromLoopStep() { GlobalCallbacks::Get().BeforePlayerQuit().Invoke(); }
}

// The first cell signals the quit while its own table is being walked. The entries must stay valid
// until the walk ends, which the recorded 8 from the second cell proves. Doing it twice shows that
// the table's slot can be used again after being freed.
TEST_F(PlayerLoopTests, QuittingFromInsideALoopStepLetsTheRunningTableFinishItsWalk)
{
    PlayerLoop();
    PlayerLoopSystem::UpdateFunction cells[2] = {&QuitFromLoopStep, &RecordCell<8>};
    dynamic_array<PlayerLoopSystem> table(3, PlayerLoopSystem(), kMemDynamicArray);
    table[0].nestedCount = 2;
    table[1].updateCell = &cells[0];
    table[2].updateCell = &cells[1];
    // The quit frees the running table's slot; set again, the table quits the same way.
    ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
    PlayerLoop();
    ASSERT_TRUE(PlayerLoop::SetPlayerLoop(table));
    PlayerLoop();
    EXPECT_EQ((std::vector<int>{8, 8}), s_Calls) << "the entry after the quit still runs";
    EXPECT_EQ(nullptr, PlayerLoop::GetCurrentTable()) << "the table freed at the walk's end is not left current";

    s_Calls.clear();
    PlayerLoop();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(PlayerLoop::GetDefaultTable().data(), PlayerLoop::GetCurrentTable());
}

TEST_F(PlayerLoopTests, TablesWhoseCountsDoNotFitAreRefused)
{
    TestLogCapture log;
    dynamic_array<PlayerLoopSystem> empty(kMemDynamicArray);
    EXPECT_FALSE(PlayerLoop::SetPlayerLoop(empty));
    dynamic_array<PlayerLoopSystem> table(3, PlayerLoopSystem(), kMemDynamicArray);
    table[0].nestedCount = 2;
    // The root has room for two entries, but its first child claims five, so the child reaches
    // past both its parent and the table.
    table[1].nestedCount = 5;
    EXPECT_FALSE(PlayerLoop::SetPlayerLoop(table));
    table[1].nestedCount = 1;
    // Now the child fits, but the root claims three entries where only two follow it. Together
    // with the empty table that makes three refusals, and each one logs a message.
    table[0].nestedCount = 3;
    EXPECT_FALSE(PlayerLoop::SetPlayerLoop(table));
    EXPECT_EQ(size_t(3), log.Count());
}

namespace
{
    int s_NestedCalls = 0;
    void CallPlayerLoopAgain()
    {
        ++s_NestedCalls;
        PlayerLoop();
    }
    void ThrowFromSystem() { throw 1; }
}

// The inner call must return without walking the table; otherwise it would reach the same cell
// again and raise s_NestedCalls above 1. Cell 110, the last one, shows that the outer frame ran to
// its end.
TEST_F(PlayerLoopTests, RecursiveCallIsLoggedOnceAndTheOuterFrameGoesOn)
{
    GetPlayerLoopFunctionTable().systems[GetPlayerLoopCellIndex("Update/ScriptRunBehaviourUpdate")] = &CallPlayerLoopAgain;
    GetPlayerLoopFunctionTable().systems[110] = &RecordCell<110>;
    TestLogCapture log;
    s_NestedCalls = 0;
    PlayerLoop();
    EXPECT_EQ(1, s_NestedCalls);
    ASSERT_EQ(size_t(1), log.Count());
    EXPECT_EQ(
        "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact Customer "
        "Support with a sample project so that we can reproduce the problem and troubleshoot it.",
        log.Messages()[0]);
    EXPECT_EQ((std::vector<int>{110}), s_Calls);
}

TEST_F(PlayerLoopTests, ReentryFlagIsClearedWhenASystemThrows)
{
    GetPlayerLoopFunctionTable().systems[5] = &ThrowFromSystem;
    EXPECT_ANY_THROW(PlayerLoop());
    GetPlayerLoopFunctionTable().systems[5] = &RecordCell<5>;
    // The capture starts after the throwing frame, so it holds only what the second call logs. A
    // flag left set by the exception would show up here as the recursion message, and cell 5 would
    // not run.
    TestLogCapture log;
    PlayerLoop();
    EXPECT_EQ(size_t(0), log.Count());
    EXPECT_EQ((std::vector<int>{5}), s_Calls);
}
