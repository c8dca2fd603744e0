#pragma once
// The host without a window: no events of its own, a frame per run-loop turn on the fixed clock
// (one tick per turn), and the end after the asked number of frames. Main thread.

#include "Platform/UIKit/UIApplication.h"

struct HostOptions;

class HeadlessHost : public UIApplicationHost
{
public:
    // Sets the main screen, the fixed clock (ticksPerSecond) and the surfaceless EGL display.
    HeadlessHost(const HostOptions& options, double ticksPerSecond);

    void deliverPendingEvents() override {}
    bool keepRunning() override;
    void turnDone() override;

    long framesDone() const { return m_Frames; }

private:
    long m_FrameLimit;
    long m_Frames = 0;
};

// The options' screen size, scale and safe-area insets onto the main screen.
void ApplyHostScreenOptions(const HostOptions& options);
