/*
 * Works out how many jobs a batch of items deserves, cuts the items into contiguous ranges for
 * them, and reads the ranges back once their counts have been lowered to what was kept. The forms
 * without a worker count ask the job queue for it and pass it on.
 */
#include "Runtime/Jobs/JobBatchRanges.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <algorithm>

namespace
{
    constexpr uint16_t kJobsProfilerCategory = 24;
    const ProfilerMarker s_CombineJobResultsMarker(kJobsProfilerCategory, "CombineJobResults");
}

const ProfilerMarker& GetCombineJobResultsMarker()
{
    return s_CombineJobResultsMarker;
}

int GetBatchJobCount(int itemCount, int minimumBatchSize, int workerCount)
{
    if (workerCount <= 0)
        return 1;
    const int minimum = std::max(minimumBatchSize, 1);
    // Rounds up, in 64 bits because the sum could overflow an int: 1000 items at a minimum of 64
    // give 1063 / 64 = 16.
    const int byItems = static_cast<int>((static_cast<int64_t>(itemCount) + minimum - 1) / minimum);
    return std::min({2 * workerCount + 2, byItems, kMaxBatchJobCount});
}

int GetBatchJobCountClampedToWorkers(int itemCount, int minimumBatchSize, int workerCount)
{
    if (workerCount <= 0)
        return 1;
    // The outer max matters for zero items, where the plain count is 0.
    return std::max(std::min(GetBatchJobCount(itemCount, minimumBatchSize, workerCount), workerCount), 1);
}

int GetBatchJobCount(int itemCount, int minimumBatchSize)
{
    return GetBatchJobCount(itemCount, minimumBatchSize, GetJobQueueThreadCount());
}

int GetBatchJobCountClampedToWorkers(int itemCount, int minimumBatchSize)
{
    return GetBatchJobCountClampedToWorkers(itemCount, minimumBatchSize, GetJobQueueThreadCount());
}

// The array needs room for the job count; kMaxBatchJobCount entries are enough for any input.
int ConfigureBatchRanges(BatchRange* ranges, int itemCount, int minimumBatchSize)
{
    return FillBatchRanges(ranges, itemCount, GetBatchJobCount(itemCount, minimumBatchSize));
}

int FillBatchRanges(BatchRange* ranges, int itemCount, int jobCount)
{
    // Zero items would make the batch size 0 and the next division invalid.
    if (itemCount <= 0 || jobCount <= 0)
        return 0;
    const uint64_t items = static_cast<uint64_t>(itemCount);
    // Rounding the size up can leave fewer batches than jobs: 4 items over 3 jobs give size 2 and
    // 2 batches. There are never more batches than jobs.
    const uint64_t batchSize = (items + jobCount - 1) / jobCount;
    const uint64_t batches = (items + batchSize - 1) / batchSize;
    for (uint64_t i = 0; i < batches; ++i)
    {
        const uint64_t start = i * batchSize;
        ranges[i] = {start, std::min(batchSize, items - start), batches};
    }
    return static_cast<int>(batches);
}

int CombineJobResultsEnd(const BatchRange* ranges, int rangeCount)
{
    for (int i = rangeCount - 1; i >= 0; --i)
        if (ranges[i].count != 0)
            return static_cast<int>(ranges[i].start + ranges[i].count);
    return 0;
}

int CombineJobResultsTakeLast(BatchRange* ranges, int rangeCount, int lowerBound)
{
    for (int i = rangeCount - 1; i > lowerBound; --i)
    {
        if (ranges[i].count != 0)
        {
            // Lowering the count first makes start + count the index of the item given up: {3, 2}
            // becomes {3, 1} and returns 4.
            --ranges[i].count;
            return static_cast<int>(ranges[i].start + ranges[i].count);
        }
    }
    return -1;
}
