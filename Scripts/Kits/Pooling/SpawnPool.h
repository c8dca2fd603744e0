#pragma once
// SpawnPool (component menu "SpawnPool"): the pooling kit's behaviour. It owns one prefab
// instance pool per prefab, spawns and despawns their instances under its own transform, tells
// them by OnPoolSpawn / OnPoolDespawn (broadcast, the pool as the argument, no receiver
// required), and shows its spawned instances as a read-only list. It registers by name in
// PoolManager's registry at Awake and leaves it at OnDestroy. Delayed despawns, the audio and
// particle watches, preloading and trimming are its coroutines and stop with it.
//
// Every spawn carries a generation: a delayed despawn or a watch started for one spawn ends
// without despawning once the instance was despawned and spawned again.
//
// Sections: SpawnPool - SpawnPoolEnumerator. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <string>

namespace Tarnix
{
template<class K, class V>
class Dictionary;
template<class T>
class List;
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class AudioSource;
class ParticleSystem;
}

namespace Pooling
{
class DestroyCallback;
class InstantiateCallback;
class PrefabInstancePool;
class PrefabLookup;

// --- SpawnPool ---------------------------------------------------------------------------------

class SpawnPool : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SpawnPool, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    // Deactivation stops the pool's coroutines: its prefab pools forget a trim or a gradual
    // preload that will not run on, so a later return can start a trim again.
    void OnDisable();
    void OnDestroy();

