#pragma once
// A headless replay (--replay) of an input file: before each display-link tick the events the
// file gives that tick are delivered (those before the first tick at its start, after the
// application's start-up as a window delivers them, the clock still at 0), and the tick's
// engine clock is its clock line (else the last one advanced by the tick's interval), so a
// recording replays frame for frame. A file with accel lines installs the motion test feed
// for the replay's life. The run ends after the last tick the file names. One
// replay drives the host at a time. Main thread.

#include "Platform/Host/HostInputFile.h"

class HostInputReplay
{
public:
    explicit HostInputReplay(HostInputFile file);
    ~HostInputReplay();
    HostInputReplay(const HostInputReplay&) = delete;
    HostInputReplay& operator=(const HostInputReplay&) = delete;

    const HostInputScreen& screen() const { return m_File.screen; }
    // Takes over the engine clock and the back-to-back ticks' advance.
    void Start();
    // Delivers the events due before the next tick (a host's pending events); none before the
    // first tick has begun.
    void DeliverDue();
    // While an alert waits no tick can come: true, and the line is used up, when the file's next
    // undelivered line is an "alert ok" (of whatever tick), so that it taps the waiting alert.
    bool TakeAlertTap();
    long ticksDone() const { return m_Ticks; }
    // Every tick the file names has run.
    bool finished() const { return m_Ticks > m_LastTick; }

private:
    static void Advance(double seconds);
    static double Reading(void* self);

    HostInputFile m_File;
    size_t m_Next = 0;
    long m_Ticks = 0;
    bool m_Ticking = false; // the first tick has begun
    long m_LastTick = -1;
    double m_Clock = 0.0;
    bool m_FeedsMotion = false; // the file has accel lines: the motion test feed is installed
};
