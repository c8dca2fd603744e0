#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct Counter
    {
        std::atomic<int> value{0};
        static void Add(void* counter) { static_cast<Counter*>(counter)->value.fetch_add(1); }
    };

    struct OrderLog
    {
        std::atomic<int> next{0};
        std::atomic<int> slots[4] = {};
        struct Entry
        {
            OrderLog* log;
            int id;
        };
        static void Record(void* data)
        {
            Entry* entry = static_cast<Entry*>(data);
            entry->log->slots[entry->log->next.fetch_add(1)].store(entry->id);
        }
    };
}

TEST(JobQueueTests, WorkerCountTable)
{
    struct Case
    {
        int requested;
        int processors;
        int expected;
    };
    const Case cases[] = {
        {-1, 8, 7}, {-1, 2, 1}, {-1, 1, 1}, {-1, 0, 1}, {-1, 200, 128}, {0, 8, 1}, {5, 2, 5}, {300, 8, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeJobWorkerCount(c.requested, c.processors)) << c.requested << " of " << c.processors;
}

// B is resolved at once against A, which no worker has started (the only worker is held): the
// scheduler starts A itself, hangs B on A, and A runs before B.
TEST(JobQueueTests, DependencyOnAGroupNotYetStarted)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobGate gate;
    JobFence holder = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    OrderLog log;
    OrderLog::Entry a = {&log, 1};
    OrderLog::Entry b = {&log, 2};
    JobFence fenceA = queue.ScheduleGroup(&OrderLog::Record, &a, JobFence(), JobQueue::kScheduleQueued);
    JobFence fenceB = queue.ScheduleGroup(&OrderLog::Record, &b, fenceA, JobQueue::kScheduleResolveNow);
    EXPECT_FALSE(queue.HasJobGroupCompleted(fenceA.group, fenceA.version));

    gate.Open();
    queue.WaitForJobGroup(fenceB.group, fenceB.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(queue.HasJobGroupCompleted(fenceA.group, fenceA.version));
    EXPECT_EQ(2, log.next.load());
    EXPECT_EQ(1, log.slots[0].load());
    EXPECT_EQ(2, log.slots[1].load());
    queue.WaitForJobGroup(holder.group, holder.version, JobQueue::kWaitHelp);
}

TEST(JobQueueTests, ShutdownWhenDrainedRunsEverythingQueued)
{
    Counter counter;
    std::vector<JobFence> fences;
    {
        JobQueue queue(2, 32 * 1024, -1, 0, "Test", "Worker");
        JobFence previous;
        for (int i = 0; i < 300; ++i)
        {
            previous = queue.ScheduleGroup(&Counter::Add, &counter, i % 3 == 0 ? previous : JobFence(), JobQueue::kScheduleQueued);
            fences.push_back(previous);
        }
        queue.Shutdown(JobQueue::kQuitWhenDrained);
        EXPECT_EQ(300, counter.value.load());
        for (const JobFence& fence : fences)
            EXPECT_TRUE(queue.HasJobGroupCompleted(fence.group, fence.version));
    }
}

// Quitting now: the running job finishes, the queued ones are finished without running, so a
// waiter on them does not hang and every record returns to the pools.
TEST(JobQueueTests, ShutdownNowDropsQueuedJobs)
{
    Counter counter;
    JobGate gate;
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobFence running = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));
    std::vector<JobFence> queued;
    for (int i = 0; i < 20; ++i)
        queued.push_back(queue.ScheduleGroup(&Counter::Add, &counter, i > 0 ? queued.back() : JobFence(), JobQueue::kScheduleQueued));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.Open();
    });
    queue.Shutdown(JobQueue::kQuitNow);
    opener.join();
    EXPECT_EQ(0, counter.value.load());
    EXPECT_TRUE(queue.HasJobGroupCompleted(running.group, running.version));
    for (const JobFence& fence : queued)
        EXPECT_TRUE(queue.HasJobGroupCompleted(fence.group, fence.version));
    queue.WaitForJobGroup(queued.back().group, queued.back().version, JobQueue::kWaitBlocking);
}

TEST(JobQueueTests, BlockingWaitFromAnotherThread)
{
    JobGate gate;
    JobFence fence = GetJobQueue()->ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        GetJobQueue()->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitBlocking);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    gate.Open();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

// Fences keep 32 bits of their record's tag. A record reused 2^31 times has a tag above 2^32;
// its new fences must still wait for the work.
TEST(JobQueueTests, FencesOfARecordWithAHugeTagStillWait)
{
    JobQueue* queue = GetJobQueue();
    struct Slow
    {
        JobGate gate;
        std::atomic<bool> finished{false};
        static void Run(void* data)
        {
            Slow* slow = static_cast<Slow*>(data);
            JobGate::Hold(&slow->gate);
            slow->finished = true;
        }
    } slow;
    JobGroup* group = queue->CreateJobGroup(1, nullptr, 0);
    uint64_t tag;
    JobInfo* job = static_cast<JobInfo*>(group->list.Load(tag));
    group->list.Set(job, tag + (uint64_t(1) << 32));
    job->function.single = &Slow::Run;
    job->userData = &slow;
    const JobFence fence = queue->ScheduleGroupInternal(group, JobQueue::kScheduleQueued);
    ASSERT_TRUE(slow.gate.WaitForHeld(1));
    EXPECT_FALSE(queue->HasJobGroupCompleted(fence.group, fence.version));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slow.gate.Open();
    });
    queue->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(slow.finished.load());
    EXPECT_TRUE(queue->HasJobGroupCompleted(fence.group, fence.version));
    opener.join();
}
