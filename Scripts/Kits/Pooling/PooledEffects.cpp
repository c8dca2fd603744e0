// The spawn pool's sounding and emitting spawns: the engine's audio sources and particle systems.
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Kits/Pooling/PoolCoroutines.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

namespace Pooling
{
namespace TE = TrelmEngine;

// Spawns the prefab's transform through the Transform overload, then finds the source on the new
// instance, plays it and starts the watch that despawns it when the sound ends. A null result
// means no watch was started, not that nothing was spawned.
TE::AudioSource* SpawnPool::Spawn(TE::AudioSource* prefab, TE::Vector3 position, TE::Quaternion rotation, TE::Transform* parent)
{
    // RequirePrefab raises before GetTransform is reached, so a null prefab spawns nothing.
    TE::Transform* instance = Spawn(RequirePrefab(prefab)->GetTransform(), position, rotation, parent);
    if (TE::Object::op_Equality(instance, nullptr))
        return nullptr;
    // An OnPoolSpawn receiver may have destroyed the component.
    auto* source = instance->GetComponent<TE::AudioSource>();
    if (!TE::Object::op_Implicit(source))
        return nullptr;
    // Play has to come before the watch, which takes a source that is not playing as finished.
    source->Play();
    // Playing may have ended it (the source's object's own scripts), or the pool with it.
    if (!TE::Object::op_Implicit(source) || !TE::Object::op_Implicit(this))
        return nullptr;
    StartRoutine(WatchAudioEnd::New(this, source));
    return source;
}

TE::AudioSource* SpawnPool::Spawn(TE::AudioSource* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    return Spawn(prefab, position, rotation, nullptr);
}
// Spawns at the origin without rotation; the prefab's own pose is not passed on.
TE::AudioSource* SpawnPool::Spawn(TE::AudioSource* prefab) { return Spawn(prefab, TE::Vector3::s_Zero, TE::Quaternion::s_Identity, nullptr); }
TE::AudioSource* SpawnPool::Spawn(TE::AudioSource* prefab, TE::Transform* parent)
{
    return Spawn(prefab, TE::Vector3::s_Zero, TE::Quaternion::s_Identity, parent);
}

// Follows the audio form but makes no play call, so one liveness test before the watch is enough.
TE::ParticleSystem* SpawnPool::Spawn(TE::ParticleSystem* prefab, TE::Vector3 position, TE::Quaternion rotation, TE::Transform* parent)
{
    TE::Transform* instance = Spawn(RequirePrefab(prefab)->GetTransform(), position, rotation, parent);
    if (TE::Object::op_Equality(instance, nullptr))
        return nullptr;
    auto* system = instance->GetComponent<TE::ParticleSystem>();
    if (!TE::Object::op_Implicit(system))
        return nullptr;
    // With a start delay of 1 s the watch first tests the system after 1.25 s, so a system still
    // waiting to emit is not taken for dead.
    StartRoutine(WatchParticlesEnd::New(this, system));
    return system;
}

TE::ParticleSystem* SpawnPool::Spawn(TE::ParticleSystem* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    return Spawn(prefab, position, rotation, nullptr);
}
} // namespace Pooling
