#pragma once
// InstanceSpawner: the targeting kit's one way to make and remove instances (ammunition,
// detonators): an engine instantiation and an engine destroy. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Quaternion.h"

namespace TrelmEngine
{
class Transform;
}

namespace Targeting
{
class InstanceSpawner : public Tarnix::Object
{
    TARNIX_CLASS(InstanceSpawner, Tarnix::Object)
public:
    // The new instance's transform at the pose; a null prefab raises ArgumentException.
    static TrelmEngine::Transform* Spawn(TrelmEngine::Transform* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    // Destroys the instance's game object at the end of the frame; a null instance raises
    // NullReferenceException.
    static void Despawn(TrelmEngine::Transform* instance);
};

void RegisterInstanceSpawner(Tarnix::Image* game);
} // namespace Targeting
