#pragma once
// The realtime GI module: at engine start-up (the ordered initialisations) it installs the kit's
// allocator and report handler, creates the runtime manager and stores it in the IEnlighten slot;
// the player's quit (or, at the latest, the engine's clean-up) shuts it down in reverse. The
// player's loop runs the manager's frame in "PostLateUpdate/EnlightenRuntimeUpdate" through
// GetEnlightenRuntimeManager. Main thread.

// Each acts once until the other ran.
void StartEnlightenModule();
void ShutdownEnlightenModule();
