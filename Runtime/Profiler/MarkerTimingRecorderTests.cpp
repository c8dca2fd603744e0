/*
 * Drives a real marker through a recorder obtained from ProfilerManager and checks the counts and
 * times that Flush publishes. Exact times cannot be known, so the tests read the clock around the
 * events and check that the sums lie within those bounds.
 */
#include "Runtime/Profiler/MarkerTimingRecorder.h"

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/TickClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // The manager is declared before the recorder because the recorder's initializer calls it. The
    // recorder starts with one reference, so the single release in the destructor is the last one.
    struct RecorderFixture : ::testing::Test
    {
        ProfilerManager manager{kMemProfiler};
        ProfilerMarker marker; // not static: kept off the static list
        MarkerTimingRecorder* recorder = manager.CreateTimingRecorder(&marker);
        ~RecorderFixture() override
        {
            manager.ReleaseTimingRecorder(recorder);
            EXPECT_EQ(nullptr, marker.callbacks.load()) << "the last release detaches the recorder";
        }
    };
}

TEST_F(RecorderFixture, CountsNothingUntilEnabled)
{
    marker.Begin();
    marker.End();
    recorder->Flush(GetTimeSinceStartupTicks());
    EXPECT_EQ(0, recorder->GetLastFrameSampleCount());
    EXPECT_EQ(0, recorder->GetLastFrameElapsedTicks());
}

TEST_F(RecorderFixture, ClosedSamplesSumTheirTime)
{
    recorder->SetEnabled(MarkerTimingRecorder::kEnabled);
    const uint64_t start = GetTimeSinceStartupTicks();
    for (int i = 0; i < 3; ++i)
    {
        marker.Begin();
        marker.End();
    }
    const uint64_t end = GetTimeSinceStartupTicks();
    recorder->Flush(end);
    EXPECT_EQ(3, recorder->GetLastFrameSampleCount());
    EXPECT_GE(recorder->GetLastFrameElapsedTicks(), 0);
    // The three samples follow one another without nesting, so their sum cannot exceed the time
    // around the loop.
    EXPECT_LE(recorder->GetLastFrameElapsedTicks(), static_cast<int64_t>(end - start));

    recorder->Flush(GetTimeSinceStartupTicks());
    EXPECT_EQ(0, recorder->GetLastFrameSampleCount()) << "a new frame starts empty";
}

// Begun twice, ended once: the open sample runs to the flush and carries into the next frame.
TEST_F(RecorderFixture, OpenSampleIsCutAtTheFlushAndCarriedOver)
{
    recorder->SetEnabled(MarkerTimingRecorder::kEnabled);
    const int64_t t0 = static_cast<int64_t>(GetTimeSinceStartupTicks());
    marker.Begin();
    marker.Begin();
    marker.End();
    // Placed a million ticks ahead of the clock, so the open sample's share has a known lower
    // bound however fast the test runs.
    const int64_t flushTick = static_cast<int64_t>(GetTimeSinceStartupTicks()) + 1000000;
    recorder->Flush(static_cast<uint64_t>(flushTick));
    EXPECT_EQ(2, recorder->GetLastFrameSampleCount());
    // At least the open sample's share: flushTick - its begin.
    EXPECT_GE(recorder->GetLastFrameElapsedTicks(), 1000000);
    // Two samples, neither of which can be longer than flushTick - t0.
    EXPECT_LE(recorder->GetLastFrameElapsedTicks(), 2 * (flushTick - t0));

    const int64_t endTick = static_cast<int64_t>(GetTimeSinceStartupTicks());
    marker.End();
    const int64_t afterEnd = static_cast<int64_t>(GetTimeSinceStartupTicks());
    // No sample is open at this flush, so its tick must not enter the sum. Had the end been
    // missed, the result would be nextFlush - flushTick, 10 above the upper bound below.
    const int64_t nextFlush = afterEnd + 10;
    recorder->Flush(static_cast<uint64_t>(nextFlush));
    EXPECT_EQ(1, recorder->GetLastFrameSampleCount()) << "the carried sample";
    // The carried sample starts at flushTick, which lies ahead of the clock, so the sum can be
    // negative: flushed at 1000500 and ended at 600, it gives -999900.
    EXPECT_GE(recorder->GetLastFrameElapsedTicks(), endTick - flushTick);
    EXPECT_LE(recorder->GetLastFrameElapsedTicks(), afterEnd - flushTick);
}

TEST_F(RecorderFixture, DisablingKeepsTheLastFrameAndClearsOpenSamples)
{
    recorder->SetEnabled(MarkerTimingRecorder::kEnabled);
    marker.Begin();
    recorder->SetEnabled(0);
    // Disabling flushed the frame while the sample was open, so it is already counted.
    EXPECT_EQ(1, recorder->GetLastFrameSampleCount());
    // Arrives while the recorder is disabled and is ignored. The open depth was cleared too, so
    // nothing carries over into the frame flushed below.
    marker.End();
    recorder->SetEnabled(MarkerTimingRecorder::kEnabled);
    recorder->Flush(GetTimeSinceStartupTicks());
    EXPECT_EQ(0, recorder->GetLastFrameSampleCount());
    EXPECT_EQ(0, recorder->GetLastFrameElapsedTicks());
}

TEST_F(RecorderFixture, ThreadFilterAndManyThreads)
{
    const CurrentThread::ThreadID self = CurrentThread::GetID();
    recorder->SetThreadFilter(&self);
    recorder->SetEnabled(MarkerTimingRecorder::kEnabled);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
            {
                ProfilerMarkerScope scope(marker);
            }
        });
    // Runs alongside the four threads. Their 4000 samples are filtered out and only these 10
    // remain.
    for (int i = 0; i < 10; ++i)
    {
        ProfilerMarkerScope scope(marker);
    }
    for (std::thread& thread : threads)
        thread.join();
    recorder->Flush(GetTimeSinceStartupTicks());
    EXPECT_EQ(10, recorder->GetLastFrameSampleCount());

    // The filter changes after the joins, when no other thread of the test is using the marker.
    recorder->SetThreadFilter(nullptr);
    threads.clear();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
            {
                ProfilerMarkerScope scope(marker);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    recorder->Flush(GetTimeSinceStartupTicks());
    // 4 threads of 1000 samples each; a lost update to the shared count would show up here.
    EXPECT_EQ(4000, recorder->GetLastFrameSampleCount());
}
