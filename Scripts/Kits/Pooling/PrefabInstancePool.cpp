/*
 * Moves instances of one prefab between an active and an idle list, creating one when no idle one
 * can be used. TakeInstance takes from the front of the idle list and ReturnInstance appends to
 * its back, so the longest idle goes out first. Engine calls such as SetActive, BroadcastMessage
 * and the owner's create and dispose calls can run scripts that destroy the instance or the pool,
 * so liveness is asked again after them. Both lists count towards the cap, the trim threshold and
 * the number in a new name. Timed work is handed to the owner as coroutines.
 */
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolCoroutines.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

#include <cstdio>

namespace Pooling
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::List;

namespace
{
// Copies the references, not the objects, so a caller can walk the result while the pool changes
// its own lists.
List<TE::Transform*>* Copy(List<TE::Transform*>* list)
{
    List<TE::Transform*>* copy = List<TE::Transform*>::New(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        copy->Add((*list)[i]);
    return copy;
}
} // namespace

// The cap and trim numbers matter only once m_CapEnabled or m_TrimEnabled is on, and neither is
// set here.
void PrefabInstancePool::Ctor()
{
    m_PreloadCount = 1;
    m_PreloadSteps = 2;
    m_CapCount = 100;
    m_TrimThreshold = 50;
    m_TrimIntervalSeconds = 60;
    m_TrimBatchSize = 5;
    ResetLists();
}

PrefabInstancePool* PrefabInstancePool::New(TE::Transform* prefab)
{
    // Comes first because the prefab is dereferenced below.
    RequirePrefab(prefab);
    auto* pool = static_cast<PrefabInstancePool*>(StaticClass()->NewObject());
    pool->Ctor();
    // Object references are stored into the pool through the collector; the nulls in
    // DestroyAllInstances are written plainly.
    Collector::StoreReference(&pool->m_Prefab, prefab);
    Collector::StoreReference(&pool->m_PrefabObject, prefab->GetGameObject());
    return pool;
}

void PrefabInstancePool::ResetLists()
{
    Collector::StoreReference(&m_ActiveList, List<TE::Transform*>::New());
    Collector::StoreReference(&m_IdleList, List<TE::Transform*>::New());
}

void PrefabInstancePool::InitFromConfiguration()
{
    // The prefab object and both lists are registered as not serialized, so after loading they are
    // rebuilt here from m_Prefab. A missing or destroyed prefab leaves the object null.
    Collector::StoreReference(&m_PrefabObject, IsLive(m_Prefab) ? m_Prefab->GetGameObject() : nullptr);
    ResetLists();
}

bool PrefabInstancePool::HasLiveOwner() { return m_Owner != nullptr && IsLive(m_Owner); }
std::string PrefabInstancePool::OwnerName() { return m_Owner != nullptr ? m_Owner->PoolName() : std::string(); }
std::string PrefabInstancePool::PrefabName() { return NameOf(m_PrefabObject); }

bool PrefabInstancePool::LoggingEnabled()
{
    // Muting wins over both verbose switches, which keeps an immediate preload from logging a line
    // per instance.
    if (m_MuteLog)
        return false;
    return (m_Owner != nullptr && m_Owner->m_VerboseLog) || m_VerboseLog;
}

int32_t PrefabInstancePool::TotalCount() { return m_ActiveList->Count() + m_IdleList->Count(); }
List<TE::Transform*>* PrefabInstancePool::ActiveSnapshot() { return Copy(m_ActiveList); }
List<TE::Transform*>* PrefabInstancePool::IdleSnapshot() { return Copy(m_IdleList); }

void PrefabInstancePool::NumberInstanceName(TE::Transform* instance)
{
    char number[16];
    // The number is the total plus one, so this must run before the instance joins a list: with
    // two pooled, the next is 003. Numbers can come up again after the total drops, so names are
    // no unique key. From 1000 on the text simply grows to four digits.
    std::snprintf(number, sizeof(number), "%03d", TotalCount() + 1);
    instance->SetName(Text(NameOf(instance) + number));
}

void PrefabInstancePool::SetLayerRecursively(TE::Transform* transform, int32_t layer)
{
    transform->GetGameObject()->SetLayer(layer);
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        SetLayerRecursively(transform->GetChild(i), layer);
}

TE::Transform* PrefabInstancePool::CreateNewInstance() { return CreateNewInstance(TE::Vector3::s_Zero, TE::Quaternion::s_Identity); }

TE::Transform* PrefabInstancePool::CreateNewInstance(TE::Vector3 position, TE::Quaternion rotation)
{
    // Idle instances count too: with a cap of 3, two active and one idle, a direct call here gives
    // null. TakeInstance would have used the idle one first.
    if (m_CapEnabled && TotalCount() >= m_CapCount)
    {
        if (LoggingEnabled())
            LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): the cap is reached");
        return nullptr;
    }
    if (!HasLiveOwner())
        return nullptr;
    TE::Transform* container = m_Owner->m_Container;
    // Position and rotation are replaced separately, so a set position with an identity rotation
    // keeps the position and takes the container's rotation.
    if (position == TE::Vector3::s_Zero)
        position = container->GetPosition();
    if (rotation == TE::Quaternion::s_Identity)
        rotation = container->GetRotation();
    TE::GameObject* created = m_Owner->CreateInstance(m_PrefabObject, position, rotation);
    // The hook or the instance's own Awake may destroy the instance or the pool.
    if (!IsLive(created) || !HasLiveOwner())
        return nullptr;
    TE::Transform* instance = created->GetTransform();
    // Numbered while the lists do not hold it yet.
    NumberInstanceName(instance);
    if (!m_Owner->m_KeepOwnParent)
        instance->SetParent(container, instance->GetClass() != TE::RectTransform::StaticClass());
    // Set after parenting, so the change of parent cannot alter the local scale afterwards.
    if (m_Owner->m_ResetScaleOnCreate)
        instance->SetLocalScale(TE::Vector3::s_One);
    if (m_Owner->m_ApplyPoolLayer)
        SetLayerRecursively(instance, m_Owner->GetGameObject()->GetLayer());
    // Every new instance starts in the active list, even a preloaded one, which Preload then sends
    // through ReturnInstance to become idle.
    m_ActiveList->Add(instance);
    if (LoggingEnabled())
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): created " + NameOf(instance));
    return instance;
}

