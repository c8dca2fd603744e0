#pragma once
// The canvas UI module's row of the module table: its three classes in namespace "UI" (Canvas,
// CanvasGroup, CanvasRenderer); the canvas class's start-up makes the canvas manager and its
// shut-down destroys it. Its cells update the canvases' rect transforms; its frame hooks place
// camera canvases before the canvas update and run each display's overlay pass after its
// cameras. Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

extern const ModuleDescriptor kUIModule;

void RegisterUITypes();
