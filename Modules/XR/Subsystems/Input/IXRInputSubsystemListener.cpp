/*
 * Ties a listener's lifetime to its place in the device registry and replays existing connections
 * to it.
 */
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"

IXRInputSubsystemListener::IXRInputSubsystemListener()
{
    XRInputDeviceRegistry::Get().AddListener(this);
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    // Does not create a registry just to leave it when the listener outlives it.
    if (XRInputDeviceRegistry* registry = XRInputDeviceRegistry::GetIfCreated())
        registry->RemoveListener(this);
}

void IXRInputSubsystemListener::ReplayConnectedDevices()
{
    XRInputDeviceRegistry& registry = XRInputDeviceRegistry::Get();
    // A copy: a listener's call may connect or disconnect devices.
    const dynamic_array<uint64_t> ids(registry.GetConnectedDevices());
    // Each id is looked up again, so a device that an earlier call removed is skipped.
    for (uint64_t id : ids)
        if (TrelmXRInputDeviceDefinition* definition = registry.GetDevice(id))
            OnDeviceConnected(definition);
}
