#pragma once
// The VR module's row of the module table: loading publishes the VR plug-in interface, through
// which device plug-ins register their definitions (VRDeviceRegistry.h). Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kVRModule;

// Each acts once.
void LoadVRModule();
void UnloadVRModule();
