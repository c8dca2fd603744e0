#pragma once
// A test application for the touch path: a window over the main screen whose root view hands
// its touches to the touch records, input and the motion sensors started, and a display link
// that shows a keyboard a script opened, samples the accelerometer and publishes the frame's
// touches at each tick, notes them and the host's key lines since the last tick with the clock,
// then calls the tick hook. Main thread.

#include "Runtime/Input/NativeTouch.h"

#include <functional>
#include <string>
#include <string>
#include <vector>

namespace TouchProbe
{
    struct Frame
    {
        double clock; // the engine clock during the tick
        std::vector<NativeTouch> touches;
        std::vector<std::string> keys; // "<name> down" or "<name> up", in delivery order
    };

    // Registers the delegate class kDelegateName for UIApplicationMain.
    constexpr const char* kDelegateName = "TouchProbeDelegate";
    void RegisterDelegate();

    // The frames of the last run, one per tick; cleared when a run launches.
    const std::vector<Frame>& Frames();
    // The engine clock at the last launch (where the engine's start-up reads it).
    double LaunchClock();
    // Called after each tick's publish with the tick's number (0 first); null for none.
    void SetTickHook(std::function<void(int tick)> hook);
    // Set: the window, input and link are made in the run-loop turn after the launch, as the
    // player's engine start is, and the hook is called there once they exist. Null: at launch.
    void SetDeferredStart(std::function<void()> hook);
    // Runs the probe headless over the input file's text (a test failure when it does not parse)
    // at 30 ticks a second; answers UIApplicationMain's status.
    int ReplayHeadless(const std::string& inputFile);
}
