/*
 * One mutex covers the queue, the thread list and the counters. Queue adds an item and wakes a
 * waiting worker, after starting a thread if none waits and the bound allows; Run takes items off
 * the front and releases the mutex while each one runs. Shutdown raises the drain flag, joins the
 * workers and lowers the flag again, which makes the pool usable once more.
 */
#include "Platform/Tarnix/ThreadPool/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace Tarnix
{
namespace
{
// The pool whose worker this thread is (also while a shut-down joins it).
thread_local const WorkerPool* t_Pool = nullptr;
} // namespace

WorkerPool::WorkerPool(int32_t workerCount, Hooks hooks) : m_MaxWorkers(std::max<int32_t>(1, workerCount)), m_Hooks(hooks)
{
}

WorkerPool::~WorkerPool()
{
    Shutdown();
}

bool WorkerPool::Queue(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Draining)
        return false;
    // A new thread does not count as idle until it reaches its wait, so quick calls in a row can
    // each start one, up to the bound.
    if (m_Idle == 0 && static_cast<int32_t>(m_Workers.size()) < m_MaxWorkers)
    {
        try
        {
            m_Workers.emplace_back([this] { Run(); });
            ++m_Started;
        }
        catch (const std::system_error&)
        {
            // The workers there are take it; with none, the work is refused.
            if (m_Workers.empty())
                return false;
        }
    }
    m_Queue.push_back(std::move(work));
    m_WorkReady.notify_one();
    return true;
}

void WorkerPool::Run()
{
    t_Pool = this;
    if (m_Hooks.threadStarted != nullptr)
        m_Hooks.threadStarted();
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        ++m_Idle;
        m_WorkReady.wait(lock, [this] { return !m_Queue.empty() || m_Draining; });
        --m_Idle;
        // The queue decides, not the drain flag, so a draining worker goes on until nothing is
        // left.
        if (m_Queue.empty())
            break; // draining, and nothing is left
        std::function<void()> work = std::move(m_Queue.front());
        m_Queue.pop_front();
        lock.unlock();
        work();
        // Destroys the work's captures before the lock is retaken; a destructor that called into
        // the pool would otherwise deadlock.
        work = nullptr;
        lock.lock();
    }
    lock.unlock();
    if (m_Hooks.threadEnding != nullptr)
        m_Hooks.threadEnding();
}

bool WorkerPool::Shutdown()
{
    if (IsWorkerThread())
        return false;
    // Without this, a second caller would find no threads to join and lower the drain flag while
    // the first still waits.
    std::lock_guard<std::mutex> serial(m_ShutdownLock);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Draining = true;
        m_WorkReady.notify_all();
        // Taken out so that the joins run without m_Lock, which the workers need in order to
        // finish.
        workers.swap(m_Workers);
    }
    // A worker ends only once the queue is empty, so every worker sees the drain through.
    for (std::thread& worker : workers)
        worker.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    // Lowered only after the joins: a worker that missed the flag would wait for work again and
    // never end.
    m_Draining = false;
    return true;
}

bool WorkerPool::IsWorkerThread() const
{
    return t_Pool == this;
}

int32_t WorkerPool::GetWorkerCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int32_t>(m_Workers.size());
}

size_t WorkerPool::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Queue.size();
}

uint64_t WorkerPool::GetStartedThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Started;
}
} // namespace Tarnix
