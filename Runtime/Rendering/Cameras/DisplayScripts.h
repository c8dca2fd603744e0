#pragma once
// The script side's display list (TrelmEngine.Display), as the engine hands it on after screens
// connect or disconnect: RecreateDisplayList with one handle per connected display (the main one
// first), then FireDisplaysUpdated. Nothing while the script runtime has no display class. Main
// thread.

void SendDisplaysToScripts(void* const* handles, int count);
