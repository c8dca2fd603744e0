/*
 * Makes and removes instances through the engine, with the transform as the handle for both; it
 * keeps no state, so callers hold on to what Spawn returns and hand it back to Despawn.
 */
#include "Scripts/Kits/Targeting/InstanceSpawner.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

namespace Targeting
{
namespace TE = TrelmEngine;

TE::Transform* InstanceSpawner::Spawn(TE::Transform* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    return TE::Object::Instantiate(prefab, position, rotation);
}

void InstanceSpawner::Despawn(TE::Transform* instance)
{
    if (!IsLive(instance))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    // The destroy is given the game object, not the transform, so the whole instance goes with its
    // components.
    TE::Object::Destroy(instance->GetGameObject());
}

void RegisterInstanceSpawner(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<InstanceSpawner>(game, "", "InstanceSpawner", TE::RegistrationHelpers::kStaticClass)
        .Method("Spawn", &InstanceSpawner::Spawn)
        .Method("Despawn", &InstanceSpawner::Despawn);
}
} // namespace Targeting
