#pragma once
// The registry renderers hold their probe anchors in. It lives with the cameras' culling above
// this library, which installs it at start-up; while none is installed references go nowhere.
// Main thread.

#include <cstdint>

struct ProbeAnchorRegistry
{
    // Instance ID 0 is ignored by both.
    void (*addReference)(int32_t anchorID);
    void (*removeReference)(int32_t anchorID);
};

// Null uninstalls.
void SetProbeAnchorRegistry(const ProbeAnchorRegistry* registry);
const ProbeAnchorRegistry* GetProbeAnchorRegistry();
