/*
 * Hands out instances of prefabs and takes them back, with one PrefabInstancePool per prefab. A
 * spawn finds or creates the prefab's pool, takes an instance, parents it, records it as active
 * and broadcasts the spawn message; a despawn returns it to the pool that lists it and drops the
 * record. The active set is a pair of parallel lists, instances and generation numbers, which must
 * change together. Hooks and message receivers can destroy this pool in the middle of a call,
 * hence the IsLive(this) tests after such steps. Awake sets the container and registers the pool
 * by name; OnDestroy undoes the registration and empties everything.
 */
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolCoroutines.h"
#include "Scripts/Kits/Pooling/PoolInstanceHooks.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/PrefabLookup.h"
#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

namespace Pooling
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::List;

namespace
{
bool IsRectTransform(TE::Transform* transform)
{
    // Compares the exact class, so a class derived from RectTransform would answer false. The
    // transform must not be null.
    return transform->GetClass() == TE::RectTransform::StaticClass();
}

// The prefab pool whose active or idle list holds the instance.
PrefabInstancePool* FindOwner(List<PrefabInstancePool*>* pools, TE::Transform* instance)
{
    // Linear over the pools, and the first owner wins. Null means that no prefab pool of this
    // spawn pool holds the instance; callers test for it.
    for (int32_t i = 0; i < pools->Count(); ++i)
        if ((*pools)[i]->Owns(instance))
            return (*pools)[i];
    return nullptr;
}
} // namespace

// --- life cycle --------------------------------------------------------------------------------

void SpawnPool::Ctor()
{
    // The rest of the class uses these collections without a null test, so they exist from
    // construction on. Loaded data can replace only the configured list, as the other four are
    // registered NotSerialized; that is why Awake tests that one for null.
    m_ParticleWatchWarnSeconds = 300.0f;
    Collector::StoreReference(&m_ConfiguredPrefabPools, List<PrefabInstancePool*>::New());
    Collector::StoreReference(&m_PrefabsByName, PrefabLookup::New());
    Collector::StoreReference(&m_PrefabPools, List<PrefabInstancePool*>::New());
    Collector::StoreReference(&m_ActiveInstances, List<TE::Transform*>::New());
    Collector::StoreReference(&m_ActiveGenerations, List<int32_t>::New());
}

std::string SpawnPool::PoolName()
{
    return Utf8(m_PoolName);
}

void SpawnPool::Awake()
{
    if (m_Persistent)
        TE::Object::DontDestroyOnLoad(GetGameObject());
    // Set before the name, which may be derived from it, and before the configured pools are
    // added.
    Collector::StoreReference(&m_Container, GetTransform());
    // A name given in the data is kept as it is. Otherwise the object's own name is used, with the
    // pool suffix removed first and the clone mark removed from what remains.
    if (m_PoolName == nullptr || m_PoolName->GetLength() == 0)
        Collector::StoreReference(&m_PoolName, Text(RemoveAll(RemoveAll(NameOf(m_Container), kPoolSuffix), kCloneMark)));
    if (m_VerboseLog)
        LogInfo("SpawnPool " + PoolName() + ": awake");
    // Data may hold no list; the configured pools become live ones.
    if (m_ConfiguredPrefabPools != nullptr)
    {
        for (int32_t i = 0; i < m_ConfiguredPrefabPools->Count(); ++i)
        {
            PrefabInstancePool* configured = (*m_ConfiguredPrefabPools)[i];
            if (configured == nullptr || !IsLive(configured->m_Prefab))
            {
                LogWarning("SpawnPool " + PoolName() + ": a configured prefab pool has no prefab; skipped");
                continue;
            }
            // Initialised before it is added, because AddPrefabPool lists the pool and may preload
            // it at once. A prefab or prefab name that is already held raises there, which ends
            // Awake before the pool is registered.
            configured->InitFromConfiguration();
            AddPrefabPool(configured);
            if (!IsLive(this))
                return; // an instance's creation destroyed the pool
        }
    }
    SpawnPoolsDict* registry = PoolManager::GetRegistry();
    // The first pool of a name keeps the registry entry. A later one with the same name still
    // works through a direct reference but is not registered.
    if (registry->ContainsKey(m_PoolName))
        return;
    registry->Register(this);
}

void SpawnPool::OnDisable()
{
    // Clears both flags on each prefab pool, so that neither is still set when the spawn pool is
    // enabled again.
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
    {
        (*m_PrefabPools)[i]->m_TrimRunning = false;
        (*m_PrefabPools)[i]->m_MuteLog = false;
    }
}

