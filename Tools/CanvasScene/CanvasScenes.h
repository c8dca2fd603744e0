#pragma once
// The table of canvas scenes: scenes of the canvas UI components that the data writer writes as
// the first scene (WritePlayerData <data> --canvas-scene <name>). Each is a kit scene row
// (Tools/SpriteKitScene/KitScene.h), written through the same builder and probed the same way.

#include <string>

struct KitScene;

// The scene of that name, or null.
const KitScene* FindCanvasScene(const char* name);
// The names in table order, separated by ", ".
std::string CanvasSceneNames();
