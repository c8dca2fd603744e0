/*
 * Owns the global job queue and the global batch dispatcher through two plain pointers, and orders
 * their set-up and teardown together with the background queue's. Shutdown stops the threads but
 * leaves the objects in place, so late jobs can still be scheduled and waited for; cleanup then
 * deletes them in reverse order of creation.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <algorithm>

namespace
{
    // Both are null before creation and again after destruction; nothing here synchronizes access
    // to them.
    JobQueue* s_JobQueue = nullptr;
    JobBatchDispatcher* s_GlobalBatchDispatcher = nullptr;

    constexpr int kMaxWorkers = 128;
    constexpr uint64_t kWorkerTempAllocatorSize = 256 * 1024;
    // Bit 1 is kept by the queue for its owner; bit 0 marks the global queue.
    constexpr uint32_t kGlobalQueueFlags = 3;
}

int ComputeJobWorkerCount(int requested, int processorCount)
{
    // Only -1 means automatic: 8 processors give 7 workers, while 1 gives 0, which the max below
    // raises to 1. A request of -5 also ends at 1, and 200 at 128.
    const int count = requested == -1 ? processorCount - 1 : requested;
    return std::max(std::clamp(count, 0, kMaxWorkers), 1);
}

// A second call without DestroyJobQueue between them would overwrite the pointer and leak the
// first queue.
void CreateJobQueue(const char* namePrefix, const char* nameSuffix, int workerCount)
{
    JobQueue::CreatePools();
    const int workers = ComputeJobWorkerCount(workerCount, IPhoneGetProcessorCount());
    s_JobQueue = TRELM_NEW(JobQueue, kMemNewDelete)(workers, kWorkerTempAllocatorSize, -1, kGlobalQueueFlags, namePrefix, nameSuffix);
}

void DestroyJobQueue()
{
    TRELM_DELETE(s_JobQueue, kMemNewDelete);
    s_JobQueue = nullptr;
    JobQueue::DestroyPools();
}

JobQueue* GetJobQueue()
{
    return s_JobQueue;
}

void CreateGlobalBatchDispatcher()
{
    s_GlobalBatchDispatcher = TRELM_NEW(JobBatchDispatcher, kMemJobScheduler)(0, -1);
}

void DestroyGlobalBatchDispatcher()
{
    TRELM_DELETE(s_GlobalBatchDispatcher, kMemJobScheduler);
    s_GlobalBatchDispatcher = nullptr;
}

JobBatchDispatcher* GetGlobalBatchDispatcher()
{
    return s_GlobalBatchDispatcher;
}

void InitializeJobSystem()
{
    CreateJobQueue("Job", "Worker", -1);
    CreateBackgroundJobQueue();
    CreateGlobalBatchDispatcher();
}

void ShutdownJobSystem()
{
    // Kicked while the workers still run, so batched jobs need not wait for a syncing thread.
    if (s_GlobalBatchDispatcher != nullptr)
        s_GlobalBatchDispatcher->KickJobs();
    // Background jobs first: one still running may schedule global jobs and wait for them, so
    // the global workers must outlive it.
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->Shutdown();
    if (s_JobQueue != nullptr)
        s_JobQueue->Shutdown(JobQueue::kQuitNow);
}

void CleanupJobSystem()
{
    DestroyGlobalBatchDispatcher();
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}
