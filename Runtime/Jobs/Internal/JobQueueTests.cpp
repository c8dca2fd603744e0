#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobsTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
    struct Counter
    {
        std::atomic<int> value{0};
        static void Add(void* counter) { static_cast<Counter*>(counter)->value.fetch_add(1); }
        static void AddIndexed(void* counter, unsigned) { Add(counter); }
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

    // Opens the gate once the queue's shut-down has begun, not after a guess at how long the
    // caller takes to get there: a worker that finished its job before would go on running.
    std::thread OpenOnceQuitting(const JobQueue& queue, JobGate& gate)
    {
        return std::thread([&queue, &gate] {
            while (!queue.IsQuitting())
                std::this_thread::yield();
            gate.Open();
        });
    }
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
namespace
{
    bool IsUnstarted(const JobFence& fence) { return static_cast<uint32_t>(fence.group->list.LoadTag()) == static_cast<uint32_t>(fence.version) - 2; }
    bool IsStarted(const JobFence& fence) { return static_cast<uint32_t>(fence.group->list.LoadTag()) == static_cast<uint32_t>(fence.version) - 1; }

    // As a batch dispatcher hands over a group: held, and pending until someone resolves it.
    JobFence KickUnstarted(JobQueue& queue, JobGroup* group)
    {
        group->node->SetNext(nullptr);
        group->remaining.fetch_or(kJobGroupHeld);
        const JobFence fence = {group, static_cast<int32_t>(group->list.LoadTag() + 2)};
        queue.Kick(group, group);
        return fence;
    }
}

// A queued group whose dependency is met or running is started as it is scheduled (ready, or
// hung on the running group), with no pending entry for a worker to resolve first; only one
// whose dependency nobody started yet waits to be resolved. No workers: nothing runs before
// the wait.
TEST(JobQueueTests, AQueuedGroupIsStartedAtOnceUnlessItsDependencyIsUnstarted)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    Counter counter;
    const JobFence independent = queue.ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
    EXPECT_TRUE(IsStarted(independent)) << "no dependency: " << DescribeFence(independent);
    const JobFence onRunning = queue.ScheduleGroup(&Counter::Add, &counter, independent, JobQueue::kScheduleQueued);
    EXPECT_TRUE(IsStarted(onRunning)) << "on a started group: " << DescribeFence(onRunning);
    const JobFence manual = queue.CreateManualJobFence();
    const JobFence onManual = queue.ScheduleGroup(&Counter::Add, &counter, manual, JobQueue::kScheduleQueued);
    EXPECT_TRUE(IsStarted(onManual)) << "on a manual fence: " << DescribeFence(onManual);

    const JobFence unstarted = KickUnstarted(queue, queue.CreateSingleJobGroup(&Counter::Add, &counter, JobFence()));
    const JobFence onUnstarted = queue.ScheduleGroup(&Counter::Add, &counter, unstarted, JobQueue::kScheduleQueued);
    EXPECT_TRUE(IsUnstarted(onUnstarted)) << "on a group nobody started: " << DescribeFence(onUnstarted);
    EXPECT_EQ(0, counter.value.load());

    queue.WaitForJobGroup(onRunning.group, onRunning.version, JobQueue::kWaitHelp);
    queue.WaitForJobGroup(onUnstarted.group, onUnstarted.version, JobQueue::kWaitHelp);
    EXPECT_EQ(4, counter.value.load());
    EXPECT_FALSE(queue.HasJobGroupCompleted(onManual.group, onManual.version));
    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    queue.WaitForJobGroup(onManual.group, onManual.version, JobQueue::kWaitHelp);
    EXPECT_EQ(5, counter.value.load());
}

TEST(JobQueueTests, DependencyOnAGroupNotYetStarted)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobGate gate;
    JobFence holder = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    OrderLog log;
    OrderLog::Entry a = {&log, 1};
    OrderLog::Entry b = {&log, 2};
    // Handed over as a batch is: pending, not started (a queued group with nothing to wait
    // for would be started at once).
    JobFence fenceA = KickUnstarted(queue, queue.CreateSingleJobGroup(&OrderLog::Record, &a, JobFence()));
    ASSERT_TRUE(IsUnstarted(fenceA));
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

// A waiter that helps while the only worker is busy resolves the pending groups itself, and
// still runs nothing before its dependency is done: a group behind a manual fence is hung on
// the fence, not run; a group behind one not yet started runs after it.
TEST(JobQueueTests, AHelpingWaiterNeverRunsAJobBeforeItsDependency)
{
    TestWatchdog hang("JobQueueTests.AHelpingWaiterNeverRunsAJobBeforeItsDependency");
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobGate gate;
    const JobFence holder = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    JobFence manual = queue.CreateManualJobFence();
    Counter counter;
    const JobFence behindManual = queue.ScheduleGroup(&Counter::Add, &counter, manual, JobQueue::kScheduleQueued);
    OrderLog log;
    OrderLog::Entry first = {&log, 1};
    OrderLog::Entry second = {&log, 2};
    const JobFence firstFence = queue.ScheduleGroup(&OrderLog::Record, &first, JobFence(), JobQueue::kScheduleQueued);
    queue.ScheduleGroup(&OrderLog::Record, &second, firstFence, JobQueue::kScheduleQueued);

    // The worker stays held until the waiter has resolved all three.
    const auto started = [](const JobFence& fence) { return static_cast<uint32_t>(fence.group->list.LoadTag()) == static_cast<uint32_t>(fence.version) - 1; };
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while ((log.next.load() < 2 || !started(behindManual)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gate.Open();
    });
    queue.WaitForJobGroup(holder.group, holder.version, JobQueue::kWaitHelp);
    opener.join();

    EXPECT_TRUE(started(behindManual)) << "resolved by the waiter: " << DescribeFence(behindManual);
    EXPECT_EQ(0, counter.value.load()) << "ran before its manual fence was completed";
    ASSERT_EQ(2, log.next.load()) << "the waiter resolved the pending groups";
    EXPECT_EQ(1, log.slots[0].load());
    EXPECT_EQ(2, log.slots[1].load()) << "ran after its dependency";

    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    queue.WaitForJobGroup(behindManual.group, behindManual.version, JobQueue::kWaitHelp);
    EXPECT_EQ(1, counter.value.load());
}

// Groups that their waiter starts (here all of them: there are no workers) leave their pending
// entries behind, which only say the group is done with. Round after round, those must not
// pile up: an entry still queued holds its record, which cannot come back until it is dropped.
// (Counting the records used instead depends on how many the shared pool holds from earlier
// tests: a thread's stock takes the pool's whole chain before it reuses its own.)
TEST(JobQueueTests, GroupsStartedByTheirWaitersLeaveNoPileOfRecords)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    constexpr int kGroups = 500;
    constexpr int kRounds = 100;
    Counter counter;
    std::vector<JobFence> fences(kGroups);
    std::set<const JobGroup*> records;
    size_t mostHeld = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        for (JobFence& fence : fences)
        {
            fence = queue.ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
            records.insert(fence.group);
        }
        const JobFence all = queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kGroups);
        queue.WaitForJobGroup(all.group, all.version, JobQueue::kWaitHelp);
        ASSERT_TRUE(queue.HasJobGroupCompleted(all.group, all.version));
        size_t held = 0;
        for (const JobGroup* record : records)
            held += (record->remaining.load() & kJobGroupHeld) != 0 ? 1 : 0;
        mostHeld = std::max(mostHeld, held);
    }
    EXPECT_EQ(kGroups * kRounds, counter.value.load());
    // At most a round's own groups and the previous round's not dropped yet.
    EXPECT_LT(mostHeld, static_cast<size_t>(2 * kGroups));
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

