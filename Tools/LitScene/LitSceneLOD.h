#pragma once
// The lit scene's "lod" variant: one LOD group of two cross-fading levels at the origin (a red
// sphere, then a green cube) and a camera that Game.StepMover moves back a fixed step each
// frame, so the captures pass from the sphere alone through the dithered cross-fade to the cube
// alone and then to nothing. The probes count each frame's red and green pixels against the
// manager's formula for the camera's distance in that frame.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

class KitSceneBuilder;

constexpr int kLitLODFrames = 34;

bool WriteLitLODScene(KitSceneBuilder& builder, std::string& error);
std::vector<KitCountProbe> LitLODCountProbes();
