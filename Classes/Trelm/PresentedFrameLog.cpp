/*
 * Prints draw counts for each presented frame and average CPU and wall time over one window of
 * frames. The setters store what to log in file-level state, and LogPresentedFrame reads it after
 * each present. The timing needs two calls: one at the window's first frame stores both clocks,
 * one at its last prints the differences.
 */
#include "Classes/Trelm/PresentedFrameLog.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstdio>
#include <ctime>

namespace
{
bool s_LogPresentedDrawCalls = false;
long s_LogCpuFrom = 0, s_LogCpuTo = 0;
double s_CpuAtFrom = 0, s_WallAtFrom = 0; // ms

double ClockMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Read inside the run, so the start-up and the shut-down fall outside the window.
void LogPresentedCpu(long frame)
{
    // Tested first, so a window with equal ends only stores the clocks and never reaches the
    // division by zero frames.
    if (frame == s_LogCpuFrom)
    {
        s_CpuAtFrom = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        s_WallAtFrom = ClockMs(CLOCK_MONOTONIC);
    }
    else if (frame == s_LogCpuTo && s_LogCpuFrom > 0)
    {
        // Both readings follow a present, so from 100 to 400 covers the 300 frames 101 to 400.
        const double frames = double(s_LogCpuTo - s_LogCpuFrom);
        std::printf("cpu: frames %ld to %ld, %.4f ms of CPU a frame, %.4f ms of wall time a frame\n", s_LogCpuFrom, s_LogCpuTo,
                    (ClockMs(CLOCK_PROCESS_CPUTIME_ID) - s_CpuAtFrom) / frames, (ClockMs(CLOCK_MONOTONIC) - s_WallAtFrom) / frames);
        std::fflush(stdout);
    }
}
}

void SetLogPresentedDrawCalls(bool on)
{
    s_LogPresentedDrawCalls = on;
}

void SetLogPresentedCpu(long from, long to)
{
    s_LogCpuFrom = from;
    s_LogCpuTo = to;
}

void LogPresentedFrame(long frame)
{
    if (s_LogCpuTo > 0)
        LogPresentedCpu(frame);
    // The presenting thread's device counted the frame's draws (behind a render thread, the
    // client's record is the main thread's).
    GfxDevice* counting = IsGfxDeviceValid() ? GetBackendDevice() : nullptr;
    if (s_LogPresentedDrawCalls && counting != nullptr)
    {
        const GfxDeviceStats& stats = counting->GetFrameStats();
        std::printf("draws: frame %ld, %llu draw calls, %llu vertices\n", frame, static_cast<unsigned long long>(stats.drawCalls),
                    static_cast<unsigned long long>(stats.vertices));
        std::fflush(stdout);
    }
}
