#pragma once
// XRInputDevices: the native object of the scripts' InputDevices; a listener of the input device
// registry that keeps nothing of its own (scripts read the registry). The engine static; main
// thread.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"

class XRInputDevices final : public IXRInputSubsystemListener
{
public:
    static XRInputDevices& Get();
    static void Destroy();

    void OnReset() override {}
    void OnDeviceConnected(TrelmXRInputDeviceDefinition*) override {}
    void OnDeviceDisconnected(TrelmXRInputDeviceDefinition*) override {}
    void OnUpdate(uint32_t) override {}
};
