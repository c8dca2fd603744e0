#pragma once
// The new input system's module: its load publishes the IInput slot, its unload takes it back.
// Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: load and unload, the IInput slot, and the system's three updates,
// which do nothing while the module is not loaded: "FixedUpdate/NewInputFixedUpdate",
// "PreUpdate/NewInputUpdate" and, with the frame start, the before-render update. Each hands the
// frame's player focus to the system's focus query first.
extern const ModuleDescriptor kInputModule;

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void InitializeInputModule();
void CleanupInputModule();
