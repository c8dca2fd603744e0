#pragma once
// The immediate-mode GUI module's load and unload. Loading makes the GUI states, the manager and
// the module's IIMGUI and stores it in the interface slot; unloading undoes it all. The player
// repaints a display's GUI through the slot (IIMGUI::RepaintDisplay). Main thread.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: no classes of its own; load and unload, the IIMGUI slot, and the
// cell "PreUpdate/IMGUISendQueuedEvents" (the queued events to the OnGUI behaviours; nothing
// while the module is not loaded); with the engine's graphics it makes the device renderer the
// GUI's, and takes it back when they stop.
extern const ModuleDescriptor kIMGUIModule;

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void LoadIMGUIModule();
void UnloadIMGUIModule();
