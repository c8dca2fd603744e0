#include "Scripts/Game/Shell/PoolSpawner.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using GameNames::kEffectsPool;
using GameNames::kSoundsPool;

void PoolSpawner::RaiseNullReference()
{
    Tarnix::Raise(nullptr);
}

Pooling::SpawnPool* PoolSpawner::PoolNamed(const char* name)
{
    Pooling::SpawnPool* pool = nullptr;
    if (!Pooling::PoolManager::GetRegistry()->TryGetValue(Tarnix::String::New(name), pool) || pool == nullptr)
    {
        TE::Debug::LogError(Tarnix::String::New((std::string(GameNames::kPoolSpawnerMissingPool) + "'" + name + "'").c_str()));
        RaiseNullReference();
    }
    return pool;
}

PoolSpawner::Transform* PoolSpawner::SpawnEffect(Tarnix::String* prefabName, Vector3 position, Quaternion rotation)
{
    return PoolNamed(kEffectsPool)->SpawnByName(prefabName, position, rotation);
}

PoolSpawner::Transform* PoolSpawner::SpawnEffect(Transform* prefab, Vector3 position, Quaternion rotation)
{
    return PoolNamed(kEffectsPool)->SpawnAt(prefab, position, rotation);
}

PoolSpawner::Transform* PoolSpawner::SpawnSound(Tarnix::String* prefabName, Vector3 position, Quaternion rotation)
{
    return PoolNamed(kSoundsPool)->SpawnByName(prefabName, position, rotation);
}

PoolSpawner::Transform* PoolSpawner::SpawnSound(Transform* prefab, Vector3 position, Quaternion rotation)
{
    return PoolNamed(kSoundsPool)->SpawnAt(prefab, position, rotation);
}

void PoolSpawner::Despawn(const char* pool, Transform* instance, float seconds, bool delayed)
{
    if (instance == nullptr)
        RaiseNullReference();
    // Inactive in itself: despawned already (or switched off on purpose).
    if (!instance->GetGameObject()->GetActiveSelf())
        return;
    if (delayed)
        PoolNamed(pool)->DespawnAfter(instance, seconds);
    else
        PoolNamed(pool)->Despawn(instance);
}

void PoolSpawner::DespawnEffect(Transform* instance)
{
    Despawn(kEffectsPool, instance, 0.0f, false);
}

void PoolSpawner::DespawnEffect(Transform* instance, float seconds)
{
    Despawn(kEffectsPool, instance, seconds, true);
}

void PoolSpawner::DespawnSound(Transform* instance)
{
    Despawn(kSoundsPool, instance, 0.0f, false);
}

void PoolSpawner::DespawnSound(Transform* instance, float seconds)
{
    Despawn(kSoundsPool, instance, seconds, true);
}

TE::GameObject* PoolSpawner::LoadInstance(Tarnix::String* path, bool active, Transform* parent)
{
    if (TE::Object::op_Equality(TE::Resources::Load(path), nullptr))
        return nullptr;
    TE::Object* clone = TE::Object::Instantiate(TE::Resources::Load(path));
    auto* instance = TE::SoftCast<TE::GameObject>(clone);
    if (instance == nullptr)
    {
        // A resource that is no game object: no instance to place.
        TE::Object::Destroy(clone);
        TE::Debug::LogError(Tarnix::String::New(("PoolSpawner: the resource at '" + Pooling::Utf8(path) + "' is no game object").c_str()));
        return nullptr;
    }
    const std::string text = Pooling::Utf8(path);
    std::string last;
    for (size_t begin = 0; begin <= text.size();)
    {
        size_t end = text.find('/', begin);
        if (end == std::string::npos)
            end = text.size();
        if (end > begin)
            last = text.substr(begin, end - begin);
        begin = end + 1;
    }
    instance->SetName(Tarnix::String::New(last.c_str()));
    instance->SetActive(active);
    instance->GetTransform()->SetParent(parent, true);
    return instance;
}

TE::GameObject* PoolSpawner::LoadInstance(Tarnix::String* path, bool active, Transform* parent, float scale, float x, float y, float z)
{
    TE::GameObject* instance = LoadInstance(path, active, parent);
    if (instance == nullptr)
        return nullptr;
    instance->GetTransform()->SetLocalScale(Vector3{scale, scale, scale});
    instance->GetTransform()->SetPosition(Vector3{x, y, z});
    return instance;
}

void RegisterPoolSpawner(Tarnix::Image* game)
{
    using Self = PoolSpawner;
    using Spawn = TE::Transform* (*)(Tarnix::String*, TE::Vector3, TE::Quaternion);
    using SpawnPrefab = TE::Transform* (*)(TE::Transform*, TE::Vector3, TE::Quaternion);
    using DespawnNow = void (*)(TE::Transform*);
    using DespawnLater = void (*)(TE::Transform*, float);
    Tarnix::ClassBuilder<Self>(game, GameNames::kNamespace, "PoolSpawner", TE::RegistrationHelpers::kStaticClass)
        .Method("SpawnEffect", static_cast<Spawn>(&Self::SpawnEffect))
        .Method("SpawnEffect", static_cast<SpawnPrefab>(&Self::SpawnEffect))
        .Method("DespawnEffect", static_cast<DespawnNow>(&Self::DespawnEffect))
        .Method("DespawnEffect", static_cast<DespawnLater>(&Self::DespawnEffect))
        .Method("SpawnSound", static_cast<Spawn>(&Self::SpawnSound))
        .Method("SpawnSound", static_cast<SpawnPrefab>(&Self::SpawnSound))
        .Method("DespawnSound", static_cast<DespawnNow>(&Self::DespawnSound))
        .Method("DespawnSound", static_cast<DespawnLater>(&Self::DespawnSound))
        .Method("LoadInstance", static_cast<TE::GameObject* (*)(Tarnix::String*, bool, TE::Transform*)>(&Self::LoadInstance))
        .Method("LoadInstance", static_cast<TE::GameObject* (*)(Tarnix::String*, bool, TE::Transform*, float, float, float, float)>(&Self::LoadInstance));
}
} // namespace Game