// Quitting now: the running job finishes and the workers leave; what is still queued is not
// reported done, and runs on the thread that waits for it.
TEST(JobQueueTests, ShutdownNowLeavesQueuedJobsToTheirWaiters)
{
    TestWatchdog hang("JobQueueTests.ShutdownNowLeavesQueuedJobsToTheirWaiters");
    Counter counter;
    JobGate gate;
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobFence running = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));
    std::vector<JobFence> queued;
    for (int i = 0; i < 20; ++i)
        queued.push_back(queue.ScheduleGroup(&Counter::Add, &counter, i > 0 ? queued.back() : JobFence(), JobQueue::kScheduleQueued));

    // The worker is inside the held job: quitting must wait for it, so open from elsewhere.
    std::thread opener = OpenOnceQuitting(queue, gate);
    queue.Shutdown(JobQueue::kQuitNow);
    opener.join();
    EXPECT_TRUE(queue.HasJobGroupCompleted(running.group, running.version));
    EXPECT_EQ(0, counter.value.load());
    for (const JobFence& fence : queued)
        EXPECT_FALSE(queue.HasJobGroupCompleted(fence.group, fence.version));

    JobWatchdog watchdog([&] { return "queued chain after quitting: " + DescribeFence(queued.back()); }, [&] { return queue.ExecuteOneJob(); });
    queue.WaitForJobGroup(queued.back().group, queued.back().version, JobQueue::kWaitBlocking);
    EXPECT_EQ(20, counter.value.load());
    for (const JobFence& fence : queued)
        EXPECT_TRUE(queue.HasJobGroupCompleted(fence.group, fence.version));
}

// The worker's last job releases a dependent to the worker's own slot, to run next; quitting now
// makes it leave first: the dependent must go back to the queue, neither run nor lost.
TEST(JobQueueTests, ShutdownNowGivesBackTheJobAWorkerKeptForItself)
{
    TestWatchdog hang("JobQueueTests.ShutdownNowGivesBackTheJobAWorkerKeptForItself");
    Counter counter;
    JobGate gate;
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    const JobFence held = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));
    const JobFence dependent = queue.ScheduleGroup(&Counter::Add, &counter, held, JobQueue::kScheduleResolveNow);
    std::thread opener = OpenOnceQuitting(queue, gate);
    queue.Shutdown(JobQueue::kQuitNow);
    opener.join();
    EXPECT_TRUE(queue.HasJobGroupCompleted(held.group, held.version));
    EXPECT_EQ(0, counter.value.load());
    EXPECT_FALSE(queue.HasJobGroupCompleted(dependent.group, dependent.version));

    JobWatchdog watchdog([&] { return "kept dependent after quitting: " + DescribeFence(dependent); }, [&] { return queue.ExecuteOneJob(); });
    queue.WaitForJobGroup(dependent.group, dependent.version, JobQueue::kWaitHelp);
    EXPECT_EQ(1, counter.value.load());
}

// Combining fences that are all done already: all jobs but one are counted off at once, and the
// one left still runs on a worker, so the completion runs once and never inside the call.
TEST(JobQueueTests, CombiningFencesThatAreDoneLeavesTheCompletionToAWorker)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    Counter done;
    JobFence fences[4];
    for (JobFence& fence : fences)
    {
        fence = queue.ScheduleGroup(&Counter::Add, &done, JobFence(), JobQueue::kScheduleQueued);
        queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    }
    fences[3] = queue.GetDefaultFence();
    JobGate gate;
    const JobFence held = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    Counter completions;
    const JobFence combined = queue.ScheduleDependencies(&Counter::Add, &completions, fences, 4);
    EXPECT_EQ(0, completions.value.load());
    EXPECT_FALSE(queue.HasJobGroupCompleted(combined.group, combined.version));
    gate.Open();
    JobWatchdog watchdog([&] { return "combined done fences: " + DescribeFence(combined); }, [&] { return queue.ExecuteOneJob(); });
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitBlocking);
    queue.WaitForJobGroup(held.group, held.version, JobQueue::kWaitBlocking);
    EXPECT_EQ(1, completions.value.load());
    EXPECT_EQ(4, done.value.load());
}

// Fences done, running and not started in one combination: a job is made only for each fence
// still to finish, the done ones are counted off but for one job left to the threads, and the
// group completes once, after the last fence.
TEST(JobQueueTests, CombiningMixedFencesWaitsForEachUnfinishedOne)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    Counter done;
    const JobFence finished = queue.ScheduleGroup(&Counter::Add, &done, JobFence(), JobQueue::kScheduleQueued);
    queue.WaitForJobGroup(finished.group, finished.version, JobQueue::kWaitHelp);
    JobFence manual = queue.CreateManualJobFence();
    const JobFence notStarted = queue.ScheduleGroup(&Counter::Add, &done, JobFence(), JobQueue::kScheduleQueued);
    const JobFence fences[] = {finished, manual, queue.GetDefaultFence(), notStarted, JobFence()};

    Counter completions;
    const JobFence combined = queue.ScheduleDependencies(&Counter::Add, &completions, fences, 5);
    while (queue.ExecuteOneJob())
    {
    }
    EXPECT_EQ(2, done.value.load());
    EXPECT_EQ(0, completions.value.load());
    EXPECT_FALSE(queue.HasJobGroupCompleted(combined.group, combined.version));

    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(queue.HasJobGroupCompleted(combined.group, combined.version));
    EXPECT_EQ(1, completions.value.load());
    EXPECT_FALSE(queue.ExecuteOneJob());
}

// Groups nobody started yet are started by the combined wait over them, which runs none of
// their jobs itself, and each counts the combined group down as it completes, whatever it
// waits on or runs after its jobs: one hung on a manual fence, a for-each group with its
// completion, and one that a dependent scheduled later waits on. The combined group completes
// once, after the last of them.
TEST(JobQueueTests, CombiningGroupsNobodyStartedCountsEachDownAsItCompletes)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    Counter done;
    Counter later;
    Counter completions;
    JobFence manual = queue.CreateManualJobFence();
    const JobFence fences[] = {
        queue.ScheduleGroup(&Counter::Add, &done, manual, JobQueue::kScheduleQueued),
        queue.ScheduleForEachGroup(&Counter::AddIndexed, &done, 3, &Counter::Add, JobFence(), JobQueue::kScheduleQueued),
        queue.ScheduleGroup(&Counter::Add, &done, JobFence(), JobQueue::kScheduleQueued)};
    const JobFence combined = queue.ScheduleDependencies(&Counter::Add, &completions, fences, 3);
    EXPECT_EQ(0, done.value.load());
    const JobFence after = queue.ScheduleGroup(&Counter::Add, &later, fences[2], JobQueue::kScheduleResolveNow);
    while (queue.ExecuteOneJob())
    {
    }
    EXPECT_EQ(5, done.value.load()) << "the for-each jobs, their completion and the single job";
    EXPECT_TRUE(queue.HasJobGroupCompleted(after.group, after.version));
    EXPECT_EQ(1, later.value.load());
    EXPECT_FALSE(queue.HasJobGroupCompleted(fences[0].group, fences[0].version));
    EXPECT_FALSE(queue.HasJobGroupCompleted(combined.group, combined.version));
    EXPECT_EQ(0, completions.value.load());

    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    JobWatchdog watchdog([&] { return "combined over groups it started: " + DescribeFence(combined); });
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(queue.HasJobGroupCompleted(fences[0].group, fences[0].version));
    EXPECT_EQ(6, done.value.load());
    EXPECT_EQ(1, completions.value.load());
    EXPECT_FALSE(queue.ExecuteOneJob());
}

// A combining group's jobs do nothing but count it down: the job that finishes its last fence
// counts it down at once, nested combinations too, so it completes (and its completion runs)
// with no further job taken. A manual fence's completion releases combining jobs to the
// threads instead: no group finishes inside that call.
TEST(JobQueueTests, TheJobThatFinishesTheLastFenceCompletesTheCombinedGroups)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    Counter done;
    Counter completions;
    JobFence first = queue.ScheduleGroup(&Counter::Add, &done, JobFence(), JobQueue::kScheduleQueued);
    const JobFence combined = queue.ScheduleDependencies(&Counter::Add, &completions, &first, 1);
    const JobFence outer = queue.ScheduleDependencies(&Counter::Add, &completions, &combined, 1);
    ASSERT_TRUE(queue.ExecuteOneJob());
    EXPECT_EQ(1, done.value.load());
    EXPECT_TRUE(queue.HasJobGroupCompleted(combined.group, combined.version));
    EXPECT_TRUE(queue.HasJobGroupCompleted(outer.group, outer.version));
    EXPECT_EQ(2, completions.value.load());

    JobFence manual = queue.CreateManualJobFence();
    const JobFence afterManual = queue.ScheduleDependencies(&Counter::Add, &completions, &manual, 1);
    ASSERT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    EXPECT_FALSE(queue.HasJobGroupCompleted(afterManual.group, afterManual.version));
    EXPECT_EQ(2, completions.value.load());
    queue.WaitForJobGroup(afterManual.group, afterManual.version, JobQueue::kWaitHelp);
    EXPECT_EQ(3, completions.value.load());
}

