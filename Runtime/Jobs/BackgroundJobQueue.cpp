#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
    BackgroundJobQueue* s_BackgroundJobQueue = nullptr;

    constexpr uint64_t kBackgroundWorkerTempAllocatorSize = 32 * 1024;
    constexpr uint32_t kBackgroundQueueFlags = 2;
    constexpr int kBackgroundPriority = 0;
}

// Travels with its node through the pool: node data word 0 points at it.
struct BackgroundJobQueue::Callback
{
    JobFunc* function = nullptr;
    void* userData = nullptr;
};

BackgroundJobQueue::BackgroundJobQueue()
{
    m_MainThreadCallbacks = AtomicQueue::Create(kMemThread);
    m_NodePool = AtomicStack::Create();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Shutdown();
    TRELM_DELETE(m_Queue.load(std::memory_order_acquire), kMemJobScheduler);
    // Callbacks queued by the last jobs, or never collected, still run: they often release
    // what their jobs made.
    ExecuteMainThreadJobs();
    while (AtomicLink* link = m_NodePool->Pop())
    {
        AtomicNode* node = static_cast<AtomicNode*>(link);
        TRELM_DELETE(static_cast<Callback*>(node->GetData(0)), kMemThread);
        TRELM_DELETE(node, kMemThread);
    }
    AtomicQueue::Destroy(m_MainThreadCallbacks, kMemThread);
    AtomicStack::Destroy(m_NodePool);
}

JobQueue* BackgroundJobQueue::StartedQueue()
{
    if (JobQueue* queue = m_Queue.load(std::memory_order_acquire))
        return queue;
    Mutex::AutoLock lock(m_StartMutex);
    if (JobQueue* queue = m_Queue.load(std::memory_order_relaxed))
        return queue;
    // A queue asked for after the shut-down is as the shut one would be: no workers, its jobs
    // run by the threads that wait for them and by the destructor.
    const int workers = m_ShutDown ? 0 : kWorkerCount;
    JobQueue* queue = TRELM_NEW(JobQueue, kMemJobScheduler)(workers, kBackgroundWorkerTempAllocatorSize, -1, kBackgroundQueueFlags, "Background Job", "Worker");
    queue->SetThreadPriority(kBackgroundPriority);
    if (m_ShutDown)
        queue->Shutdown(JobQueue::kQuitWhenDrained);
    m_Queue.store(queue, std::memory_order_release);
    return queue;
}

void BackgroundJobQueue::Shutdown()
{
    JobQueue* queue;
    {
        Mutex::AutoLock lock(m_StartMutex);
        m_ShutDown = true;
        queue = m_Queue.load(std::memory_order_relaxed);
    }
    // The drain runs outside the lock: a draining job may schedule more background work.
    if (queue != nullptr)
        queue->Shutdown(JobQueue::kQuitWhenDrained);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc* function, void* userData, const JobFence& dependency, int mode)
{
    return StartedQueue()->ScheduleGroup(function, userData, dependency, static_cast<JobQueue::ScheduleMode>(mode));
}

// A fence that is not empty came from ScheduleJob, so the queue is there; an empty one is done.
bool BackgroundJobQueue::IsFenceDone(const JobFence& fence) const
{
    const JobQueue* queue = m_Queue.load(std::memory_order_acquire);
    return queue == nullptr || queue->HasJobGroupCompleted(fence.group, fence.version);
}

void BackgroundJobQueue::SyncFence(JobFence& fence)
{
    if (JobQueue* queue = m_Queue.load(std::memory_order_acquire))
        queue->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
    fence.Clear();
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunc* function, void* userData)
{
    AtomicNode* node = static_cast<AtomicNode*>(m_NodePool->Pop());
    Callback* callback;
    if (node != nullptr)
    {
        callback = static_cast<Callback*>(node->GetData(0));
    }
    else
    {
        node = TRELM_NEW(AtomicNode, kMemThread)();
        callback = TRELM_NEW(Callback, kMemThread)();
    }
    callback->function = function;
    callback->userData = userData;
    node->SetData(0, callback);
    m_MainThreadCallbacks->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
    {
        // The dequeued node carries the callback's record; pool them together.
        Callback* callback = static_cast<Callback*>(node->GetData(0));
        callback->function(callback->userData);
        m_NodePool->Push(node);
    }
}

void CreateBackgroundJobQueue()
{
    s_BackgroundJobQueue = TRELM_NEW(BackgroundJobQueue, kMemThread)();
}

void DestroyBackgroundJobQueue()
{
    TRELM_DELETE(s_BackgroundJobQueue, kMemThread);
    s_BackgroundJobQueue = nullptr;
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundJobQueue;
}
