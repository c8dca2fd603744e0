/*
 * Tests the frame-timing managers through a stub that numbers its frames, so an expected result is
 * a plain list of frame numbers. Single-threaded tests cover an empty, a partly filled and a
 * wrapped ring, and the last one records on a second thread while the test's own thread captures.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Numbers its records 1, 2, 3, ... in the start field.
    class CountingFrameTimingManager : public FrameTimingManagerBuffered
    {
    protected:
        // Called with the manager's mutex held, so the plain counter needs no atomics. Both fields
        // get the same number, which lets the threaded test notice a record copied half-way
        // through a fill.
        void FillTimingRecord(FrameTimingRecord& record) override
        {
            record = FrameTimingRecord();
            record.cpuFrameStart = ++m_Filled;
            record.presentEnd = m_Filled;
        }

    private:
        uint64_t m_Filled = 0;
    };

    std::vector<uint64_t> LatestStarts(const FrameTimingManager& manager)
    {
        std::vector<uint64_t> starts;
        for (uint32_t i = 0; i < manager.GetLatestTimingCount(); ++i)
            starts.push_back(manager.GetLatestTiming(i).cpuFrameStart);
        return starts;
    }
}

TEST(FrameTimingManagerTests, TheBaseManagerRecordsNothing)
{
    FrameTimingManager manager;
    manager.CaptureFrameTimings();
    manager.GetLatestTimings(3);
    EXPECT_EQ(0u, manager.GetLatestTimingCount());
    EXPECT_EQ(0.0f, manager.GetVSyncsPerSecond());
    EXPECT_EQ(0u, manager.GetFrameTimingValueB());
    EXPECT_EQ(0u, manager.GetFrameTimingValueC());
}

TEST(FrameTimingManagerTests, LatestTimingsAreTheLastThreeNewestFirst)
{
    struct Case { int recorded; uint32_t asked; std::vector<uint64_t> starts; };
    // With five recorded, the slots written are 2, 1, 0, 2, 1; reading from slot 1 gives 5, 4, 3.
    // Asking for 8 after one record still gives one.
    const Case cases[] = {
        {0, 3, {}},
        {1, 3, {1}},
        {2, 3, {2, 1}},
        {3, 3, {3, 2, 1}},
        {5, 3, {5, 4, 3}},
        {7, 3, {7, 6, 5}},
        {5, 2, {5, 4}},
        {5, 0, {}},
        {1, 8, {1}},
    };
    for (const Case& c : cases)
    {
        // A fresh manager per case restarts the numbering at 1.
        CountingFrameTimingManager manager;
        for (int i = 0; i < c.recorded; ++i)
            manager.RecordFrameTiming();
        manager.GetLatestTimings(c.asked);
        EXPECT_EQ(c.starts, LatestStarts(manager)) << c.recorded << " recorded, " << c.asked << " asked";
    }
}

TEST(FrameTimingManagerTests, CaptureTakesAllThree)
{
    CountingFrameTimingManager manager;
    manager.CaptureFrameTimings();
    EXPECT_EQ(0u, manager.GetLatestTimingCount());
    for (int i = 0; i < 4; ++i)
        manager.RecordFrameTiming();
    manager.CaptureFrameTimings();
    EXPECT_EQ((std::vector<uint64_t>{4, 3, 2}), LatestStarts(manager));
    // The copy stays as it was while more frames are recorded.
    manager.RecordFrameTiming();
    EXPECT_EQ((std::vector<uint64_t>{4, 3, 2}), LatestStarts(manager));
}

// The presenting thread records while the main thread captures: every capture sees whole
// records of consecutive frames, newest first.
TEST(FrameTimingManagerTests, CapturesWhileAnotherThreadRecordsSeeWholeFrames)
{
    CountingFrameTimingManager manager;
    constexpr int kFrames = 20000;
    std::atomic<bool> done{false};
    // The lambda holds references to locals, so the thread must be joined before they go out of
    // scope.
    std::thread presenter([&] {
        for (int i = 0; i < kFrames; ++i)
            manager.RecordFrameTiming();
        done = true;
    });
    int captures = 0;
    bool consistent = true;
    // The second condition forces at least one capture even if the presenter finishes first.
    while (!done.load() || captures == 0)
    {
        manager.CaptureFrameTimings();
        ++captures;
        const uint32_t count = manager.GetLatestTimingCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const FrameTimingRecord& record = manager.GetLatestTiming(i);
            // Results gather in one flag, so a failure is reported once after the join instead of
            // once per capture.
            consistent &= record.cpuFrameStart == record.presentEnd;
            if (i > 0)
                consistent &= record.cpuFrameStart + 1 == manager.GetLatestTiming(i - 1).cpuFrameStart;
        }
    }
    presenter.join();
    EXPECT_TRUE(consistent);
    manager.CaptureFrameTimings();
    EXPECT_EQ((std::vector<uint64_t>{kFrames, kFrames - 1, kFrames - 2}), LatestStarts(manager));
}
