/*
 * Checks that requests added from several threads stay unrun until ScheduleAll, and that the queue
 * works again for a second round. Each request schedules one counting job and puts its fence in
 * the next slot of a shared array, so the test can wait for exactly the jobs that were made.
 */
#include "Runtime/Jobs/DeferredJobRequestQueue.h"

#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct Requests
    {
        std::atomic<int> ran{0};
        // Sized up front, as requests index into it without growing it; the larger round uses 32
        // of the 64 slots.
        std::vector<JobFence> fences = std::vector<JobFence>(64);
        std::atomic<int> next{0};
        static void Job(void* data) { static_cast<Requests*>(data)->ran.fetch_add(1); }
        static void Request(JobBatchDispatcher* dispatcher, void* data)
        {
            Requests* requests = static_cast<Requests*>(data);
            dispatcher->ScheduleJob(requests->fences[requests->next.fetch_add(1)], &Requests::Job, data);
        }
    };
}

TEST(DeferredJobRequestQueueTests, RequestsFromManyThreadsAreScheduledTogether)
{
    DeferredJobRequestQueue queue(kMemDefault);
    Requests requests;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 8; ++i)
                queue.AddRequest(&Requests::Request, &requests);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, requests.ran.load());

    queue.ScheduleAll();
    // The request functions ran inside ScheduleAll on this thread, so next is already final.
    SyncFences(requests.fences.data(), requests.next.load());
    EXPECT_EQ(32, requests.next.load());
    EXPECT_EQ(32, requests.ran.load());

    // The nodes went to the free queue; they serve the next round.
    requests.next = 0;
    for (int i = 0; i < 4; ++i)
        queue.AddRequest(&Requests::Request, &requests);
    queue.ScheduleAll();
    SyncFences(requests.fences.data(), 4);
    // The run count is not reset between rounds: 32 + 4.
    EXPECT_EQ(36, requests.ran.load());
}
