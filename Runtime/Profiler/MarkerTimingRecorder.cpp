/*
 * Adds up the ticks between a marker's begin and end events, frame by frame. OnMarkerEvent updates
 * the running sums under one lock; Flush moves them to the last-frame values, which the getters
 * read under a second lock.
 */
#include "Runtime/Profiler/MarkerTimingRecorder.h"

#include "Runtime/Threads/TickClock.h"

MarkerTimingRecorder::MarkerTimingRecorder(ProfilerMarker* marker)
    : m_Marker(marker)
{
    m_Callback.callback = &MarkerTimingRecorder::OnMarkerEvent;
    m_Callback.userData = this;
}

void MarkerTimingRecorder::OnMarkerEvent(const ProfilerMarker*, uint32_t eventType, const void*, uint32_t, void* userData)
{
    MarkerTimingRecorder* recorder = static_cast<MarkerTimingRecorder*>(userData);
    if (!recorder->IsEnabled())
        return;
    if (recorder->m_ThreadFilter != nullptr && !CurrentThread::IsCurrent(*recorder->m_ThreadFilter))
        return;
    const int64_t now = static_cast<int64_t>(GetTimeSinceStartupTicks());
    ReadWriteSpinLock::AutoWriteLock lock(recorder->m_CurrentLock);
    if (eventType == kProfilerMarkerEventBegin)
    {
        // Subtracting begins and adding ends needs no stored start times: 100 to 130 gives -100 +
        // 130 = 30. Nested samples each add their full time.
        recorder->m_Elapsed -= now;
        ++recorder->m_Count;
        ++recorder->m_Depth;
    }
    else if (eventType == kProfilerMarkerEventEnd && recorder->m_Depth > 0)
    {
        recorder->m_Elapsed += now;
        --recorder->m_Depth;
    }
}

void MarkerTimingRecorder::Flush(uint64_t tick)
{
    int64_t elapsed;
    int64_t count;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_CurrentLock);
        elapsed = m_Elapsed;
        count = m_Count;
        m_Elapsed = 0;
        // Open samples count again in the next frame. Begun at 100 and flushed at 150, one yields
        // 50 now and leaves -150; ending at 170 then yields 20.
        m_Count = m_Depth;
        if (m_Depth > 0)
        {
            const int64_t open = static_cast<int64_t>(m_Depth) * static_cast<int64_t>(tick);
            elapsed += open;
            m_Elapsed = -open;
        }
    }
    ReadWriteSpinLock::AutoWriteLock lock(m_LastLock);
    m_LastElapsed = elapsed;
    m_LastCount = count;
}

void MarkerTimingRecorder::SetEnabled(uint8_t flags)
{
    if (m_Flags.load(std::memory_order_relaxed) == flags)
        return;
    m_Flags.store(flags, std::memory_order_relaxed);
    if (flags & kEnabled)
        return;
    // Flush takes m_CurrentLock itself, so it must run before the lock below.
    Flush(GetTimeSinceStartupTicks());
    ReadWriteSpinLock::AutoWriteLock lock(m_CurrentLock);
    m_Depth = 0;
    m_Elapsed = 0;
    m_Count = 0;
}

int64_t MarkerTimingRecorder::GetLastFrameElapsedTicks()
{
    ReadWriteSpinLock::AutoReadLock lock(m_LastLock);
    return m_LastElapsed;
}

int64_t MarkerTimingRecorder::GetLastFrameSampleCount()
{
    ReadWriteSpinLock::AutoReadLock lock(m_LastLock);
    return m_LastCount;
}
