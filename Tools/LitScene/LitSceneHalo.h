#pragma once
// The halo variant of the lit scene: a point light "Halo Lamp" that lights nothing (culling mask
// 0) and draws a halo over the background in the upper left, switched off by Game.LightDimmer in
// the Update of frame count kLitDimFrame. Its probes are the halo's projected centre and points
// at a quarter, a half and three quarters of its projected radius, computed from the strip the
// halo manager draws: the pixel's ray meets one of the eight triangles about the centre (lifted
// by a third of the size towards the camera), its uv interpolated there samples the generated
// falloff (1 - r² over 64 x 64 texels, bilinear, clamped) and the background gains the halo's
// colour (the light's colour times the gamma of the halo strength) times it; after the switch
// the background alone.

#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitScene.h"

#include <vector>

const LitSceneLight& GetLitSceneHaloLight();
// The render settings' halo strength the scene keeps (their default).
constexpr float kLitSceneHaloStrength = 0.5f;
// The halo probes for litFrames (shown) and switchedOffFrames (gone), each within 3 of 255.
std::vector<KitProbe> LitSceneHaloProbes(const std::vector<int>& litFrames, const std::vector<int>& switchedOffFrames);
// Whether a pixel lies within the halo's projected square, and a margin of 4.
bool IsUnderLitSceneHalo(int x, int y);
