/*
 * Builds a linked chain of job groups and hands it to the job queue in one Kick. The schedule
 * methods first wait on the caller's fence, then create a group, which AddToBatch appends, marks
 * as held and ties to that fence. The chain goes out on request, at the job maximum, before
 * differing fences are combined, or from the destructor, and the dispatcher can then be filled
 * again.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/Internal/JobGroup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobForEachRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>

JobBatchDispatcher::JobBatchDispatcher(uint32_t flags, int maximumJobs)
    : m_MaximumJobs(maximumJobs)
{
    JobQueue* queue = GetJobQueue();
    if (!(flags & kJobFlagNoDependency))
        m_DefaultDependency = queue->GetDefaultFence();
    // The worker count is read once, here. With no workers the maximum becomes 1, so each group is
    // kicked as it is added.
    if (m_MaximumJobs == -2)
        m_MaximumJobs = std::max(queue->GetWorkerCount(), 1);
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    if (m_JobsInBatch > 0 || m_FirstGroup != nullptr)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    GetJobQueue()->Kick(m_FirstGroup, m_LastGroup);
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_JobsInBatch = 0;
}

void JobBatchDispatcher::ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency)
{
    SyncFence(fence);
    // A dependency that has a group replaces the default one; the two are not combined.
    const JobFence dependsOn = dependency.group != nullptr ? dependency : m_DefaultDependency;
    AddToBatch(fence, GetJobQueue()->CreateSingleJobGroup(function, userData, dependsOn), 1);
}

void JobBatchDispatcher::ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency)
{
    SyncFence(fence);
    if (count <= 0)
        return;
    const JobFence dependsOn = dependency.group != nullptr ? dependency : m_DefaultDependency;
    // In ranges, as the job API's for-each: no more jobs than threads, and fewer where the
    // function's items cost little lately (a worker woken per index cost more than the work).
    // The batch still counts the indexes: its maximum is in the caller's terms.
    AddToBatch(fence, CreateForEachIndexGroup(*GetJobQueue(), function, userData, count, completion, dependsOn), count);
}

void JobBatchDispatcher::AddToBatch(JobFence& fence, JobGroup* group, int jobCount)
{
    group->node->SetNext(nullptr);
    if (m_LastGroup != nullptr)
        m_LastGroup->node->SetNext(group->node);
    group->remaining.fetch_or(kJobGroupHeld, std::memory_order_seq_cst);
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    // Must come before the kick below: once the queue has the group it can run and be recycled,
    // and the tag read here could belong to a later use.
    fence = {group, static_cast<int32_t>(group->list.LoadTag() + 2)};

    m_JobsInBatch += jobCount;
    // With a maximum of 4, a single job and then a for-each of 10 count 11, so the second call
    // kicks both groups together.
    if (m_MaximumJobs != -1 && m_JobsInBatch >= m_MaximumJobs)
        KickJobs();
}

void JobBatchDispatcher::CombineFences(JobFence& out, const JobFence* fences, int count, MemLabelId)
{
    if (count <= 0)
    {
        out = JobFence();
        return;
    }
    bool allEqual = true;
    for (int i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    if (allEqual)
    {
        out = fences[0];
        return;
    }
    // The combined group waits on fences whose groups may still be held in this batch, so those
    // must reach the workers first.
    KickJobs();
    out = GetJobQueue()->ScheduleDependencies(nullptr, nullptr, fences, count);
}

void ScheduleBatchedJobsScripting()
{
    if (JobBatchDispatcher* dispatcher = GetGlobalBatchDispatcher())
        dispatcher->KickJobs();
}
