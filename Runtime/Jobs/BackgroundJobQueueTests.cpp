#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Jobs/JobsTestSupport.h"
#include "Runtime/Threads/ThreadsTestSupport.h"
#include "TestSupport/Core/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    // A background job that reports its thread's name and queues a main-thread callback.
    struct Report
    {
        BackgroundJobQueue* queue = nullptr;
        std::string threadName;
        std::mutex mutex;
        std::vector<int> mainThreadOrder;
        std::vector<bool> onMainThread;
        int id = 0;

        static void Job(void* data)
        {
            Report* report = static_cast<Report*>(data);
            report->threadName = CurrentThreadName();
            for (int i = 0; i < 3; ++i)
                report->queue->ScheduleMainThreadJob(&Report::OnMain, report);
        }
        static void OnMain(void* data)
        {
            Report* report = static_cast<Report*>(data);
            std::lock_guard<std::mutex> lock(report->mutex);
            report->onMainThread.push_back(IsMainThreadForTest());
            report->mainThreadOrder.push_back(report->id++);
        }
        static bool IsMainThreadForTest();
    };
    std::thread::id s_MainThread = std::this_thread::get_id();
    bool Report::IsMainThreadForTest() { return std::this_thread::get_id() == s_MainThread; }
}

TEST(BackgroundJobQueueTests, JobsRunOnBackgroundWorkersAndCallbacksOnTheMainThread)
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    ASSERT_NE(nullptr, queue);
    Report report;
    report.queue = queue;
    JobFence fence = queue->ScheduleJob(&Report::Job, &report);
    // Poll rather than sync: a syncing thread would run the job itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queue->IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(queue->IsFenceDone(fence));
    // Host names are cut to 15 bytes: "Background Job.Worker n" shows as "Background Job.".
    EXPECT_EQ("Background Job.", report.threadName.substr(0, 15));
    EXPECT_TRUE(report.mainThreadOrder.empty());

    queue->ExecuteMainThreadJobs();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), report.mainThreadOrder);
    EXPECT_EQ((std::vector<bool>{true, true, true}), report.onMainThread);
}

TEST(BackgroundJobQueueTests, CallbacksQueuedWhileExecutingRunInTheSameCall)
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    struct Chain
    {
        BackgroundJobQueue* queue;
        int runs = 0;
        static void Run(void* data)
        {
            Chain* chain = static_cast<Chain*>(data);
            if (++chain->runs < 5)
                chain->queue->ScheduleMainThreadJob(&Chain::Run, chain);
        }
    } chain = {queue};
    queue->ScheduleMainThreadJob(&Chain::Run, &chain);
    queue->ExecuteMainThreadJobs();
    EXPECT_EQ(5, chain.runs);
}

// Callbacks still queued at destruction used to be dropped, leaking what they own: they run.
TEST(BackgroundJobQueueTests, DestructionRunsCallbacksStillQueued)
{
    struct Owned
    {
        std::atomic<int> released{0};
        static void Release(void* data) { static_cast<Owned*>(data)->released.fetch_add(1); }
        BackgroundJobQueue* queue = nullptr;
        static void Job(void* data)
        {
            Owned* owned = static_cast<Owned*>(data);
            owned->queue->ScheduleMainThreadJob(&Owned::Release, owned);
        }
    } owned;
    {
        BackgroundJobQueue queue;
        owned.queue = &queue;
        queue.ScheduleMainThreadJob(&Owned::Release, &owned);
        for (int i = 0; i < 10; ++i)
            queue.ScheduleJob(&Owned::Job, &owned);
    }
    EXPECT_EQ(11, owned.released.load());
}

namespace
{
    // Threads of this process named as the background workers are ("Background Job." once cut).
    int BackgroundWorkerThreads()
    {
        int count = 0;
        for (const std::string& name : ProcessThreadNames())
            count += name.rfind("Background Job.", 0) == 0 ? 1 : 0;
        return count;
    }

    void CountRun(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }
}

// No worker exists before the first job; the first jobs, from several threads at once, start
// the 16 once; a queue shut before any job makes none and still runs what it is given.
TEST(BackgroundJobQueueTests, WorkersStartWithTheFirstJobOnce)
{
    const int before = BackgroundWorkerThreads();
    ASSERT_GE(before, 0);
    std::atomic<int> runs{0};
    {
        BackgroundJobQueue queue;
        EXPECT_EQ(before, BackgroundWorkerThreads());
        EXPECT_TRUE(queue.IsFenceDone(JobFence()));
        std::vector<std::thread> schedulers;
        std::vector<JobFence> fences(4);
        for (int i = 0; i < 4; ++i)
            schedulers.emplace_back([&, i] { fences[i] = queue.ScheduleJob(&CountRun, &runs); });
        for (std::thread& thread : schedulers)
            thread.join();
        // Each worker names itself once it runs: counted when all are named, then again after a
        // pause, so a second set starting late would show.
        const int started = before + BackgroundJobQueue::kWorkerCount;
        EXPECT_TRUE(WaitUntil([&] { return BackgroundWorkerThreads() >= started; }));
        LetOtherThreadsRun();
        EXPECT_EQ(started, BackgroundWorkerThreads());
        for (JobFence& fence : fences)
            queue.SyncFence(fence);
        EXPECT_EQ(4, runs.load());
    }
    EXPECT_EQ(before, BackgroundWorkerThreads());

    BackgroundJobQueue shut;
    shut.Shutdown();
    JobFence fence = shut.ScheduleJob(&CountRun, &runs);
    shut.SyncFence(fence);
    EXPECT_EQ(5, runs.load());
    EXPECT_EQ(before, BackgroundWorkerThreads());
}
