#pragma once
// ConstraintSolveJob: evaluates one group's records on the job workers. For each record it reads
// the world values of the sources, the target's parent chain and the world-up object straight
// from their hierarchies and writes a new local position, rotation and/or scale with a flag word
// into the record's result entry; it never writes a transform. The main thread stays blocked in
// the manager's update meanwhile, so nothing writes the hierarchies it reads.

#include "Modules/Animation/Constraints/ConstraintJobRecord.h"
#include "Runtime/Jobs/JobBatchRanges.h"

// The flag bits of a result.
enum ConstraintResultFlags : int32_t
{
    kConstraintResultPosition = 1,
    kConstraintResultRotation = 2,
    kConstraintResultScale = 4
};

struct ConstraintResultTRS
{
    orvane::float4 position{ 0, 0, 0, 0 };
    orvane::float4 rotation{ 0, 0, 0, 1 };
    orvane::float4 scale{ 1, 1, 1, 1 };
};

// One group's work; the arrays use label 75.
struct ConstraintJobData
{
    ConstraintJobData();

    BatchRange batches[kMaxBatchJobCount];
    dynamic_array<ConstraintJobRecord> records;
    dynamic_array<ConstraintResultTRS> results;
    dynamic_array<int32_t> resultFlags;
};

// The job function (ScheduleJobForEach): records first .. first + count - 1 of batch
// batchIndex, in order; writes only their results and flags.
void ConstraintSolveJob(void* jobData, unsigned batchIndex);

// One record into its result and flags (what the job runs per record).
void SolveConstraintRecord(const ConstraintJobRecord& record, ConstraintResultTRS& result, int32_t& flags);