// After quitting nobody is left to run new work but the threads that wait for it, whatever
// their wait mode; and the queue's destruction runs what nobody waited for.
TEST(JobQueueTests, JobsScheduledAfterShutdownRunWhereTheyAreAwaited)
{
    struct Tally
    {
        std::atomic<int> jobs{0};
        std::atomic<int> elsewhere{0};
        std::thread::id waiter = std::this_thread::get_id();
        static void Job(void* data, unsigned)
        {
            Tally* tally = static_cast<Tally*>(data);
            if (std::this_thread::get_id() != tally->waiter)
                tally->elsewhere.fetch_add(1);
            tally->jobs.fetch_add(1);
        }
    };
    for (JobQueue::QuitMode quit : {JobQueue::kQuitNow, JobQueue::kQuitWhenDrained})
    {
        for (JobQueue::WaitMode mode : {JobQueue::kWaitHelp, JobQueue::kWaitBlocking, JobQueue::kWaitNoHelp})
        {
            Tally tally;
            Counter leftover;
            {
                JobQueue queue(2, 32 * 1024, -1, 0, "Test", "Worker");
                queue.Shutdown(quit);
                const JobFence first = queue.ScheduleForEachGroup(&Tally::Job, &tally, 6, nullptr, JobFence(), JobQueue::kScheduleQueued);
                const JobFence second = queue.ScheduleForEachGroup(&Tally::Job, &tally, 6, nullptr, first, JobQueue::kScheduleResolveNow);
                EXPECT_FALSE(queue.HasJobGroupCompleted(first.group, first.version));
                EXPECT_FALSE(queue.HasJobGroupCompleted(second.group, second.version));
                {
                    JobWatchdog watchdog([&] { return "waiting after quitting: " + DescribeFence(second); }, [&] { return queue.ExecuteOneJob(); });
                    queue.WaitForJobGroup(second.group, second.version, mode);
                }
                EXPECT_TRUE(queue.HasJobGroupCompleted(first.group, first.version));
                EXPECT_EQ(12, tally.jobs.load()) << "quit " << quit << ", wait mode " << mode;
                EXPECT_EQ(0, tally.elsewhere.load());
                for (int i = 0; i < 3; ++i)
                    queue.ScheduleGroup(&Counter::Add, &leftover, JobFence(), JobQueue::kScheduleQueued);
            }
            EXPECT_EQ(3, leftover.value.load());
        }
    }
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
    // The job cannot finish before the gate opens: a waiter that returned by now did not wait.
    ASSERT_TRUE(WaitForSleepingWaiter(fence));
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
        EXPECT_TRUE(WaitForSleepingWaiter(fence));
        slow.gate.Open();
    });
    queue->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(slow.finished.load());
    EXPECT_TRUE(queue->HasJobGroupCompleted(fence.group, fence.version));
    opener.join();
}

// No worker can start (every new thread asks for an impossible stack): the queue counts none,
// says so, and its waiters run the work themselves in every wait mode.
TEST(JobQueueTests, WorkersThatFailToStartAreNotCounted)
{
    pthread_attr_t saved;
    ASSERT_EQ(0, pthread_getattr_default_np(&saved));
    pthread_attr_t impossible;
    pthread_attr_init(&impossible);
    pthread_attr_setstacksize(&impossible, size_t(1) << 46);
    ASSERT_EQ(0, pthread_setattr_default_np(&impossible));
    std::unique_ptr<JobQueue> queue;
    {
        TestLogCapture log;
        queue = std::make_unique<JobQueue>(3, 32 * 1024, -1, 0, "Test", "Worker");
        pthread_setattr_default_np(&saved);
        EXPECT_EQ(0, queue->GetWorkerCount());
        ASSERT_EQ(4u, log.Count());
        EXPECT_EQ("JobQueue 'Test.Worker': 0 of 3 worker threads started; waiting threads run its jobs", log.Messages()[3]);
    }
    pthread_attr_destroy(&impossible);
    pthread_attr_destroy(&saved);

    Counter counter;
    JobWatchdog watchdog([&] { return "queue without workers"; }, [&] { return queue->ExecuteOneJob(); }, std::chrono::seconds(10));
    for (JobQueue::WaitMode mode : {JobQueue::kWaitHelp, JobQueue::kWaitBlocking, JobQueue::kWaitNoHelp})
    {
        counter.value = 0;
        const JobFence first = queue->ScheduleForEachGroup([](void* data, unsigned) { Counter::Add(data); }, &counter, 5, nullptr, JobFence(), JobQueue::kScheduleQueued);
        const JobFence second = queue->ScheduleGroup(&Counter::Add, &counter, first, JobQueue::kScheduleQueued);
        const JobFence both[] = {first, second};
        const JobFence combined = queue->ScheduleDependencies(nullptr, nullptr, both, 2);
        std::thread other([&] { queue->WaitForJobGroup(second.group, second.version, mode); });
        queue->WaitForJobGroup(combined.group, combined.version, mode);
        other.join();
        EXPECT_EQ(6, counter.value.load()) << "wait mode " << mode;
        watchdog.Progress();
    }
    queue.reset();
}

// Private queues come and go while the global queue's workers dequeue: the pending queue of a
// destroyed queue must not free a pooled node that a late dequeuer elsewhere may still read.
TEST(JobQueueTests, PrivateQueuesComeAndGoWhileGlobalWorkersPoll)
{
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        Counter counter;
        while (!stop.load())
        {
            JobFence fences[16];
            for (JobFence& fence : fences)
                fence = GetJobQueue()->ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
            for (JobFence& fence : fences)
                GetJobQueue()->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitNoHelp);
        }
    });
    Counter counter;
    for (int round = 0; round < 100; ++round)
    {
        JobQueue queue(2, 32 * 1024, -1, 0, "Test", "Worker");
        JobFence fences[20];
        for (int i = 0; i < 20; ++i)
            fences[i] = queue.ScheduleGroup(&Counter::Add, &counter, i % 4 != 0 ? fences[i - 1] : JobFence(), JobQueue::kScheduleQueued);
        for (const JobFence& fence : fences)
            queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    }
    stop = true;
    feeder.join();
    EXPECT_EQ(100 * 20, counter.value.load());
}

namespace
{
    // One producer round of the stealing test: a chain of groups; after it a for-each group
    // whose jobs each schedule a child group from the thread they run on, and whose completion
    // counts the round; and a dispatcher batch on the global queue (a chain and loose jobs,
    // kicked at once). Every job checks that what it depends on has finished.
    struct StealRound
    {
        static constexpr int kLinks = 6;
        static constexpr int kFan = 8;
        static constexpr int kBatchChain = 5;
        static constexpr int kBatchLoose = 11;

        struct Link
        {
            StealRound* round;
            int index;
            std::atomic<int>* done;
        };

        JobQueue* queue = nullptr;
        std::atomic<int>* violations = nullptr;
        std::atomic<int> linksDone{0};
        std::atomic<int> fanDone{0};
        std::atomic<int> childrenDone{0};
        std::atomic<int> completions{0};
        std::atomic<int> batchChainDone{0};
        std::atomic<int> batchLooseDone{0};
        Link links[kLinks];
        Link batchLinks[kBatchChain];
        JobFence children[kFan];

        static void RunLink(void* data)
        {
            Link* link = static_cast<Link*>(data);
            if (link->done->load() != link->index)
                link->round->violations->fetch_add(1);
            link->done->fetch_add(1);
        }
        static void RunFan(void* data, unsigned index)
        {
            StealRound* round = static_cast<StealRound*>(data);
            if (round->linksDone.load() != kLinks)
                round->violations->fetch_add(1);
            const JobQueue::ScheduleMode mode = index % 2 != 0 ? JobQueue::kScheduleQueued : JobQueue::kScheduleResolveNow;
            round->children[index] = round->queue->ScheduleGroup(&RunChild, round, JobFence(), mode);
            round->fanDone.fetch_add(1);
        }
        static void RunChild(void* data) { static_cast<StealRound*>(data)->childrenDone.fetch_add(1); }
        static void RunLoose(void* data) { static_cast<StealRound*>(data)->batchLooseDone.fetch_add(1); }
        static void Complete(void* data)
        {
            StealRound* round = static_cast<StealRound*>(data);
            if (round->fanDone.load() != kFan)
                round->violations->fetch_add(1);
            round->completions.fetch_add(1);
        }
    };

