#pragma once
// What the particle scenes share: their orthographic camera, a particle system with its probe
// and a force field, made through the kit scene builder.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

class KitSceneBuilder;
class Material;
class ParticleSystem;
class Texture2D;
class Transform;
struct ParticleForceFieldSettings;
struct ParticleSystemSettings;

// An orthographic camera at (view.x, view.y, -10) looking along +z, view.pixelsPerUnit screen
// pixels a unit, clearing to background. False with error when it cannot be made.
bool AddParticleCamera(KitSceneBuilder& builder, const KitView& view, KitTexel background, std::string& error);
// A particles material over the texture: opaque, or alpha-blended without depth writes in the
// transparent queue. Null with error when the shader cannot be built.
Material* AddParticleMaterial(KitSceneBuilder& builder, const char* name, Texture2D& texture, bool blended, std::string& error);
// A root game object of that name at position with a particle system of the settings and
// Game.ParticleStateProbe watching it; the system, or null with error when either cannot be added.
ParticleSystem* AddProbedParticleSystem(KitSceneBuilder& builder, const char* name, const Vector3f& position, const ParticleSystemSettings& settings,
                                        std::string& error);
// A root game object of that name at position whose up axis is a collision plane; its
// transform, or null with error.
Transform* AddParticlePlane(KitSceneBuilder& builder, const char* name, const Vector3f& position, std::string& error);
// A root game object of that name at position, turned by rotation, with a force field of the
// settings. False with error when it cannot be added.
bool AddParticleForceField(KitSceneBuilder& builder, const char* name, const Vector3f& position, const Quaternionf& rotation,
                           const ParticleForceFieldSettings& settings, std::string& error);