void SpawnPool::OnDestroy()
{
    if (m_VerboseLog)
        LogInfo("SpawnPool " + PoolName() + ": destroyed");
    SpawnPoolsDict* registry = PoolManager::GetRegistry();
    // Tests for this object and not for its name: a pool that found its name taken in Awake was
    // never registered, and must not remove the entry of the pool that holds the name.
    if (registry->ContainsValue(this))
        registry->Unregister(this);
    // Stops the delayed despawns started through StartRoutine before the lists they would work on
    // are emptied.
    StopAllCoroutines();
    // Both lists are emptied together and before any instance is destroyed, so a hook that calls
    // back finds no active instance and cannot despawn one through DespawnAll.
    m_ActiveInstances->Clear();
    m_ActiveGenerations->Clear();
    // A destroy hook may call back into this pool: walk a copy.
    List<PrefabInstancePool*>* pools = List<PrefabInstancePool*>::New();
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
        pools->Add((*m_PrefabPools)[i]);
    for (int32_t i = 0; i < pools->Count(); ++i)
        (*pools)[i]->DestroyAllInstances();
    // Emptied after the walk, so during it a destroy hook can still find the prefab pools. The
    // list and the name lookup go together, as AddPrefabPool fills them together.
    m_PrefabPools->Clear();
    m_PrefabsByName->ClearAll();
}

// --- spawning ----------------------------------------------------------------------------------

TE::Transform* SpawnPool::Spawn(TE::Transform* prefab, TE::Vector3 position, TE::Quaternion rotation, TE::Transform* parent)
{
    // The Transform, GameObject and by-name overloads all end here, so the prefab check and the
    // creation of missing prefab pools have one place.
    RequirePrefab(prefab);
    TE::GameObject* prefabObject = prefab->GetGameObject();
    PrefabInstancePool* prefabPool = nullptr;
    // Matches on the prefab's GameObject with the engine's equality, and the loop condition ends
    // the walk at the first match.
    for (int32_t i = 0; i < m_PrefabPools->Count() && prefabPool == nullptr; ++i)
        if (TE::Object::op_Equality((*m_PrefabPools)[i]->m_PrefabObject, prefabObject))
            prefabPool = (*m_PrefabPools)[i];
    if (prefabPool == nullptr)
    {
        // A prefab not seen before gets its own pool on first use. Names must still be unique: if
        // one prefab called Coin is held, spawning a different prefab also called Coin finds no
        // match here, and AddPrefabPool raises on the duplicate name.
        prefabPool = PrefabInstancePool::New(prefab);
        AddPrefabPool(prefabPool);
        // AddPrefabPool may preload, and creating instances can run a script hook that destroys
        // this pool.
        if (!IsLive(this))
            return nullptr;
    }
    TE::Transform* instance = prefabPool->TakeInstance(position, rotation);
    // Null passes on a prefab pool that gave no instance. The second test covers a pool destroyed
    // while the instance was being taken, when there is no active set left to record it in.
    if (instance == nullptr || !IsLive(this))
        return nullptr;
    return FinishSpawn(instance, parent);
}

void SpawnPool::SetParentKeepingWorld(TE::Transform* instance, TE::Transform* parent)
{
    // World placement is kept for plain transforms alone. A RectTransform passes false, so its
    // local layout values are kept and apply relative to the new parent.
    instance->SetParent(parent, !IsRectTransform(instance));
}

