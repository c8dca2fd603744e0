/*
 * Runs jobs on one worker, in order: every scheduled job gets the fence of the job before it as
 * its dependency. The lock covers the queue pointer, that fence and changes of the started flag.
 * Shutdown takes the pointer out under the lock and then drains the queue through its own copy.
 */
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

namespace
{
    constexpr int kWorkerCount = 1;
    constexpr uint64_t kWorkerStackSize = 0x8000;
    constexpr uint32_t kQueueFlags = 2;
    constexpr int kWorkerPriority = 1;
}

CloudJobScheduler::~CloudJobScheduler()
{
    Shutdown();
}

bool CloudJobScheduler::Start()
{
    std::lock_guard hold(m_Lock);
    if (m_Started.load(std::memory_order_acquire))
        return false;
    JobQueue* queue = static_cast<JobQueue*>(TRELM_MALLOC_ALIGNED(kMemCloudService, sizeof(JobQueue), alignof(JobQueue)));
    if (queue == nullptr)
        return false;
    new (queue) JobQueue(kWorkerCount, kWorkerStackSize, -1, kQueueFlags, "CloudJob", "Worker");
    queue->SetThreadPriority(kWorkerPriority);
    m_Queue = queue;
    m_Last.Clear();
    m_Started.store(true, std::memory_order_release);
    return true;
}

bool CloudJobScheduler::Schedule(JobFunc* function, void* data)
{
    std::lock_guard hold(m_Lock);
    if (m_Queue == nullptr)
        return false;
    m_Last = m_Queue->ScheduleGroup(function, data, m_Last, JobQueue::kScheduleQueued);
    return true;
}

bool CloudJobScheduler::Shutdown()
{
    JobQueue* queue;
    {
        std::lock_guard hold(m_Lock);
        if (!m_Started.load(std::memory_order_acquire))
            return false;
        m_Started.store(false, std::memory_order_release);
        queue = m_Queue;
        m_Queue = nullptr;
        m_Last.Clear();
    }
    // A draining job may call Schedule, which takes m_Lock; waiting here with the lock held would
    // block both threads for good.
    queue->Shutdown(JobQueue::kQuitWhenDrained);
    // The queue was built by placement new in raw memory, so it is destroyed by hand before the
    // memory is freed.
    queue->~JobQueue();
    TRELM_FREE(kMemCloudService, queue);
    return true;
}
