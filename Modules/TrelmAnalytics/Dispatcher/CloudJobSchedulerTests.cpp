// The cloud job worker: one start, jobs one at a time in each scheduler's order, the worker's
// name, and the draining shut-down that refuses late jobs.
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"

#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the jobs of one test leave behind. The two counters are atomic because they have to stay
// correct in the very case they detect, two jobs running at once.
struct Record
{
    std::mutex lock;
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
};

struct Job
{
    Record* record;
    int value;
};

void RunJob(void* data)
{
    Job& job = *static_cast<Job*>(data);
    // fetch_add returns the count before the addition: 0 when this job runs alone, 1 or more when
    // another is still between here and the fetch_sub below.
    if (job.record->running.fetch_add(1) != 0)
        job.record->overlaps.fetch_add(1);
    {
        std::lock_guard hold(job.record->lock);
        job.record->ran.push_back(job.value);
    }
    job.record->running.fetch_sub(1);
}
} // namespace

TEST(CloudJobSchedulerTests, StartsOnceAndKeepsTheFirstQueue)
{
    TestWatchdog watchdog("a second start");
    CloudJobScheduler scheduler;
    Record record;
    Job job{&record, 1};
    EXPECT_FALSE(scheduler.Schedule(&RunJob, &job)) << "not started: refused";
    EXPECT_TRUE(scheduler.Start());
    EXPECT_FALSE(scheduler.Start());
    EXPECT_TRUE(scheduler.Schedule(&RunJob, &job));
    EXPECT_TRUE(scheduler.Shutdown());
    // Read without the lock, as the worker has ended. The job refused before Start has not run, or
    // the list would be {1, 1}.
    EXPECT_EQ(std::vector<int>{1}, record.ran);
    EXPECT_FALSE(scheduler.Shutdown());
    EXPECT_FALSE(scheduler.Schedule(&RunJob, &job));
}

TEST(CloudJobSchedulerTests, JobsFromFourThreadsRunOneAtATimeInEachThreadsOrder)
{
    TestWatchdog watchdog("1,000 jobs");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    CloudJobScheduler scheduler;
    ASSERT_TRUE(scheduler.Start());
    Record record;
    // Sized before the threads start, so the elements never move while the worker holds pointers
    // to them. Each thread fills its own range: thread 2 writes 500 to 749.
    std::vector<Job> jobs(kThreads * kPerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                Job& job = jobs[size_t(t * kPerThread + i)];
                job = {&record, t * kPerThread + i};
                EXPECT_TRUE(scheduler.Schedule(&RunJob, &job));
            }
        });
    // The threads must be done before Shutdown, or a late Schedule would be refused and fail the
    // expectation above.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(scheduler.Shutdown()) << "the last jobs, queued just before, run before it returns";
    ASSERT_EQ(size_t(kThreads * kPerThread), record.ran.size());
    EXPECT_EQ(0, record.overlaps.load());
    // The value tells its thread: 612 / 250 is 2. Within a thread values must rise, while threads
    // may interleave freely; starting at -1 lets value 0 pass.
    std::vector<int> last(kThreads, -1);
    for (int value : record.ran)
    {
        const int thread = value / kPerThread;
        EXPECT_LT(last[size_t(thread)], value) << "thread " << thread;
        last[size_t(thread)] = value;
    }
}

namespace
{
struct Drain
{
    CloudJobScheduler* scheduler;
    // Starts as true so that the test also fails when DrainingJob never gets to store its answer.
    std::atomic<bool> lateAccepted{true};
    std::atomic<bool> lateRan{false};
    std::string workerName;
};

void LateJob(void* data)
{
    static_cast<Drain*>(data)->lateRan = true;
}

void DrainingJob(void* data)
{
    Drain& drain = *static_cast<Drain*>(data);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    drain.workerName = name;
    // Long enough for the shut-down to have begun.
    while (drain.scheduler->IsStarted())
        std::this_thread::yield();
    // Shutdown clears the flag and the queue pointer under one hold of the lock, and Schedule
    // takes that lock, so once the flag reads false this call finds no queue.
    drain.lateAccepted = drain.scheduler->Schedule(&LateJob, &drain);
}
} // namespace

TEST(CloudJobSchedulerTests, AJobScheduledDuringTheDrainIsRefused)
{
    TestWatchdog watchdog("the drain");
    CloudJobScheduler scheduler;
    ASSERT_TRUE(scheduler.Start());
    // On the stack, yet it outlives the job that uses it, because Shutdown returns after the
    // drain.
    Drain drain;
    drain.scheduler = &scheduler;
    ASSERT_TRUE(scheduler.Schedule(&DrainingJob, &drain));
    EXPECT_TRUE(scheduler.Shutdown());
    EXPECT_FALSE(drain.lateAccepted.load());
    EXPECT_FALSE(drain.lateRan.load());
    // The host keeps 15 bytes of "CloudJob.Worker 0".
    EXPECT_EQ(std::string("CloudJob.Worker 0").substr(0, 15), drain.workerName);
}
