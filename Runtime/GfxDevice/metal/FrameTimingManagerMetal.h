#pragma once
// The Metal device's frame-timing manager: PresentFrame stores the frame's start and its end
// after submission (100-nanosecond ticks since 1970) and records the frame; the command
// buffers' completion handlers store their GPU times (any thread, hence atomics: a record may
// carry the GPU time of an earlier frame). Recording happens only while the player setting
// "enableFrameTimingStats" is on.

#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <atomic>

class FrameTimingManagerMetal : public FrameTimingManagerBuffered
{
public:
    // The main display's refresh rate, 60 without a display record.
    float GetVSyncsPerSecond() override;

    // The present hook of the device thread: the frame's start and end, then the record.
    void RecordPresent(uint64_t frameStart, uint64_t presentEnd);
    // Copied into the last 12 bytes of every record from then on.
    void SetFrameTimingDisplayValues(uint32_t first, uint32_t second, uint32_t third);
    // The GPU seconds of the last completed main or compute command buffer (any thread).
    void SetGPUTime(bool compute, double seconds) { (compute ? m_GPUTimeCompute : m_GPUTimeMain).store(seconds, std::memory_order_relaxed); }
    double GetGPUTime(bool compute) const { return (compute ? m_GPUTimeCompute : m_GPUTimeMain).load(std::memory_order_relaxed); }

protected:
    void FillTimingRecord(FrameTimingRecord& record) override;

private:
    // 0 until the first record.
    uint64_t m_PreviousPresentEnd = 0;
    uint64_t m_FrameStart = 0;
    uint64_t m_PresentEnd = 0;
    uint32_t m_DisplayValues[3] = {};
    std::atomic<double> m_GPUTimeMain{0.0};
    std::atomic<double> m_GPUTimeCompute{0.0};
};

// The engine's wall clock in 100-nanosecond ticks since 1970-01-01.
uint64_t FrameTimingTicksNow();
