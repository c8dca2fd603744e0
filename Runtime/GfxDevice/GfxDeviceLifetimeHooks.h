#pragma once
// What the device asks the layers above it at its start-up and shut-down, which it cannot call
// itself: the render-texture layer installs them. Null members are skipped. Main thread.
struct GfxDeviceLifetimeHooks
{
    // The device has just become current: the GPU fence pool when the capabilities report
    // fences, and the back buffer made the active target.
    void (*deviceMade)() = nullptr;
    // The device and its identifiers are gone: the fence pool goes too.
    void (*deviceDestroyed)() = nullptr;
};
void SetGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks& hooks);