TE::Transform* PrefabInstancePool::TakeLiveIdle()
{
    bool dropped = false;
    while (m_IdleList->Count() > 0)
    {
        TE::Transform* instance = (*m_IdleList)[0];
        // Removed before it is tested, so the loop shrinks the list on each pass and ends even if
        // every entry is dead.
        m_IdleList->RemoveAt(0);
        if (IsLive(instance))
        {
            // Listed as active before TakeInstance activates it, so a spawn made from its OnEnable
            // cannot be given the same instance.
            m_ActiveList->Add(instance);
            return instance;
        }
        // Destroyed while idle (by a scene change or a script): forget it and take the next.
        if (!dropped)
            LogWarning("SpawnPool " + OwnerName() + " (" + PrefabName() + "): an idle instance was destroyed; it is dropped from the pool");
        dropped = true;
    }
    return nullptr;
}

void PrefabInstancePool::RecycleOldest()
{
    // New entries are appended, so index 0 is the oldest. The caller must make sure the list is
    // not empty.
    TE::Transform* oldest = (*m_ActiveList)[0];
    if (LoggingEnabled())
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): recycling " + NameOf(oldest));
    ReturnInstance(oldest, true);
    // ReturnInstance changes only this pool's lists, so the owner has to drop its own active
    // entry. The owner is tested because the despawn notice may have led to DestroyAllInstances,
    // which clears it.
    if (m_Owner != nullptr)
        m_Owner->RemoveActive(oldest);
}

TE::Transform* PrefabInstancePool::TakeInstance(TE::Vector3 position, TE::Quaternion rotation)
{
    // Only active instances count here, since an idle one could be handed out without recycling.
    // The last test covers a cap of 0, where 0 >= 0 holds but there is no oldest entry to take.
    // With a cap of 3, three active and none idle, the oldest is returned and then taken again by
    // TakeLiveIdle.
    if (m_CapEnabled && m_RecycleOldest && m_ActiveList->Count() >= m_CapCount && m_ActiveList->Count() > 0)
    {
        RecycleOldest();
        // The despawn notice may have destroyed the owner.
        if (!HasLiveOwner())
            return nullptr;
    }
    TE::Transform* instance = TakeLiveIdle();
    if (instance == nullptr)
        return CreateNewInstance(position, rotation);
    if (LoggingEnabled())
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): spawning " + NameOf(instance));
    // The pose is set before activation, so OnEnable already sees the new place.
    instance->SetPosition(position);
    instance->SetRotation(rotation);
    instance->GetGameObject()->SetActive(true);
    // Its own OnEnable may have destroyed it.
    if (!IsLive(instance))
    {
        // TakeLiveIdle had put it in the active list. The call gives up with null here and does
        // not try the next idle one.
        m_ActiveList->Remove(instance);
        return nullptr;
    }
    return instance;
}

