/*
 * Fills the ring backwards, so reading forward from m_RingPosition gives newest first; the count
 * separates filled slots from empty ones.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <algorithm>

void FrameTimingManagerBuffered::RecordFrameTiming()
{
    Mutex::AutoLock lock(m_Mutex);
    // Stepping back from 0 wraps to 2, overwriting the oldest record once full.
    m_RingPosition = m_RingPosition == 0 ? kLatestCapacity - 1 : m_RingPosition - 1;
    FillTimingRecord(m_Ring[m_RingPosition]);
    m_ValidCount = std::min(m_ValidCount + 1, kLatestCapacity);
}

void FrameTimingManagerBuffered::GetLatestTimings(uint32_t count)
{
    Mutex::AutoLock lock(m_Mutex);
    for (uint32_t i = 0; i < kLatestCapacity; ++i)
        m_LatestTimings[i] = m_Ring[(m_RingPosition + i) % kLatestCapacity];
    m_LatestCount = std::min(m_ValidCount, count);
}
