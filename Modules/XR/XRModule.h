#pragma once
// The XR module's row of the module table: load and unload, and the player-loop cells and frame
// hooks that raise the lists of XRFrameHooks, which do nothing while the module is not loaded
// or before the record exists (the three cells first note the loop's frame flag on the record):
//   "Initialization/XREarlyUpdate" ... lists 0 and 1
//   "EarlyUpdate/XRUpdate" ........... list 2
//   "FixedUpdate/XRFixedUpdate" ...... list 3
//   frame started .................... the GPU wait and list 9 (when list 9 is not empty), list 4
//   frame complete ................... list 5
//   post present ..................... list 6
// Loading publishes the statistics and trace interfaces for plug-ins, makes the pre-init object,
// the subsystem manager (with the input kind) and the input listeners, and joins them to the
// before-graphics-device event (the pre-init library, then the kinds' interfaces and the manifest
// scan) and to the script images' (re)load; unloading destroys them. Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kXRModule;

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void LoadXRModule();
void UnloadXRModule();
bool IsXRModuleLoaded();
