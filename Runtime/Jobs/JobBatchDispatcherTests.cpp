#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct IndexCounter
    {
        std::atomic<int> value{0};
        static void Add(void* counter) { static_cast<IndexCounter*>(counter)->value.fetch_add(1); }
        static void AddIndexed(void* counter, unsigned) { static_cast<IndexCounter*>(counter)->value.fetch_add(1); }
    };
}

// With every worker held, whatever is visible to the workers is visible to the main thread's
// ExecuteOneQueuedJob too: it must find nothing before the kick.
TEST(JobBatchDispatcherTests, HeldGroupsStayInvisibleUntilTheKick)
{
    JobGate gate;
    const int workers = GetJobQueueThreadCount();
    std::vector<JobFence> holders = HoldEveryWorker(gate);
    ASSERT_TRUE(gate.WaitForHeld(workers));
    // Earlier tests may have left a group queued: a kicked group with nothing left to run wakes
    // no worker, and on a busy machine none came by to dequeue it. It is not this test's.
    while (ExecuteOneQueuedJob())
    {
    }

    IndexCounter counter;
    JobBatchDispatcher dispatcher(0, -1);
    JobFence a, b;
    dispatcher.ScheduleJob(a, &IndexCounter::Add, &counter);
    dispatcher.ScheduleJob(b, &IndexCounter::Add, &counter, a);
    EXPECT_EQ(2, dispatcher.GetJobsInBatch());
    EXPECT_FALSE(ExecuteOneQueuedJob()) << "no worker may see a held group";
    EXPECT_EQ(0, counter.value.load());
    dispatcher.KickJobs();
    EXPECT_EQ(0, dispatcher.GetJobsInBatch());
    EXPECT_TRUE(ExecuteOneQueuedJob());
    SyncFence(b);
    SyncFence(a);
    EXPECT_EQ(2, counter.value.load());
    gate.Open();
    SyncFences(holders.data(), workers);
}

TEST(JobBatchDispatcherTests, KicksAsSoonAsTheBatchReachesItsMaximum)
{
    IndexCounter counter;
    JobBatchDispatcher dispatcher(0, 4);
    JobFence single;
    dispatcher.ScheduleJob(single, &IndexCounter::Add, &counter);
    EXPECT_EQ(1, dispatcher.GetJobsInBatch());
    JobFence forEach;
    dispatcher.ScheduleJobForEach(forEach, &IndexCounter::AddIndexed, &counter, 10, nullptr);
    EXPECT_EQ(0, dispatcher.GetJobsInBatch()) << "11 jobs passed the maximum of 4";
    SyncFence(forEach);
    SyncFence(single);
    EXPECT_EQ(11, counter.value.load());

    JobBatchDispatcher byWorkers(0, -2);
    EXPECT_EQ(GetJobQueueThreadCount(), byWorkers.GetMaximumJobs());
}

TEST(JobBatchDispatcherTests, WaitingOnAHeldGroupRunsIt)
{
    IndexCounter counter;
    JobBatchDispatcher dispatcher;
    JobFence fence;
    dispatcher.ScheduleJob(fence, &IndexCounter::Add, &counter);
    const JobFence kept = fence;
    SyncFence(fence);
    EXPECT_EQ(1, counter.value.load());
    EXPECT_TRUE(IsFenceDone(kept));
    // The kick still hands the (finished) group over, and its holder recycles it.
    dispatcher.KickJobs();
}

TEST(JobBatchDispatcherTests, CombineFences)
{
    JobBatchDispatcher dispatcher;
    JobFence out;
    dispatcher.CombineFences(out, nullptr, 0, kMemTempJobAlloc);
    EXPECT_TRUE(out.IsNull());

    IndexCounter counter;
    JobGate gate;
    JobFence fences[3];
    dispatcher.ScheduleJob(fences[0], &JobGate::Hold, &gate);
    dispatcher.ScheduleJob(fences[1], &IndexCounter::Add, &counter);
    fences[2] = fences[0];
    dispatcher.CombineFences(out, fences, 1, kMemTempJobAlloc);
    EXPECT_EQ(fences[0], out);
    JobFence same[2] = {fences[0], fences[0]};
    dispatcher.CombineFences(out, same, 2, kMemTempJobAlloc);
    EXPECT_EQ(fences[0], out);

    dispatcher.CombineFences(out, fences, 3, kMemTempJobAlloc);
    EXPECT_EQ(0, dispatcher.GetJobsInBatch()) << "combining kicks the batch";
    ASSERT_TRUE(gate.WaitForHeld(1));
    EXPECT_FALSE(IsFenceDone(out));
    gate.Open();
    SyncFence(out);
    EXPECT_TRUE(IsFenceDone(fences[0]));
    EXPECT_TRUE(IsFenceDone(fences[1]));
}

TEST(JobBatchDispatcherTests, DestructorKicksWhatIsLeft)
{
    IndexCounter counter;
    JobFence fence;
    {
        JobBatchDispatcher dispatcher;
        dispatcher.ScheduleJobForEach(fence, &IndexCounter::AddIndexed, &counter, 3, nullptr);
    }
    SyncFence(fence);
    EXPECT_EQ(3, counter.value.load());
}

// A for-each runs in ranges: a group of no more jobs than threads, not a job per index, and
// still every index once (each index's own slot counted).
TEST(JobBatchDispatcherTests, ForEachRunsInRangesOnNoMoreJobsThanThreads)
{
    constexpr int kIndexes = 1000;
    struct Slots
    {
        std::atomic<int> hits[kIndexes] = {};
        static void Hit(void* data, unsigned index) { static_cast<Slots*>(data)->hits[index].fetch_add(1); }
    };
    Slots slots;
    JobFence fence;
    JobBatchDispatcher dispatcher;
    dispatcher.ScheduleJobForEach(fence, &Slots::Hit, &slots, kIndexes, nullptr);
    // Jobs, plus one for the loop's completion, while the group is held unkicked.
    const uint32_t jobs = (fence.group->remaining.load() & ~kJobGroupHeld) - 1;
    EXPECT_GE(jobs, 1u);
    EXPECT_LE(jobs, static_cast<uint32_t>(GetJobQueueThreadCount() + 1));
    dispatcher.KickJobs();
    SyncFence(fence);
    for (int i = 0; i < kIndexes; ++i)
        ASSERT_EQ(1, slots.hits[i].load()) << "index " << i;
}
