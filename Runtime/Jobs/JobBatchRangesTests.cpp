/*
 * Checks the range helpers against hand-computed values: job counts and range splits from tables,
 * then the two compaction helpers on small arrays, and last the profiler marker. The tables use
 * the forms with an explicit worker count, so their results do not depend on the machine.
 */
#include "Runtime/Jobs/JobBatchRanges.h"

#include "Runtime/Profiler/ProfilerMarker.h"

#include <gtest/gtest.h>

#include <vector>

TEST(JobBatchRangesTests, JobCountTable)
{
    struct Case
    {
        int items;
        int minimum;
        int workers;
        int jobs;
        int clamped;
    };
    // Each row lets a different limit decide. 100000 items on 127 workers would allow 256 jobs, so
    // the cap of 16 wins; 130 items at a minimum of 64 round up to 3. Zero items give 0 jobs, but
    // 1 when clamped.
    const Case cases[] = {
        {1000, 64, 3, 8, 3},    // min(2*3+2, 16, 16)
        {10, 64, 3, 1, 1},
        {1000, 64, 0, 1, 1},    // no workers
        {100000, 1, 127, 16, 16},
        {0, 64, 3, 0, 1},
        {130, 64, 7, 3, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.jobs, GetBatchJobCount(c.items, c.minimum, c.workers)) << c.items << "/" << c.minimum << "/" << c.workers;
        EXPECT_EQ(c.clamped, GetBatchJobCountClampedToWorkers(c.items, c.minimum, c.workers)) << c.items << "/" << c.minimum << "/" << c.workers;
    }
}

TEST(JobBatchRangesTests, FillBatchRangesTable)
{
    struct Case
    {
        int items;
        int jobs;
        std::vector<BatchRange> ranges;
    };
    const std::vector<Case> cases = {
        {1000, 8, {{0, 125, 8}, {125, 125, 8}, {250, 125, 8}, {375, 125, 8}, {500, 125, 8}, {625, 125, 8}, {750, 125, 8}, {875, 125, 8}}},
        {10, 1, {{0, 10, 1}}},
        {7, 3, {{0, 3, 3}, {3, 3, 3}, {6, 1, 3}}},
        {4, 3, {{0, 2, 2}, {2, 2, 2}}}, // batch size 2 gives only 2 batches
        {0, 3, {}},
    };
    for (const Case& c : cases)
    {
        BatchRange ranges[kMaxBatchJobCount] = {};
        const int batches = FillBatchRanges(ranges, c.items, c.jobs);
        // Asserted, not just expected, because the loop below indexes the expected ranges up to
        // this count.
        ASSERT_EQ(c.ranges.size(), static_cast<size_t>(batches)) << c.items << " over " << c.jobs;
        for (int i = 0; i < batches; ++i)
        {
            EXPECT_EQ(c.ranges[i].start, ranges[i].start) << c.items << " range " << i;
            EXPECT_EQ(c.ranges[i].count, ranges[i].count) << c.items << " range " << i;
            EXPECT_EQ(c.ranges[i].batchCount, ranges[i].batchCount) << c.items << " range " << i;
        }
    }
}

TEST(JobBatchRangesTests, CombineJobResults)
{
    // Range 1 kept 2 items and range 2 none, so the end is 3 + 2 = 5, not the 6 where the empty
    // range starts.
    BatchRange ranges[] = {{0, 3, 3}, {3, 2, 3}, {6, 0, 3}};
    EXPECT_EQ(5, CombineJobResultsEnd(ranges, 3));
    // The second range starts at 4 yet must not count, as it is empty.
    BatchRange empty[] = {{0, 0, 2}, {4, 0, 2}};
    EXPECT_EQ(0, CombineJobResultsEnd(empty, 2));

    // The calls from here on share one array and depend on their order. This one changes nothing;
    // the next two empty range 1 from its end, returning 4 and then 3.
    EXPECT_EQ(-1, CombineJobResultsTakeLast(ranges, 3, 2)) << "lower bound at the last range";
    EXPECT_EQ(4, CombineJobResultsTakeLast(ranges, 3, 0));
    EXPECT_EQ(1u, ranges[1].count);
    EXPECT_EQ(3, CombineJobResultsTakeLast(ranges, 3, 0));
    EXPECT_EQ(-1, CombineJobResultsTakeLast(ranges, 3, 0)) << "range 0 is the lower bound and keeps its items";
    EXPECT_EQ(3u, ranges[0].count);
}

TEST(JobBatchRangesTests, CombineJobResultsMarkerIsAStaticMarkerOfTheJobsCategory)
{
    const ProfilerMarker& marker = GetCombineJobResultsMarker();
    EXPECT_STREQ("CombineJobResults", marker.name);
    EXPECT_EQ(24, marker.category);
    EXPECT_EQ(0, marker.flags);
    bool listed = false;
    // Compares addresses, not names, so the accessor must return the very marker that is in the
    // static list.
    for (const ProfilerMarker* entry = ProfilerMarker::GetStaticMarkers(); entry != nullptr; entry = entry->nextStatic)
        listed = listed || entry == &marker;
    EXPECT_TRUE(listed);
}
