#pragma once
// The ballistic scene's camera, material and system, shared with the scenes that move its system
// further by more modules.

#include "Runtime/Math/Vector3.h"
#include "Tools/SpriteKitScene/KitProbes.h"

#include <string>
#include <vector>

class KitSceneBuilder;
class Material;
struct ParticleSystemSettings;

constexpr int kBallisticWidth = 320, kBallisticHeight = 240, kBallisticFrames = 90;

// The camera and the particles' opaque material of the ballistic scene; null with error when
// either cannot be made.
Material* AddBallisticCamera(KitSceneBuilder& builder, std::string& error);
// The ballistic system's settings, drawn with material.
ParticleSystemSettings BallisticSettings(Material& material);
// The camera and a probed system called name at position with the ballistic settings, changed
// by adjust when given. False with error when something cannot be made.
bool WriteBallisticScene(KitSceneBuilder& builder, const char* name, const Vector3f& position, void (*adjust)(ParticleSystemSettings&),
                         std::string& error);
// The upper left corner, where no particle goes, the camera's clear at the first and last frame.
std::vector<KitProbe> BallisticProbes();
