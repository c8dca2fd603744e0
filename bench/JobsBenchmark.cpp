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
