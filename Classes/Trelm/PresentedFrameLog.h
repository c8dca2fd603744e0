#pragma once
// The host's per-frame logs, written after each present by whichever device presents (OpenGL ES
// or Metal), on standard output and flushed, so a line falls between the frame's log lines (on
// standard error) where both streams go to one file.

// --log-draws: the engine's draw calls and vertices of each presented frame. Main thread,
// before the first frame.
void SetLogPresentedDrawCalls(bool on);
// --log-cpu: at presented frame from the process's CPU clock (every thread) and the wall clock
// are read, at frame to one line gives each a frame over the window (0, 0: off).
void SetLogPresentedCpu(long from, long to);
// After presented frame number frame (from 1), on the presenting thread, before the device
// resets the frame's counters.
void LogPresentedFrame(long frame);
