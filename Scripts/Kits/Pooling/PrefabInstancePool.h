#pragma once
// PrefabInstancePool: the instances of one prefab in one spawn pool, active (spawned, oldest
// first) or idle (inactive, longest idle first). It makes instances when none is idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycling the oldest active
// one), trims idle ones in timed batches and numbers their names. Its coroutines run on the
// owning spawn pool. Instances are made and destroyed only through the owner's CreateInstance
// and DisposeInstance. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Quaternion.h"

#include <string>

namespace Tarnix
{
template<class T>
class List;
class Image;
} // namespace Tarnix

namespace TrelmEngine
{
class GameObject;
class Transform;
} // namespace TrelmEngine

namespace Pooling
{
class SpawnPool;

class PrefabInstancePool : public Tarnix::Object
{
    TARNIX_CLASS(PrefabInstancePool, Tarnix::Object)
public:
    // The defaults and two empty lists; the scene configuration's form.
    void Ctor();
    // For a prefab, with the defaults.
    static PrefabInstancePool* New(TrelmEngine::Transform* prefab);

    // False while preloading; else the owner's verbose switch, else this pool's.
    bool LoggingEnabled();
    int32_t TotalCount();
    Tarnix::List<TrelmEngine::Transform*>* ActiveSnapshot();
    Tarnix::List<TrelmEngine::Transform*>* IdleSnapshot();

    // An idle instance placed exactly at the pose and activated, else a new one; null when the
    // cap is reached. Idle entries destroyed meanwhile are dropped (one warning) and the next
    // one is taken.
    TrelmEngine::Transform* TakeInstance(TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    // A new instance (zero position and identity rotation mean the container's), not activated;
    // null at the cap or when making it destroyed the pool or the instance.
    TrelmEngine::Transform* CreateNewInstance(TrelmEngine::Vector3 position, TrelmEngine::Quaternion rotation);
    TrelmEngine::Transform* CreateNewInstance();
    // Active to idle, OnPoolDespawn when notify, then deactivated; starts a trim when due. An
    // instance that is or becomes destroyed leaves both lists instead.
    bool ReturnInstance(TrelmEngine::Transform* instance, bool notify);
    bool ReturnInstance(TrelmEngine::Transform* instance) { return ReturnInstance(instance, true); }
    // An object the pool did not make: numbered, then idle (deactivated) or active.
    void AdoptInstance(TrelmEngine::Transform* instance, bool idle);
    void Preload();
    bool Owns(TrelmEngine::Transform* instance);
    void NumberInstanceName(TrelmEngine::Transform* instance);
    static void SetLayerRecursively(TrelmEngine::Transform* transform, int32_t layer);
    // Every instance through the owner's DisposeInstance (destroyed ones skipped), no notices;
    // then the pool forgets its owner and prefab.
    void DestroyAllInstances();
    void InitFromConfiguration();

    // The owner is set and not destroyed.
    bool HasLiveOwner();
    // "<pool name>" of the owner, "" without one.
    std::string OwnerName();
    // "<prefab name>".
    std::string PrefabName();

    TrelmEngine::Transform* m_Prefab;
    TrelmEngine::GameObject* m_PrefabObject;
    int32_t m_PreloadCount;
    bool m_PreloadGradually;
    int32_t m_PreloadSteps;
    float m_PreloadDelaySeconds;
    bool m_CapEnabled;
    int32_t m_CapCount;
    bool m_RecycleOldest;
    bool m_TrimEnabled;
    int32_t m_TrimThreshold;
    int32_t m_TrimIntervalSeconds;
    int32_t m_TrimBatchSize;
    bool m_VerboseLog;
    bool m_MuteLog;
    SpawnPool* m_Owner;
    bool m_TrimRunning;
    Tarnix::List<TrelmEngine::Transform*>* m_ActiveList;
    Tarnix::List<TrelmEngine::Transform*>* m_IdleList;
    bool m_Preloaded;

private:
    void ResetLists();
    // The first live idle entry moved to the active list, or null when none is left.
    TrelmEngine::Transform* TakeLiveIdle();
    void RecycleOldest();
};

void RegisterPrefabInstancePool(Tarnix::Image* game);
} // namespace Pooling
