#pragma once
// Collects job groups and makes them visible to the workers in one step, so a batch pays the
// wake-up cost once. Groups scheduled here are held and invisible until the kick (a thread that
// waits on one of their fences still runs it at once). Not thread-safe: only the owning thread
// schedules through a dispatcher.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class JobBatchDispatcher
{
public:
    // flags bit 1 (2): no default dependency. maximumJobs: -1 kick only on request or at
    // destruction; -2 the worker count (at least 1); otherwise kick once a batch holds that many.
    JobBatchDispatcher(uint32_t flags = 0, int maximumJobs = -1);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void KickJobs();
    // Waits for the fence's previous group, then schedules; the fence receives the new group.
    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency = JobFence());
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency = JobFence());
    // count 0: a null fence; all equal: that fence; else the batch is kicked and a combined
    // fence scheduled.
    void CombineFences(JobFence& out, const JobFence* fences, int count, MemLabelId label);

    int GetJobsInBatch() const { return m_JobsInBatch; }
    int GetMaximumJobs() const { return m_MaximumJobs; }

private:
    void AddToBatch(JobFence& fence, JobGroup* group, int jobCount);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobFence m_DefaultDependency;
    int m_MaximumJobs;
    int m_JobsInBatch = 0;
};

// Native of the scripts' "schedule batched jobs": kicks the global batch dispatcher.
void ScheduleBatchedJobsScripting();