    // Spawning: the instance, or null where the prefab pool may not make one (capped and full)
    // or a notice receiver destroyed it.
    TrelmEngine::Transform* Spawn(TrelmEngine::Transform* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation,
                                  TrelmEngine::Transform* parent);
    TrelmEngine::Transform* SpawnAt(TrelmEngine::Transform* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    TrelmEngine::Transform* Spawn(TrelmEngine::Transform* prefab);
    TrelmEngine::Transform* Spawn(TrelmEngine::Transform* prefab, TrelmEngine::Transform* parent);
    TrelmEngine::Transform* Spawn(TrelmEngine::GameObject* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation,
                                  TrelmEngine::Transform* parent);
    TrelmEngine::Transform* Spawn(TrelmEngine::GameObject* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    TrelmEngine::Transform* Spawn(TrelmEngine::GameObject* prefab);
    TrelmEngine::Transform* Spawn(TrelmEngine::GameObject* prefab, TrelmEngine::Transform* parent);
    // A name prefabsByName lacks raises KeyNotFoundException listing the prefab names.
    TrelmEngine::Transform* SpawnByName(Tarnix::String* prefabName, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    TrelmEngine::Transform* SpawnByName(Tarnix::String* prefabName);
    TrelmEngine::Transform* SpawnByName(Tarnix::String* prefabName, TrelmEngine::Transform* parent);
    TrelmEngine::Transform* SpawnByName(Tarnix::String* prefabName, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation,
                                        TrelmEngine::Transform* parent);
    // Sounding and emitting prefabs (PooledEffects.cpp): they despawn themselves once done.
    TrelmEngine::AudioSource* Spawn(TrelmEngine::AudioSource* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation,
                             TrelmEngine::Transform* parent);
    TrelmEngine::AudioSource* Spawn(TrelmEngine::AudioSource* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    TrelmEngine::AudioSource* Spawn(TrelmEngine::AudioSource* prefab);
    TrelmEngine::AudioSource* Spawn(TrelmEngine::AudioSource* prefab, TrelmEngine::Transform* parent);
    TrelmEngine::ParticleSystem* Spawn(TrelmEngine::ParticleSystem* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation,
                                       TrelmEngine::Transform* parent);
    TrelmEngine::ParticleSystem* Spawn(TrelmEngine::ParticleSystem* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);

    // Back to its prefab pool; an idle instance or one no prefab pool holds logs an error.
    void Despawn(TrelmEngine::Transform* instance);
    // Re-parented first (world pose kept, except for a rect transform).
    void Despawn(TrelmEngine::Transform* instance, TrelmEngine::Transform* parent);
    // After the seconds of game time, unless the instance was deactivated or spawned again.
    void DespawnAfter(TrelmEngine::Transform* instance, float seconds);
    void DespawnAfter(TrelmEngine::Transform* instance, float seconds, TrelmEngine::Transform* parent);
    void DespawnAll();
    bool IsActiveInstance(TrelmEngine::Transform* instance);
    void AdoptInstance(TrelmEngine::Transform* instance, Tarnix::String* prefabName, bool idle, bool reparent);
    // A prefab held twice raises; a second prefab of a name already held raises duplicate key.
    void AddPrefabPool(PrefabInstancePool* prefabPool);
    PrefabInstancePool* FindPrefabPool(TrelmEngine::Transform* prefab);
    PrefabInstancePool* FindPrefabPool(TrelmEngine::GameObject* prefab);
    TrelmEngine::Transform* FindPrefabOf(TrelmEngine::Transform* instance);
    TrelmEngine::GameObject* FindPrefabOf(TrelmEngine::GameObject* instance);
    Tarnix::Dictionary<Tarnix::String*, PrefabInstancePool*>* PrefabPoolsByName();
    bool GetPersistent() { return m_Persistent; }
    void SetPersistent(bool value);
    TrelmEngine::Transform* GetContainer() { return m_Container; }
    TrelmEngine::GameObject* CreateInstance(TrelmEngine::GameObject* prefab, TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    void DisposeInstance(TrelmEngine::GameObject* instance);
    // The active instances' names, joined.
    Tarnix::String* ToString() override;

    // The read-only list view over the active instances.
    TrelmEngine::Transform* GetItem(int32_t index);
    int32_t GetCount();
    void CopyTo(Tarnix::ArrayOf<TrelmEngine::Transform*>* array, int32_t arrayIndex);
    Tarnix::Object* GetEnumerator();
    void SetItem(int32_t index, TrelmEngine::Transform* value);
    void Add(TrelmEngine::Transform* item);
    void Insert(int32_t index, TrelmEngine::Transform* item);
    bool Remove(TrelmEngine::Transform* item);
    void RemoveAt(int32_t index);
    void Clear();
    int32_t IndexOf(TrelmEngine::Transform* item);
    bool Contains(TrelmEngine::Transform* item);
    bool GetIsReadOnly();

    // The kit's own: the active set with its generations.
    void AddActive(TrelmEngine::Transform* instance);
    void RemoveActive(TrelmEngine::Transform* instance);
    // The generation of the instance's current spawn, 0 when it is not active here.
    int32_t GenerationOf(TrelmEngine::Transform* instance);
    // A prefab pool's coroutine on this pool.
    void StartRoutine(Tarnix::Object* enumerator);
    std::string PoolName();

    Tarnix::String* m_PoolName;
    bool m_ResetScaleOnCreate;
    bool m_ApplyPoolLayer;
    bool m_KeepOwnParent;
    bool m_Persistent;
    bool m_VerboseLog;
    Tarnix::List<PrefabInstancePool*>* m_ConfiguredPrefabPools;
    float m_ParticleWatchWarnSeconds;
    TrelmEngine::Transform* m_Container;
    PrefabLookup* m_PrefabsByName;
    Tarnix::List<PrefabInstancePool*>* m_PrefabPools;
    Tarnix::List<TrelmEngine::Transform*>* m_ActiveInstances;
    InstantiateCallback* m_InstantiateHook;
    DestroyCallback* m_DestroyHook;
    // Parallel to m_ActiveInstances: each entry's spawn generation.
    Tarnix::List<int32_t>* m_ActiveGenerations;
    int32_t m_LastGeneration;

private:
    void SetParentKeepingWorld(TrelmEngine::Transform* instance, TrelmEngine::Transform* parent);
    // Spawn's placement and notice once a prefab pool gave the instance.
    TrelmEngine::Transform* FinishSpawn(TrelmEngine::Transform* instance, TrelmEngine::Transform* parent);
};

// --- SpawnPoolEnumerator -----------------------------------------------------------------------

// Walks the pool's active instances by index, reading their count at every step.
class SpawnPoolEnumerator : public Tarnix::Object
{
    TARNIX_CLASS(SpawnPoolEnumerator, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent();
    void Reset() { m_Index = -1; }

    SpawnPool* m_Pool;
    int32_t m_Index;
    TrelmEngine::Transform* m_Current;
};

// The class first (the prefab pools' owner field names it), its members once their types exist.
void DeclareSpawnPool(Tarnix::Image* game);
void RegisterSpawnPool(Tarnix::Image* game);
} // namespace Pooling
