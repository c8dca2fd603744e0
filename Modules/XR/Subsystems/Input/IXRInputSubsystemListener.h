#pragma once
// An engine object that follows XR input devices: it joins the input device registry's
// listeners when made and leaves when destroyed. A concrete listener's constructor replays the
// devices connected before it (ReplayConnectedDevices). A listener's calls may remove listeners
// (itself included) or shut subsystems down; the registry re-checks before each call. Main thread.

#include <cstdint>

class TrelmXRInputDeviceDefinition;

class IXRInputSubsystemListener
{
public:
    virtual ~IXRInputSubsystemListener();

    // The engine's reset events.
    virtual void OnReset() = 0;
    // After the device's id joined the connected list.
    virtual void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) = 0;
    // Before the device's id leaves the connected list.
    virtual void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) = 0;
    // After every input subsystem updated (XRInputUpdateKind).
    virtual void OnUpdate(uint32_t updateKind) = 0;

    IXRInputSubsystemListener(const IXRInputSubsystemListener&) = delete;
    IXRInputSubsystemListener& operator=(const IXRInputSubsystemListener&) = delete;

protected:
    IXRInputSubsystemListener();
    // OnDeviceConnected for every device already connected, in the registry's order.
    void ReplayConnectedDevices();
};
