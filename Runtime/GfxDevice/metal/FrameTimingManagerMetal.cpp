/*
 * Turns each present's tick pair and the stored GPU seconds into a record with frame times in
 * milliseconds. RecordPresent stores both ticks before it records, because FillTimingRecord reads
 * them from the members.
 */
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/Utilities/DateTime.h"

#include <algorithm>

uint64_t FrameTimingTicksNow()
{
    return uint64_t(GetCurrentTimeTicks() - kUnixEpochTicks);
}

float FrameTimingManagerMetal::GetVSyncsPerSecond()
{
    float (*refreshRate)() = GetGfxDeviceMetalPlatformHooks().displayRefreshRate;
    const float rate = refreshRate != nullptr ? refreshRate() : 0.0f;
    return rate > 0.0f ? rate : 60.0f;
}

void FrameTimingManagerMetal::RecordPresent(uint64_t frameStart, uint64_t presentEnd)
{
    m_FrameStart = frameStart;
    m_PresentEnd = presentEnd;
    RecordFrameTiming();
    // Moved on only after the record, which measures from the previous present's end.
    m_PreviousPresentEnd = presentEnd;
}

void FrameTimingManagerMetal::SetFrameTimingDisplayValues(uint32_t first, uint32_t second, uint32_t third)
{
    m_DisplayValues[0] = first;
    m_DisplayValues[1] = second;
    m_DisplayValues[2] = third;
}

void FrameTimingManagerMetal::FillTimingRecord(FrameTimingRecord& record)
{
    // The first frame counts from its own start.
    if (m_PreviousPresentEnd == 0)
        m_PreviousPresentEnd = m_FrameStart;
    record.cpuFrameStart = m_FrameStart;
    // 10000 ticks make a millisecond: 166667 ticks give 16.6667. The signed cast turns a clock
    // that stepped back into a small negative time, not a huge one.
    record.cpuFrameTime = double(int64_t(m_PresentEnd - m_PreviousPresentEnd)) / 10000.0;
    record.presentEnd = m_PresentEnd;
    record.gpuFrameTime = (GetGPUTime(false) + GetGPUTime(true)) * 1000.0;
    std::copy(m_DisplayValues, m_DisplayValues + 3, record.displayValues);
}
