#pragma once
// Sums the time spent inside one marker per frame: every begin/end of the marker (from any
// thread, or only from the filter thread) adds to the current frame; Flush closes the frame.
// Samples still open at the flush are cut there and continue into the next frame. Ticks are
// those of GetTimeSinceStartupTicks.

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <atomic>
#include <cstdint>

class alignas(64) MarkerTimingRecorder
{
public:
    static constexpr uint8_t kEnabled = 1;

    explicit MarkerTimingRecorder(ProfilerMarker* marker);

    // Bit 0 enables. Disabling flushes at the current tick and clears the open samples and the
    // current frame (the last frame's values stay).
    void SetEnabled(uint8_t flags);
    bool IsEnabled() const { return (m_Flags.load(std::memory_order_relaxed) & kEnabled) != 0; }
    // Only events of this thread count; null for all threads. Set before enabling.
    void SetThreadFilter(const CurrentThread::ThreadID* thread) { m_ThreadFilter = thread; }

    // Ends the frame at tick: the current sums become the last frame's.
    void Flush(uint64_t tick);
    int64_t GetLastFrameElapsedTicks();
    int64_t GetLastFrameSampleCount();

private:
    friend class ProfilerManager;
    static void OnMarkerEvent(const ProfilerMarker* marker, uint32_t eventType, const void* data, uint32_t size, void* userData);

    ProfilerMarkerCallbackRecord m_Callback;
    std::atomic<uint8_t> m_Flags{0};
    const CurrentThread::ThreadID* m_ThreadFilter = nullptr;
    int32_t m_Depth = 0;
    ReadWriteSpinLock m_CurrentLock;
    int64_t m_Elapsed = 0;
    int64_t m_Count = 0;
    ReadWriteSpinLock m_LastLock;
    int64_t m_LastElapsed = 0;
    int64_t m_LastCount = 0;
    ProfilerMarker* m_Marker;
    int64_t m_ReferenceCount = 1;
};
