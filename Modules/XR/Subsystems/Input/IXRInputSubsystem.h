#pragma once
// What the input device registry drives: an XR input plug-in's subsystem (XRInputSubsystem) or
// the legacy VR device's input. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class TrelmXRInputDeviceDefinition;

// Update kinds: 0 once a frame before scripts run ("EarlyUpdate/XRUpdate"), 1 just before
// rendering (the frame-started point).
enum XRInputUpdateKind : uint32_t
{
    kXRInputUpdateDynamic = 0,
    kXRInputUpdateBeforeRender = 1,
};

class IXRInputSubsystem
{
public:
    // The connection events (kind 0 only), then every device's state.
    virtual void Update(uint32_t updateKind) = 0;
    // True when the device took the command.
    virtual bool HandleDeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size) = 0;
    // Null unless the id's high half is this subsystem's registry index.
    virtual TrelmXRInputDeviceDefinition* GetDeviceByHandle(uint64_t deviceId) = 0;
    virtual dynamic_array<uint64_t> GetDeviceIds() const = 0;
    // The first device whose plug-in id (the low half) is id, or null.
    virtual TrelmXRInputDeviceDefinition* GetDevice(uint32_t id) = 0;

protected:
    ~IXRInputSubsystem() = default;
};
