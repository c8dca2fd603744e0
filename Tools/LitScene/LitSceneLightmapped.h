#pragma once
// The lit scene's lightmapped variant: the ground and the cube lit from a lightmap the data
// builder bakes (the flat ambient and a baked point light, "Baked Lamp") and by a mixed
// directional light ("Sun", shadow-mask mixing) drawn in real time through the lightmap's
// baked shadow mask, which holds the cube's shadow; the sphere, not lightmapped, lit by a
// 4 x 2 x 4 grid of light probes baked from the same lights and moved along the grid by
// Game.StepMover. The probes compute what the pixels show from the same bake.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

class KitSceneBuilder;

bool WriteLitLightmappedScene(KitSceneBuilder& builder, std::string& error);
std::vector<KitProbe> LitLightmappedProbes();
