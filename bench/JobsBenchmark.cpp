// The job queue beside a plain thread pool (mutex, condition variable, deque) running the same
// graph: 64 chains of 16 small jobs, each job depending on the one before it in its chain. Both
// use the same number of workers; the calling thread waits (and, for the job queue, helps).
// JobQueueChains schedules job by job and so may wake a worker per job; the batched variant
// schedules through a dispatcher and wakes the workers once, as engine systems do.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    constexpr int kChains = 64;
    constexpr int kLinks = 16;
    constexpr int kJobs = kChains * kLinks;

    struct Work
    {
        uint32_t values[32];
        uint32_t sum;
    };

    void DoWork(void* data)
    {
        Work* work = static_cast<Work*>(data);
        uint32_t sum = work->sum;
        for (uint32_t value : work->values)
            sum = sum * 31 + value;
        work->sum = sum;
    }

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
// Side by side with oneTBB, with the same number of threads in all (the argument; the calling
// thread included: the job queue gets one worker less and the caller helps while it waits, an
// arena of that many slots runs the oneTBB side):
//   EmptyJobs ... 1,000 empty jobs and one wait for all of them
//   Chains ...... 64 chains of 16 small jobs, each job after the one before it in its chain
//   FanIn ....... 64 empty jobs, then one job that runs after all of them
namespace
{
    constexpr int kEmptyJobs = 1000;
    constexpr int kFanIn = 64;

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

    void EmptyJobs_JobQueueForEach(benchmark::State& state)
    {
        EnsureJobSystem();
        JobQueue queue(static_cast<int>(state.range(0)) - 1, 32 * 1024, -1, 0, "Bench", "Worker");
        for (auto _ : state)
            Wait(queue, queue.ScheduleForEachGroup(&EmptyForEachJob, nullptr, kEmptyJobs, nullptr, JobFence(), JobQueue::kScheduleQueued));
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobs_JobQueueForEach)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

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
    }
    BENCHMARK(EmptyJobs_JobQueueSingles)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    void EmptyJobs_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::task_group group;
                for (int i = 0; i < kEmptyJobs; ++i)
                    group.run([] {});
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobs_oneTBB)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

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
    BENCHMARK(Chains_JobQueue)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // Each link runs the next one of its chain when it is done.
    void RunLink(tbb::task_group& group, Work* chain, int link)
    {
        DoWork(&chain[link]);
        if (link + 1 < kLinks)
            group.run([&group, chain, link] { RunLink(group, chain, link + 1); });
    }

    void Chains_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        std::vector<Work> work(kJobs);
        for (auto _ : state)
        {
            arena.execute([&] {
                tbb::task_group group;
                for (int c = 0; c < kChains; ++c)
                {
                    Work* chain = &work[c * kLinks];
                    group.run([&group, chain] { RunLink(group, chain, 0); });
                }
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
    }
    BENCHMARK(Chains_oneTBB)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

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
    BENCHMARK(FanIn_JobQueue)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // The last of the 64 to finish runs the final job.
    void FanIn_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::task_group group;
                std::atomic<int> left{kFanIn};
                for (int i = 0; i < kFanIn; ++i)
                    group.run([&] {
                        if (left.fetch_sub(1) == 1)
                            group.run([] {});
                    });
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * (kFanIn + 1));
    }
    BENCHMARK(FanIn_oneTBB)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
}
