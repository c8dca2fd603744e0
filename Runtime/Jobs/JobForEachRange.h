#pragma once
// A loop over count items spread over the job queue's threads in contiguous ranges. Up to one
// job per thread (each worker and the thread that waits), fewer where the loop function's
// items cost little lately (GetForEachRangeJobs), each with its own share of consecutive
// ranges that it takes in turn from the front; a job whose share is done splits
// another's remaining ranges in half and takes the back half as its new share (work stealing
// by halves, as parallel-for libraries split their ranges). A thread that is preempted holds back only the range in its hands, and the
// thread that waits for the fence runs ranges itself when no worker comes. Any thread.

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"

#include <cstdint>

// function (JobRangeFunc) gets every item of [0, count) in exactly one call. Ranges hold at least minimumRangeSize items (the last one may hold fewer); completion (may be
// null) gets userData once after every range ran, on the thread that finished the last, before
// any dependent is released. count <= 0 schedules nothing: a null fence, no completion.
JobFence ScheduleForEachRange(JobQueue& queue, JobRangeFunc* function, void* userData, int count, int minimumRangeSize, JobFunc* completion, const JobFence& dependency, JobQueue::ScheduleMode mode);

// The per-index form on the same ranges: function(userData, i) once for every i of [0, count),
// the items of a range one after another on one thread, on no more jobs than threads (not a job
// record per item); completion as above. count <= 0 schedules nothing, as a per-index group of
// none: a null fence, no completion.
JobFence ScheduleForEachIndex(JobQueue& queue, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency, JobQueue::ScheduleMode mode);

// ScheduleForEachIndex's group, made but not scheduled (for a batch dispatcher to hold); null
// for count <= 0.
JobGroup* CreateForEachIndexGroup(JobQueue& queue, JobForEachFunc* function, void* userData, int count, JobFunc* completion, const JobFence& dependency);

// The items per range of a loop of count items over threads threads (about a sixteenth of
// each thread's share, at least minimumRangeSize): for tests and tuning.
uint32_t GetForEachRangeSize(int count, int minimumRangeSize, int threads);

// A job of a range loop is worth a thread of its own with this much of the loop's work, in
// nanoseconds: a sleeping worker's wake-up and sleep cost the host tens of microseconds of
// processor time, and it starts some tens of microseconds late, so a loop of less work takes
// less processor time, and about as long, on fewer threads.
constexpr uint64_t kForEachRangeWorkPerJobNs = 50000;

// The jobs of a loop of count items in ranges ranges over threads threads, its function's items
// having cost picosecondsPerItem lately (0: not measured yet): one per thread and range at
// most, and no more than its work at that cost is worth (at least 2): for tests and tuning.
int GetForEachRangeJobs(int count, uint64_t ranges, int threads, uint64_t picosecondsPerItem);