TE::Transform* SpawnPool::FinishSpawn(TE::Transform* instance, TE::Transform* parent)
{
    // A parent given by the caller wins. Without one the instance goes under the container, unless
    // m_KeepOwnParent leaves it where it is or it is there already, in which case the SetParent
    // call is saved.
    if (parent != nullptr)
        SetParentKeepingWorld(instance, parent);
    else if (!m_KeepOwnParent && TE::Object::op_Inequality(instance->GetParent(), m_Container))
        SetParentKeepingWorld(instance, m_Container);
    // Recorded before the broadcast, so a receiver that despawns the instance at once finds it in
    // the active set and Despawn can drop it.
    AddActive(instance);
    // Read before the broadcast, since a receiver that spawns something moves m_LastGeneration on.
    // Say this spawn is number 7: if a receiver despawns the instance, GenerationOf gives 0; if it
    // is then spawned again, it gives 8. Neither equals 7, so the caller gets null in both cases.
    const int32_t generation = m_LastGeneration;
    instance->GetGameObject()->BroadcastMessage(Text(kOnPoolSpawn), this, TE::SendMessageOptions::DontRequireReceiver);
    // A receiver may have destroyed the instance (or this pool with it): no dead entry stays.
    if (!IsLive(instance))
    {
        // The instance is held twice, in this active set and in its prefab pool's active list, and
        // has to leave both. If the pool was destroyed as well, its lists are already empty and
        // both steps find nothing.
        RemoveActive(instance);
        if (PrefabInstancePool* owner = FindOwner(m_PrefabPools, instance))
            owner->m_ActiveList->Remove(instance);
        return nullptr;
    }
    // One that despawned it answers null as a destroyed one does: the caller would hold an
    // idle instance the pool may hand out again.
    if (!IsLive(this) || GenerationOf(instance) != generation)
        return nullptr;
    return instance;
}

TE::Transform* SpawnPool::SpawnAt(TE::Transform* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    // The null parent leaves the placement to FinishSpawn: under the container, or unchanged when
    // m_KeepOwnParent is set.
    TE::Transform* instance = Spawn(prefab, position, rotation, nullptr);
    return IsLive(instance) ? instance : nullptr;
}

TE::Transform* SpawnPool::Spawn(TE::Transform* prefab) { return SpawnAt(prefab, TE::Vector3::s_Zero, TE::Quaternion::s_Identity); }
TE::Transform* SpawnPool::Spawn(TE::Transform* prefab, TE::Transform* parent)
{
    return Spawn(prefab, TE::Vector3::s_Zero, TE::Quaternion::s_Identity, parent);
}
TE::Transform* SpawnPool::Spawn(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation, TE::Transform* parent)
{
    // RequirePrefab runs before GetTransform touches the prefab and hands the same prefab back, so
    // the check and the conversion fit in one expression. The other GameObject overloads do the
    // same.
    return Spawn(RequirePrefab(prefab)->GetTransform(), position, rotation, parent);
}
TE::Transform* SpawnPool::Spawn(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    return SpawnAt(RequirePrefab(prefab)->GetTransform(), position, rotation);
}
TE::Transform* SpawnPool::Spawn(TE::GameObject* prefab) { return Spawn(RequirePrefab(prefab)->GetTransform()); }
TE::Transform* SpawnPool::Spawn(TE::GameObject* prefab, TE::Transform* parent) { return Spawn(RequirePrefab(prefab)->GetTransform(), parent); }

TE::Transform* SpawnPool::SpawnByName(Tarnix::String* prefabName, TE::Vector3 position, TE::Quaternion rotation)
{
    // An unknown name raises KeyNotFoundException in GetItem, so nothing is spawned and no prefab
    // pool is created for it. A prefab can be spawned by name only once its pool has been added.
    return SpawnAt(m_PrefabsByName->GetItem(prefabName), position, rotation);
}
TE::Transform* SpawnPool::SpawnByName(Tarnix::String* prefabName) { return Spawn(m_PrefabsByName->GetItem(prefabName)); }
TE::Transform* SpawnPool::SpawnByName(Tarnix::String* prefabName, TE::Transform* parent)
{
    return Spawn(m_PrefabsByName->GetItem(prefabName), parent);
}
TE::Transform* SpawnPool::SpawnByName(Tarnix::String* prefabName, TE::Vector3 position, TE::Quaternion rotation, TE::Transform* parent)
{
    return Spawn(m_PrefabsByName->GetItem(prefabName), position, rotation, parent);
}

// --- despawning --------------------------------------------------------------------------------

void SpawnPool::Despawn(TE::Transform* instance)
{
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
    {
        PrefabInstancePool* prefabPool = (*m_PrefabPools)[i];
        if (prefabPool->m_ActiveList->Contains(instance))
        {
            // The instance stays in the active set while ReturnInstance runs, so IsActiveInstance
            // still answers true during it. RemoveActive does nothing for an entry that is already
            // gone, which covers a pool destroyed or an instance removed in the meantime.
            prefabPool->ReturnInstance(instance, true);
            RemoveActive(instance);
            return;
        }
        // A second despawn is logged and changes nothing. Listing the instance as idle twice would
        // let two later spawns receive the same object.
        if (prefabPool->m_IdleList->Contains(instance))
        {
            LogError("SpawnPool " + PoolName() + ": " + NameOf(instance) + " is already despawned");
            return;
        }
    }
    // An instance that belongs to no prefab pool here is logged and left as it is; nothing is
    // raised or destroyed.
    LogError("SpawnPool " + PoolName() + ": no prefab pool holds " + NameOf(instance));
}

