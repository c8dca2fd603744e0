#include "Runtime/Jobs/JobForEachRange.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobsTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    struct Items
    {
        explicit Items(int count) : hits(static_cast<size_t>(count)) {}
        // Plain counts: ranges never overlap, so under ThreadSanitizer an item that two ranges
        // held would show as a race.
        std::vector<int> hits;
        std::atomic<int> calls{0};
        std::atomic<int> shortRanges{0};
        std::atomic<int> completions{0};
        std::atomic<int> seenAtCompletion{-1};
        uint32_t minimum = 1;

        static void Touch(void* data, uint32_t begin, uint32_t end)
        {
            Items* items = static_cast<Items*>(data);
            items->calls.fetch_add(1);
            // Only the range that ends the loop may be shorter than the minimum.
            if (end - begin < items->minimum && end != items->hits.size())
                items->shortRanges.fetch_add(1);
            for (uint32_t i = begin; i < end; ++i)
                ++items->hits[i];
        }
        static void Complete(void* data)
        {
            Items* items = static_cast<Items*>(data);
            int seen = 0;
            for (int hit : items->hits)
                seen += hit;
            items->seenAtCompletion.store(seen);
            items->completions.fetch_add(1);
        }
    };

    void Wait(JobQueue& queue, const JobFence& fence)
    {
        if (!fence.IsNull())
            queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    }
}

TEST(JobForEachRangeTests, EveryItemRunsOnceAndTheCompletionAfterAll)
{
    TestWatchdog watchdog("JobForEachRangeTests.EveryItemRunsOnceAndTheCompletionAfterAll");
    struct Case
    {
        int workers;
        int count;
        int minimum;
    };
    const Case cases[] = {
        {0, 1, 1}, {0, 1000, 1}, {1, 7, 1}, {3, 1000, 1}, {3, 1000, 64}, {3, 100003, 1}, {3, 50, 1000}, {7, 200003, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.count << " items, minimum " << c.minimum);
        JobQueue queue(c.workers, 32 * 1024, -1, 0, "Test", "Worker");
        Items items(c.count);
        items.minimum = static_cast<uint32_t>(c.minimum);
        for (JobQueue::ScheduleMode mode : {JobQueue::kScheduleQueued, JobQueue::kScheduleResolveNow})
        {
            std::fill(items.hits.begin(), items.hits.end(), 0);
            items.completions.store(0);
            Wait(queue, ScheduleForEachRange(queue, &Items::Touch, &items, c.count, c.minimum, &Items::Complete, JobFence(), mode));
            int wrong = 0;
            for (int hit : items.hits)
                wrong += hit != 1 ? 1 : 0;
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(items.completions.load(), 1);
            EXPECT_EQ(items.seenAtCompletion.load(), c.count);
            EXPECT_EQ(items.shortRanges.load(), 0);
        }
    }
}

TEST(JobForEachRangeTests, RangeSizesFollowTheThreadsAndTheMinimum)
{
    struct Case
    {
        int count;
        int minimum;
        int threads;
        uint32_t size;
    };
    const Case cases[] = {
        {0, 1, 8, 0},             // nothing to cut
        {-5, 1, 8, 0},
        {1000, 1, 8, 8},          // 1000 / 128, rounded up
        {1000000, 1, 8, 7813},
        {1000, 64, 8, 64},        // the minimum wins
        {1000, 0, 1, 63},         // a minimum below 1 counts as 1
        {100, 1, 0, 7},           // no workers: the waiting thread alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetForEachRangeSize(c.count, c.minimum, c.threads), c.size) << c.count << " items, minimum " << c.minimum << ", " << c.threads << " threads";
}

// Jobs a loop gets: one per thread and range until its function is measured, then only as
// many as its items' work is worth at their measured cost (at least two, so that the thread
// that waits can take one while another is preempted).
TEST(JobForEachRangeTests, JobsFollowTheMeasuredWork)
{
    struct Case
    {
        int count;
        uint64_t ranges;
        int threads;
        uint64_t picosecondsPerItem;
        int jobs;
    };
    const Case cases[] = {
        {10000, 112, 7, 0, 7},          // not measured yet: a job per thread
        {3, 3, 7, 0, 3},                // no more jobs than ranges
        {1000, 112, 7, 1000, 2},        // 1 us of work: two jobs
        {78, 78, 7, 1923077, 3},        // 150 us: one job per 50 us
        {10000, 112, 7, 1000000, 7},    // 10 ms: every thread
        {5, 1, 7, 1000000000, 1},       // one range: one job
        {1000, 112, 1, 1000000, 1},     // no workers: the waiting thread alone
        {100, 100, 7, 500000, 2},       // exactly one job's worth still makes two
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetForEachRangeJobs(c.count, c.ranges, c.threads, c.picosecondsPerItem), c.jobs) << c.count << " items in " << c.ranges << " ranges on " << c.threads << " threads at " << c.picosecondsPerItem << " ps an item";
}

TEST(JobForEachRangeTests, NothingIsScheduledForNoItems)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    Items items(0);
    EXPECT_TRUE(ScheduleForEachRange(queue, &Items::Touch, &items, 0, 1, &Items::Complete, JobFence(), JobQueue::kScheduleQueued).IsNull());
    EXPECT_TRUE(ScheduleForEachRange(queue, &Items::Touch, &items, -3, 1, &Items::Complete, JobFence(), JobQueue::kScheduleQueued).IsNull());
    EXPECT_EQ(items.calls.load(), 0);
    EXPECT_EQ(items.completions.load(), 0);
}

