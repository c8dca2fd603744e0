#pragma once
// The table of animation scenes: scenes of animated objects that the data writer writes as the
// first scene (WritePlayerData <data> --animation-scene <name>). Each is a kit scene row
// (Tools/SpriteKitScene/KitScene.h), written through the same builder and probed the same way.

#include <string>

struct KitScene;

// The scene of that name, or null.
const KitScene* FindAnimationScene(const char* name);
// The names in table order, separated by ", ".
std::string AnimationSceneNames();
// The keys file of one of the table's scenes (AnimationKeysJson.h), for the reference check.
std::string AnimationSceneKeys(const KitScene& scene);
