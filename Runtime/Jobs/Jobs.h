#pragma once
// The engine's job API over the global job queue (InitializeJobSystem creates it). Any thread,
// jobs included. Scheduling through a fence first waits for the fence's previous group.
//
// flags: kJobFlagNoDependency (2) schedules without the queue's default dependency; the other
// bits are the schedule mode (0 queued, 1 resolve now).

#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

constexpr uint32_t kJobFlagNoDependency = 2;

// Items [begin, end) of a range loop (JobForEachRange.h).
typedef void JobRangeFunc(void* userData, uint32_t begin, uint32_t end);

struct JobEntry
{
    JobFunc* function;
    void* userData;
};

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, uint32_t flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency, uint32_t flags = 0);
JobFence ScheduleJobGetFence(JobFunc* function, void* userData, uint32_t flags = 0);
// function(userData, i) for each i of [0, count), on ranges of consecutive items that the
// workers and the waiting thread take in turn (no job record per item); completion (may be
// null) once after all of them.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, uint32_t flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, uint32_t flags = 0);
// count items cut into ranges that the workers and the waiting thread take in turn:
// function(userData, begin, end) once per range (JobForEachRange.h); completion as above.
void ScheduleJobForEachRange(JobFence& fence, JobRangeFunc* function, void* userData, int count, int minimumRangeSize, JobFunc* completion, uint32_t flags = 0);
// One group of count jobs; nothing happens for count 0.
void ScheduleMultipleJobs(JobFence& fence, const JobEntry* jobs, int count, uint32_t flags = 0);
void ScheduleMultipleJobsDepends(JobFence& fence, const JobEntry* jobs, int count, const JobFence& dependency, uint32_t flags = 0);

// Waits (mode 0 helps with ready jobs meanwhile), then clears the fence.
void SyncFence(JobFence& fence, int waitMode = 0);
// Sleeps without helping; then clears the fence.
void SyncFenceBlocking(JobFence& fence);
// Waits helping; the fence is kept.
void SyncFenceNoClear(const JobFence& fence);
// Waits for all of them (through one combined group).
void SyncFences(JobFence* fences, int count);
bool IsFenceDone(const JobFence& fence);

// One fence that completes when all given fences have; completion (may be null) runs then.
JobFence ScheduleDependencies(JobFunc* completion, void* userData, const JobFence* fences, int count);
// A fence that only CompleteManualJobFenceGroup completes.
JobFence CreateManualJobFence();
// On success the fence is cleared; misuse is logged and answered with false.
bool CompleteManualJobFenceGroup(JobFence& fence);

int GetJobQueueThreadCount();
// False when there is no global queue or nothing to do.
bool ExecuteOneQueuedJob();
