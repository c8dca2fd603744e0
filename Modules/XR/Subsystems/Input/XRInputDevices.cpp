/*
 * Holds the one XRInputDevices object, made on the first Get and gone after Destroy; a later Get
 * makes a new one.
 */
#include "Modules/XR/Subsystems/Input/XRInputDevices.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    XRInputDevices* s_Devices = nullptr;
}

XRInputDevices& XRInputDevices::Get()
{
    if (s_Devices == nullptr)
        s_Devices = TRELM_NEW(XRInputDevices, kMemVR)();
    return *s_Devices;
}

void XRInputDevices::Destroy()
{
    XRInputDevices* devices = s_Devices;
    s_Devices = nullptr;
    TRELM_DELETE(devices, kMemVR);
}
