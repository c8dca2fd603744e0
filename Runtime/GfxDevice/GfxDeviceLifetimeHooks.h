#pragma once
// What the device asks the layers above it, which it cannot call itself: its start-up and
// shut-down, and the texture the VR device hands over for a surface. The render-texture layer
// installs them (InstallRenderTextureDeviceLifetime). Null members are skipped.

class RenderSurfaceBase;

struct GfxDeviceLifetimeHooks
{
    // The device has just become current: the GPU fence pool when the capabilities report
    // fences, and the back buffer made the active target. Main thread.
    void (*deviceMade)() = nullptr;
    // The device and its identifiers are gone: the fence pool goes too. Main thread.
    void (*deviceDestroyed)() = nullptr;
    // The native texture (a GL texture name on OpenGL ES) the VR device hands over for a surface
    // being made to be allocated with it, null for none; without the hook the device allocates
    // every surface itself. On OpenGL ES a device's plug-in may instead leave a framebuffer of
    // its own bound, whose colour texture a colour surface then takes. Thread of the device.
    void* (*vrSurfaceTexture)(const RenderSurfaceBase* surface) = nullptr;
};

void SetGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks& hooks);
const GfxDeviceLifetimeHooks& GetGfxDeviceLifetimeHooks();
