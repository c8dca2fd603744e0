#pragma once
// The host without a window: no events of its own, the display link ticking back to back on the
// fixed clock (advanced before each tick), and the end after the asked number of player frames,
// or when nothing is left to run (no events can come). Main thread.

#include "Platform/UIKit/UIApplication.h"

struct HostOptions;

class HeadlessHost : public UIApplicationHost
{
public:
    // Sets the main screen, the fixed clock (ticksPerSecond) and the surfaceless EGL display.
    HeadlessHost(const HostOptions& options, double ticksPerSecond);
    ~HeadlessHost() override;

    void deliverPendingEvents() override {}
    bool keepRunning() override;
    void frameDone() override { ++m_Frames; }

    long framesDone() const { return m_Frames; }

private:
    long m_FrameLimit;
    long m_Frames = 0;
};

// The options' screen size, scale and safe-area insets onto the main screen.
void ApplyHostScreenOptions(const HostOptions& options);
