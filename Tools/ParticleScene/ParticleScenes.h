#pragma once
// The table of particle scenes: particle systems under a camera that the data writer writes as
// the first scene (WritePlayerData <data> --particle-scene <name>). Each is a kit scene row
// (Tools/SpriteKitScene/KitScene.h), written through the same builder and probed the same way;
// every system carries Game.ParticleStateProbe, which logs its particles.

#include <string>

struct KitScene;

// The scene of that name, or null.
const KitScene* FindParticleScene(const char* name);
// The names in table order, separated by ", ".
std::string ParticleSceneNames();
