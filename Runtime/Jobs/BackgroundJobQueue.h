#pragma once
// Long-running work on 16 low-priority workers ("Background Job.Worker n", level 0), plus a
// queue of callbacks that the main thread runs once per frame. Jobs are scheduled from any
// thread; main-thread callbacks are queued from any thread.
// The workers start with the first job: before it they would only compete with start-up (and
// a run that schedules none never makes them).

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

class AtomicQueue;
class AtomicStack;
class JobQueue;

class BackgroundJobQueue
{
public:
    static constexpr int kWorkerCount = 16;

    BackgroundJobQueue();
    // Drains the workers, then runs the callbacks still queued (they may own what they free).
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    JobFence ScheduleJob(JobFunc* function, void* userData, const JobFence& dependency = JobFence(), int mode = 0);
    bool IsFenceDone(const JobFence& fence) const;
    // Waits for the fence, helping with background jobs meanwhile.
    void SyncFence(JobFence& fence);

    // Any thread: function(userData) runs on the main thread at the next ExecuteMainThreadJobs.
    void ScheduleMainThreadJob(JobFunc* function, void* userData);
    // Main thread: runs the queued callbacks in queue order, including those queued meanwhile.
    void ExecuteMainThreadJobs();

    // Lets the workers drain the queue and stop; the destructor does it when not done before.
    void Shutdown();

    // Null until the first job started the workers.
    JobQueue* GetQueue() const { return m_Queue.load(std::memory_order_acquire); }

private:
    struct Callback;

    // The inner queue, made (and its workers started) by the first job.
    JobQueue* StartedQueue();

    std::atomic<JobQueue*> m_Queue{nullptr};
    Mutex m_StartMutex;
    bool m_ShutDown = false;
    AtomicQueue* m_MainThreadCallbacks;
    AtomicStack* m_NodePool;
};

void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueue();
