#pragma once
// Frame-timing managers: per-frame CPU and GPU timing records that scripts read for the last
// frames. The device keeps its back end's manager (GfxDevice::GetFrameTimingManager).
// FrameTimingManager records nothing; FrameTimingManagerBuffered keeps the last three records
// in a ring that the presenting thread fills (RecordFrameTiming) and the main thread copies out
// (GetLatestTimings), serialised by its mutex. The latest-timings array is the main thread's.

#include "Runtime/Threads/Mutex.h"

#include <cstdint>

// One frame's timings. Times are 100-nanosecond ticks since 1970-01-01, durations milliseconds.
struct FrameTimingRecord
{
    uint64_t cpuFrameStart = 0;
    // From the previous frame's present end to this one's.
    double cpuFrameTime = 0.0;
    uint64_t presentEnd = 0;
    double gpuFrameTime = 0.0;
    // What the device last set for the display (SetFrameTimingDisplayValues).
    uint32_t displayValues[3] = {};
};
static_assert(sizeof(FrameTimingRecord) == 48, "a timing record is 48 bytes");

class FrameTimingManager
{
public:
    static constexpr uint32_t kLatestCapacity = 3;

    virtual ~FrameTimingManager() = default;
    // Fills the latest timings with as many records as there are (up to three).
    virtual void CaptureFrameTimings() {}
    // Fills the latest timings with up to count records, newest first.
    virtual void GetLatestTimings(uint32_t count) { (void)count; }
    // Display refreshes per second; 0 when the manager does not know.
    virtual float GetVSyncsPerSecond() { return 0.0f; }
    // Timer values a platform's manager may report; none here.
    virtual uint64_t GetFrameTimingValueB() { return 0; }
    virtual uint64_t GetFrameTimingValueC() { return 0; }

    // What the last capture filled (main thread).
    uint32_t GetLatestTimingCount() const { return m_LatestCount; }
    const FrameTimingRecord& GetLatestTiming(uint32_t index) const { return m_LatestTimings[index < kLatestCapacity ? index : 0]; }

protected:
    FrameTimingRecord m_LatestTimings[kLatestCapacity];
    uint32_t m_LatestCount = 0;
};

class FrameTimingManagerBuffered : public FrameTimingManager
{
public:
    void CaptureFrameTimings() override { GetLatestTimings(kLatestCapacity); }
    void GetLatestTimings(uint32_t count) override;
    // A presented frame: the ring moves back one record, which FillTimingRecord fills.
    void RecordFrameTiming();

protected:
    // Fills the record of the frame just presented (under the manager's mutex).
    virtual void FillTimingRecord(FrameTimingRecord& record) = 0;

private:
    FrameTimingRecord m_Ring[kLatestCapacity];
    // The newest record's slot.
    uint32_t m_RingPosition = 0;
    uint32_t m_ValidCount = 0;
    Mutex m_Mutex;
};
