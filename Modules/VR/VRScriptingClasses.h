#pragma once
// The VR module's one script method, from "TrelmEngine.VRModule.dll": XRDevice.InvokeDeviceLoaded,
// looked up once per script-runtime start. Main thread.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>

class ScriptingClassTable;

namespace VRScriptingClassSlot
{
enum : size_t
{
    kXRDevice_InvokeDeviceLoaded,
    kCount
};
}

ScriptingClassTable& GetVRScriptingClasses();
void InitVRScriptingClasses();
void CleanupVRScriptingClasses();

// The VR module's update, once a device was loaded since its last run: the device's name as a
// managed string, the exception logged. A placeholder method is not called.
void InvokeVRDeviceLoaded(const core::string& deviceName);