void SpawnPool::Despawn(TE::Transform* instance, TE::Transform* parent)
{
    // The move comes first, so an instance that Despawn then turns down with an error has still
    // changed its parent.
    SetParentKeepingWorld(instance, parent);
    Despawn(instance);
}

void SpawnPool::DespawnAfter(TE::Transform* instance, float seconds)
{
    // The routine runs on this component, so OnDestroy's StopAllCoroutines ends any wait still
    // pending.
    StartRoutine(DespawnAfterRoutine::New(this, instance, seconds, nullptr, false));
}

void SpawnPool::DespawnAfter(TE::Transform* instance, float seconds, TE::Transform* parent)
{
    // The last argument is true here and false in the overload without a parent, which keeps a
    // null parent passed by the caller distinct from no parent given.
    StartRoutine(DespawnAfterRoutine::New(this, instance, seconds, parent, true));
}

void SpawnPool::DespawnAll()
{
    // Walks a copy, because Despawn removes from m_ActiveInstances. In a forward walk over A, B, C
    // itself, removing A would move B to index 0 while the walk went on to index 1, and B would be
    // missed. Instances spawned during the walk are not in the copy and stay active.
    List<TE::Transform*>* spawned = List<TE::Transform*>::New();
    for (int32_t i = 0; i < m_ActiveInstances->Count(); ++i)
        spawned->Add((*m_ActiveInstances)[i]);
    // The pool is tested before each step, since a despawn can run code that destroys it. An
    // instance that an earlier step already despawned gets just the error log from Despawn.
    for (int32_t i = 0; i < spawned->Count() && IsLive(this); ++i)
        Despawn((*spawned)[i]);
}

bool SpawnPool::IsActiveInstance(TE::Transform* instance)
{
    return m_ActiveInstances->Contains(instance);
}

void SpawnPool::AdoptInstance(TE::Transform* instance, Tarnix::String* prefabName, bool idle, bool reparent)
{
    // The pool is chosen by the prefab's current name, not the instance's, and the comparison is
    // exact, case included. The caller must know which prefab the instance stands for.
    const std::string wanted = Utf8(prefabName);
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
    {
        PrefabInstancePool* prefabPool = (*m_PrefabPools)[i];
        if (!IsLive(prefabPool->m_PrefabObject))
        {
            LogError("SpawnPool " + PoolName() + ": a prefab pool has lost its prefab");
            return;
        }
        if (NameOf(prefabPool->m_PrefabObject) != wanted)
            continue;
        prefabPool->AdoptInstance(instance, idle);
        if (m_VerboseLog)
            LogInfo("SpawnPool " + PoolName() + ": adopted " + NameOf(instance));
        if (reparent)
            SetParentKeepingWorld(instance, m_Container);
        // An idle instance stays out of the active set, as a despawned one does. An active one is
        // recorded just as a spawn records it, but no spawn message is broadcast from here.
        if (!idle)
            AddActive(instance);
        return;
    }
    LogError("SpawnPool " + PoolName() + ": no prefab pool for the prefab '" + wanted + "'");
}

// --- prefab pools ------------------------------------------------------------------------------

void SpawnPool::AddPrefabPool(PrefabInstancePool* prefabPool)
{
    // Two collisions are refused: the same prefab here, and a different prefab with a held name by
    // the lookup's Add below. Both raise before anything is stored.
    if (FindPrefabPool(prefabPool->m_Prefab) != nullptr)
        RaiseWith(Tarnix::ArgumentException::StaticClass(),
                  "SpawnPool " + PoolName() + " already holds a prefab pool of the prefab " + NameOf(prefabPool->m_Prefab));
    // The name first: a second prefab of a held name raises duplicate key and changes nothing.
    m_PrefabsByName->Add(prefabPool->m_Prefab->GetName(), prefabPool->m_Prefab);
    // Owner and list entry are in place before Preload, so code that runs while instances are
    // created can already find this prefab pool through FindPrefabPool.
    Collector::StoreReference(&prefabPool->m_Owner, this);
    m_PrefabPools->Add(prefabPool);
    // A prefab pool that was filled earlier is just listed, not filled again.
    if (prefabPool->m_Preloaded)
        return;
    if (m_VerboseLog)
        LogInfo("SpawnPool " + PoolName() + ": preloading " + std::to_string(prefabPool->m_PreloadCount) + " of " + prefabPool->PrefabName());
    // Stays the last step: creating instances may destroy this spawn pool, so nothing here may
    // touch its members afterwards. Callers that go on, such as Awake and Spawn, test IsLive(this)
    // first.
    prefabPool->Preload();
}

