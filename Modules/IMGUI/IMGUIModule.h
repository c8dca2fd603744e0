#pragma once
// The immediate-mode GUI module's load and unload, and the two player-loop hooks it fills while
// loaded. Loading makes the GUI states, the manager and the module's IIMGUI and stores it in
// the interface slot; unloading undoes it all. Main thread.

struct IMGUIPlayerLoopHooks
{
    // "IMGUISendQueuedEvents" in PreUpdate: the queued events to the OnGUI behaviours.
    void (*processQueuedEvents)() = nullptr;
    // After a display's cameras and overlays: its Repaint.
    void (*repaintDisplay)(int displayIndex) = nullptr;
};

// Null hooks while the module is not loaded.
const IMGUIPlayerLoopHooks& GetIMGUIPlayerLoopHooks();

// Each acts once: loading twice, or unloading what is not loaded, does nothing.
void LoadIMGUIModule();
void UnloadIMGUIModule();
// Joins load and unload to the "IMGUI" module's start-up and shut-down (before they run).
void RegisterIMGUIModule();
