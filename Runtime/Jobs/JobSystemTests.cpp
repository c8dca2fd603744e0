#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A background job still running at shut-down schedules global work and waits for it: the
// work must really run before its fence reports done. The job system is started again after.
TEST(JobSystemTests, ShutdownLetsRunningBackgroundJobsFinishTheirGlobalWork)
{
    struct Late
    {
        std::atomic<bool> started{false};
        std::atomic<bool> shuttingDown{false};
        std::atomic<int> ran{0};
        std::atomic<int> ranWhenSynced{-1};
        static void Count(void* data, unsigned) { static_cast<Late*>(data)->ran.fetch_add(1); }
        static void Run(void* data)
        {
            Late* late = static_cast<Late*>(data);
            late->started = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!late->shuttingDown.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            // Gives a shut-down that stops the global workers first the time to do it.
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (FindHostThreads("Job.Worker").count > 0 && std::chrono::steady_clock::now() < settle)
            {
            }
            JobFence fence;
            ScheduleJobForEach(fence, &Late::Count, late, 8, nullptr);
            SyncFence(fence);
            late->ranWhenSynced = late->ran.load();
        }
    } late;
    GetBackgroundJobQueue()->ScheduleJob(&Late::Run, &late);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!late.started.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_TRUE(late.started.load());

    late.shuttingDown = true;
    ShutdownJobSystem();
    EXPECT_EQ(8, late.ranWhenSynced.load());
    EXPECT_EQ(8, late.ran.load());
    CleanupJobSystem();
    InitializeJobSystem();
}
