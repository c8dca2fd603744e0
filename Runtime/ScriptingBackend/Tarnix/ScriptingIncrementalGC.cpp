/*
 * Turns a time budget into repeated collector steps, lending the collector what remains of the
 * budget as its time slice.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingIncrementalGC.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/TickClock.h"

namespace Scripting
{
    bool IsIncrementalGCEnabled()
    {
        return IsIncrementalCollection();
    }

    bool CollectIncremental(int64_t budgetNanoseconds)
    {
        if (!IsIncrementalCollection())
            return false;
        const int64_t savedSlice = GetIncrementalTimeSlice();
        while (budgetNanoseconds > 0)
        {
            const uint64_t start = GetTimeSinceStartupTicks();
            // The slice shrinks each round: with 3 ms left and a step measured at 1 ms, the next
            // step gets 2 ms.
            SetIncrementalTimeSlice(budgetNanoseconds);
            if (!CollectIncrementalStep())
            {
                SetIncrementalTimeSlice(savedSlice);
                return false;
            }
            // A step that overruns takes the budget below zero, which ends the loop.
            budgetNanoseconds -= int64_t(TicksToSeconds(GetTimeSinceStartupTicks() - start) * 1000000000.0);
        }
        SetIncrementalTimeSlice(savedSlice);
        return true;
    }
}