PrefabInstancePool* SpawnPool::FindPrefabPool(TE::GameObject* prefab)
{
    // The walk does not stop at the match, so each prefab pool that has lost its prefab is logged
    // on every call. The first match is the one returned.
    PrefabInstancePool* found = nullptr;
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
    {
        PrefabInstancePool* prefabPool = (*m_PrefabPools)[i];
        if (!IsLive(prefabPool->m_PrefabObject))
        {
            LogError("SpawnPool " + PoolName() + ": a prefab pool has lost its prefab");
            continue;
        }
        if (found == nullptr && TE::Object::op_Equality(prefabPool->m_PrefabObject, prefab))
            found = prefabPool;
    }
    return found;
}

PrefabInstancePool* SpawnPool::FindPrefabPool(TE::Transform* prefab)
{
    // A null or destroyed Transform is turned into a null GameObject instead of being
    // dereferenced. The walk still runs, but it compares null with live prefabs only and so finds
    // nothing.
    return FindPrefabPool(IsLive(prefab) ? prefab->GetGameObject() : nullptr);
}

TE::Transform* SpawnPool::FindPrefabOf(TE::Transform* instance)
{
    // Goes by the prefab pools' own lists, so it answers for idle instances as well as active
    // ones, and null for an object from elsewhere.
    PrefabInstancePool* owner = FindOwner(m_PrefabPools, instance);
    return owner != nullptr ? owner->m_Prefab : nullptr;
}

TE::GameObject* SpawnPool::FindPrefabOf(TE::GameObject* instance)
{
    TE::Transform* prefab = IsLive(instance) ? FindPrefabOf(instance->GetTransform()) : nullptr;
    // The owner's prefab may have been destroyed while its instances live on, so it is tested
    // before its GameObject is asked for.
    return IsLive(prefab) ? prefab->GetGameObject() : nullptr;
}

Tarnix::Dictionary<Tarnix::String*, PrefabInstancePool*>* SpawnPool::PrefabPoolsByName()
{
    // A new dictionary on each call: changing it does not affect the pool. Keys are the prefabs'
    // present names, while m_PrefabsByName keeps the names from when they were added. Set
    // overwrites, so if two prefabs have come to share a name, the later pool replaces the earlier
    // one instead of raising.
    auto* byName = Tarnix::Dictionary<Tarnix::String*, PrefabInstancePool*>::New();
    for (int32_t i = 0; i < m_PrefabPools->Count(); ++i)
        byName->Set(Text(NameOf((*m_PrefabPools)[i]->m_PrefabObject)), (*m_PrefabPools)[i]);
    return byName;
}

void SpawnPool::SetPersistent(bool value)
{
    m_Persistent = value;
    // Before Awake there is no container yet; the flag alone is stored and Awake acts on it.
    // Setting false later clears the flag but does not take back a DontDestroyOnLoad already made.
    if (value && IsLive(m_Container))
        TE::Object::DontDestroyOnLoad(m_Container->GetGameObject());
}

TE::GameObject* SpawnPool::CreateInstance(TE::GameObject* prefab, TE::Vector3 position, TE::Quaternion rotation)
{
    // A hook replaces the default creation entirely and its result is returned unchecked. This
    // hook and the destroy hook are tested separately, so setting just one pairs custom creation
    // with default disposal, or the reverse.
    if (m_InstantiateHook != nullptr)
        return m_InstantiateHook->Call(prefab, position, rotation);
    return PoolInstanceHooks::CreateInstance(prefab, position, rotation);
}

void SpawnPool::DisposeInstance(TE::GameObject* instance)
{
    if (m_DestroyHook != nullptr)
        m_DestroyHook->Call(instance);
    else
        PoolInstanceHooks::DisposeInstance(instance);
}