// The instance must be an active one of this pool: the result of Remove is not looked at, and a
// live instance is appended to the idle list in any case. The answer is true on every path.
bool PrefabInstancePool::ReturnInstance(TE::Transform* instance, bool notify)
{
    if (LoggingEnabled())
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): despawning " + NameOf(instance));
    m_ActiveList->Remove(instance);
    if (!IsLive(instance))
        return true; // nothing to keep
    // Idle only once its return is complete: a spawn from inside the notice or the deactivation
    // must not hand out the instance being returned.
    if (notify)
        instance->GetGameObject()->BroadcastMessage(Text(kOnPoolDespawn), m_Owner, TE::SendMessageOptions::DontRequireReceiver);
    if (!IsLive(instance))
        return true;
    instance->GetGameObject()->SetActive(false);
    if (!IsLive(instance))
        return true;
    m_IdleList->Add(instance);
    // The total includes active instances: with a threshold of 2 and eight spawned, the first
    // return already starts a trim, though only one is idle.
    if (!m_TrimRunning && m_TrimEnabled && TotalCount() > m_TrimThreshold && HasLiveOwner())
    {
        // Set before the routine starts, so a return made during its start does not begin a second
        // trim.
        m_TrimRunning = true;
        m_Owner->StartRoutine(TrimIdleInstances::New(this));
    }
    return true;
}

void PrefabInstancePool::AdoptInstance(TE::Transform* instance, bool idle)
{
    // Comes before either list takes the object, so that it gets the next number. Adoption does
    // not ask about the cap and sends no notice.
    NumberInstanceName(instance);
    if (idle)
    {
        instance->GetGameObject()->SetActive(false);
        if (IsLive(instance))
            m_IdleList->Add(instance);
    }
    else
        m_ActiveList->Add(instance);
}

void PrefabInstancePool::Preload()
{
    if (m_Preloaded)
    {
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): already preloaded");
        return;
    }
    // Set before the checks, so a preload that fails for want of a prefab is not tried again, and
    // a nested call is turned away.
    m_Preloaded = true;
    if (!IsLive(m_Prefab))
    {
        LogError("SpawnPool " + OwnerName() + ": a prefab pool has no prefab to preload");
        return;
    }
    if (m_CapEnabled && m_CapCount < m_PreloadCount)
    {
        LogWarning("SpawnPool " + OwnerName() + " (" + PrefabName() + "): the preload count is above the cap; lowered to the cap");
        // The field itself is changed, so the step check below and the coroutine work with the
        // lowered count: 10 with a cap of 4 becomes 4.
        m_PreloadCount = m_CapCount;
    }
    if (m_TrimEnabled && m_TrimThreshold < m_PreloadCount)
        LogWarning("SpawnPool " + OwnerName() + " (" + PrefabName() + "): the preload count is above the trim threshold; the surplus will be trimmed");
    if (!m_PreloadGradually)
    {
        m_MuteLog = true;
        // The loop fills up to the count and does not add that many: with a count of 5 and two
        // adopted instances it makes three.
        while (TotalCount() < m_PreloadCount)
        {
            TE::Transform* instance = CreateNewInstance();
            if (instance == nullptr)
                break; // the cap, or the pool went away while making it
            // Returned without a notice, since the instance was never spawned.
            ReturnInstance(instance, false);
        }
        // Reached after a break as well, so logging comes back when the preload stops early.
        m_MuteLog = false;
        return;
    }
    if (m_PreloadCount < m_PreloadSteps)
    {
        LogWarning("SpawnPool " + OwnerName() + " (" + PrefabName() + "): fewer instances than preload steps; steps lowered to the count");
        // One instance in three steps becomes one step.
        m_PreloadSteps = m_PreloadCount;
    }
    if (HasLiveOwner())
        m_Owner->StartRoutine(PreloadOverFrames::New(this));
}

bool PrefabInstancePool::Owns(TE::Transform* instance)
{
    // A lost prefab is only logged; the answer still comes from the two lists.
    if (!IsLive(m_PrefabObject))
        LogError("SpawnPool " + OwnerName() + ": a prefab pool has lost its prefab");
    return m_ActiveList->Contains(instance) || m_IdleList->Contains(instance);
}

