/*
 * Turns free-function calls into groups on the global queue and keeps the caller's fence naming
 * the latest one. Scheduling normally waits for the fence's old group, picks a dependency through
 * DependencyFor, then stores the new group and version. Waiting and polling go by that pair, and a
 * null group counts as finished without asking the queue.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobForEachRange.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
    // Drops just the dependency bit: flags 3 gives mode 1, flags 2 gives mode 0.
    JobQueue::ScheduleMode ModeOf(uint32_t flags)
    {
        return static_cast<JobQueue::ScheduleMode>(flags & ~kJobFlagNoDependency);
    }

    // An explicit dependency wins even with kJobFlagNoDependency set; the flag decides whether a
    // null dependency becomes the queue's default fence or stays null.
    JobFence DependencyFor(const JobQueue& queue, const JobFence& dependency, uint32_t flags)
    {
        if (dependency.group != nullptr)
            return dependency;
        return (flags & kJobFlagNoDependency) ? JobFence() : queue.GetDefaultFence();
    }
}

void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency, uint32_t flags)
{
    // The wait has to come before fence is overwritten, as the old group can't be reached through
    // it afterwards. If dependency is the same object as fence, it is already cleared when
    // DependencyFor reads it, but its group has finished by then.
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    fence = queue->ScheduleGroup(function, userData, DependencyFor(*queue, dependency, flags), ModeOf(flags));
}

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, uint32_t flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

JobFence ScheduleJobGetFence(JobFunc* function, void* userData, uint32_t flags)
{
    // A fresh fence is null, so the wait inside ScheduleJob returns at once.
    JobFence fence;
    ScheduleJob(fence, function, userData, flags);
    return fence;
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, uint32_t flags)
{
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    fence = ScheduleForEachIndex(*queue, function, userData, count, completion, DependencyFor(*queue, dependency, flags), ModeOf(flags));
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, uint32_t flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, completion, JobFence(), flags);
}

void ScheduleJobForEachRange(JobFence& fence, JobRangeFunc* function, void* userData, int count, int minimumRangeSize, JobFunc* completion, uint32_t flags)
{
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    fence = ScheduleForEachRange(*queue, function, userData, count, minimumRangeSize, completion, DependencyFor(*queue, JobFence(), flags), ModeOf(flags));
}

void ScheduleMultipleJobsDepends(JobFence& fence, const JobEntry* jobs, int count, const JobFence& dependency, uint32_t flags)
{
    // Returns before the sync, so an empty call leaves an existing fence neither waited for nor
    // cleared.
    if (count <= 0)
        return;
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    const JobFence dependsOn = DependencyFor(*queue, dependency, flags);
    JobGroup* group = queue->CreateJobGroup(count, dependsOn.group, dependsOn.version);
    int i = 0;
    // Expects one record per entry, and fills them before ScheduleGroupInternal lets threads run
    // them. The function and userData pointers are copied, so the jobs array may go once this
    // returns, while whatever userData points to must last until the jobs have run.
    for (JobInfo* job = static_cast<JobInfo*>(group->list.LoadHead()); job != nullptr; job = job->NextJob(), ++i)
    {
        job->function.single = jobs[i].function;
        job->userData = jobs[i].userData;
        job->flags = JobFlags::kMultiJob;
    }
    fence = queue->ScheduleGroupInternal(group, ModeOf(flags));
}

void ScheduleMultipleJobs(JobFence& fence, const JobEntry* jobs, int count, uint32_t flags)
{
    ScheduleMultipleJobsDepends(fence, jobs, count, JobFence(), flags);
}

void SyncFence(JobFence& fence, int waitMode)
{
    if (fence.group == nullptr)
        return;
    GetJobQueue()->WaitForJobGroup(fence.group, fence.version, static_cast<JobQueue::WaitMode>(waitMode));
    fence.Clear();
}

void SyncFenceBlocking(JobFence& fence)
{
    SyncFence(fence, JobQueue::kWaitBlocking);
}

void SyncFenceNoClear(const JobFence& fence)
{
    if (fence.group != nullptr)
        GetJobQueue()->WaitForJobGroup(fence.group, fence.version, JobQueue::kWaitHelp);
}

void SyncFences(JobFence* fences, int count)
{
    if (count <= 0)
        return;
    // The caller's fences are not cleared, just the local combined one, so they can still be
    // passed to IsFenceDone.
    JobFence combined = GetJobQueue()->ScheduleDependencies(nullptr, nullptr, fences, count);
    SyncFence(combined);
}

bool IsFenceDone(const JobFence& fence)
{
    return fence.group == nullptr || GetJobQueue()->HasJobGroupCompleted(fence.group, fence.version);
}

JobFence ScheduleDependencies(JobFunc* completion, void* userData, const JobFence* fences, int count)
{
    return GetJobQueue()->ScheduleDependencies(completion, userData, fences, count);
}

JobFence CreateManualJobFence()
{
    return GetJobQueue()->CreateManualJobFence();
}

bool CompleteManualJobFenceGroup(JobFence& fence)
{
    if (!GetJobQueue()->CompleteManualJobFenceGroup(fence))
        return false;
    fence.Clear();
    return true;
}

int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}

bool ExecuteOneQueuedJob()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->ExecuteOneJob();
}
