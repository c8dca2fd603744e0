#pragma once
// Incremental collection in spare frame time: the frame-end hook hands the collector what is
// left of the frame. Main thread, between frames.

#include <cstdint>

namespace Scripting
{
    // True when the script runtime's collector runs in incremental mode.
    bool IsIncrementalGCEnabled();
    // Runs bounded collection steps until budgetNanoseconds of real time are spent (true: work
    // is left) or the collector has no more work (false); false at once when not incremental.
    // The collector's own time slice is restored afterwards.
    bool CollectIncremental(int64_t budgetNanoseconds);
}
