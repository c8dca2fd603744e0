#pragma once
// The lit scene's "lines" variant: an orthographic camera (24 pixels a unit, looking along +z)
// over an open line with rounded corners and caps coloured red to green along its length, a
// looped square, a line in local space under a turned transform, and a trail behind an object
// that Game.CircleMover turns round a circle a fixed angle each frame. The probes: ribbon
// centres in the gradient's colour at their place along the line, pixels just outside each
// ribbon in the background, the square's corners covered, and at the last capture the arc the
// trail's lifetime covers behind the object drawn and the arc before it not.

#include "Tools/SpriteKitScene/KitScene.h"

#include <string>
#include <vector>

class KitSceneBuilder;

constexpr int kLitLinesFrames = 60;

bool WriteLitLinesScene(KitSceneBuilder& builder, std::string& error);
std::vector<KitProbe> LitLinesProbes();
std::vector<KitCountProbe> LitLinesCountProbes();