void PrefabInstancePool::DestroyAllInstances()
{
    if (LoggingEnabled())
        LogInfo("SpawnPool " + OwnerName() + " (" + PrefabName() + "): destroying every instance");
    // Works on a copy, idle first and then active, because a destroy hook may change the lists
    // during the loop.
    List<TE::Transform*>* all = Copy(m_IdleList);
    for (int32_t i = 0; i < m_ActiveList->Count(); ++i)
        all->Add((*m_ActiveList)[i]);
    // Kept in a local because a hook may call this method again, which sets m_Owner to null.
    SpawnPool* owner = m_Owner;
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        // A destroy hook may destroy anything: each instance and the owner are asked again.
        if (owner == nullptr || !IsLive(owner))
            break;
        TE::Transform* instance = (*all)[i];
        if (IsLive(instance))
            owner->DisposeInstance(instance->GetGameObject());
    }
    // Runs even when the loop stopped early, so the pool ends empty and without owner or prefab.
    m_ActiveList->Clear();
    m_IdleList->Clear();
    m_Owner = nullptr;
    m_Prefab = nullptr;
    m_PrefabObject = nullptr;
}

void RegisterPrefabInstancePool(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    // Marks the run-time state, which is kept out of the saved configuration.
    constexpr uint16_t kKit = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Serializable, so a scene can store its settings. Overloaded methods go through Member with a
    // full signature, because the bare name would not tell the compiler which overload is meant.
    ClassBuilder<PrefabInstancePool>(game, "", "PrefabInstancePool", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("prefab", &PrefabInstancePool::m_Prefab)
        .Field("prefabObject", &PrefabInstancePool::m_PrefabObject, kKit)
        .Field("preloadCount", &PrefabInstancePool::m_PreloadCount)
        .Field("preloadGradually", &PrefabInstancePool::m_PreloadGradually)
        .Field("preloadSteps", &PrefabInstancePool::m_PreloadSteps)
        .Field("preloadDelaySeconds", &PrefabInstancePool::m_PreloadDelaySeconds)
        .Field("capEnabled", &PrefabInstancePool::m_CapEnabled)
        .Field("capCount", &PrefabInstancePool::m_CapCount)
        .Field("recycleOldest", &PrefabInstancePool::m_RecycleOldest)
        .Field("trimEnabled", &PrefabInstancePool::m_TrimEnabled)
        .Field("trimThreshold", &PrefabInstancePool::m_TrimThreshold)
        .Field("trimIntervalSeconds", &PrefabInstancePool::m_TrimIntervalSeconds)
        .Field("trimBatchSize", &PrefabInstancePool::m_TrimBatchSize)
        .Field("verboseLog", &PrefabInstancePool::m_VerboseLog)
        .Field("muteLog", &PrefabInstancePool::m_MuteLog, kKit)
        .Field("owner", &PrefabInstancePool::m_Owner, kKit)
        .Field("trimRunning", &PrefabInstancePool::m_TrimRunning, kKit)
        .Field("activeList", &PrefabInstancePool::m_ActiveList, kKit)
        .Field("idleList", &PrefabInstancePool::m_IdleList, kKit)
        .Field("preloaded", &PrefabInstancePool::m_Preloaded, kKit)
        .Constructor<&PrefabInstancePool::Ctor>()
        .Method("LoggingEnabled", &PrefabInstancePool::LoggingEnabled)
        .Method("get_TotalCount", &PrefabInstancePool::TotalCount, RH::kAccessor)
        .Method("ActiveSnapshot", &PrefabInstancePool::ActiveSnapshot)
        .Method("IdleSnapshot", &PrefabInstancePool::IdleSnapshot)
        .Method("TakeInstance", &PrefabInstancePool::TakeInstance)
        .Method("CreateNewInstance", Member<PrefabInstancePool, TE::Transform*(TE::Vector3, TE::Quaternion)>(&PrefabInstancePool::CreateNewInstance))
        .Method("CreateNewInstance", Member<PrefabInstancePool, TE::Transform*()>(&PrefabInstancePool::CreateNewInstance))
        .Method("ReturnInstance", Member<PrefabInstancePool, bool(TE::Transform*, bool)>(&PrefabInstancePool::ReturnInstance))
        .Method("ReturnInstance", Member<PrefabInstancePool, bool(TE::Transform*)>(&PrefabInstancePool::ReturnInstance))
        .Method("AdoptInstance", &PrefabInstancePool::AdoptInstance)
        .Method("Preload", &PrefabInstancePool::Preload)
        .Method("Owns", &PrefabInstancePool::Owns)
        .Method("NumberInstanceName", &PrefabInstancePool::NumberInstanceName)
        .Method("SetLayerRecursively", &PrefabInstancePool::SetLayerRecursively)
        .Method("DestroyAllInstances", &PrefabInstancePool::DestroyAllInstances)
        .Method("InitFromConfiguration", &PrefabInstancePool::InitFromConfiguration);
}
} // namespace Pooling