Tarnix::String* SpawnPool::ToString()
{
    std::string names;
    // The separator depends on the index, so an instance with an empty name still gets its place
    // in the list. No active instances give an empty string.
    for (int32_t i = 0; i < m_ActiveInstances->Count(); ++i)
        names += (i == 0 ? "" : kNameSeparator) + NameOf((*m_ActiveInstances)[i]);
    return Text(names);
}

void SpawnPool::StartRoutine(Tarnix::Object* enumerator)
{
    // The cast checks nothing: the object passed must be of a managed class that implements
    // IEnumerator.
    StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(enumerator));
}

// --- the active set ----------------------------------------------------------------------------

void SpawnPool::AddActive(TE::Transform* instance)
{
    // The two appends give the instance and its number the same index. It must not be in the list
    // already, or IndexOf would keep finding the older entry. The counter is raised before use, so
    // from 0 the first number is 1, and 0 stays free to mean not active.
    m_ActiveInstances->Add(instance);
    m_ActiveGenerations->Add(++m_LastGeneration);
}

void SpawnPool::RemoveActive(TE::Transform* instance)
{
    // A missing instance is accepted silently; FinishSpawn and Despawn rely on that after a
    // receiver has emptied the lists. Removing B from A, B, C with numbers 4, 5, 9 must leave A, C
    // with 4, 9, hence the same index in both lists.
    const int32_t index = m_ActiveInstances->IndexOf(instance);
    if (index < 0)
        return;
    m_ActiveInstances->RemoveAt(index);
    m_ActiveGenerations->RemoveAt(index);
}

int32_t SpawnPool::GenerationOf(TE::Transform* instance)
{
    // Zero means not active. An instance that was despawned and spawned again has a new number,
    // which tells the two uses apart where the pointer cannot.
    const int32_t index = m_ActiveInstances->IndexOf(instance);
    return index < 0 ? 0 : (*m_ActiveGenerations)[index];
}

// --- the read-only list view -------------------------------------------------------------------

TE::Transform* SpawnPool::GetItem(int32_t index) { return (*m_ActiveInstances)[index]; }
int32_t SpawnPool::GetCount() { return m_ActiveInstances->Count(); }

void SpawnPool::CopyTo(Tarnix::ArrayOf<TE::Transform*>* array, int32_t arrayIndex)
{
    if (array == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("array"));
    // Subtracting keeps a large arrayIndex from overflowing in a sum. With length 5 and 3 active,
    // the difference is 2: index 2 fits exactly and 3 raises. An array shorter than the active set
    // gives a negative difference, so any index raises before a single element is written.
    if (arrayIndex < 0 || arrayIndex > array->GetLength() - m_ActiveInstances->Count())
        RaiseWith(Tarnix::ArgumentException::StaticClass(), "the array is too short for the active instances from that index");
    for (int32_t i = 0; i < m_ActiveInstances->Count(); ++i)
        Collector::StoreReference(&array->Data()[arrayIndex + i], (*m_ActiveInstances)[i]);
}

Tarnix::Object* SpawnPool::GetEnumerator()
{
    auto* walk = static_cast<SpawnPoolEnumerator*>(SpawnPoolEnumerator::StaticClass()->NewObject());
    Collector::StoreReference(&walk->m_Pool, this);
    // Starts one before the first element, because MoveNext advances before it reads. A start at 0
    // would skip the first instance.
    walk->m_Index = -1;
    return walk;
}

// These refuse by raising, and those with a result have no return statement, so RaiseReadOnly must
// never come back. IndexOf, Contains and GetIsReadOnly raise too, although they would change
// nothing.
void SpawnPool::SetItem(int32_t, TE::Transform*) { RaiseReadOnly(nullptr); }
void SpawnPool::Add(TE::Transform*) { RaiseReadOnly("spawn pools are read-only: spawn instead of adding"); }
void SpawnPool::Insert(int32_t, TE::Transform*) { RaiseReadOnly(nullptr); }
bool SpawnPool::Remove(TE::Transform*) { RaiseReadOnly("spawn pools are read-only: despawn instead of removing"); }
void SpawnPool::RemoveAt(int32_t) { RaiseReadOnly(nullptr); }
void SpawnPool::Clear() { RaiseReadOnly("spawn pools are read-only: despawn all instead of clearing"); }
int32_t SpawnPool::IndexOf(TE::Transform*) { RaiseReadOnly(nullptr); }
bool SpawnPool::Contains(TE::Transform*) { RaiseReadOnly("use IsActiveInstance to ask whether an instance is spawned"); }
bool SpawnPool::GetIsReadOnly() { RaiseReadOnly(nullptr); }