    void WaitInMode(JobQueue& queue, const JobFence& fence, int mode)
    {
        queue.WaitForJobGroup(fence.group, fence.version, static_cast<JobQueue::WaitMode>(mode));
    }
}

// The thread that made the queue pushes through its rings, which take no locked instruction;
// a push must still reach a worker that is spinning, leaving its spin or asleep. The waiting
// thread never runs a job itself, so a push no worker sees stays unrun.
TEST(JobQueueTests, PushesOfTheMakingThreadReachWorkersAtEveryStageOfIdling)
{
    constexpr int kRounds = 2000;
    Counter counter;
    JobQueue queue(2, 32 * 1024, -1, 0, "Idle", "Worker");
    std::mt19937 random(11);
    int stranded = -1;
    for (int round = 0; round < kRounds && stranded < 0; ++round)
    {
        // Mostly gaps within a spin, some long enough for the workers to sleep.
        const auto gap = std::chrono::microseconds(round % 4 == 0 ? random() % 3000 : random() % 300);
        const auto gapEnd = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < gapEnd)
        {
        }
        const JobFence fence = queue.ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!queue.HasJobGroupCompleted(fence.group, fence.version))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                stranded = round;
                break;
            }
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(-1, stranded) << "a job pushed in this round was never taken";
    // A stranded job runs here, so the queue still ends.
    while (queue.ExecuteOneJob())
    {
    }
}

namespace
{
    // Jobs of a fan that each wait, a bounded while, until all of them have started: they
    // finish only when that many workers run them at once.
    struct FanBarrier
    {
        static constexpr int kJobs = 3;
        std::atomic<int> arrived{0};
        std::atomic<int> timedOut{0};
        static void Run(void* data, unsigned)
        {
            FanBarrier& barrier = *static_cast<FanBarrier*>(data);
            barrier.arrived.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (barrier.arrived.load() < kJobs)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    barrier.timedOut.fetch_add(1);
                    return;
                }
                std::this_thread::yield();
            }
        }
    };

    void BusyFor200Microseconds(void*)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < end)
        {
        }
    }

    // A batch of held groups handed over in one step, as a batch dispatcher does for the global
    // queue: the workers resolve them from the pending queues.
    JobFence KickChain(JobQueue& queue, Counter& counter, int links)
    {
        JobGroup* first = nullptr;
        JobGroup* last = nullptr;
        JobFence previous;
        for (int l = 0; l < links; ++l)
        {
            JobGroup* group = queue.CreateSingleJobGroup(&Counter::Add, &counter, previous);
            group->node->SetNext(nullptr);
            if (last != nullptr)
                last->node->SetNext(group->node);
            else
                first = group;
            group->remaining.fetch_or(kJobGroupHeld, std::memory_order_seq_cst);
            last = group;
            previous = {group, static_cast<int32_t>(group->list.LoadTag() + 2)};
        }
        queue.Kick(first, last);
        return previous;
    }
}

// What a job releases goes out without a fence when a looping worker or a helping waiter
// finished it: the worker takes a job or passes the fence before it runs anything else, the
// waiter passes the fence before it returns, and a worker missed on its way to sleep is woken
// by whoever takes the next job. Chains, fans that need every worker at once (released by a
// job, or kicked and resolved by a worker, which pushes the rest and runs the first itself),
// kicked chains, and a job released by the one a helping waiter ran before it returned, each
// after a gap that leaves the workers spinning, on their way to sleep or asleep; the thread
// then only watches the fence, so work no worker sees stays unrun and the round times out.
TEST(JobQueueTests, WhatJobsReleaseReachesTheWorkersAtEveryStageOfIdling)
{
    constexpr int kRounds = 600;
    constexpr int kLinks = 4;
    JobQueue queue(FanBarrier::kJobs, 32 * 1024, -1, 0, "Release", "Worker");
    std::mt19937 random(23);
    int stranded = -1;
    int barriersTimedOut = 0;
    Counter counter;
    for (int round = 0; round < kRounds && stranded < 0; ++round)
    {
        // Each shape's rounds get gaps long enough for the workers to sleep too.
        const auto gap = std::chrono::microseconds((round / 5) % 4 == 0 ? random() % 3000 : random() % 300);
        const auto gapEnd = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < gapEnd)
        {
        }
        FanBarrier barrier;
        JobFence fence;
        switch (round % 5)
        {
            case 4:
            {
                // The worker that resolves it pushes the rest and runs the first job, which
                // waits for the others: the rest must wake the other workers.
                JobGroup* group = queue.CreateForEachJobGroup(&FanBarrier::Run, &barrier, FanBarrier::kJobs, nullptr, JobFence());
                group->node->SetNext(nullptr);
                group->remaining.fetch_or(kJobGroupHeld, std::memory_order_seq_cst);
                fence = {group, static_cast<int32_t>(group->list.LoadTag() + 2)};
                queue.Kick(group, group);
                break;
            }
            case 3:
            {
                // Long enough that a worker woken for it has gone back to sleep when it ends.
                const JobFence first = queue.ScheduleGroup(&BusyFor200Microseconds, nullptr, JobFence(), JobQueue::kScheduleQueued);
                fence = queue.ScheduleGroup(&Counter::Add, &counter, first, JobQueue::kScheduleQueued);
                queue.WaitForJobGroup(first.group, first.version, JobQueue::kWaitHelp);
                break;
            }
            case 0:
                for (int l = 0; l < kLinks; ++l)
                    fence = queue.ScheduleGroup(&Counter::Add, &counter, fence, JobQueue::kScheduleQueued);
                break;
            case 1:
                fence = queue.ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
                fence = queue.ScheduleForEachGroup(&FanBarrier::Run, &barrier, FanBarrier::kJobs, nullptr, fence, JobQueue::kScheduleQueued);
                break;
            default:
                fence = KickChain(queue, counter, kLinks);
                break;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!queue.HasJobGroupCompleted(fence.group, fence.version))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                stranded = round;
                break;
            }
            std::this_thread::yield();
        }
        // A stranded round runs here (its fan's jobs give up waiting), so the queue still ends.
        while (queue.ExecuteOneJob())
        {
        }
        queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
        barriersTimedOut += barrier.timedOut.load();
    }
    EXPECT_EQ(-1, stranded) << "work pushed in this round was never taken";
    EXPECT_EQ(0, barriersTimedOut) << "a fan's jobs never ran on all workers at once";
}

