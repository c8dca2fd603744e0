#pragma once
// The analytics service's one worker thread ("CloudJob.Worker 0"): its jobs run one at a time
// in the order they were scheduled. Shutdown drains: every job queued before it runs, then the
// worker ends; a job scheduled once Shutdown has begun (from a draining job too) is refused.
#include "Runtime/Jobs/JobFence.h"

#include <atomic>
#include <mutex>

class JobQueue;

class CloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;
    // Shuts down.
    ~CloudJobScheduler();

    // Starts the worker (priority level 1, below the engine's default 2): false when started.
    bool Start();
    // Runs function(data) once on the worker. False, nothing scheduled, when not started or
    // shutting down: the caller still owns data then. Any thread.
    bool Schedule(JobFunc* function, void* data);
    // Drains and ends the worker, then frees the queue: false when not started. Not from a job.
    bool Shutdown();

    bool IsStarted() const { return m_Started.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Started{false};
    // Scheduling and forgetting the queue exclude each other; the drain runs outside the lock.
    std::mutex m_Lock;
    JobQueue* m_Queue = nullptr;
    JobFence m_Last; // the latest job: each new one waits for it, which keeps them in order
};
