#pragma once
// The kit scenes, one row each (KitScenes.cpp), found by name.

#include <string>

struct KitScene;

// Null when no scene has that name.
const KitScene* FindKitScene(const char* name);
// The scenes' names, comma-separated, for messages.
std::string KitSceneNames();
// The scene's probes as the capture run reads them (RunKitScene.cmake, KitProbeCheck.cpp):
// "frames N", "screen WxH", one "output <line>" per line the run must show, the lines of the
// input file it replays each after "input " when it replays touches, then one
// "probe frame x y r g b a tolerance what" line each.
std::string KitProbeText(const KitScene& scene);