// Producers outside the queue and jobs inside it schedule at once, in every mode and wait mode,
// while workers take from their own slots and steal from each other's: every job runs exactly
// once and after what it depends on.
TEST(JobQueueTests, StealingKeepsEveryCountExactUnderManyProducers)
{
    constexpr int kProducers = 4;
    constexpr int kRounds = 200;
    JobQueue queue(4, 32 * 1024, -1, 0, "Steal", "Worker");
    std::atomic<int> violations{0};
    std::atomic<int> wrongCounts{0};
    std::atomic<int> rounds{0};
    JobWatchdog watchdog([&] { return "stealing stress, " + std::to_string(rounds.load()) + " rounds done"; },
                         [&] { return queue.ExecuteOneJob() || ExecuteOneQueuedJob(); });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back([&, p] {
            for (int r = 0; r < kRounds; ++r)
            {
                StealRound round;
                round.queue = &queue;
                round.violations = &violations;
                JobFence previous;
                for (int l = 0; l < StealRound::kLinks; ++l)
                {
                    round.links[l] = {&round, l, &round.linksDone};
                    const JobQueue::ScheduleMode mode = (l + r) % 2 != 0 ? JobQueue::kScheduleQueued : JobQueue::kScheduleResolveNow;
                    previous = queue.ScheduleGroup(&StealRound::RunLink, &round.links[l], previous, mode);
                }
                const JobFence fan = queue.ScheduleForEachGroup(&StealRound::RunFan, &round, StealRound::kFan, &StealRound::Complete, previous, JobQueue::kScheduleQueued);

                JobBatchDispatcher batch;
                JobFence batchFences[StealRound::kBatchChain + StealRound::kBatchLoose];
                for (int l = 0; l < StealRound::kBatchChain; ++l)
                {
                    round.batchLinks[l] = {&round, l, &round.batchChainDone};
                    batch.ScheduleJob(batchFences[l], &StealRound::RunLink, &round.batchLinks[l], l > 0 ? batchFences[l - 1] : JobFence());
                }
                for (int l = 0; l < StealRound::kBatchLoose; ++l)
                    batch.ScheduleJob(batchFences[StealRound::kBatchChain + l], &StealRound::RunLoose, &round);
                batch.KickJobs();

                WaitInMode(queue, fan, (p + r) % 3);
                const JobFence children = queue.ScheduleDependencies(nullptr, nullptr, round.children, StealRound::kFan);
                WaitInMode(queue, children, (p + r + 1) % 3);
                SyncFences(batchFences, StealRound::kBatchChain + StealRound::kBatchLoose);

                const bool exact = round.linksDone.load() == StealRound::kLinks && round.fanDone.load() == StealRound::kFan && round.childrenDone.load() == StealRound::kFan &&
                                   round.completions.load() == 1 && round.batchChainDone.load() == StealRound::kBatchChain && round.batchLooseDone.load() == StealRound::kBatchLoose;
                wrongCounts.fetch_add(exact ? 0 : 1);
                rounds.fetch_add(1);
                watchdog.Progress();
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(kProducers * kRounds, rounds.load());
    EXPECT_EQ(0, wrongCounts.load());
    EXPECT_EQ(0, violations.load());
    // Every chain hung on a running group, in every way one gets there, was released again.
    EXPECT_EQ(0, queue.GetHeldJobs());
}

namespace
{
    // The boot setting "max-num-loops-no-job-before-going-idle" at its default.
    constexpr uint64_t kIdleLoopLimit = 10;

    JobQueue::IdleCounts Since(const JobQueue::IdleCounts& now, const JobQueue::IdleCounts& before)
    {
        JobQueue::IdleCounts difference;
        difference.watchLoops = now.watchLoops - before.watchLoops;
        difference.sleeps = now.sleeps - before.sleeps;
        difference.emptyWakes = now.emptyWakes - before.emptyWakes;
        difference.spins = now.spins - before.spins;
        difference.spinPauses = now.spinPauses - before.spinPauses;
        return difference;
    }
}

// With nothing queued or held, a worker that runs dry spins a bounded while at most (no watch
// loops, no yields) and then sleeps; waking one for a job does not wake a second for the
// same job. Counted, not timed: one job at a time, from a thread that only watches its fence (a
// waiter would run a job nobody started yet itself), each job scheduled once every worker
// sleeps.
TEST(JobQueueTests, WorkersWithNothingHeldSpinBrieflyThenSleep)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 100;
    // The longest idle spin in pause hints.
    constexpr uint64_t kLongestSpin = 2048;
    JobQueue queue(kWorkers, 32 * 1024, -1, 0, "Dry", "Worker");
    ASSERT_TRUE(WaitForHostThreadsAsleep("Dry.Worker", kWorkers));
    const JobQueue::IdleCounts before = queue.GetIdleCounts();
    Counter counter;
    for (int round = 0; round < kRounds; ++round)
    {
        const JobFence fence = queue.ScheduleGroup(&Counter::Add, &counter, JobFence(), JobQueue::kScheduleQueued);
        while (!queue.HasJobGroupCompleted(fence.group, fence.version))
            std::this_thread::yield();
        ASSERT_TRUE(WaitForHostThreadsAsleep("Dry.Worker", kWorkers));
    }
    const JobQueue::IdleCounts idle = Since(queue.GetIdleCounts(), before);
    EXPECT_EQ(kRounds, counter.value.load());
    EXPECT_EQ(0u, idle.watchLoops);
    // Every spin ends in a sleep, as the next job comes only once all sleep. (A busy host skips
    // them: how many ran is not counted.)
    EXPECT_LE(idle.spins, idle.sleeps);
    EXPECT_LE(idle.spinPauses, idle.spins * kLongestSpin);
    // One wake-up a round: a worker that takes a job wakes another only for more work queued
    // behind it, and there is none, so every sleep follows a wake-up by a schedule. (A worker
    // that looked for more before it took its job woke a second one for that very job, which
    // found nothing: about two sleeps a round.) How many wake-ups find the job gone to a worker
    // still spinning depends on timing, and is not counted here.
    EXPECT_LE(idle.sleeps, static_cast<uint64_t>(kRounds)) << idle.emptyWakes << " of them empty-handed";
}

namespace
{
    // Jobs that each wait until all of a round's jobs have started (at most 10 s, so a fault
    // fails instead of hanging): every job needs a thread of its own.
    struct StartTogether
    {
        std::atomic<int> started{0};
        int jobs = 0;
        static void Run(void* data, unsigned)
        {
            StartTogether* self = static_cast<StartTogether*>(data);
            self->started.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (self->started.load() < self->jobs && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    };
}

// A queued group of three jobs that need three threads wakes no more workers than the jobs that
// need one: three from a thread that only watches the fence, two from one that waits and runs
// the first job itself. The one that starts the group pushes the rest for the workers woken
// and on their way, instead of waking more sleepers (five wake-ups a group, then three and
// two). Counted, not timed: every round starts with six workers asleep. A woken worker that
// takes a pushed job in the moment between the push and the pusher's look at who is on the way,
// or a worker that starts the group before the waiter gets to it, costs a wake-up more; on a
// loaded host (other tests, fewer cores than workers) that happens in most rounds of the
// helping case, so each case is bounded by one wake-up a round over its quiet count, which
// still refuses the five of the old scheme.
TEST(JobQueueTests, AGroupWakesNoMoreWorkersThanItHasJobs)
{
    TestWatchdog watchdog("JobQueueTests.AGroupWakesNoMoreWorkersThanItHasJobs");
    constexpr int kWorkers = 6;
    constexpr int kJobs = 3;
    constexpr int kRounds = 100;
    struct Case
    {
        bool helps;
        // Wake-ups a round at most.
        int most;
    };
    for (const Case& c : {Case{false, kJobs + 1}, Case{true, kJobs}})
    {
        SCOPED_TRACE(c.helps ? "waiter helps" : "waiter watches");
        JobQueue queue(kWorkers, 32 * 1024, -1, 0, "Three", "Worker");
        ASSERT_TRUE(WaitForHostThreadsAsleep("Three.Worker", kWorkers));
        const JobQueue::IdleCounts before = queue.GetIdleCounts();
        StartTogether gate;
        gate.jobs = kJobs;
        int together = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            gate.started.store(0);
            const JobFence fence = queue.ScheduleForEachGroup(&StartTogether::Run, &gate, kJobs, nullptr, JobFence(), JobQueue::kScheduleQueued);
            if (c.helps)
                queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
            while (!queue.HasJobGroupCompleted(fence.group, fence.version))
                std::this_thread::yield();
            together += gate.started.load() == kJobs ? 1 : 0;
            ASSERT_TRUE(WaitForHostThreadsAsleep("Three.Worker", kWorkers));
        }
        const JobQueue::IdleCounts idle = Since(queue.GetIdleCounts(), before);
        EXPECT_EQ(kRounds, together);
        EXPECT_LE(idle.sleeps, static_cast<uint64_t>(kRounds * c.most)) << idle.emptyWakes << " of them empty-handed";
    }
}

// While at least as many jobs wait on a running group as workers are awake, a worker that runs
// dry watches for their release for the whole idle limit before it sleeps.
TEST(JobQueueTests, WorkersWatchWhileHeldJobsWouldKeepThemAllBusy)
{
    constexpr int kWorkers = 4;
    constexpr int kHeld = 8;
    JobQueue queue(kWorkers, 32 * 1024, -1, 0, "Watch", "Worker");
    const JobFence manual = queue.CreateManualJobFence();
    Counter held;
    const JobFence behind = queue.ScheduleForEachGroup(&Counter::AddIndexed, &held, kHeld, nullptr, manual, JobQueue::kScheduleResolveNow);
    EXPECT_EQ(kHeld, queue.GetHeldJobs());
    ASSERT_TRUE(WaitForHostThreadsAsleep("Watch.Worker", kWorkers));
    const JobQueue::IdleCounts before = queue.GetIdleCounts();
    Counter loose;
    JobFence fences[kWorkers];
    for (JobFence& fence : fences)
        fence = queue.ScheduleGroup(&Counter::Add, &loose, JobFence(), JobQueue::kScheduleQueued);
    for (const JobFence& fence : fences)
        queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitBlocking);
    ASSERT_TRUE(WaitForHostThreadsAsleep("Watch.Worker", kWorkers));
    const JobQueue::IdleCounts idle = Since(queue.GetIdleCounts(), before);
    EXPECT_GE(idle.sleeps, 1u);
    EXPECT_GE(idle.watchLoops, kIdleLoopLimit * idle.sleeps);

    EXPECT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    queue.WaitForJobGroup(behind.group, behind.version, JobQueue::kWaitHelp);
    EXPECT_EQ(kHeld, held.value.load());
    EXPECT_EQ(0, queue.GetHeldJobs());
}

// A combined fence hangs one combining job per running group, and its release counts it down
// on the spot: none of them needs a worker, so none counts as held and a wait on a combined
// fence over many running groups leaves idle workers asleep instead of watching. Jobs behind
// the same groups still count.
TEST(JobQueueTests, CombiningJobsAreNotHeld)
{
    constexpr int kWorkers = 4;
    constexpr int kFences = 16;
    JobQueue queue(kWorkers, 32 * 1024, -1, 0, "Combine", "Worker");
    const JobFence manual = queue.CreateManualJobFence();
    JobFence fences[kFences];
    for (JobFence& fence : fences)
        fence = manual;
    const JobFence combined = queue.ScheduleDependencies(nullptr, nullptr, fences, kFences);
    EXPECT_EQ(0, queue.GetHeldJobs());

    ASSERT_TRUE(WaitForHostThreadsAsleep("Combine.Worker", kWorkers));
    const JobQueue::IdleCounts before = queue.GetIdleCounts();
    Counter loose;
    const JobFence looseFence = queue.ScheduleGroup(&Counter::Add, &loose, JobFence(), JobQueue::kScheduleQueued);
    queue.WaitForJobGroup(looseFence.group, looseFence.version, JobQueue::kWaitBlocking);
    ASSERT_TRUE(WaitForHostThreadsAsleep("Combine.Worker", kWorkers));
    EXPECT_EQ(0u, Since(queue.GetIdleCounts(), before).watchLoops);

    Counter behind;
    const JobFence job = queue.ScheduleGroup(&Counter::Add, &behind, manual, JobQueue::kScheduleResolveNow);
    EXPECT_EQ(1, queue.GetHeldJobs());
    const JobFence next = queue.ScheduleGroup(&Counter::Add, &behind, combined, JobQueue::kScheduleResolveNow);
    EXPECT_EQ(2, queue.GetHeldJobs());

    EXPECT_TRUE(queue.CompleteManualJobFenceGroup(manual));
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
    queue.WaitForJobGroup(job.group, job.version, JobQueue::kWaitHelp);
    queue.WaitForJobGroup(next.group, next.version, JobQueue::kWaitHelp);
    EXPECT_EQ(2, behind.value.load());
    EXPECT_EQ(0, queue.GetHeldJobs());
}

namespace
{
    // One round of the shut-down test below: a queue of 3 workers, two of them held at a gate
    // and the third inside a job that waits (blocking) for the end of a chain. Behind the held
    // jobs, 600 groups in chains, queued and resolved at once, single and for-each; threads
    // wait for the chains' ends in every wait mode, the main thread among them. Once the
    // sleepers have hung their waiter nodes, another thread shuts the queue down while the
    // gate opens.
    struct ShutdownRound
    {
        static constexpr int kWorkers = 3;
        static constexpr int kGroups = 600;
        static constexpr int kChains = 8;
        static constexpr int kForEachJobs = 3;
        // Chains with a waiter: 0-2 blocking threads, 3 helping, 4 not helping, 5 the main
        // thread, 6 the job on a worker. Chain 7 has none: it runs at shut-down or destruction.
        static constexpr int kWaitedChains = 7;
        static constexpr int kMainChain = 5;
        static constexpr int kJobChain = 6;

        std::unique_ptr<JobQueue> queue;
        JobGate gate;
        Counter jobs;
        Counter completions;
        JobFence held[2];
        JobFence chainEnds[kChains];
        std::atomic<bool> blockerStarted{false};
        int expectedJobs = 0;
        int expectedCompletions = 0;

        static void RunIndexed(void* data, unsigned) { static_cast<ShutdownRound*>(data)->jobs.value.fetch_add(1); }
        static void Complete(void* data) { static_cast<ShutdownRound*>(data)->completions.value.fetch_add(1); }
        static void BlockInJob(void* data)
        {
            ShutdownRound* round = static_cast<ShutdownRound*>(data);
            round->blockerStarted = true;
            const JobFence& end = round->chainEnds[kJobChain];
            round->queue->WaitForJobGroup(end.group, end.version, JobQueue::kWaitBlocking);
        }

        // False when the workers did not all get their job.
        bool Start()
        {
            queue = std::make_unique<JobQueue>(kWorkers, 32 * 1024, -1, 0, "Quit", "Worker");
            for (JobFence& fence : held)
                fence = queue->ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
            if (!gate.WaitForHeld(2))
                return false;
            for (int i = 0; i < kGroups; ++i)
            {
                const int chain = i % kChains;
                const JobFence dependency = i < kChains ? held[chain % 2] : chainEnds[chain];
                const JobQueue::ScheduleMode mode = (i / kChains) % 2 != 0 ? JobQueue::kScheduleQueued : JobQueue::kScheduleResolveNow;
                if (i % 5 == 0)
                {
                    chainEnds[chain] = queue->ScheduleForEachGroup(&RunIndexed, this, kForEachJobs, &Complete, dependency, mode);
                    expectedJobs += kForEachJobs;
                    ++expectedCompletions;
                }
                else
                {
                    chainEnds[chain] = queue->ScheduleGroup(&Counter::Add, &jobs, dependency, mode);
                    ++expectedJobs;
                }
            }
            queue->ScheduleGroup(&BlockInJob, this, JobFence(), JobQueue::kScheduleQueued);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!blockerStarted.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            return blockerStarted.load();
        }
    };
}

// Threads asleep in a wait when their queue shuts down: quitting now, the workers leave after
// their current job and nobody else runs what the sleepers wait for; draining, they may leave
// before the work a sleeper needs was released. Every sleeper must wake and run the work (or
// return), whatever its wait mode, and the shut-down must not wait for ever for a worker asleep
// inside a job. Many rounds, alternating the quit modes and the main thread's wait mode.
TEST(JobQueueTests, ShutdownWakesEveryThreadAsleepInAWait)
{
    constexpr int kRounds = 40;
    const JobQueue::WaitMode threadModes[] = {JobQueue::kWaitBlocking, JobQueue::kWaitBlocking, JobQueue::kWaitBlocking, JobQueue::kWaitHelp, JobQueue::kWaitNoHelp};
    for (int r = 0; r < kRounds; ++r)
    {
        const JobQueue::QuitMode quit = r % 2 == 0 ? JobQueue::kQuitNow : JobQueue::kQuitWhenDrained;
        const JobQueue::WaitMode mainMode = (r / 2) % 2 == 0 ? JobQueue::kWaitHelp : JobQueue::kWaitNoHelp;
        const std::string what = "ShutdownWakesEveryThreadAsleepInAWait: round " + std::to_string(r) + (quit == JobQueue::kQuitNow ? " (quit now)" : " (drain)") + " hung";
        TestWatchdog watchdog(what.c_str());

        ShutdownRound round;
        ASSERT_TRUE(round.Start()) << "round " << r;
        std::vector<std::thread> waiters;
        for (int w = 0; w < 5; ++w)
        {
            waiters.emplace_back([&round, w, mode = threadModes[w]] {
                const JobFence& end = round.chainEnds[w];
                round.queue->WaitForJobGroup(end.group, end.version, mode);
            });
        }
        std::thread conductor([&] {
            // The sleepers first: a waiter node on its group commits its thread to sleep.
            for (int chain : {0, 1, 2, ShutdownRound::kMainChain, ShutdownRound::kJobChain})
                EXPECT_TRUE(WaitForSleepingWaiter(round.chainEnds[chain])) << "round " << r << ", chain " << chain;
            std::thread opener([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                round.gate.Open();
            });
            round.queue->Shutdown(quit);
            opener.join();
        });
        const JobFence& mainEnd = round.chainEnds[ShutdownRound::kMainChain];
        round.queue->WaitForJobGroup(mainEnd.group, mainEnd.version, mainMode);
        conductor.join();
        for (std::thread& waiter : waiters)
            waiter.join();

        for (int chain = 0; chain < ShutdownRound::kWaitedChains; ++chain)
            EXPECT_TRUE(round.queue->HasJobGroupCompleted(round.chainEnds[chain].group, round.chainEnds[chain].version)) << "round " << r << ", chain " << chain;
        round.queue.reset();
        EXPECT_EQ(round.expectedJobs, round.jobs.value.load()) << "round " << r;
        EXPECT_EQ(round.expectedCompletions, round.completions.value.load()) << "round " << r;
        if (HasFailure())
            break;
    }
}

namespace
{
    // What a combined fence over single jobs sees: the jobs done when its completion ran, and
    // whether a job that runs in the middle found the fence complete. The jobs' data is the
    // completion's to delete: nothing may touch it once the fence completed.
    struct CombinedRound
    {
        static constexpr int kJobs = 48;
        JobQueue* queue = nullptr;
        std::atomic<int> done{0};
        std::atomic<int> doneAtCompletion{-1};
        std::atomic<int> completions{0};
        JobFence combined;
        std::atomic<bool> combinedSeen{false};

        static void Run(void* round) { static_cast<CombinedRound*>(round)->done.fetch_add(1); }
        static void Complete(void* round)
        {
            CombinedRound* self = static_cast<CombinedRound*>(round);
            self->doneAtCompletion.store(self->done.load());
            self->completions.fetch_add(1);
        }
        // Not a job of the fence: runs only once the fence's jobs have, and waits (at most
        // 5 s) for the fence to complete, which nothing but the waiter's own count-downs hold up.
        static void WaitForCombined(void* round)
        {
            CombinedRound* self = static_cast<CombinedRound*>(round);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!self->queue->HasJobGroupCompleted(self->combined.group, self->combined.version) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            self->combinedSeen.store(self->queue->HasJobGroupCompleted(self->combined.group, self->combined.version));
        }
    };
}

// The waiting thread runs the jobs of a combined fence itself (its one worker is held) and
// counts the fence down as it goes: before it runs a job that does not count the fence down,
// the fence has every count of the jobs before; a second thread asleep on the fence wakes; the
// completion runs once, after every job, and may delete what the jobs used.
TEST(JobQueueTests, AWaiterRunningACombinedFencesJobsCompletesItBeforeAnyOtherJob)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobGate gate;
    const JobFence held = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    auto round = std::make_unique<CombinedRound>();
    CombinedRound* data = round.release();
    data->queue = &queue;
    JobFence fences[CombinedRound::kJobs];
    for (JobFence& fence : fences)
        fence = queue.ScheduleGroup(&CombinedRound::Run, data, JobFence(), JobQueue::kScheduleQueued);
    struct Outcome
    {
        int doneAtCompletion;
        int completions;
    };
    Outcome outcome = {-1, 0};
    struct Completion
    {
        CombinedRound* data;
        Outcome* outcome;
        static void Run(void* completion)
        {
            Completion* self = static_cast<Completion*>(completion);
            CombinedRound::Complete(self->data);
            self->outcome->doneAtCompletion = self->data->doneAtCompletion.load();
            self->outcome->completions = self->data->completions.load();
        }
    };
    Completion completion = {data, &outcome};
    const JobFence combined = queue.ScheduleDependencies(&Completion::Run, &completion, fences, CombinedRound::kJobs);
    data->combined = combined;
    // The making thread's single jobs leave its ring first in, first out: this one comes after
    // every job of the fence, and the wait for the fence takes it while the fence is open.
    const JobFence other = queue.ScheduleGroup(&CombinedRound::WaitForCombined, data, JobFence(), JobQueue::kScheduleQueued);
    std::thread sleeper([&] { queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitBlocking); });
    ASSERT_TRUE(WaitForSleepingWaiter(combined));

    JobWatchdog watchdog([&] { return "combined fence run by its waiter: " + DescribeFence(combined); });
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
    queue.WaitForJobGroup(other.group, other.version, JobQueue::kWaitHelp);
    const bool seen = data->combinedSeen.load();
    sleeper.join();
    delete data;
    gate.Open();
    queue.WaitForJobGroup(held.group, held.version, JobQueue::kWaitBlocking);
    EXPECT_TRUE(seen) << "the job after the fence's jobs ran with the fence still open";
    EXPECT_EQ(CombinedRound::kJobs, outcome.doneAtCompletion);
    EXPECT_EQ(1, outcome.completions);
}