// A thread stuck inside its range (as if preempted) holds back only that range: the other
// thread takes every other range meanwhile.
TEST(JobForEachRangeTests, AStuckThreadHoldsBackOnlyItsOwnRange)
{
    TestWatchdog watchdog("JobForEachRangeTests.AStuckThreadHoldsBackOnlyItsOwnRange");
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    constexpr int kCount = 4096;
    struct Loop
    {
        std::atomic<int> done{0};
        std::atomic<bool> stuck{false};
        std::atomic<int> doneWhileStuck{-1};
        uint32_t stuckRange = 0;
        static void Run(void* data, uint32_t begin, uint32_t end)
        {
            Loop* loop = static_cast<Loop*>(data);
            bool expected = false;
            if (loop->stuck.compare_exchange_strong(expected, true))
            {
                loop->stuckRange = end - begin;
                // Until every other item is done (at most 10 s, so a fault fails, not hangs).
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (loop->done.load() < kCount - static_cast<int>(end - begin) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                loop->doneWhileStuck.store(loop->done.load());
            }
            loop->done.fetch_add(static_cast<int>(end - begin));
        }
    } loop;
    Wait(queue, ScheduleForEachRange(queue, &Loop::Run, &loop, kCount, 1, nullptr, JobFence(), JobQueue::kScheduleQueued));
    EXPECT_EQ(loop.done.load(), kCount);
    EXPECT_LE(loop.stuckRange, static_cast<uint32_t>(kCount / 16));
    EXPECT_EQ(loop.doneWhileStuck.load(), kCount - static_cast<int>(loop.stuckRange));
}

TEST(JobForEachRangeTests, RangesWaitForTheirDependency)
{
    TestWatchdog watchdog("JobForEachRangeTests.RangesWaitForTheirDependency");
    JobQueue queue(2, 32 * 1024, -1, 0, "Test", "Worker");
    const JobFence manual = queue.CreateManualJobFence();
    Items items(500);
    const JobFence fence = ScheduleForEachRange(queue, &Items::Touch, &items, 500, 1, &Items::Complete, manual, JobQueue::kScheduleQueued);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(items.calls.load(), 0);
    EXPECT_FALSE(queue.HasJobGroupCompleted(fence.group, fence.version));
    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    Wait(queue, fence);
    EXPECT_EQ(items.seenAtCompletion.load(), 500);
}

TEST(JobForEachRangeTests, TheGlobalQueueRunsRangeLoopsThroughTheJobApi)
{
    TestWatchdog watchdog("JobForEachRangeTests.TheGlobalQueueRunsRangeLoopsThroughTheJobApi");
    Items items(10000);
    JobFence fence;
    ScheduleJobForEachRange(fence, &Items::Touch, &items, 10000, 16, &Items::Complete);
    SyncFence(fence);
    EXPECT_TRUE(fence.IsNull());
    EXPECT_EQ(items.completions.load(), 1);
    EXPECT_EQ(items.seenAtCompletion.load(), 10000);
}

namespace
{
    struct Indexes
    {
        explicit Indexes(int count) : hits(static_cast<size_t>(count)) {}
        std::vector<int> hits;
        std::atomic<int> completions{0};
        std::atomic<int> seenAtCompletion{-1};

        static void Touch(void* data, unsigned index) { ++static_cast<Indexes*>(data)->hits[index]; }
        static void Complete(void* data)
        {
            Indexes* indexes = static_cast<Indexes*>(data);
            int seen = 0;
            for (int hit : indexes->hits)
                seen += hit;
            indexes->seenAtCompletion.store(seen);
            indexes->completions.fetch_add(1);
        }
    };
}

// The per-index form runs on the range loop: each index once, the completion after all, in
// both schedule modes; no indexes schedule nothing; the job API's ScheduleJobForEach is it.
TEST(JobForEachRangeTests, ThePerIndexFormRunsEachIndexOnceThenTheCompletion)
{
    TestWatchdog watchdog("JobForEachRangeTests.ThePerIndexFormRunsEachIndexOnceThenTheCompletion");
    const int workerCounts[] = { 0, 1, 3 };
    const int counts[] = { 1, 5, 1000, 100003 };
    for (int workers : workerCounts)
    {
        JobQueue queue(workers, 32 * 1024, -1, 0, "Test", "Worker");
        for (int count : counts)
            for (JobQueue::ScheduleMode mode : { JobQueue::kScheduleQueued, JobQueue::kScheduleResolveNow })
            {
                SCOPED_TRACE(testing::Message() << workers << " workers, " << count << " indexes, mode " << int(mode));
                Indexes indexes(count);
                Wait(queue, ScheduleForEachIndex(queue, &Indexes::Touch, &indexes, count, &Indexes::Complete, JobFence(), mode));
                EXPECT_EQ(std::count(indexes.hits.begin(), indexes.hits.end(), 1), count);
                EXPECT_EQ(indexes.completions.load(), 1);
                EXPECT_EQ(indexes.seenAtCompletion.load(), count);
            }
        Indexes none(0);
        EXPECT_TRUE(ScheduleForEachIndex(queue, &Indexes::Touch, &none, 0, &Indexes::Complete, JobFence(), JobQueue::kScheduleQueued).IsNull());
        EXPECT_EQ(none.completions.load(), 0);
    }
    Indexes indexes(5000);
    JobFence global;
    ScheduleJobForEach(global, &Indexes::Touch, &indexes, 5000, &Indexes::Complete);
    SyncFence(global);
    EXPECT_EQ(std::count(indexes.hits.begin(), indexes.hits.end(), 1), 5000);
    EXPECT_EQ(indexes.seenAtCompletion.load(), 5000);
}
