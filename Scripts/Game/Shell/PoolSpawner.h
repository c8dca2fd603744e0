#pragma once
// PoolSpawner: how the game takes short-lived objects from the pooling kit's spawn pools and
// gives them back, the effects pool and the sounds pool alike (names in GameNames.h). The pools
// are looked up in the kit's registry on every call: a pool missing from it logs an error and
// the call raises NullReferenceException. An instance goes back only while its own active flag
// is on (whatever its parents), so a second despawn does nothing. The two LoadInstance forms
// clone a prefab loaded by resource path. Main thread.
//
// The generic spawns (SpawnEffect<T>, SpawnSound<T>) are C++ templates over the script class T;
// the script metadata holds the non-generic forms.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Pooling
{
class SpawnPool;
}

namespace Game
{
class PoolSpawner : public Tarnix::Object
{
    TARNIX_CLASS(PoolSpawner, Tarnix::Object)
public:
    using Transform = TrelmEngine::Transform;
    using Vector3 = TrelmEngine::Vector3;
    using Quaternion = TrelmEngine::Quaternion;

    static Transform* SpawnEffect(Tarnix::String* prefabName, Vector3 position, Quaternion rotation);
    static Transform* SpawnEffect(Transform* prefab, Vector3 position, Quaternion rotation);
    template<class T>
    static T* SpawnEffect(Tarnix::String* prefabName, Vector3 position, Quaternion rotation)
    {
        return ComponentOf<T>(SpawnEffect(prefabName, position, rotation));
    }
    template<class T>
    static T* SpawnEffect(Transform* prefab, Vector3 position, Quaternion rotation)
    {
        return ComponentOf<T>(SpawnEffect(prefab, position, rotation));
    }
    static void DespawnEffect(Transform* instance);
    static void DespawnEffect(Transform* instance, float seconds);

    static Transform* SpawnSound(Tarnix::String* prefabName, Vector3 position, Quaternion rotation);
    static Transform* SpawnSound(Transform* prefab, Vector3 position, Quaternion rotation);
    template<class T>
    static T* SpawnSound(Tarnix::String* prefabName, Vector3 position, Quaternion rotation)
    {
        return ComponentOf<T>(SpawnSound(prefabName, position, rotation));
    }
    template<class T>
    static T* SpawnSound(Transform* prefab, Vector3 position, Quaternion rotation)
    {
        return ComponentOf<T>(SpawnSound(prefab, position, rotation));
    }
    static void DespawnSound(Transform* instance);
    static void DespawnSound(Transform* instance, float seconds);

    // The resource at the path cloned, named after the path's last non-empty "/" part, its
    // active flag set, under the parent (world position kept); null when the path loads nothing.
    static TrelmEngine::GameObject* LoadInstance(Tarnix::String* path, bool active, Transform* parent);
    // The same, then the local scale (1, 1, 1) x scale and the world position (x, y, z).
    static TrelmEngine::GameObject* LoadInstance(Tarnix::String* path, bool active, Transform* parent, float scale, float x, float y,
                                                 float z);

    // The registered pool of that name; an error logged and NullReferenceException raised when
    // there is none.
    static Pooling::SpawnPool* PoolNamed(const char* name);

private:
    // The spawned instance's component T; a null instance raises NullReferenceException.
    template<class T>
    static T* ComponentOf(Transform* instance)
    {
        if (instance == nullptr)
            RaiseNullReference();
        return instance->GetComponent<T>();
    }
    [[noreturn]] static void RaiseNullReference();
    static void Despawn(const char* pool, Transform* instance, float seconds, bool delayed);
};

void RegisterPoolSpawner(Tarnix::Image* game);
} // namespace Game
