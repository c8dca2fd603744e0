#pragma once
// The kit scenes, one row each (KitScenes.cpp), found by name.

#include <cstddef>
#include <string>

struct KitScene;

// A table of scene rows (this one's, or another program's of the same rows): the row of that
// name (null when none has it), and the names comma-separated, for messages.
const KitScene* FindSceneIn(const KitScene* const* scenes, size_t count, const char* name);
std::string SceneNamesIn(const KitScene* const* scenes, size_t count);

// Null when no scene has that name.
const KitScene* FindKitScene(const char* name);
// The scenes' names, comma-separated, for messages.
std::string KitSceneNames();
// The scene's probes as the capture run reads them (RunKitScene.cmake, KitProbeCheck.cpp):
// "frames N", "screen WxH", one "output <line>" per line the run must show, "ordered" and
// "exact <prefix>" when the scene asks for them, the lines of the
// input file it replays each after "input " when it replays touches, then one
// "probe frame x y r g b a tolerance what" line each, then one
// "ink frame area-x area-y area-width area-height r g b a tolerance x y width height what" line
// per ink probe.
std::string KitProbeText(const KitScene& scene);
