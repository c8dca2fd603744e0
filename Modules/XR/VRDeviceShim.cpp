#include "Modules/XR/VRDeviceShim.h"

#include "Runtime/Interfaces/ModuleInterfaces.h"

IVRDevice* GetEffectiveVRDevice()
{
    return GetIVRDevice();
}