// Without workers the waiting thread runs everything: the job after a combined fence's jobs
// finds the fence complete.
TEST(JobQueueTests, AThreadAloneCompletesACombinedFenceBeforeTheJobAfterIt)
{
    JobQueue queue(0, 32 * 1024, -1, 0, "Test", "Worker");
    CombinedRound round;
    round.queue = &queue;
    JobFence fences[CombinedRound::kJobs];
    for (JobFence& fence : fences)
        fence = queue.ScheduleGroup(&CombinedRound::Run, &round, JobFence(), JobQueue::kScheduleQueued);
    round.combined = queue.ScheduleDependencies(&CombinedRound::Complete, &round, fences, CombinedRound::kJobs);
    const JobFence other = queue.ScheduleGroup(&CombinedRound::WaitForCombined, &round, JobFence(), JobQueue::kScheduleQueued);
    queue.WaitForJobGroup(round.combined.group, round.combined.version, JobQueue::kWaitHelp);
    queue.WaitForJobGroup(other.group, other.version, JobQueue::kWaitHelp);
    EXPECT_TRUE(round.combinedSeen.load()) << "the job after the fence's jobs ran with the fence still open";
    EXPECT_EQ(CombinedRound::kJobs, round.doneAtCompletion.load());
    EXPECT_EQ(1, round.completions.load());
}

