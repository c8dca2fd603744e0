#pragma once
// What the device set-up asks for renderer 16: the Metal device, made by the Metal device
// library above (InstallGfxDeviceMetal), so this library links no Metal stand-in. {} takes it
// away: renderer 16 then has no device. Main thread.

class GfxDevice;

struct GfxMetalDeviceHooks
{
    // A new Metal device, or null when the platform has none.
    GfxDevice* (*createDevice)() = nullptr;
};

void SetGfxMetalDeviceHooks(const GfxMetalDeviceHooks& hooks);
