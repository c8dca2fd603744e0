#pragma once
// WorkerPool: a fixed number of worker threads running queued work first in, first out. The
// workers start with the first work queued; each calls the start hook first and the end hook
// last (the script runtime attaches them to its domain there). Shutdown stops taking work,
// lets the workers finish everything queued, and waits for them to end, in the order they
// started; work queued later starts new workers. Knows nothing of script objects, so its own
// tests run under ThreadSanitizer.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarnix
{
class WorkerPool
{
public:
    struct Hooks
    {
        void (*threadStarted)() = nullptr;
        void (*threadEnding)() = nullptr;
    };

    // workerCount: at most this many threads (at least 1).
    WorkerPool(int32_t workerCount, Hooks hooks);
    // Shuts down (draining) when work is left.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. False, with nothing queued, while a shut-down drains or when not even one
    // worker could be started. The work must not throw.
    bool Queue(std::function<void()> work);
    // Any thread but a worker of this pool (refused: false, it would wait for itself). Returns
    // once everything queued before or during the drain has run and every worker has ended.
    bool Shutdown();

    bool IsWorkerThread() const;
    int32_t GetWorkerCount() const;
    size_t GetPendingCount() const;
    // Threads started over the pool's life.
    uint64_t GetStartedThreadCount() const;

private:
    void Run();

    const int32_t m_MaxWorkers;
    const Hooks m_Hooks;
    mutable std::mutex m_Lock;
    std::condition_variable m_WorkReady;
    std::deque<std::function<void()>> m_Queue;
    std::vector<std::thread> m_Workers;
    // Workers waiting for work; a queued item wakes one, or starts a thread when none waits.
    int32_t m_Idle = 0;
    bool m_Draining = false;
    uint64_t m_Started = 0;
    // One shut-down at a time.
    std::mutex m_ShutdownLock;
};
} // namespace Tarnix