// A job of a combined fence that its waiter runs waits itself for another combined fence (a
// wait inside a job): each wait counts its own fence down, neither takes the other's counts.
// The outer fence's completion sees the inner fence's jobs and its own, once. Without workers
// the waiting thread alone runs and counts both.
TEST(JobQueueTests, AWaitInsideAJobKeepsTheOuterWaitsCountDownsApart)
{
    for (int workers : {0, 1, 3})
    {
        JobQueue queue(workers, 32 * 1024, -1, 0, "Test", "Worker");
        JobGate gate;
        std::vector<JobFence> holds;
        for (int i = 0; i < workers; ++i)
            holds.push_back(queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued));
        ASSERT_TRUE(gate.WaitForHeld(workers));

        struct Nested
        {
            JobQueue* queue = nullptr;
            Counter outer;
            Counter inner;
            Counter innerCompletions;
            Counter outerCompletions;
            std::atomic<int> innerAtOuterCompletion{-1};
            static void Inner(void* nested) { Counter::Add(&static_cast<Nested*>(nested)->inner); }
            static void InnerDone(void* nested) { Counter::Add(&static_cast<Nested*>(nested)->innerCompletions); }
            static void OuterDone(void* nested)
            {
                Nested* self = static_cast<Nested*>(nested);
                self->innerAtOuterCompletion.store(self->inner.value.load());
                Counter::Add(&self->outerCompletions);
            }
            static void Outer(void* nested)
            {
                Nested* self = static_cast<Nested*>(nested);
                if (self->outer.value.fetch_add(1) != 3)
                    return;
                JobFence fences[8];
                for (JobFence& fence : fences)
                    fence = self->queue->ScheduleGroup(&Inner, self, JobFence(), JobQueue::kScheduleQueued);
                const JobFence combined = self->queue->ScheduleDependencies(&InnerDone, self, fences, 8);
                self->queue->WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
            }
        };
        Nested nested;
        nested.queue = &queue;
        JobFence fences[16];
        for (JobFence& fence : fences)
            fence = queue.ScheduleGroup(&Nested::Outer, &nested, JobFence(), JobQueue::kScheduleQueued);
        const JobFence combined = queue.ScheduleDependencies(&Nested::OuterDone, &nested, fences, 16);
        JobWatchdog watchdog([&] { return "nested combined waits, " + std::to_string(workers) + " workers: " + DescribeFence(combined); });
        queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
        gate.Open();
        for (const JobFence& hold : holds)
            queue.WaitForJobGroup(hold.group, hold.version, JobQueue::kWaitBlocking);
        EXPECT_EQ(16, nested.outer.value.load()) << workers << " workers";
        EXPECT_EQ(8, nested.innerAtOuterCompletion.load()) << workers << " workers";
        EXPECT_EQ(1, nested.innerCompletions.value.load()) << workers << " workers";
        EXPECT_EQ(1, nested.outerCompletions.value.load()) << workers << " workers";
    }
}

