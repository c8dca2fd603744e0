#pragma once
// What the legacy button asks of 3-D physics: its own collider (a box made when it has none),
// the ray against that collider and the ray against everything in front of it. The kit's
// registration installs them over the engine's colliders (PennaroPhysicsBinding); tests install
// doubles. Not installed: no collider is found or made and rays hit nothing, so the button never
// presses. Main thread.
#include <cstdint>

namespace TrelmEngine
{
class Component;
class GameObject;
struct Ray;
struct Vector3;
} // namespace TrelmEngine

namespace Pennaro
{
struct ButtonPhysicsCalls
{
    // The object's 3-D collider, or null; a new box collider on it (sized by the engine).
    TrelmEngine::Component* (*getCollider)(TrelmEngine::GameObject* object);
    TrelmEngine::Component* (*addBox)(TrelmEngine::GameObject* object);
    // The box's full size in its object's local space.
    TrelmEngine::Vector3 (*getBoxSize)(TrelmEngine::Component* box);
    void (*setBoxSize)(TrelmEngine::Component* box, const TrelmEngine::Vector3& size);
    // Whether the ray hits this collider within the distance; the hit's distance then.
    bool (*colliderRaycast)(TrelmEngine::Component* collider, const TrelmEngine::Ray& ray, float maxDistance, float* distance);
    // Whether the ray hits any collider on a layer of the mask within the distance.
    bool (*raycast)(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask);
};

// The caller keeps the calls alive while set; null uninstalls them.
void SetButtonPhysicsCalls(const ButtonPhysicsCalls* calls);

// The seam's calls with the not-installed answers.
namespace ButtonPhysics
{
bool Installed();
TrelmEngine::Component* GetCollider(TrelmEngine::GameObject* object);
TrelmEngine::Component* AddBox(TrelmEngine::GameObject* object);
TrelmEngine::Vector3 GetBoxSize(TrelmEngine::Component* box);
void SetBoxSize(TrelmEngine::Component* box, const TrelmEngine::Vector3& size);
bool ColliderRaycast(TrelmEngine::Component* collider, const TrelmEngine::Ray& ray, float maxDistance, float* distance);
bool Raycast(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask);
} // namespace ButtonPhysics
} // namespace Pennaro
