// The job queue beside a plain thread pool (mutex, condition variable, deque) running the same
// graph: 64 chains of 16 small jobs, each job depending on the one before it in its chain. Both
// use the same number of workers; the calling thread waits (and, for the job queue, helps).
// JobQueueChains schedules job by job and so may wake a worker per job; the batched variant
// schedules through a dispatcher and wakes the workers once, as engine systems do.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobForEachRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include "bench/JobsBenchmarkWork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using namespace JobsBench;

    void EnsureJobSystem()
    {
        static bool initialized = false;
        if (initialized)
            return;
        InitializeMainThreadMemory();
        InitializeJobSystem();
        initialized = true;
    }

    // The baseline: a job becomes ready when its dependency finished; the finishing worker
    // queues it.
    class PlainThreadPool
    {
    public:
        struct Task
        {
            Work* work = nullptr;
            Task* dependent = nullptr;
            std::atomic<int> blockers{0};
        };

        explicit PlainThreadPool(int workers)
        {
            for (int i = 0; i < workers; ++i)
                m_Threads.emplace_back([this] { Run(); });
        }
        ~PlainThreadPool()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Quit = true;
            }
            m_Ready.notify_all();
            for (std::thread& thread : m_Threads)
                thread.join();
        }
        void Submit(Task* task)
        {
            if (task->blockers.fetch_sub(1) != 1)
                return;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Queue.push_back(task);
            }
            m_Ready.notify_one();
        }
        void WaitFor(int count)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Finished.wait(lock, [&] { return m_Done >= count; });
            m_Done = 0;
        }

    private:
        void Run()
        {
            for (;;)
            {
                Task* task;
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    m_Ready.wait(lock, [&] { return m_Quit || !m_Queue.empty(); });
                    if (m_Quit)
                        return;
                    task = m_Queue.front();
                    m_Queue.pop_front();
                }
                DoWork(task->work);
                if (task->dependent != nullptr)
                    Submit(task->dependent);
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    ++m_Done;
                }
                m_Finished.notify_one();
            }
        }

        std::vector<std::thread> m_Threads;
        std::mutex m_Mutex;
        std::condition_variable m_Ready;
        std::condition_variable m_Finished;
        std::deque<Task*> m_Queue;
        int m_Done = 0;
        bool m_Quit = false;
    };

    void JobQueueChains(benchmark::State& state)
    {
        EnsureJobSystem();
        std::vector<Work> work(kJobs);
        std::vector<JobFence> fences(kJobs);
        std::vector<JobFence> last(kChains);
        for (auto _ : state)
        {
            for (int c = 0; c < kChains; ++c)
            {
                JobFence previous;
                for (int l = 0; l < kLinks; ++l)
                {
                    JobFence& fence = fences[c * kLinks + l];
                    ScheduleJobDepends(fence, &DoWork, &work[c * kLinks + l], previous);
                    previous = fence;
                }
                last[c] = previous;
            }
            SyncFences(last.data(), kChains);
            for (JobFence& fence : fences)
                fence.Clear();
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
        state.counters["workers"] = GetJobQueueThreadCount();
    }
    BENCHMARK(JobQueueChains)->UseRealTime();

    void JobBatchDispatcherChains(benchmark::State& state)
    {
        EnsureJobSystem();
        std::vector<Work> work(kJobs);
        std::vector<JobFence> fences(kJobs);
        std::vector<JobFence> last(kChains);
        for (auto _ : state)
        {
            JobBatchDispatcher dispatcher;
            for (int c = 0; c < kChains; ++c)
            {
                JobFence previous;
                for (int l = 0; l < kLinks; ++l)
                {
                    JobFence& fence = fences[c * kLinks + l];
                    dispatcher.ScheduleJob(fence, &DoWork, &work[c * kLinks + l], previous);
                    previous = fence;
                }
                last[c] = previous;
            }
            dispatcher.KickJobs();
            SyncFences(last.data(), kChains);
            for (JobFence& fence : fences)
                fence.Clear();
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
        state.counters["workers"] = GetJobQueueThreadCount();
    }
    BENCHMARK(JobBatchDispatcherChains)->UseRealTime();

    // What scene culling, node preparation and shadow-caster culling hand the batch dispatcher:
    // one for-each group of 2 * workers + 2 blocks (GetBatchJobCount's most), each block a
    // range of items of its own (the argument: small jobs per block), and one wait. Beside it
    // the same blocks through the job API's range form (ScheduleForEachIndex: no more jobs than
    // threads, blocks run one after another on a job), which the dispatcher's for-each now
    // uses too (it made a job per block: 114 us a loop on 15 threads whatever the work).
    struct Blocks
    {
        std::vector<Work> work;
        int perBlock = 0;
        static void Run(void* data, unsigned block)
        {
            Blocks& blocks = *static_cast<Blocks*>(data);
            for (int i = 0; i < blocks.perBlock; ++i)
                DoWork(&blocks.work[block * blocks.perBlock + i]);
        }
    };

    void DispatcherBlocks(benchmark::State& state, bool ranges)
    {
        EnsureJobSystem();
        const int count = 2 * GetJobQueueThreadCount() + 2;
        Blocks blocks;
        blocks.perBlock = static_cast<int>(state.range(0));
        blocks.work.resize(static_cast<size_t>(count * blocks.perBlock));
        for (auto _ : state)
        {
            JobFence fence;
            if (ranges)
            {
                fence = ScheduleForEachIndex(*GetJobQueue(), &Blocks::Run, &blocks, count, nullptr, JobFence(), JobQueue::kScheduleQueued);
            }
            else
            {
                JobBatchDispatcher dispatcher;
                dispatcher.ScheduleJobForEach(fence, &Blocks::Run, &blocks, count, nullptr);
                dispatcher.KickJobs();
            }
            SyncFence(fence);
        }
        state.SetItemsProcessed(state.iterations() * count);
        state.counters["blocks"] = count;
    }
    void DispatcherForEachBlocks(benchmark::State& state) { DispatcherBlocks(state, false); }
    void ForEachIndexBlocks(benchmark::State& state) { DispatcherBlocks(state, true); }
    BENCHMARK(DispatcherForEachBlocks)->Arg(1)->Arg(16)->Arg(256)->UseRealTime();
    BENCHMARK(ForEachIndexBlocks)->Arg(1)->Arg(16)->Arg(256)->UseRealTime();

    void PlainThreadPoolChains(benchmark::State& state)
    {
        EnsureJobSystem();
        const int workers = GetJobQueueThreadCount();
        PlainThreadPool pool(workers);
        std::vector<Work> work(kJobs);
        std::vector<PlainThreadPool::Task> tasks(kJobs);
        for (auto _ : state)
        {
            for (int c = 0; c < kChains; ++c)
            {
                for (int l = 0; l < kLinks; ++l)
                {
                    PlainThreadPool::Task& task = tasks[c * kLinks + l];
                    task.work = &work[c * kLinks + l];
                    task.dependent = l + 1 < kLinks ? &tasks[c * kLinks + l + 1] : nullptr;
                    // The scheduler's own reference plus the dependency's.
                    task.blockers.store(l == 0 ? 1 : 2);
                }
            }
            for (int i = 0; i < kJobs; ++i)
                pool.Submit(&tasks[i]);
            pool.WaitFor(kJobs);
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
        state.counters["workers"] = workers;
    }
    BENCHMARK(PlainThreadPoolChains)->UseRealTime();
}

// ---------------------------------------------------------------------------------------------
// The cases compared with oneTBB (JobsOneTbbBenchmark.cpp), at the same number of threads in
// all (the argument; the calling thread included: the job queue gets one worker less and the
// caller helps while it waits, an arena of that many slots runs the oneTBB side). At 1 thread
// the calling thread runs everything: the ratio is what each job's records, fence and
// combined wait cost beside a task, with no other thread involved:
//   EmptyJobs ...... 1,000 empty single-job groups and one wait for all of them
//                    (EmptyJobsScheduling_JobQueue times the schedules alone,
//                    EmptyJobsCombining_JobQueue the combined fence alone,
//                    EmptyJobsResolveNow_JobQueue the case without the pending queue; no peer)
//   EmptyForEach ... one for-each group of 1,000 empty jobs and its wait
//   EmptyForEachRange  the same 1,000 empty items as one range loop (ScheduleForEachRange)
//   Chains ......... 64 chains of 16 small jobs, each job after the one before it in its chain
//   FanIn .......... 64 empty jobs, then one job that runs after all of them
//   ForEach ........ n items (1e3, 1e5, 1e6), each bumping its counter, spread over the threads
namespace
{
    void EmptyJob(void*)
    {
    }

    void EmptyForEachJob(void*, unsigned)
    {
    }

    void Wait(JobQueue& queue, const JobFence& fence)
    {
        queue.WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    }

    // The workers' idling per iteration: sleeps on the work semaphore, wake-ups that found
    // nothing, empty watch loops, idle spins.
    void CountIdling(benchmark::State& state, const JobQueue& queue)
    {
        const JobQueue::IdleCounts counts = queue.GetIdleCounts();
        const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["sleeps"] = static_cast<double>(counts.sleeps) / iterations;
        state.counters["emptyWakes"] = static_cast<double>(counts.emptyWakes) / iterations;
        state.counters["watchLoops"] = static_cast<double>(counts.watchLoops) / iterations;
        state.counters["spins"] = static_cast<double>(counts.spins) / iterations;
    }

    void EmptyJobs_JobQueueForEach(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        for (auto _ : state)
            Wait(queue, queue.ScheduleForEachGroup(&EmptyForEachJob, nullptr, kEmptyJobs, nullptr, JobFence(), JobQueue::kScheduleQueued));
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobs_JobQueueForEach)->Name("EmptyForEach/project")->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    void EmptyRange(void*, uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i != end; ++i)
            benchmark::DoNotOptimize(i);
    }

    // The same 1,000 empty items as a range loop, which a parallel_for user would write.
    void EmptyForEachRange_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        for (auto _ : state)
            Wait(queue, ScheduleForEachRange(queue, &EmptyRange, nullptr, kEmptyJobs, 1, nullptr, JobFence(), JobQueue::kScheduleQueued));
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyForEachRange_JobQueue)->Name("EmptyForEachRange/project")->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    void EmptyJobs_JobQueueSingles(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<JobFence> fences(kEmptyJobs);
        for (auto _ : state)
        {
            for (JobFence& fence : fences)
                fence = queue.ScheduleGroup(&EmptyJob, nullptr, JobFence(), JobQueue::kScheduleQueued);
            Wait(queue, queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kEmptyJobs));
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
        CountIdling(state, queue);
    }
    BENCHMARK(EmptyJobs_JobQueueSingles)->Name("EmptyJobs/project")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // EmptyJobs with every group ready at once (resolve-now mode): no pending queue, so no
    // entry to resolve first-in first-out and no held record; the difference to EmptyJobs is
    // what queued resolution costs.
    void EmptyJobsResolveNow_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<JobFence> fences(kEmptyJobs);
        for (auto _ : state)
        {
            for (JobFence& fence : fences)
                fence = queue.ScheduleGroup(&EmptyJob, nullptr, JobFence(), JobQueue::kScheduleResolveNow);
            Wait(queue, queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kEmptyJobs));
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobsResolveNow_JobQueue)->Arg(1)->Arg(8)->UseRealTime();

    // The scheduling thread's share of EmptyJobs: only the 1,000 schedules are timed (the wait
    // is not), which is where the case's time goes when there are enough workers.
    void EmptyJobsScheduling_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<JobFence> fences(kEmptyJobs);
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            for (JobFence& fence : fences)
                fence = queue.ScheduleGroup(&EmptyJob, nullptr, JobFence(), JobQueue::kScheduleQueued);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            Wait(queue, queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kEmptyJobs));
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobsScheduling_JobQueue)->Arg(2)->Arg(8)->UseManualTime();

    // The combining share of EmptyJobs: only the one wait's combined fence over the 1,000
    // fences is timed (a group of one job per fence, each hung on its fence's group or counted
    // off), the cost of waiting for many groups through one fence.
    void EmptyJobsCombining_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<JobFence> fences(kEmptyJobs);
        for (auto _ : state)
        {
            for (JobFence& fence : fences)
                fence = queue.ScheduleGroup(&EmptyJob, nullptr, JobFence(), JobQueue::kScheduleQueued);
            const auto start = std::chrono::steady_clock::now();
            const JobFence all = queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kEmptyJobs);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            Wait(queue, all);
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobsCombining_JobQueue)->Arg(2)->Arg(8)->UseManualTime();

    void Chains_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<Work> work(kJobs);
        std::vector<JobFence> last(kChains);
        for (auto _ : state)
        {
            for (int c = 0; c < kChains; ++c)
            {
                JobFence previous;
                for (int l = 0; l < kLinks; ++l)
                    previous = queue.ScheduleGroup(&DoWork, &work[c * kLinks + l], previous, JobQueue::kScheduleQueued);
                last[c] = previous;
            }
            Wait(queue, queue.ScheduleDependencies(nullptr, nullptr, last.data(), kChains));
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
    }
    BENCHMARK(Chains_JobQueue)->Name("Chains/project")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    void FanIn_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<JobFence> fences(kFanIn);
        for (auto _ : state)
        {
            for (JobFence& fence : fences)
                fence = queue.ScheduleGroup(&EmptyJob, nullptr, JobFence(), JobQueue::kScheduleQueued);
            const JobFence all = queue.ScheduleDependencies(nullptr, nullptr, fences.data(), kFanIn);
            Wait(queue, queue.ScheduleGroup(&EmptyJob, nullptr, all, JobQueue::kScheduleQueued));
        }
        state.SetItemsProcessed(state.iterations() * (kFanIn + 1));
    }
    BENCHMARK(FanIn_JobQueue)->Name("FanIn/project")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();


    void TouchItems(void* items, uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i != end; ++i)
            TouchItem(static_cast<uint32_t*>(items), i);
    }

    void ForEach_JobQueue(benchmark::State& state)
    {
        EnsureJobSystem();
        const uint32_t count = static_cast<uint32_t>(state.range(0));
        JobQueue queue(static_cast<int>(state.range(1)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        std::vector<uint32_t> items(count);
        for (auto _ : state)
            Wait(queue, ScheduleForEachRange(queue, &TouchItems, items.data(), static_cast<int>(count), 1, nullptr, JobFence(), JobQueue::kScheduleQueued));
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(ForEach_JobQueue)->Name("ForEach/project")->Args({1000, 8})->Args({100000, 8})->Args({1000000, 8})->UseRealTime();
}
