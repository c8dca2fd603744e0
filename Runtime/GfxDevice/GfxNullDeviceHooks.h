#pragma once
// What the device set-up asks for renderer 4, the device without a back end: a device of the
// installer's own in place of the row's null device (null/NullGfxDevice.h). Tests install the
// recording device; {} gives the row back. Main thread.

class GfxDevice;

struct GfxNullDeviceHooks
{
    // A new device for renderer 4; null: the engine's null device.
    GfxDevice* (*createDevice)() = nullptr;
};

void SetGfxNullDeviceHooks(const GfxNullDeviceHooks& hooks);
