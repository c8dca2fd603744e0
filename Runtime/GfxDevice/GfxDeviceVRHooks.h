#pragma once
// What a device asks the VR layer above it while it makes a surface to be allocated with the VR
// device: the texture the VR device hands over for it. The render-texture layer installs it
// (InstallRenderTextureDeviceLifetime); without it every surface is allocated by the device.
// Thread of the device.

class RenderSurfaceBase;

struct GfxDeviceVRHooks
{
    // The native texture (a GL texture name on OpenGL ES) the VR device hands over for the
    // surface being made, null for none.
    void* (*surfaceTexture)(const RenderSurfaceBase* surface) = nullptr;
};

void SetGfxDeviceVRHooks(const GfxDeviceVRHooks& hooks);
const GfxDeviceVRHooks& GetGfxDeviceVRHooks();
