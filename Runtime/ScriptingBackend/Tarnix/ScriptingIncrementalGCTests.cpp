/*
 * Checks that budgeted collection leaves the collector's time slice unchanged, whichever mode the
 * process runs in.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingIncrementalGC.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

// The collector's mode is fixed for the process (GC_ENABLE_INCREMENTAL): each run checks its own.
TEST(ScriptingIncrementalGCTests, BudgetKeepsTheCollectorsTimeSlice)
{
    // 3 ms differs from both budgets used below, so a budget left behind as the slice would fail
    // the last check.
    const int64_t slice = 3000000;
    Scripting::SetIncrementalTimeSlice(slice);
    EXPECT_EQ(Scripting::IsIncrementalGCEnabled(), Scripting::IsIncrementalCollection());
    if (!Scripting::IsIncrementalGCEnabled())
    {
        EXPECT_FALSE(Scripting::CollectIncremental(5000000)) << "not incremental: false at once";
    }
    else
    {
        int rounds = 0;
        // Each call gets a fresh 1 ms; the cap makes a cycle that never ends fail instead of hang.
        while (Scripting::CollectIncremental(1000000) && rounds < 100000)
            ++rounds;
        EXPECT_LT(rounds, 100000) << "a cycle ends";
    }
    EXPECT_EQ(Scripting::GetIncrementalTimeSlice(), slice);
}
