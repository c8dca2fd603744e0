#pragma once
// Splitting N items into per-job ranges, and compacting the results of such jobs.
// Job counts follow the global queue's worker count: 1 when there are no workers, never more
// than 2 x workers + 2 and never more than 16.

#include <cstdint>

struct ProfilerMarker;

// 24 bytes per job, in an array the caller provides.
struct BatchRange
{
    uint64_t start;
    uint64_t count;
    uint64_t batchCount;
};

constexpr int kMaxBatchJobCount = 16;

int GetBatchJobCount(int itemCount, int minimumBatchSize);
// The same, also at most the worker count, at least 1.
int GetBatchJobCountClampedToWorkers(int itemCount, int minimumBatchSize);
// The explicit forms, for a given worker count.
int GetBatchJobCount(int itemCount, int minimumBatchSize, int workerCount);
int GetBatchJobCountClampedToWorkers(int itemCount, int minimumBatchSize, int workerCount);

// Fills ranges for GetBatchJobCount jobs; returns the number of batches.
int ConfigureBatchRanges(BatchRange* ranges, int itemCount, int minimumBatchSize);
// batch size = ceil(items / jobs); returns ceil(items / batch size) ranges filled.
int FillBatchRanges(BatchRange* ranges, int itemCount, int jobCount);

// From the last range backwards, the first non-empty one gives start + count; 0 when all are
// empty.
int CombineJobResultsEnd(const BatchRange* ranges, int rangeCount);
// From the last range down to range lowerBound + 1, the first non-empty one gives up its last
// item (count - 1) and returns its index; -1 when none.
int CombineJobResultsTakeLast(BatchRange* ranges, int rangeCount, int lowerBound);

// "CombineJobResults": brackets the compaction of batched job results with the helpers above.
const ProfilerMarker& GetCombineJobResultsMarker();
