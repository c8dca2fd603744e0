/*
 * Folds each frame's time into running figures and writes them as parameters of an analytics
 * event. AddFrame keeps no frame history, only sums, averages, extremes and bucket counts. Write
 * reads these without clearing them, so a caller that wants separate stretches calls Reset between
 * them. The two totals survive Reset and run from construction.
 */
#include "Modules/PerformanceReporting/FrameStatistics.h"

#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
    // Steps of 5 below 60, of 10 up to 170, the largest int (every scan ends there), a last 0
    // the scan never reaches.
    constexpr int32_t kBounds[FrameStatistics::kBoundCount] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, INT_MAX, 0};

    // Seconds to whole milliseconds, the product in single precision.
    uint64_t Milliseconds(float seconds)
    {
        const float ms = seconds * 1000.0f;
        // The fraction is cut, not rounded: 0.2917 s gives 291. Negative and NaN times fail the
        // comparison and give 0, so the cast never sees them.
        return ms > 0.0f ? uint64_t(ms) : 0;
    }
}

FrameStatistics::FrameStatistics()
    : m_WindowBounds(kMemCloudService)
    , m_WindowCounts(kMemCloudService)
{
    m_WindowBounds.insert(m_WindowBounds.end(), kBounds, kBounds + kBoundCount);
    m_WindowCounts.resize_initialized(kBucketCount, 0);
    // Needed despite the member initialisers: those start the minimum at 0, which no positive
    // frame time could lower.
    Reset();
}

void FrameStatistics::AddFrame(float dt, int32_t targetFrameRate, uint64_t drawCalls, uint64_t batches)
{
    m_TimeSinceReset += dt;
    constexpr float kKeep = 0.9f;
    constexpr float kTake = 1.0f - kKeep; // 0.10000002 in single precision
    // The averages climb from 0 after a reset: a steady 100 draw calls read about 10, 19, then
    // 27.1.
    m_SmoothedDrawCalls = m_SmoothedDrawCalls * kKeep + float(drawCalls) * kTake;
    m_SmoothedBatches = m_SmoothedBatches * kKeep + float(batches) * kTake;
    ++m_TotalFrames;
    ++m_FramesSinceReset;
    // The first test keeps a target of 0 out of the division and turns the long-frame count off
    // for negative ones.
    if (targetFrameRate >= 1 && dt > 1.0f / float(targetFrameRate))
    {
        ++m_TotalLongFrames;
        ++m_LongFramesSinceReset;
    }

    const float previousMean = m_MeanFrameTime;
    m_MeanFrameTime = previousMean + (dt - previousMean) / float(m_FramesSinceReset);
    // Multiplies the deviation from the old mean by that from the new one, so it must follow the
    // mean's update. For 0.25 s then 0.75 s the mean becomes 0.5 and this adds 0.5 * 0.25 = 0.125.
    m_M2 += (dt - previousMean) * (dt - m_MeanFrameTime);
    if (dt < m_MinFrameTime)
        m_MinFrameTime = dt;
    if (dt > m_MaxFrameTime)
        m_MaxFrameTime = dt;

    // The frame that closes a window counts in neither window.
    const int32_t earlier = m_FramesInWindow;
    ++m_FramesInWindow;
    m_WindowTime += dt;
    if (m_WindowTime >= m_WindowLength)
    {
        for (int i = 0; i < kBucketCount; ++i)
        {
            // Strictly below: 59 earlier frames land under bound 60, but 60 land under 70.
            if (earlier < m_WindowBounds[i])
            {
                ++m_WindowCounts[i];
                break;
            }
        }
        // A frame spanning several windows still adds one sample: 2.5 s counts once and leaves 0.5
        // s.
        m_WindowTime = std::fmod(m_WindowTime, m_WindowLength);
        m_FramesInWindow = 0;
    }
}

void FrameStatistics::Reset()
{
    m_SmoothedDrawCalls = 0.0f;
    m_SmoothedBatches = 0.0f;
    m_FramesSinceReset = 0;
    m_LongFramesSinceReset = 0;
    m_TimeSinceReset = 0.0f;
    m_MeanFrameTime = 0.0f;
    m_M2 = 0.0f;
    m_WindowTime = 0.0f;
    m_FramesInWindow = 0;
    m_MinFrameTime = FLT_MAX;
    m_MaxFrameTime = FLT_MIN;
    for (int32_t& count : m_WindowCounts)
        count = 0;
}

void FrameStatistics::Write(TrelmEngine::Analytics::BaseAnalyticsEventWithParam& event, int32_t targetFrameRate) const
{
    const int32_t n = m_FramesSinceReset;
    event.AddParam("target_frame_rate", uint64_t(targetFrameRate > 0 ? targetFrameRate : 0));
    event.AddParam("total_frames", m_TotalFrames);
    event.AddParam("total_long_frames", m_TotalLongFrames);
    event.AddParam("frames_since_reset", n);
    event.AddParam("long_frames_since_reset", m_LongFramesSinceReset);
    event.AddParam("time_since_reset_dtms", Milliseconds(m_TimeSinceReset));
    event.AddParam("mean_dtms", Milliseconds(m_MeanFrameTime));
    // Without frames the minimum is still FLT_MAX, which times 1000 overflows to infinity and has
    // no defined integer conversion.
    event.AddParam("min_dtms", n > 0 ? Milliseconds(m_MinFrameTime) : uint64_t(0));
    event.AddParam("max_dtms", n > 0 ? Milliseconds(m_MaxFrameTime) : uint64_t(0));
    // The variance of seconds scaled by 1000, as the receiving side reads it.
    const float variance = n >= 3 ? m_M2 * 1000.0f / float(n - 1) : m_M2 * 1000.0f;
    event.AddParam("variance_dtms", variance > 0.0f ? uint64_t(variance) : uint64_t(0));
    event.AddParam("draw_calls", m_SmoothedDrawCalls > 0.0f ? uint64_t(m_SmoothedDrawCalls) : uint64_t(0));
    event.AddParam("batches", m_SmoothedBatches > 0.0f ? uint64_t(m_SmoothedBatches) : uint64_t(0));

    // Members in byte order of their names.
    std::map<std::string, int32_t> buckets;
    for (int i = 0; i < kBucketCount; ++i)
    {
        if (m_WindowCounts[i] == 0)
            continue;
        char name[16];
        // The largest bound has ten digits, so 16 bytes hold any name with its terminator.
        snprintf(name, sizeof(name), "%d", m_WindowBounds[i]);
        buckets.emplace(name, m_WindowCounts[i]);
    }
    JSONWrite& params = event.GetParams();
    params.BeginNode("frame_count_by_second");
    for (auto& [name, count] : buckets)
    {
        int32_t value = count;
        params.Transfer(value, name.c_str());
    }
    params.EndNode();
}
