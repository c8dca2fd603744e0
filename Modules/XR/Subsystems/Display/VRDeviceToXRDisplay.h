#pragma once
// The bridge from the VR device interface to a running XR display: while the display runs, the
// shim answers the engine's questions about eye textures, eye matrices, viewports and culling
// from the display's current frame (the main thread's frame block) and the display's textures.
// The operations not overridden stay with the loaded device; the splash slots show the XR
// splash screen (XRSplashScreen.h) until its update ends it or the display stops. Main thread.
//
// Eye e of a single-pass frame (a pass among the first renderPassCount with two parameter sets)
// is pass 0, parameters e (e <= 1); otherwise pass e, parameters 0 (an all-zero pass past the
// fourth).

#include <cstdint>

class XRDisplaySubsystem;

namespace VRDeviceToXRDisplay
{
    // The overrides written into the shim (in place at its next Update, which this runs), the
    // hints updated before each render and once now.
    void Install(XRDisplaySubsystem& display);
    // The overrides back to the device's; nothing when this display's are not the installed ones.
    void Uninstall(XRDisplaySubsystem& display);
    bool IsInstalledFor(const XRDisplaySubsystem& display);
    // A splash the device's splash slots made and still update (one at most).
    bool HasSplash();

    struct StereoFlags
    {
        bool singlePass;
        bool instanced;
    };
    StereoFlags ComputeStereoFlags(const XRDisplaySubsystem& display);
}