Tarnix::Object* SpawnPoolEnumerator::GetCurrent() { return m_Current; }

bool SpawnPoolEnumerator::MoveNext()
{
    // Reads the pool's live list, not a copy, and does not notice changes. With A, B, C and A
    // current, despawning A moves B to index 0, and the next step goes to index 1, which is C.
    // Code that despawns while walking should use DespawnAll or its own copy.
    List<TE::Transform*>* active = m_Pool->m_ActiveInstances;
    if (m_Index + 1 >= active->Count())
    {
        // Moves the index past the last element, so further calls on an unchanged list keep
        // answering false, and drops the reference to the last instance.
        m_Index = active->Count();
        m_Current = nullptr;
        return false;
    }
    ++m_Index;
    Collector::StoreReference(&m_Current, (*active)[m_Index]);
    return true;
}

void DeclareSpawnPool(Tarnix::Image* game)
{
    // Creates the class without members, so that other classes can name it in their signatures
    // before it is complete. It has to run before RegisterSpawnPool, which extends this same
    // class.
    Tarnix::ClassBuilder<SpawnPool>(game, "", "SpawnPool");
}

void RegisterSpawnPool(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using TE::GameObject;
    using TE::Quaternion;
    using TE::Transform;
    using TE::Vector3;
    // For state built at run time: private to scripts and left out of the serialized data. Ctor
    // and Awake set it up afresh for each pool.
    constexpr uint16_t kKit = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Spawn, Despawn and the other overloaded names are ambiguous as plain member pointers, so
    // Member spells out the signature that picks one. A new overload needs its own line here
    // before scripts can call it.
    ClassBuilder<SpawnPool>::Extend(SpawnPool::StaticClass())
        .Field("poolName", &SpawnPool::m_PoolName)
        .Field("resetScaleOnCreate", &SpawnPool::m_ResetScaleOnCreate)
        .Field("applyPoolLayer", &SpawnPool::m_ApplyPoolLayer)
        .Field("keepOwnParent", &SpawnPool::m_KeepOwnParent)
        .Field("persistent", &SpawnPool::m_Persistent, FieldAttributes::Private)
        .Field("verboseLog", &SpawnPool::m_VerboseLog)
        .Field("configuredPrefabPools", &SpawnPool::m_ConfiguredPrefabPools)
        .Field("particleWatchWarnSeconds", &SpawnPool::m_ParticleWatchWarnSeconds)
        .Field("container", &SpawnPool::m_Container, kKit)
        .Field("prefabsByName", &SpawnPool::m_PrefabsByName, kKit)
        .Field("prefabPools", &SpawnPool::m_PrefabPools, kKit)
        .Field("activeInstances", &SpawnPool::m_ActiveInstances, kKit)
        .Field("instantiateHook", &SpawnPool::m_InstantiateHook, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("destroyHook", &SpawnPool::m_DestroyHook, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("activeGenerations", &SpawnPool::m_ActiveGenerations, kKit)
        .Field("lastGeneration", &SpawnPool::m_LastGeneration, kKit)
        .Constructor<&SpawnPool::Ctor>()
        .Method("Awake", &SpawnPool::Awake, MethodAttributes::Private)
        .Method("OnDisable", &SpawnPool::OnDisable, MethodAttributes::Private)
        .Method("OnDestroy", &SpawnPool::OnDestroy, MethodAttributes::Private)
        .Method("Spawn", Member<SpawnPool, Transform*(Transform*, Vector3, Quaternion, Transform*)>(&SpawnPool::Spawn))
        .Method("SpawnAt", &SpawnPool::SpawnAt)
        .Method("Spawn", Member<SpawnPool, Transform*(Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, Transform*(Transform*, Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, Transform*(GameObject*, Vector3, Quaternion, Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, Transform*(GameObject*, Vector3, Quaternion)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, Transform*(GameObject*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, Transform*(GameObject*, Transform*)>(&SpawnPool::Spawn))
        .Method("SpawnByName", Member<SpawnPool, Transform*(String*, Vector3, Quaternion)>(&SpawnPool::SpawnByName))
        .Method("SpawnByName", Member<SpawnPool, Transform*(String*)>(&SpawnPool::SpawnByName))
        .Method("SpawnByName", Member<SpawnPool, Transform*(String*, Transform*)>(&SpawnPool::SpawnByName))
        .Method("SpawnByName", Member<SpawnPool, Transform*(String*, Vector3, Quaternion, Transform*)>(&SpawnPool::SpawnByName))
        .Method("Spawn", Member<SpawnPool, TE::AudioSource*(TE::AudioSource*, Vector3, Quaternion, Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, TE::AudioSource*(TE::AudioSource*, Vector3, Quaternion)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, TE::AudioSource*(TE::AudioSource*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, TE::AudioSource*(TE::AudioSource*, Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, TE::ParticleSystem*(TE::ParticleSystem*, Vector3, Quaternion, Transform*)>(&SpawnPool::Spawn))
        .Method("Spawn", Member<SpawnPool, TE::ParticleSystem*(TE::ParticleSystem*, Vector3, Quaternion)>(&SpawnPool::Spawn))
        .Method("Despawn", Member<SpawnPool, void(Transform*)>(&SpawnPool::Despawn))
        .Method("Despawn", Member<SpawnPool, void(Transform*, Transform*)>(&SpawnPool::Despawn))
        .Method("DespawnAfter", Member<SpawnPool, void(Transform*, float)>(&SpawnPool::DespawnAfter))
        .Method("DespawnAfter", Member<SpawnPool, void(Transform*, float, Transform*)>(&SpawnPool::DespawnAfter))
        .Method("DespawnAll", &SpawnPool::DespawnAll)
        .Method("IsActiveInstance", &SpawnPool::IsActiveInstance)
        .Method("AdoptInstance", &SpawnPool::AdoptInstance)
        .Method("AddPrefabPool", &SpawnPool::AddPrefabPool)
        .Method("FindPrefabPool", Member<SpawnPool, PrefabInstancePool*(Transform*)>(&SpawnPool::FindPrefabPool))
        .Method("FindPrefabPool", Member<SpawnPool, PrefabInstancePool*(GameObject*)>(&SpawnPool::FindPrefabPool))
        .Method("FindPrefabOf", Member<SpawnPool, Transform*(Transform*)>(&SpawnPool::FindPrefabOf))
        .Method("FindPrefabOf", Member<SpawnPool, GameObject*(GameObject*)>(&SpawnPool::FindPrefabOf))
        .Method("PrefabPoolsByName", &SpawnPool::PrefabPoolsByName)
        .Method("get_persistent", &SpawnPool::GetPersistent, RH::kAccessor)
        .Method("set_persistent", &SpawnPool::SetPersistent, RH::kAccessor)
        .Method("get_container", &SpawnPool::GetContainer, RH::kAccessor)
        .Method("CreateInstance", &SpawnPool::CreateInstance)
        .Method("DisposeInstance", &SpawnPool::DisposeInstance)
        .Method("ToString", &SpawnPool::ToString, RH::kOverride)
        .Method("get_Item", &SpawnPool::GetItem, RH::kAccessor)
        .Method("set_Item", &SpawnPool::SetItem, RH::kAccessor)
        .Method("get_Count", &SpawnPool::GetCount, RH::kAccessor)
        .Method("get_IsReadOnly", &SpawnPool::GetIsReadOnly, RH::kAccessor)
        .Method("CopyTo", &SpawnPool::CopyTo)
        .Method("GetEnumerator", &SpawnPool::GetEnumerator)
        .Method("Add", &SpawnPool::Add)
        .Method("Insert", &SpawnPool::Insert)
        .Method("Remove", &SpawnPool::Remove)
        .Method("RemoveAt", &SpawnPool::RemoveAt)
        .Method("Clear", &SpawnPool::Clear)
        .Method("IndexOf", &SpawnPool::IndexOf)
        .Method("Contains", &SpawnPool::Contains);
    // GetEnumerator returns a plain Object; the IEnumerator interface declared here is what lets a
    // caller walk it.
    ClassBuilder<SpawnPoolEnumerator>(game, "", "SpawnPoolEnumerator")
        .Field("pool", &SpawnPoolEnumerator::m_Pool, FieldAttributes::Private)
        .Field("index", &SpawnPoolEnumerator::m_Index, FieldAttributes::Private)
        .Field("current", &SpawnPoolEnumerator::m_Current, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SpawnPoolEnumerator::MoveNext)
        .Method("get_Current", &SpawnPoolEnumerator::GetCurrent, RH::kAccessor)
        .Method("Reset", &SpawnPoolEnumerator::Reset);
}
} // namespace Pooling
