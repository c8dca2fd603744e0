#include "Runtime/Jobs/JobForEachRange.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{
    // A sixteenth of a thread's share per take: few enough takes that the cursors cost nothing
    // beside the items, small enough that a preempted thread's range is soon made up.
    constexpr uint64_t kRangesPerThread = 16;

    // One job's share of the ranges: its owner takes them in turn and, once they are gone,
    // takes from the other shares. Its own line: while every job keeps to its own share, no
    // take waits for a line another thread wrote.
    struct alignas(64) RangeShare
    {
        std::atomic<uint64_t> next{0};
        uint64_t end = 0;
    };

    struct RangeLoop
    {
        JobRangeFunc* function;
        void* userData;
        JobFunc* completion;
        uint64_t count;
        uint64_t rangeSize;
        uint32_t shareCount;
        RangeShare* shares;
    };

    // Takes range after range from share until it has none left. 64 bits: each take overshoots
    // a share's end at most once per thread, so a cursor cannot wrap.
    void RunShare(const RangeLoop& loop, RangeShare& share)
    {
        // A look first: an exhausted share of another job is passed with a read.
        while (share.next.load(std::memory_order_relaxed) < share.end)
        {
            const uint64_t range = share.next.fetch_add(1, std::memory_order_relaxed);
            if (range >= share.end)
                return;
            const uint64_t begin = range * loop.rangeSize;
            const uint64_t end = std::min(begin + loop.rangeSize, loop.count);
            loop.function(loop.userData, static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
        }
    }

    // Job index runs its own share, then helps with the others from the next one on: a share
    // whose job is preempted (or not yet started) is finished range by range by the rest.
    void RunRanges(void* data, unsigned index)
    {
        const RangeLoop& loop = *static_cast<const RangeLoop*>(data);
        for (uint32_t i = 0; i < loop.shareCount; ++i)
            RunShare(loop, loop.shares[(index + i) % loop.shareCount]);
    }

    void FinishRanges(void* data)
    {
        RangeLoop* loop = static_cast<RangeLoop*>(data);
        JobFunc* const completion = loop->completion;
        void* const userData = loop->userData;
        TRELM_FREE(kMemTempJobAlloc, loop);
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

    // The record and its shares in one block: the shares start on the line after the record.
    const size_t sharesOffset = (sizeof(RangeLoop) + alignof(RangeShare) - 1) / alignof(RangeShare) * alignof(RangeShare);
    char* block = static_cast<char*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sharesOffset + sizeof(RangeShare) * static_cast<size_t>(jobs), alignof(RangeShare)));
    RangeLoop* loop = new (block) RangeLoop();
    loop->function = function;
    loop->userData = userData;
    loop->completion = completion;
    loop->count = static_cast<uint64_t>(count);
    loop->rangeSize = rangeSize;
    loop->shareCount = static_cast<uint32_t>(jobs);
    loop->shares = reinterpret_cast<RangeShare*>(block + sharesOffset);
    // Consecutive ranges per share, so that every range but the loop's last is whole.
    for (int j = 0; j < jobs; ++j)
    {
        RangeShare* share = new (&loop->shares[j]) RangeShare();
        share->next.store(ranges * static_cast<uint64_t>(j) / static_cast<uint64_t>(jobs), std::memory_order_relaxed);
        share->end = ranges * static_cast<uint64_t>(j + 1) / static_cast<uint64_t>(jobs);
    }
    // The loop's record goes with the group's completion, which runs even without a user one.
    return queue.ScheduleForEachGroup(&RunRanges, loop, jobs, &FinishRanges, dependency, mode);
}
