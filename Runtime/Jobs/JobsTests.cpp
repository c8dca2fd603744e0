/*
 * Exercises scheduling, waiting, fences and group records against the live global queue. Job
 * bodies write to atomics in test-local records, and the test thread checks them after a sync, so
 * each record has to outlive the jobs that use it. Tests that care which thread does the work park
 * the workers on a JobGate, then open it and sync the holders before the gate goes out of scope.
 * The two closing tests block without helping, under a JobWatchdog that reports a stranded group.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobsTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <random>
#include <thread>
#include <vector>

namespace
{
    struct JobCounter
    {
        std::atomic<int> value{0};
        static void Add(void* counter) { static_cast<JobCounter*>(counter)->value.fetch_add(1); }
    };

    // Each link checks that the previous one finished before it started.
    struct ChainLink
    {
        std::atomic<bool> done{false};
        ChainLink* previous = nullptr;
        std::atomic<bool>* outOfOrder = nullptr;
        static void Run(void* data)
        {
            ChainLink* link = static_cast<ChainLink*>(data);
            if (link->previous != nullptr && !link->previous->done.load())
                link->outOfOrder->store(true);
            // Set last, so a successor that starts too early still finds it false.
            link->done.store(true);
        }
    };
}

// The for-each call goes through the queue with count 0 and must come back with a null fence.
// ScheduleMultipleJobs returns before touching the fence, which stays null from the step before.
// The syncs then return without a wait.
TEST(JobsTests, EmptyGroupsGiveNullFencesThatSyncAtOnce)
{
    JobFence fence;
    ScheduleJobForEach(fence, [](void*, unsigned) {}, nullptr, 0, nullptr);
    EXPECT_TRUE(fence.IsNull());
    ScheduleMultipleJobs(fence, nullptr, 0);
    EXPECT_TRUE(fence.IsNull());
    SyncFence(fence);
    SyncFenceBlocking(fence);
    SyncFences(nullptr, 0);
    EXPECT_TRUE(IsFenceDone(fence));
}

TEST(JobsTests, DependencyChainsRunInOrder)
{
    constexpr int kLinks = 200;
    // Mode 0, mode 1, then mode 0 without the default dependency. The last still runs in order
    // because an explicit fence takes precedence over the flag.
    for (uint32_t flags : {0u, 1u, kJobFlagNoDependency})
    {
        std::atomic<bool> outOfOrder{false};
        std::vector<ChainLink> links(kLinks);
        std::vector<JobFence> fences(kLinks);
        for (int i = 0; i < kLinks; ++i)
        {
            links[i].previous = i > 0 ? &links[i - 1] : nullptr;
            links[i].outOfOrder = &outOfOrder;
            // Each fences[i] is still null here, so scheduling does not wait and the chain can
            // build up ahead of the workers. Link 0 has no predecessor and passes a null fence.
            ScheduleJobDepends(fences[i], &ChainLink::Run, &links[i], i > 0 ? fences[i - 1] : JobFence(), flags);
        }
        // Waiting for the last link is enough: it can't start until the 199 before it have
        // finished.
        SyncFence(fences[kLinks - 1]);
        EXPECT_TRUE(fences[kLinks - 1].IsNull());
        for (const ChainLink& link : links)
            EXPECT_TRUE(link.done.load());
        EXPECT_FALSE(outOfOrder.load()) << "flags " << flags;
    }
}

namespace
{
    struct ForEachRun
    {
        std::atomic<int> jobsDone{0};
        std::atomic<int> completions{0};
        // Starts at -1 so that a completion that never ran differs from one that ran and saw 0
        // jobs.
        std::atomic<int> jobsSeenByCompletion{-1};
        std::atomic<int> completionsSeenByDependent{-1};
        std::atomic<unsigned> indexMask{0};
        static void Job(void* data, unsigned index)
        {
            ForEachRun* run = static_cast<ForEachRun*>(data);
            // One bit per index, so an index must stay below the bit width of unsigned.
            run->indexMask.fetch_or(1u << index);
            run->jobsDone.fetch_add(1);
        }
        static void Completion(void* data)
        {
            ForEachRun* run = static_cast<ForEachRun*>(data);
            run->jobsSeenByCompletion.store(run->jobsDone.load());
            run->completions.fetch_add(1);
        }
        static void Dependent(void* data)
        {
            ForEachRun* run = static_cast<ForEachRun*>(data);
            run->completionsSeenByDependent.store(run->completions.load());
        }
    };
}

TEST(JobsTests, ForEachCompletionRunsOnceAfterAllJobsAndBeforeDependents)
{
    for (int round = 0; round < 200; ++round)
    {
        ForEachRun run;
        JobFence forEach;
        JobFence dependent;
        ScheduleJobForEach(forEach, &ForEachRun::Job, &run, 5, &ForEachRun::Completion);
        // Depends on the for-each group as a whole, completion included, so the dependent must see
        // completions at 1, not 0.
        ScheduleJobDepends(dependent, &ForEachRun::Dependent, &run, forEach);
        SyncFence(dependent);
        SyncFence(forEach);
        ASSERT_EQ(1, run.completions.load());
        ASSERT_EQ(5, run.jobsSeenByCompletion.load());
        ASSERT_EQ(1, run.completionsSeenByDependent.load());
        // Indices 0 to 4 set 1 + 2 + 4 + 8 + 16 = 31, which is 0x1F. Together with the count of
        // five seen by the completion, this shows that no index was skipped or repeated.
        ASSERT_EQ(0x1Fu, run.indexMask.load());
    }
}

TEST(JobsTests, MultipleJobsRunEachEntryOnce)
{
    // One counter per entry, so a job run twice in place of another shows as 2 and 0, where a
    // shared counter would still read 3.
    JobCounter counters[3];
    const JobEntry entries[] = {{&JobCounter::Add, &counters[0]}, {&JobCounter::Add, &counters[1]}, {&JobCounter::Add, &counters[2]}};
    JobFence fence;
    ScheduleMultipleJobs(fence, entries, 3);
    SyncFence(fence);
    for (JobCounter& counter : counters)
        EXPECT_EQ(1, counter.value.load());
}

// With every worker held, the main thread runs a whole for-each group itself while it waits.
TEST(JobsTests, SyncFenceHelpsOnTheMainThread)
{
    JobGate gate;
    const int workers = GetJobQueueThreadCount();
    std::vector<JobFence> holders = HoldEveryWorker(gate);
    // Needed before the sync below: while a Hold job is still queued, the helping main thread
    // could take it and block on its own gate.
    ASSERT_TRUE(gate.WaitForHeld(workers));

    struct Record
    {
        std::atomic<int> onMain{0};
        // The initialiser runs on the thread that constructs the record, here the test's main
        // thread.
        std::thread::id main = std::this_thread::get_id();
        static void Job(void* data, unsigned)
        {
            Record* record = static_cast<Record*>(data);
            if (std::this_thread::get_id() == record->main)
                record->onMain.fetch_add(1);
        }
    } record;
    JobFence fence;
    ScheduleJobForEach(fence, &Record::Job, &record, 20, nullptr);
    SyncFence(fence);
    EXPECT_EQ(20, record.onMain.load());

    // The holders use the gate on this stack frame, so they are released and waited for before it
    // goes.
    gate.Open();
    SyncFences(holders.data(), workers);
}

// A started group with nothing left to help with: the main thread sleeps on its semaphore and
// the group's last job wakes it.
TEST(JobsTests, SyncFenceBlocksTheMainThreadUntilTheGroupFinishes)
{
    JobGate gate;
    JobFence fence;
    ScheduleJob(fence, &JobGate::Hold, &gate);
    // Once the job has started, the queue no longer holds it, so the main thread can't run it
    // itself while waiting.
    ASSERT_TRUE(gate.WaitForHeld(1));
    EXPECT_FALSE(IsFenceDone(fence));
    // SyncFence clears fence on this thread while the opener is polling, so the opener gets its
    // own copy.
    const JobFence kept = fence;
    std::thread opener([&] {
        EXPECT_TRUE(WaitForSleepingWaiter(kept));
        gate.Open();
    });
    SyncFence(fence);
    // Shows that the wait ended after the gate opened, not early.
    EXPECT_TRUE(gate.open.load());
    EXPECT_TRUE(IsFenceDone(kept));
    opener.join();
}

TEST(JobsTests, SyncFencesWaitsForEveryRealFence)
{
    JobGate gate;
    // fences[0] stays null, so the combined group must skip it and still wait for fences[1].
    JobFence fences[2];
    ScheduleJob(fences[1], &JobGate::Hold, &gate);
    ASSERT_TRUE(gate.WaitForHeld(1));
    std::thread opener([&] {
        // The delay gives the main thread time to enter the wait while the job is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.Open();
    });
    SyncFences(fences, 2);
    // SyncFences leaves the caller's fences alone, so fences[1] still names its group and can be
    // queried.
    EXPECT_TRUE(IsFenceDone(fences[1]));
    opener.join();
}

TEST(JobsTests, FenceStaysDoneAfterItsRecordIsReused)
{
    JobCounter counter;
    JobFence first;
    ScheduleJob(first, &JobCounter::Add, &counter);
    // Keeps the group and version after SyncFence clears first. Later groups may take over the
    // same record, and the old version must still read as done.
    const JobFence kept = first;
    SyncFence(first);
    for (int i = 0; i < 500; ++i)
    {
        JobFence later;
        ScheduleJob(later, &JobCounter::Add, &counter);
        // Asked before later is synced, so the check also falls while a newer group may be
        // scheduled or running.
        EXPECT_TRUE(IsFenceDone(kept));
        SyncFence(later);
    }
    // One job for first and 500 from the loop.
    EXPECT_EQ(501, counter.value.load());
}

// Every worker is held and the main thread has run or resolved everything it could reach, so a
// dependent that escaped the manual fence would have run by now.
TEST(JobsTests, ManualFenceHoldsDependentsUntilCompleted)
{
    JobGate gate;
    const int workers = GetJobQueueThreadCount();
    std::vector<JobFence> holders = HoldEveryWorker(gate);
    ASSERT_TRUE(gate.WaitForHeld(workers));

    JobFence manual = CreateManualJobFence();
    ASSERT_FALSE(manual.IsNull());
    JobCounter counter;
    JobFence dependent;
    ScheduleJobDepends(dependent, &JobCounter::Add, &counter, manual);
    // Runs whatever the queue will give out until nothing is left. The dependent must not be among
    // it while the manual fence is open.
    while (ExecuteOneQueuedJob())
    {
    }
    EXPECT_EQ(0, counter.value.load());
    EXPECT_FALSE(IsFenceDone(manual));
    EXPECT_FALSE(IsFenceDone(dependent));

    // Completing the fence clears it on success, so the later IsFenceDone check needs this copy.
    const JobFence kept = manual;
    EXPECT_TRUE(CompleteManualJobFenceGroup(manual));
    EXPECT_TRUE(manual.IsNull());
    // The workers are still held, so the main thread has to run the dependent itself during this
    // wait.
    SyncFence(dependent);
    EXPECT_EQ(1, counter.value.load());
    EXPECT_TRUE(IsFenceDone(kept));
    gate.Open();
    SyncFences(holders.data(), workers);
}

TEST(JobsTests, CompleteManualJobFenceGroupMisuseIsLogged)
{
    JobCounter counter;
    JobFence plain;
    ScheduleJob(plain, &JobCounter::Add, &counter);
    JobFence plainCopy = plain;
    JobFence held = CreateManualJobFence();
    // Copied before completion, so it keeps naming the finished group after held is cleared.
    JobFence stale = held;
    ASSERT_TRUE(CompleteManualJobFenceGroup(held));
    SyncFence(plain);

    JobFence running;
    JobGate gate;
    ScheduleJob(running, &JobGate::Hold, &gate);
    // The group must be started and unfinished, or the call below would report a completed fence
    // instead of a non-manual one.
    ASSERT_TRUE(gate.WaitForHeld(1));
    {
        TestLogCapture log;
        JobFence none;
        EXPECT_FALSE(CompleteManualJobFenceGroup(none));
        EXPECT_FALSE(CompleteManualJobFenceGroup(stale));
        EXPECT_FALSE(CompleteManualJobFenceGroup(running));
        // Three refused calls but two messages: the null fence is turned down without a log entry.
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed", log.Messages()[0]);
        EXPECT_EQ("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence", log.Messages()[1]);
        // A refused call leaves the fence as it was, so it can still be synced below.
        EXPECT_FALSE(running.IsNull());
    }
    (void)plainCopy;
    gate.Open();
    SyncFence(running);
}

// Each held job occupies one worker, so the names seen are those of all workers.
TEST(JobsTests, WorkersAreNamedJobWorkerIndex)
{
    struct NamedHold
    {
        JobGate gate;
        std::mutex mutex;
        std::set<std::string> names;
        static void Job(void* data)
        {
            NamedHold* self = static_cast<NamedHold*>(data);
            {
                // The lock ends with this block, before Hold. Kept any longer, it would stop the
                // other workers from recording their names and reaching the gate.
                std::lock_guard<std::mutex> lock(self->mutex);
                self->names.insert(CurrentThreadName());
            }
            JobGate::Hold(&self->gate);
        }
    } hold;
    const int workers = GetJobQueueThreadCount();
    // The expected set below spells out four names, so another worker count stops the test here.
    ASSERT_EQ(4, workers);
    std::vector<JobFence> fences(workers);
    for (JobFence& fence : fences)
        ScheduleJob(fence, &NamedHold::Job, &hold);
    // Each job inserts its name before it counts as held, so all names are in once this returns.
    // The main thread merely sleeps here and can't run one of the jobs itself.
    ASSERT_TRUE(hold.gate.WaitForHeld(workers));
    hold.gate.Open();
    SyncFences(fences.data(), workers);
    EXPECT_EQ((std::set<std::string>{"Job.Worker 0", "Job.Worker 1", "Job.Worker 2", "Job.Worker 3"}), hold.names);
}

// Many small jobs with random dependencies on earlier ones, some combined: each must start only
// after what it depends on finished. Bounded in count.
TEST(JobsTests, RandomDependencyGraphRespectsEveryEdge)
{
    constexpr int kJobs = 3000;
    struct Node
    {
        std::atomic<bool> done{false};
        const Node* dependsOn[2] = {nullptr, nullptr};
        std::atomic<int>* violations = nullptr;
        static void Run(void* data)
        {
            Node* node = static_cast<Node*>(data);
            // Unused slots are null: node 0 checks nothing, and a node with a single dependency
            // checks one slot.
            for (const Node* other : node->dependsOn)
                if (other != nullptr && !other->done.load())
                    node->violations->fetch_add(1);
            node->done.store(true);
        }
    };
    std::atomic<int> violations{0};
    std::vector<Node> nodes(kJobs);
    std::vector<JobFence> fences(kJobs);
    std::vector<JobFence> kept(kJobs);
    // The fixed seed gives the same graph on each run; just the thread timing differs.
    std::mt19937 random(1234);
    for (int i = 0; i < kJobs; ++i)
    {
        Node& node = nodes[i];
        node.violations = &violations;
        JobFence dependency;
        if (i >= 2 && random() % 3 == 0)
        {
            // Both picks are below i, so edges point to earlier nodes and the graph can't form a
            // cycle. a and b may be equal, which makes the combined fence name the same group
            // twice.
            const int a = static_cast<int>(random() % i);
            const int b = static_cast<int>(random() % i);
            node.dependsOn[0] = &nodes[a];
            node.dependsOn[1] = &nodes[b];
            const JobFence both[] = {kept[a], kept[b]};
            dependency = ScheduleDependencies(nullptr, nullptr, both, 2);
        }
        else if (i >= 1)
        {
            const int a = static_cast<int>(random() % i);
            node.dependsOn[0] = &nodes[a];
            // The group may have finished long ago, in which case the dependency must count as
            // met.
            dependency = kept[a];
        }
        // Picks mode 0 or 1 at random; the no-dependency bit is never set.
        ScheduleJobDepends(fences[i], &Node::Run, &node, dependency, random() % 2);
        kept[i] = fences[i];
    }
    // Covers all the nodes before they are checked and destroyed, since the jobs write into them.
    SyncFences(fences.data(), kJobs);
    EXPECT_EQ(0, violations.load());
    for (const Node& node : nodes)
        ASSERT_TRUE(node.done.load());
}

// A job that waits for jobs of its own: the worker helps (or spins) instead of sleeping, and
// nothing deadlocks even when every worker does it at once.
TEST(JobsTests, JobsWaitingForTheirOwnChildren)
{
    struct Parent
    {
        std::atomic<int> children{0};
        static void Child(void* data, unsigned) { static_cast<Parent*>(data)->children.fetch_add(1); }
        static void Run(void* data)
        {
            // Local to each call, so a parent waits for its own eight children and not for those
            // of another parent.
            JobFence fence;
            ScheduleJobForEach(fence, &Parent::Child, data, 8, nullptr);
            // Without this wait a parent could finish first, and the outer sync could return while
            // children were still adding to the counter.
            SyncFence(fence);
        }
    } parent;
    JobFence fence;
    ScheduleJobForEach(fence, [](void* data, unsigned) { Parent::Run(data); }, &parent, 16, nullptr);
    SyncFence(fence);
    // 16 parents with 8 children each make 128.
    EXPECT_EQ(16 * 8, parent.children.load());
}

namespace
{
    // Counts its jobs and remembers the threads they ran on.
    struct ThreadTally
    {
        std::atomic<int> jobs{0};
        std::atomic<int> onWaiter{0};
        // Has to be set before the jobs are scheduled. Left at its default it matches no running
        // thread, and onWaiter stays 0.
        std::thread::id waiter;
        static void Job(void* data, unsigned)
        {
            ThreadTally* tally = static_cast<ThreadTally*>(data);
            if (std::this_thread::get_id() == tally->waiter)
                tally->onWaiter.fetch_add(1);
            tally->jobs.fetch_add(1);
        }
    };
}

// The workers are asleep and the group is not on any queue (held as a batch dispatcher holds
// it before its kick): the blocking waiter starts it, runs its first job and must leave the
// rest to woken workers. A group of four jobs, one per index (the dispatcher's for-each runs in
// ranges, which the waiter may take all of itself).
TEST(JobsTests, BlockingWaitThatStartsAGroupWakesWorkersForTheRest)
{
    const int workers = GetJobQueueThreadCount();
    JobQueue& queue = *GetJobQueue();
    for (int round = 0; round < 3; ++round)
    {
        // Spinning workers could find the jobs without being woken and hide a missing wake-up, so
        // each round starts with all of them asleep.
        ASSERT_TRUE(WaitForHostThreadsAsleep("Job.Worker", workers));
        ThreadTally tally;
        tally.waiter = std::this_thread::get_id();
        JobGroup* group = queue.CreateForEachJobGroup(&ThreadTally::Job, &tally, 4, nullptr, JobFence());
        group->node->SetNext(nullptr);
        // The held flag shares the word with the job count, so it is OR-ed in to keep the count of
        // four.
        group->remaining.fetch_or(kJobGroupHeld);
        // A scheduled group's tag is two below the version that marks it complete: with tag 10 the
        // fence gets version 12.
        JobFence fence = {group, static_cast<int32_t>(group->list.LoadTag() + 2)};
        const JobFence kept = fence;
        {
            // Nothing calls Progress here, so the stall time bounds the whole wait. kept is used
            // in the description because fence is cleared by the sync.
            JobWatchdog watchdog([&] { return "blocking wait on a started group: " + DescribeFence(kept); }, nullptr, std::chrono::seconds(10));
            SyncFenceBlocking(fence);
        }
        // As the dispatcher's kick: its entry goes to the pending queue, which drops it.
        queue.Kick(group, group);
        EXPECT_EQ(4, tally.jobs.load());
        // The other three of the four jobs must then have run on workers.
        EXPECT_EQ(1, tally.onWaiter.load()) << "a blocking waiter runs only the first job itself";
    }
}

// Many rounds of schedule-then-block from the main thread and another thread at once, with
// for-each groups, dependencies on groups nobody has started yet and combined fences.
TEST(JobsTests, ScheduleThenBlockingSyncNeverStrandsAJob)
{
    constexpr int kRounds = 1500;
    struct Waiter
    {
        // Atomic because the watchdog thread reads these while the waiting thread updates them.
        std::atomic<JobGroup*> group{nullptr};
        std::atomic<int32_t> version{0};
        std::atomic<int> round{0};
        std::string Describe() const
        {
            return "round " + std::to_string(round.load()) + ": " + DescribeFence({group.load(), version.load()});
        }
    };
    Waiter waiters[2];
    // Declared after waiters, so it is destroyed and its thread joined while the records it
    // describes still exist. Both loops feed its one counter, so it trips once neither has moved
    // for the stall time.
    JobWatchdog watchdog([&] { return "main " + waiters[0].Describe() + "; other " + waiters[1].Describe(); });
    std::atomic<int> wrongCounts{0};

    auto run = [&](Waiter& waiter, unsigned seed) {
        std::mt19937 random(seed);
        // A tripped watchdog ends both loops, so a wait that was rescued is not followed by more
        // rounds.
        for (int round = 0; round < kRounds && !watchdog.Tripped(); ++round)
        {
            waiter.round.store(round);
            ThreadTally tally;
            const int count = 1 + static_cast<int>(random() % 8);
            JobFence first;
            ScheduleJobForEach(first, &ThreadTally::Job, &tally, count, nullptr);
            JobFence waited;
            int expected = count;
            // With count 5, round 0 waits for one group and expects 5 jobs. Round 1 waits for a
            // group that depends on first, and round 2 for a fence combining two groups; both
            // expect 10.
            switch (round % 3)
            {
                case 0:
                    waited = first;
                    break;
                case 1:
                    // The wait below names just this second group, so it must also get first
                    // moving, even if no thread has started it.
                    ScheduleJobForEachDepends(waited, &ThreadTally::Job, &tally, count, nullptr, first);
                    expected += count;
                    break;
                default:
                {
                    JobFence second;
                    ScheduleJobForEach(second, &ThreadTally::Job, &tally, count, nullptr);
                    const JobFence both[] = {first, second};
                    waited = ScheduleDependencies(nullptr, nullptr, both, 2);
                    expected += count;
                    break;
                }
            }
            // Published before the wait, since SyncFenceBlocking clears waited and a stuck round
            // could not be described afterwards.
            waiter.version.store(waited.version);
            waiter.group.store(waited.group);
            SyncFenceBlocking(waited);
            // The wait covered each group that writes to tally, directly or as a dependency, so
            // the count is final and tally may go out of scope.
            if (tally.jobs.load() != expected)
                wrongCounts.fetch_add(1);
            watchdog.Progress();
        }
    };
    // Different seeds give the two threads different sequences of group sizes.
    std::thread other(run, std::ref(waiters[1]), 99u);
    run(waiters[0], 7u);
    other.join();
    EXPECT_EQ(0, wrongCounts.load());
}
