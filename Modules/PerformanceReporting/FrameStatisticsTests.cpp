// The frame statistics alone: long frames against the target frame rate, the frames-per-second
// windows and their buckets, Welford's figures and what Write appends (read back through the
// event's JSON envelope).
#include "Modules/PerformanceReporting/FrameStatistics.h"
#include "Modules/PerformanceReporting/PerformanceEvents.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace FrameStatisticsTesting
{
// The event's message after Write.
rapidjson::Document Written(const FrameStatistics& statistics, int32_t targetFrameRate)
{
    // Goes through the real serialisation, so the tests check names and values as they stand in
    // the JSON text and not the members behind them.
    RenderingInfoEvent2 event;
    statistics.Write(event, targetFrameRate);
    core::string text;
    TrelmEngine::Analytics::SerializeEvent(event, text, 3, "perf");
    rapidjson::Document document;
    // Parse copies the strings it keeps, so the document stays valid after text is destroyed on
    // return.
    document.Parse(text.c_str());
    return document;
}

// The limits are 1/60 = 0.016667 s and 1/30 = 0.033333 s, and the cases sit just either side of
// them. Targets of -1 and 0 set no limit, so even a 5 s frame is not long.
TEST(FrameStatisticsTests, AFrameIsLongOnlyPastTheTargetFrameRatesFrameTime)
{
    struct Case
    {
        int32_t target;
        float dt;
        bool isLong;
    };
    const Case cases[] = {
        {60, 0.0166f, false},
        {60, 0.0168f, true},
        {30, 0.0334f, true},
        {30, 0.0333f, false},
        {-1, 5.0f, false},
        {0, 5.0f, false},
    };
    for (const Case& c : cases)
    {
        FrameStatistics statistics;
        statistics.AddFrame(c.dt, c.target, 0, 0);
        EXPECT_EQ(c.isLong ? 1 : 0, statistics.GetLongFramesSinceReset()) << c.target << " fps, " << c.dt << " s";
        EXPECT_EQ(c.isLong ? 1 : 0, statistics.GetTotalLongFrames());
    }
}

TEST(FrameStatisticsTests, AWindowCountsInTheBucketOfTheSmallestBoundAboveItsEarlierFrames)
{
    struct Case
    {
        int earlierFrames;
        int bound;
    };
    // Pairs on either side of a bound pin the strict comparison: 4 earlier frames belong to 5,
    // while 5 belong to 10. From 170 on, everything falls to the largest int.
    const Case cases[] = {{59, 60}, {60, 70}, {0, 5}, {4, 5}, {5, 10}, {169, 170}, {170, 2147483647}, {5000, 2147483647}};
    for (const Case& c : cases)
    {
        // A new instance for each case, so that the single count found below can only come from
        // this case's window.
        FrameStatistics statistics;
        // The earlier frames stay inside the window; the closing frame ends it and counts in neither.
        for (int i = 0; i < c.earlierFrames; ++i)
            statistics.AddFrame(0.5f / 8192.0f, 60, 0, 0);
        // Lasts a whole window by itself, so it closes the window whatever the earlier frames
        // added. Even 5000 of them take only about 0.305 s, which leaves less than one window to
        // carry.
        statistics.AddFrame(1.0f, 60, 0, 0);
        int bucket = -1;
        for (int i = 0; i < FrameStatistics::kBucketCount; ++i)
        {
            if (statistics.GetWindowCount(i) != 0)
            {
                EXPECT_EQ(-1, bucket) << "two buckets counted";
                bucket = i;
            }
        }
        // Still -1 would mean that no window was counted; 0 would be the bucket of bound 0, which
        // no frame count can be below.
        ASSERT_GE(bucket, 1) << c.earlierFrames;
        EXPECT_EQ(c.bound, statistics.GetBound(bucket)) << c.earlierFrames << " earlier frames";
        EXPECT_EQ(1, statistics.GetWindowCount(bucket));
    }
}

TEST(FrameStatisticsTests, TheWindowCarriesTheTimeBeyondItsLength)
{
    FrameStatistics statistics;
    // The binary fractions in this test are exact in single precision, so the last frame reaches
    // 1.0 s without a rounding error deciding the result.
    statistics.AddFrame(1.5f, 60, 0, 0); // closes a window (0 earlier), 0.5 s carried
    statistics.AddFrame(0.25f, 60, 0, 0);
    statistics.AddFrame(0.25f, 60, 0, 0); // 1.0 s: closes the second window after 1 earlier frame
    EXPECT_EQ(2, statistics.GetWindowCount(1)) << "both windows in the bucket named 5";
    int total = 0;
    for (int i = 0; i < FrameStatistics::kBucketCount; ++i)
        total += statistics.GetWindowCount(i);
    EXPECT_EQ(2, total);
}

TEST(FrameStatisticsTests, WriteGivesTheFiguresSinceTheResetInMilliseconds)
{
    FrameStatistics statistics;
    statistics.AddFrame(0.125f, 60, 100, 40);
    statistics.AddFrame(0.25f, 60, 100, 40);
    statistics.AddFrame(0.5f, 60, 100, 40);
    const rapidjson::Document document = Written(statistics, 60);
    // Stops here if the text did not parse, since the member lookups below need an object.
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ("perf.renderingInfo.v3", document["type"].GetString());
    const rapidjson::Value& msg = document["msg"];
    EXPECT_EQ(60u, msg["target_frame_rate"].GetUint64());
    EXPECT_EQ(3, msg["total_frames"].GetInt());
    // All three frames are longer than 1/60 s, so both long-frame counts equal the frame count.
    EXPECT_EQ(3, msg["total_long_frames"].GetInt());
    EXPECT_EQ(3, msg["frames_since_reset"].GetInt());
    EXPECT_EQ(3, msg["long_frames_since_reset"].GetInt());
    EXPECT_EQ(875u, msg["time_since_reset_dtms"].GetUint64());
    // 0.875 s over 3 frames is 291.67 ms, and the fraction is cut.
    EXPECT_EQ(291u, msg["mean_dtms"].GetUint64());
    EXPECT_EQ(125u, msg["min_dtms"].GetUint64());
    EXPECT_EQ(500u, msg["max_dtms"].GetUint64());
    // m2 = 0.0729 s², over n - 1 and scaled by 1000 (seconds, not milliseconds).
    EXPECT_EQ(36u, msg["variance_dtms"].GetUint64());
    // 100 × 0.1 × (1 + 0.9 + 0.81) = 27.1
    EXPECT_EQ(27u, msg["draw_calls"].GetUint64());
    // The same smoothing as for the draw calls: 40 × 0.1 × 2.71 = 10.84, cut to 10.
    EXPECT_EQ(10u, msg["batches"].GetUint64());
    ASSERT_TRUE(msg["frame_count_by_second"].IsObject());
    // The frames add up to 0.875 s, short of a window, so the node is written but has no members.
    EXPECT_EQ(0u, msg["frame_count_by_second"].MemberCount());
}

TEST(FrameStatisticsTests, BelowThreeFramesTheVarianceIsTheScaledSumAndNoFramesGiveZeroExtremes)
{
    FrameStatistics statistics;
    statistics.AddFrame(0.25f, -1, 0, 0);
    // The mean moves from 0.25 to 0.5, giving 0.5 × 0.25 = 0.125 for the sum of squares.
    statistics.AddFrame(0.75f, -1, 0, 0);
    rapidjson::Document document = Written(statistics, -1);
    // m2 = 0.125 s² taken whole; a negative target is written 0.
    EXPECT_EQ(125u, document["msg"]["variance_dtms"].GetUint64());
    EXPECT_EQ(0u, document["msg"]["target_frame_rate"].GetUint64());

    statistics.Reset();
    document = Written(statistics, -1);
    const rapidjson::Value& msg = document["msg"];
    EXPECT_EQ(2, msg["total_frames"].GetInt()) << "totals are never reset";
    EXPECT_EQ(0, msg["frames_since_reset"].GetInt());
    // The stored minimum is back at its huge starting value here; Write has to put 0 in its place
    // while there are no frames.
    EXPECT_EQ(0u, msg["min_dtms"].GetUint64());
    EXPECT_EQ(0u, msg["max_dtms"].GetUint64());
    EXPECT_EQ(0u, msg["mean_dtms"].GetUint64());
}

TEST(FrameStatisticsTests, TheWindowBucketsAreWrittenByNameInByteOrder)
{
    FrameStatistics statistics;
    // Earlier frames per window, the closing frame not included. They map to the bounds 5, 10, 110
    // and 10.
    const int windows[] = {0, 5, 100, 5};
    for (int earlier : windows)
    {
        for (int i = 0; i < earlier; ++i)
            statistics.AddFrame(0.5f / 8192.0f, 60, 0, 0);
        // Closes exactly at the window's end, so nothing is carried into the next.
        statistics.AddFrame(1.0f - float(earlier) * (0.5f / 8192.0f), 60, 0, 0);
    }
    const rapidjson::Document document = Written(statistics, 60);
    const rapidjson::Value& buckets = document["msg"]["frame_count_by_second"];
    std::vector<std::pair<std::string, int>> written;
    for (auto it = buckets.MemberBegin(); it != buckets.MemberEnd(); ++it)
        written.emplace_back(it->name.GetString(), it->value.GetInt());
    // Names sort as text, so "110" comes before "5". The two windows of 5 earlier frames share
    // "10", and buckets without a window are left out.
    const std::vector<std::pair<std::string, int>> expected = {{"10", 2}, {"110", 1}, {"5", 1}};
    EXPECT_EQ(expected, written);
}
}
