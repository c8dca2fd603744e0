#pragma once
// What the job benchmarks and their oneTBB peers share: the graph sizes and the small job.

#include <cstdint>

namespace JobsBench
{
    constexpr int kChains = 64;
    constexpr int kLinks = 16;
    constexpr int kJobs = kChains * kLinks;
    constexpr int kEmptyJobs = 1000;
    constexpr int kFanIn = 64;

    struct Work
    {
        uint32_t values[32];
        uint32_t sum;
    };

    // One item of the for-each cases: the item's counter goes up by one.
    inline void TouchItem(uint32_t* items, uint32_t index)
    {
        items[index] += 1;
    }

    inline void DoWork(void* data)
    {
        Work* work = static_cast<Work*>(data);
        uint32_t sum = work->sum;
        for (uint32_t value : work->values)
            sum = sum * 31 + value;
        work->sum = sum;
    }
}