// A thread schedules single jobs, some through a batch dispatcher not yet kicked (groups the
// combined wait starts itself), combines them and runs them while the workers steal; another
// thread waits on the combined fence and a dependent job hangs on it. Every round: the
// completion once, after every job; the dependent after the completion; nobody left asleep.
TEST(JobQueueTests, ACombinedFenceWaitedWhileWorkersStealCompletesExactlyOnce)
{
    constexpr int kRounds = 60;
    constexpr int kJobs = 96;
    JobQueue* queue = GetJobQueue();
    struct Round
    {
        Counter done;
        std::atomic<int> doneAtCompletion{-1};
        Counter completions;
        std::atomic<int> completionsAtDependent{-1};
        static void Run(void* round) { Counter::Add(&static_cast<Round*>(round)->done); }
        static void Complete(void* round)
        {
            Round* self = static_cast<Round*>(round);
            self->doneAtCompletion.store(self->done.value.load());
            Counter::Add(&self->completions);
        }
        static void Dependent(void* round)
        {
            Round* self = static_cast<Round*>(round);
            self->completionsAtDependent.store(self->completions.value.load());
        }
    };
    std::atomic<int> rounds{0};
    JobWatchdog watchdog([&] { return "combined fence under stealing, " + std::to_string(rounds.load()) + " rounds done"; }, [&] { return queue->ExecuteOneJob(); });
    for (int r = 0; r < kRounds; ++r)
    {
        Round round;
        JobFence fences[kJobs];
        JobBatchDispatcher batch;
        for (int i = 0; i < kJobs; ++i)
        {
            if (i % 3 == 0)
                batch.ScheduleJob(fences[i], &Round::Run, &round);
            else
                fences[i] = queue->ScheduleGroup(&Round::Run, &round, JobFence(), JobQueue::kScheduleQueued);
        }
        const JobFence combined = queue->ScheduleDependencies(&Round::Complete, &round, fences, kJobs);
        batch.KickJobs();
        const JobFence dependent = queue->ScheduleGroup(&Round::Dependent, &round, combined, JobQueue::kScheduleQueued);
        std::thread other([&] { queue->WaitForJobGroup(combined.group, combined.version, r % 2 == 0 ? JobQueue::kWaitBlocking : JobQueue::kWaitHelp); });
        queue->WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
        queue->WaitForJobGroup(dependent.group, dependent.version, JobQueue::kWaitHelp);
        other.join();
        EXPECT_EQ(kJobs, round.doneAtCompletion.load()) << "round " << r;
        EXPECT_EQ(1, round.completions.value.load()) << "round " << r;
        EXPECT_EQ(1, round.completionsAtDependent.load()) << "round " << r;
        rounds.fetch_add(1);
        watchdog.Progress();
        if (HasFailure())
            break;
    }
}

// The waited combined group completes inside a job its waiter runs (a wait inside that job),
// and the same job makes a new combined fence, on the record just freed, over the job's own
// group: the count-down that group's completion then brings belongs to the new fence, which
// completes, though its waiter is about to return from the old one.
TEST(JobQueueTests, ACombinedRecordReusedInsideItsWaitersJobGetsItsOwnCountDown)
{
    JobQueue queue(1, 32 * 1024, -1, 0, "Test", "Worker");
    JobGate gate;
    const JobFence held = queue.ScheduleGroup(&JobGate::Hold, &gate, JobFence(), JobQueue::kScheduleQueued);
    ASSERT_TRUE(gate.WaitForHeld(1));

    struct Reuse
    {
        JobQueue* queue = nullptr;
        JobFence own;
        JobFence combined;
        JobFence reused;
        Counter done;
        static void Run(void* reuse)
        {
            Reuse* self = static_cast<Reuse*>(reuse);
            self->queue->WaitForJobGroup(self->combined.group, self->combined.version, JobQueue::kWaitHelp);
            self->reused = self->queue->ScheduleDependencies(nullptr, nullptr, &self->own, 1);
        }
    };
    Reuse reuse;
    reuse.queue = &queue;
    // First in, first out from the making thread's ring: the wait below takes this job first.
    reuse.own = queue.ScheduleGroup(&Reuse::Run, &reuse, JobFence(), JobQueue::kScheduleQueued);
    const JobFence fence = queue.ScheduleGroup(&Counter::Add, &reuse.done, JobFence(), JobQueue::kScheduleQueued);
    reuse.combined = queue.ScheduleDependencies(nullptr, nullptr, &fence, 1);
    const JobFence combined = reuse.combined;
    JobWatchdog watchdog([&] { return "combined record reused inside its waiter's job: " + DescribeFence(reuse.reused); });
    queue.WaitForJobGroup(combined.group, combined.version, JobQueue::kWaitHelp);
    gate.Open();
    queue.WaitForJobGroup(held.group, held.version, JobQueue::kWaitBlocking);
    ASSERT_EQ(combined.group, reuse.reused.group) << "the new fence was meant to take the record just freed";
    EXPECT_EQ(1, reuse.done.value.load());
    EXPECT_TRUE(queue.HasJobGroupCompleted(reuse.reused.group, reuse.reused.version));
}

namespace
{
    // A job that takes a small block of job memory (opening its thread's slice) and gives it
    // back, noting the thread's allocator slot.
    struct SliceTaker
    {
        std::atomic<int> slot{-1};
        static void Run(void* data)
        {
            void* memory = TRELM_MALLOC(kMemTempJobAsync, 64);
            TRELM_FREE(kMemTempJobAsync, memory);
            static_cast<SliceTaker*>(data)->slot.store(AllocatorThreadSlot::Current());
        }
    };
}

// A worker that goes to sleep leaves its open slice of job memory: left open, it would keep the
// block it lies in from being reused while the worker sleeps, and the next frame's job data
// would take a fresh block (a whole block more at the heap's peak, or not, by which thread ran
// the last small allocation).
TEST(JobQueueTests, SleepingWorkerLeavesItsJobMemorySlice)
{
    auto& allocator = static_cast<ThreadsafeLinearAllocator&>(*GetMemoryManager().GetAllocator(kMemTempJobAsync));
    ASSERT_NE(allocator.GetFastState().sliceBytes, 0u) << "job memory with slices";
    JobQueue queue(1, 32 * 1024, -1, 0, "Slice", "Worker");
    ASSERT_TRUE(WaitForHostThreadsAsleep("Slice.Worker", 1));
    SliceTaker taker;
    const JobFence fence = queue.ScheduleGroup(&SliceTaker::Run, &taker, JobFence(), JobQueue::kScheduleQueued);
    while (!queue.HasJobGroupCompleted(fence.group, fence.version))
        std::this_thread::yield();
    const int slot = taker.slot.load();
    ASSERT_GE(slot, 0);
    ASSERT_NE(slot, AllocatorThreadSlot::Current()) << "the worker ran the job";
    ASSERT_NE(slot, int(AllocatorThreadSlot::kShared));
    ASSERT_TRUE(WaitForHostThreadsAsleep("Slice.Worker", 1));
    EXPECT_EQ(allocator.GetFastState().slices[slot].block.load(), TempJobSlice::kNone);
}
