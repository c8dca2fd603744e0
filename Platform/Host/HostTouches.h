#pragma once
// The host's fingers as UIKit touches: each host finger id names one live UITouch from its
// began to its ended or cancelled. A began is hit-tested in the key window; every event goes to
// the four touch methods of the touch's view with an event holding all live touches. The
// window host (mouse button and touch-screen fingers) and the input files (replays) feed it.
// Main thread.

#include "Platform/UIKit/UITouch.h"

namespace HostTouches
{
    // Finger ids 0 to kMaxFingerId.
    constexpr int kMaxFingerId = 255;

    // One event of finger id at a window point (points, origin top left); timestamp seconds.
    // False, nothing delivered, for an id out of range, a began for a live id, another phase
    // for an id that is not down, or a began without a key window.
    bool Deliver(int id, UITouchPhase phase, CGPoint inWindow, unsigned long tapCount, double timestamp, UITouchType type = UITouchTypeDirect);
    bool IsDown(int id);
    // The ids of the live fingers, lowest first.
    std::vector<int> LiveIds();
    // Drops every live touch without an event (host teardown, tests).
    void Clear();
}
