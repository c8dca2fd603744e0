#include "Runtime/Jobs/JobForEachRange.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <atomic>

namespace
{
    // A sixteenth of a thread's share per take: few enough takes that the shared cursor costs
    // nothing beside the items, small enough that a preempted thread's range is soon made up.
    constexpr uint64_t kRangesPerThread = 16;

    struct RangeLoop
    {
        JobRangeFunc* function;
        void* userData;
        JobFunc* completion;
        uint64_t count;
        uint64_t rangeSize;
        // Its own line: every take writes it, while the fields above are only read.
        alignas(64) std::atomic<uint64_t> next{0};
    };

    void RunRanges(void* data, unsigned)
    {
        RangeLoop* loop = static_cast<RangeLoop*>(data);
        // 64 bits: each job overshoots count at most once, so the cursor cannot wrap.
        for (;;)
        {
            const uint64_t begin = loop->next.fetch_add(loop->rangeSize, std::memory_order_relaxed);
            if (begin >= loop->count)
                return;
            const uint64_t end = std::min(begin + loop->rangeSize, loop->count);
            loop->function(loop->userData, static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
        }
    }

    void FinishRanges(void* data)
    {
        RangeLoop* loop = static_cast<RangeLoop*>(data);
        JobFunc* const completion = loop->completion;
        void* const userData = loop->userData;
        TRELM_DELETE(loop, kMemTempJobAlloc);
        if (completion != nullptr)
            completion(userData);
    }
}

uint32_t GetForEachRangeSize(int count, int minimumRangeSize, int threads)
{
    if (count <= 0)
        return 0;
    const uint64_t share = static_cast<uint64_t>(std::max(threads, 1)) * kRangesPerThread;
    const uint64_t size = (static_cast<uint64_t>(count) + share - 1) / share;
    return static_cast<uint32_t>(std::max<uint64_t>(size, static_cast<uint64_t>(std::max(minimumRangeSize, 1))));
}

JobFence ScheduleForEachRange(JobQueue& queue, JobRangeFunc* function, void* userData, int count, int minimumRangeSize, JobFunc* completion, const JobFence& dependency, JobQueue::ScheduleMode mode)
{
    if (count <= 0)
        return JobFence();
    const int threads = queue.GetWorkerCount() + 1;
    const uint64_t rangeSize = GetForEachRangeSize(count, minimumRangeSize, threads);
    const uint64_t ranges = (static_cast<uint64_t>(count) + rangeSize - 1) / rangeSize;
    const int jobs = static_cast<int>(std::min<uint64_t>(ranges, static_cast<uint64_t>(threads)));

    RangeLoop* loop = TRELM_NEW(RangeLoop, kMemTempJobAlloc)();
    loop->function = function;
    loop->userData = userData;
    loop->completion = completion;
    loop->count = static_cast<uint64_t>(count);
    loop->rangeSize = rangeSize;
    // The loop's record goes with the group's completion, which runs even without a user one.
    return queue.ScheduleForEachGroup(&RunRanges, loop, jobs, &FinishRanges, dependency, mode);
}
