#pragma once
// The frame-time statistics performance reporting sends with each "perf.renderingInfo.v3": the
// smoothed draw calls and batches, frame counts (totals never reset), long frames against the
// target frame rate, Welford's mean and variance of the frame time in seconds, and a histogram
// of frames per second, one sample per one-second window. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace TrelmEngine::Analytics
{
    class BaseAnalyticsEventWithParam;
}

class FrameStatistics
{
public:
    static constexpr int kBoundCount = 26;
    static constexpr int kBucketCount = 25;

    FrameStatistics();

    // One frame of dt seconds; the device's draw calls and batches of the last frame.
    void AddFrame(float dt, int32_t targetFrameRate, uint64_t drawCalls, uint64_t batches);
    // Everything since the last reset to 0; the totals stay.
    void Reset();
    // The statistics' members, appended to the event's parameters.
    void Write(TrelmEngine::Analytics::BaseAnalyticsEventWithParam& event, int32_t targetFrameRate) const;

    int32_t GetTotalFrames() const { return m_TotalFrames; }
    int32_t GetFramesSinceReset() const { return m_FramesSinceReset; }
    int32_t GetTotalLongFrames() const { return m_TotalLongFrames; }
    int32_t GetLongFramesSinceReset() const { return m_LongFramesSinceReset; }
    float GetMean() const { return m_MeanFrameTime; }
    float GetM2() const { return m_M2; }
    int32_t GetBound(int index) const { return m_WindowBounds[index]; }
    int32_t GetWindowCount(int index) const { return m_WindowCounts[index]; }

private:
    float m_SmoothedDrawCalls = 0.0f;
    float m_SmoothedBatches = 0.0f;
    int32_t m_TotalFrames = 0;
    int32_t m_FramesSinceReset = 0;
    int32_t m_TotalLongFrames = 0;
    int32_t m_LongFramesSinceReset = 0;
    float m_TimeSinceReset = 0.0f;   // seconds
    float m_MeanFrameTime = 0.0f;    // seconds
    float m_MinFrameTime = 0.0f;
    float m_MaxFrameTime = 0.0f;
    float m_M2 = 0.0f;               // Welford's sum of squared deviations
    float m_WindowTime = 0.0f;       // seconds in the current window
    float m_WindowLength = 1.0f;
    int32_t m_FramesInWindow = 0;
    // Bucket i holds the windows of bound[i-1] <= frames < bound[i]; bucket 0 stays empty.
    dynamic_array<int32_t> m_WindowBounds;
    dynamic_array<int32_t> m_WindowCounts;
};
