#include "Runtime/Jobs/JobForEachRange.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/TickClock.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{
    // A sixteenth of a thread's share per take: few enough takes that the shares' words cost
    // nothing beside the items, small enough that a preempted thread's range is soon made up.
    constexpr uint64_t kRangesPerThread = 16;

    // What a loop's functions cost per item lately, by function: a loop gets as many jobs as
    // its items are worth at that cost (GetForEachRangeJobs). A function's first loop, and any
    // beyond the table's slots, gets a job per thread.
    struct RangeLoopCost
    {
        std::atomic<const void*> function{nullptr};
        std::atomic<uint64_t> picosecondsPerItem{0};
    };
    constexpr uint32_t kRangeLoopCostSlots = 64;
    constexpr uint32_t kRangeLoopCostProbes = 8;
    RangeLoopCost s_RangeLoopCosts[kRangeLoopCostSlots];

    // The function's slot, taken when it has none; null when the probed slots hold others.
    RangeLoopCost* RangeLoopCostOf(const void* function)
    {
        const uint64_t hash = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(function)) >> 4) * 0x9E3779B97F4A7C15ull;
        for (uint32_t probe = 0; probe < kRangeLoopCostProbes; ++probe)
        {
            RangeLoopCost& slot = s_RangeLoopCosts[((hash >> 58) + probe) % kRangeLoopCostSlots];
            const void* seen = slot.function.load(std::memory_order_acquire);
            if (seen == nullptr && slot.function.compare_exchange_strong(seen, function, std::memory_order_acq_rel))
                return &slot;
            if (seen == function)
                return &slot;
        }
        return nullptr;
    }

    // One job's share of the ranges, [first, end) packed in one word (range indexes fit in 32
    // bits: there are no more ranges than items). Its owner takes them one at a time from the
    // front; a job with nothing left splits another's share and takes the back half as its
    // own, which others may split in turn. Its own line: while every job keeps to its own
    // share, no take waits for a line another thread wrote.
    struct alignas(64) RangeShare
    {
        std::atomic<uint64_t> span{0};
    };

    uint64_t Span(uint64_t first, uint64_t end) { return first | (end << 32); }
    uint64_t SpanFirst(uint64_t span) { return span & 0xFFFFFFFFu; }
    uint64_t SpanEnd(uint64_t span) { return span >> 32; }

    struct RangeLoop
    {
        JobRangeFunc* function;
        // Set for the per-index form: called for each item of a range in place of function.
        JobForEachFunc* each;
        void* userData;
        JobFunc* completion;
        uint64_t count;
        uint64_t rangeSize;
        uint32_t shareCount;
        RangeShare* shares;
        // Where the loop's cost per item goes when it is done (may be null), and the clock
        // ticks its jobs spent, added up as each ends.
        RangeLoopCost* cost;
        std::atomic<uint64_t> ticks{0};
    };

    // Runs range after range from the front of share until it is empty. A range leaves a
    // share only by a compare-and-swap of its word, so each runs once; the word is all there
    // is to the share, so a swap that succeeds is right whatever happened in between.
    void RunShare(const RangeLoop& loop, RangeShare& share)
    {
        uint64_t span = share.span.load(std::memory_order_acquire);
        while (SpanFirst(span) < SpanEnd(span))
        {
            const uint64_t range = SpanFirst(span);
            if (!share.span.compare_exchange_weak(span, Span(range + 1, SpanEnd(span)), std::memory_order_acquire))
                continue;
            const uint64_t begin = range * loop.rangeSize;
            const uint64_t end = std::min(begin + loop.rangeSize, loop.count);
            if (loop.each != nullptr)
            {
                for (uint64_t item = begin; item < end; ++item)
                    loop.each(loop.userData, static_cast<unsigned>(item));
            }
            else
            {
                loop.function(loop.userData, static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
            }
            span = share.span.load(std::memory_order_acquire);
        }
    }

    // Takes the back half of victim's ranges (all of a last one) into own, which is empty and
    // which nobody else takes from while it is; false when victim has nothing left.
    bool StealHalf(RangeShare& victim, RangeShare& own)
    {
        uint64_t span = victim.span.load(std::memory_order_acquire);
        while (SpanFirst(span) < SpanEnd(span))
        {
            const uint64_t middle = SpanFirst(span) + (SpanEnd(span) - SpanFirst(span)) / 2;
            if (victim.span.compare_exchange_weak(span, Span(SpanFirst(span), middle), std::memory_order_acq_rel))
            {
                own.span.store(Span(middle, SpanEnd(span)), std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    // Job index runs its own share, then splits the others', from the next one on, until every
    // share is empty: a share whose job is preempted (or not yet started) is taken apart by the
    // rest, half by half.
    void RunRanges(void* data, unsigned index)
    {
        RangeLoop& loop = *static_cast<RangeLoop*>(data);
        RangeShare& own = loop.shares[index];
        const uint64_t start = loop.cost != nullptr ? GetTimeSinceStartupTicks() : 0;
        for (;;)
        {
            RunShare(loop, own);
            bool stole = false;
            for (uint32_t i = 1; i < loop.shareCount && !stole; ++i)
                stole = StealHalf(loop.shares[(index + i) % loop.shareCount], own);
            if (!stole)
                break;
        }
        if (loop.cost != nullptr)
            loop.ticks.fetch_add(GetTimeSinceStartupTicks() - start, std::memory_order_relaxed);
    }

    void FinishRanges(void* data)
    {
        RangeLoop* loop = static_cast<RangeLoop*>(data);
        JobFunc* const completion = loop->completion;
        void* const userData = loop->userData;
        if (loop->cost != nullptr)
        {
            // The jobs' counts are all in: each added its ticks before counting the group down.
            // A quarter of the new cost with three of the old, so a frame that stalls once
            // does not spread the next loops over every thread.
            const uint64_t measured = std::max<uint64_t>(TicksToNanoseconds(loop->ticks.load(std::memory_order_relaxed)) * 1000 / loop->count, 1);
            const uint64_t previous = loop->cost->picosecondsPerItem.load(std::memory_order_relaxed);
            loop->cost->picosecondsPerItem.store(previous == 0 ? measured : (previous * 3 + measured) / 4, std::memory_order_relaxed);
        }
        TRELM_FREE(kMemTempJobAlloc, loop);
        if (completion != nullptr)
            completion(userData);
    }
}

int GetForEachRangeJobs(int count, uint64_t ranges, int threads, uint64_t picosecondsPerItem)
{
    const uint64_t perThread = std::min<uint64_t>(ranges, static_cast<uint64_t>(std::max(threads, 1)));
    if (picosecondsPerItem == 0 || count <= 0)
        return static_cast<int>(perThread);
    // Rounded up, and never one alone: the thread that waits takes a job itself, and a loop of
    // one job waits whole for a thread that is preempted in it.
    const uint64_t work = static_cast<uint64_t>(count) * picosecondsPerItem / 1000;
    const uint64_t worth = std::max<uint64_t>((work + kForEachRangeWorkPerJobNs - 1) / kForEachRangeWorkPerJobNs, 2);
    return static_cast<int>(std::min(perThread, worth));
}

uint32_t GetForEachRangeSize(int count, int minimumRangeSize, int threads)
{
    if (count <= 0)
        return 0;
    const uint64_t share = static_cast<uint64_t>(std::max(threads, 1)) * kRangesPerThread;
    const uint64_t size = (static_cast<uint64_t>(count) + share - 1) / share;
    return static_cast<uint32_t>(std::max<uint64_t>(size, static_cast<uint64_t>(std::max(minimumRangeSize, 1))));
}

namespace
{
    // The loop's record and shares for count > 0 items; jobs gets the number of jobs to run
    // RunRanges with (index j runs share j first).
    RangeLoop* MakeRangeLoop(JobQueue& queue, JobRangeFunc* function, JobForEachFunc* each, void* userData, int count, int minimumRangeSize, JobFunc* completion, int& jobs)
    {
        const int threads = queue.GetWorkerCount() + 1;
        const uint64_t rangeSize = GetForEachRangeSize(count, minimumRangeSize, threads);
        const uint64_t ranges = (static_cast<uint64_t>(count) + rangeSize - 1) / rangeSize;
        RangeLoopCost* cost = threads > 1 ? RangeLoopCostOf(each != nullptr ? reinterpret_cast<const void*>(each) : reinterpret_cast<const void*>(function)) : nullptr;
        jobs = GetForEachRangeJobs(count, ranges, threads, cost != nullptr ? cost->picosecondsPerItem.load(std::memory_order_relaxed) : 0);

        // The record and its shares in one block: the shares start on the line after the record.
        const size_t sharesOffset = (sizeof(RangeLoop) + alignof(RangeShare) - 1) / alignof(RangeShare) * alignof(RangeShare);
        char* block = static_cast<char*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sharesOffset + sizeof(RangeShare) * static_cast<size_t>(jobs), alignof(RangeShare)));
        RangeLoop* loop = new (block) RangeLoop();
        loop->function = function;
        loop->each = each;
        loop->userData = userData;
        loop->completion = completion;
        loop->count = static_cast<uint64_t>(count);
        loop->rangeSize = rangeSize;
        loop->shareCount = static_cast<uint32_t>(jobs);
        loop->shares = reinterpret_cast<RangeShare*>(block + sharesOffset);
        loop->cost = cost;
        // Consecutive ranges per share, so that every range but the loop's last is whole.
        for (int j = 0; j < jobs; ++j)
        {
            RangeShare* share = new (&loop->shares[j]) RangeShare();
            share->span.store(Span(ranges * static_cast<uint64_t>(j) / static_cast<uint64_t>(jobs), ranges * static_cast<uint64_t>(j + 1) / static_cast<uint64_t>(jobs)), std::memory_order_relaxed);
        }
        return loop;
    }
}

// The loop's record goes with the group's completion, which runs even without a user one.
JobFence ScheduleForEachRange(JobQueue& queue, JobRangeFunc* function, void* userData, int count, int minimumRangeSize, JobFunc* completion, const JobFence& dependency, JobQueue::ScheduleMode mode)
{
    if (count <= 0)
        return JobFence();
    int jobs = 0;
    RangeLoop* loop = MakeRangeLoop(queue, function, nullptr, userData, count, minimumRangeSize, completion, jobs);
    return queue.ScheduleForEachGroup(&RunRanges, loop, jobs, &FinishRanges, dependency, mode);
}

JobFence ScheduleForEachIndex(JobQueue& queue, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, JobQueue::ScheduleMode mode)
{
    JobGroup* group = CreateForEachIndexGroup(queue, function, userData, count, completion, dependency);
    return group != nullptr ? queue.ScheduleGroupInternal(group, mode) : JobFence();
}

JobGroup* CreateForEachIndexGroup(JobQueue& queue, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency)
{
    if (count <= 0)
        return nullptr;
    int jobs = 0;
    RangeLoop* loop = MakeRangeLoop(queue, nullptr, function, userData, count, 1, completion, jobs);
    return queue.CreateForEachJobGroup(&RunRanges, loop, jobs, &FinishRanges, dependency);
}
