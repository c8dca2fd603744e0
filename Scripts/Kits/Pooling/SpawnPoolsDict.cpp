#include "Scripts/Kits/Pooling/SpawnPoolsDict.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"

namespace Pooling
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
std::string TargetName(Tarnix::Delegate* callback)
{
    Tarnix::Object* target = callback != nullptr ? callback->GetTarget() : nullptr;
    if (target == nullptr)
        return "a static method";
    return Utf8(target->ToString());
}
} // namespace

SpawnPoolsDict* SpawnPoolsDict::New()
{
    auto* registry = static_cast<SpawnPoolsDict*>(StaticClass()->NewObject());
    Collector::StoreReference(&registry->m_CreatedCallbacks, Tarnix::Dictionary<Tarnix::String*, PoolCreatedCallback*>::New());
    Collector::StoreReference(&registry->m_Pools, Pools::New());
    return registry;
}

SpawnPool* SpawnPoolsDict::GetItem(Tarnix::String* name)
{
    SpawnPool* pool = nullptr;
    if (!m_Pools->TryGetValue(name, pool))
        RaiseWith(Tarnix::KeyNotFoundException::StaticClass(), "no pool named '" + Utf8(name) + "' is registered; " + Utf8(ToString()));
    return pool;
}

bool SpawnPoolsDict::TryGetValue(Tarnix::String* name, SpawnPool*& pool) { return m_Pools->TryGetValue(name, pool); }
bool SpawnPoolsDict::ContainsKey(Tarnix::String* name) { return m_Pools->ContainsKey(name); }
int32_t SpawnPoolsDict::GetCount() { return m_Pools->Count(); }

bool SpawnPoolsDict::ContainsValue(SpawnPool* pool)
{
    for (auto& entry : *m_Pools)
        if (entry.m_Value == pool)
            return true;
    return false;
}

void SpawnPoolsDict::Register(SpawnPool* pool)
{
    if (m_Pools->ContainsKey(pool->m_PoolName))
    {
        LogError("SpawnPoolsDict: a pool named '" + pool->PoolName() + "' is registered already");
        return;
    }
    m_Pools->Add(pool->m_PoolName, pool);
    LogInfo("SpawnPoolsDict: registered the pool '" + pool->PoolName() + "'");
    RunCreatedCallbacks(pool);
}

void SpawnPoolsDict::RunCreatedCallbacks(SpawnPool* pool)
{
    PoolCreatedCallback* callbacks = nullptr;
    if (!m_CreatedCallbacks->TryGetValue(pool->m_PoolName, callbacks) || callbacks == nullptr)
        return;
    const int32_t count = callbacks->GetInvocationCount();
    for (int32_t i = 0; i < count && TE::Object::op_Implicit(pool); ++i)
    {
        auto* callback = static_cast<Tarnix::MulticastDelegate*>(callbacks->GetInvocation(i));
        void* arguments[] = {pool};
        Tarnix::Exception* exception = nullptr;
        callback->Invoke(arguments, &exception);
        if (exception != nullptr)
            TE::Debug::LogException(exception);
    }
}

bool SpawnPoolsDict::Unregister(SpawnPool* pool)
{
    if (!ContainsValue(pool) && TE::Application::GetIsPlaying())
    {
        LogError("SpawnPoolsDict: the pool '" + pool->PoolName() + "' is not registered");
        return false;
    }
    m_Pools->Remove(pool->m_PoolName);
    return true;
}

SpawnPool* SpawnPoolsDict::CreatePool(Tarnix::String* name)
{
    TE::GameObject* owner = TE::GameObject::New(Text(Utf8(name) + kPoolSuffix));
    SpawnPool* pool = owner->AddComponent<SpawnPool>();
    return TE::Object::op_Implicit(pool) ? pool : nullptr;
}

SpawnPool* SpawnPoolsDict::CreatePool(Tarnix::String* name, TE::GameObject* owner)
{
    if (!ValidatePoolName(name))
        return nullptr;
    Tarnix::String* ownerName = owner->GetName();
    owner->SetName(name);
    SpawnPool* pool = nullptr;
    try
    {
        pool = owner->AddComponent<SpawnPool>();
    }
    catch (const Tarnix::ManagedException&)
    {
        if (TE::Object::op_Implicit(owner))
            owner->SetName(ownerName);
        throw;
    }
    // A created callback may have destroyed the owner with its new pool.
    if (TE::Object::op_Implicit(owner))
        owner->SetName(ownerName);
    return TE::Object::op_Implicit(pool) ? pool : nullptr;
}

bool SpawnPoolsDict::ValidatePoolName(Tarnix::String* name)
{
    const std::string given = Utf8(name);
    const std::string cleaned = RemoveAll(given, kPoolSuffix);
    if (cleaned != given)
        LogWarning("SpawnPoolsDict: the pool name '" + given + "' holds the pool suffix; '" + cleaned + "' is used");
    if (m_Pools->ContainsKey(Text(cleaned)))
    {
        LogInfo("SpawnPoolsDict: a pool named '" + cleaned + "' exists already");
        return false;
    }
    return true;
}

bool SpawnPoolsDict::DestroyPool(Tarnix::String* name)
{
    SpawnPool* pool = nullptr;
    if (!m_Pools->TryGetValue(name, pool))
    {
        LogError("SpawnPoolsDict: no pool named '" + Utf8(name) + "' to destroy");
        return false;
    }
    m_Pools->Remove(name);
    if (TE::Object::op_Implicit(pool))
        TE::Object::Destroy(pool->GetGameObject());
    return true;
}

void SpawnPoolsDict::DestroyAllPools()
{
    // Empty first: the pools' OnDestroy then finds nothing to unregister.
    Pools* pools = m_Pools;
    Collector::StoreReference(&m_Pools, Pools::New());
    for (auto& entry : *pools)
    {
        if (!TE::Object::op_Implicit(entry.m_Value))
            continue;
        LogInfo("SpawnPoolsDict: destroying " + NameOf(entry.m_Value->GetGameObject()));
        TE::Object::Destroy(entry.m_Value->GetGameObject());
    }
}

void SpawnPoolsDict::AddCreatedCallback(Tarnix::String* name, PoolCreatedCallback* callback)
{
    PoolCreatedCallback* callbacks = nullptr;
    if (!m_CreatedCallbacks->TryGetValue(name, callbacks))
    {
        m_CreatedCallbacks->Add(name, callback);
        LogInfo("SpawnPoolsDict: a created callback for '" + Utf8(name) + "' on " + TargetName(callback));
        return;
    }
    m_CreatedCallbacks->Set(name, static_cast<PoolCreatedCallback*>(Tarnix::MulticastDelegate::Combine(callbacks, callback)));
}

void SpawnPoolsDict::RemoveCreatedCallback(Tarnix::String* name, PoolCreatedCallback* callback)
{
    PoolCreatedCallback* callbacks = nullptr;
    if (!m_CreatedCallbacks->TryGetValue(name, callbacks))
        RaiseWith(Tarnix::KeyNotFoundException::StaticClass(), "no created callback for the pool '" + Utf8(name) + "' to remove");
    m_CreatedCallbacks->Set(name, static_cast<PoolCreatedCallback*>(Tarnix::MulticastDelegate::Remove(callbacks, callback)));
    LogInfo("SpawnPoolsDict: removed a created callback for '" + Utf8(name) + "' on " + TargetName(callback));
}

Tarnix::String* SpawnPoolsDict::ToString()
{
    std::string names;
    for (auto& entry : *m_Pools)
        names += (names.empty() ? "" : kNameSeparator) + Utf8(entry.m_Key);
    return Text("pools: " + names);
}

SpawnPoolsDict::Pools::Iterator SpawnPoolsDict::begin() { return m_Pools->begin(); }
SpawnPoolsDict::Pools::Iterator SpawnPoolsDict::end() { return m_Pools->end(); }

void SpawnPoolsDict::SetItem(Tarnix::String*, SpawnPool*) { RaiseReadOnly("the pool registry is read-only: pools register themselves"); }
void SpawnPoolsDict::Add(Tarnix::String*, SpawnPool*) { RaiseReadOnly("the pool registry is read-only: use CreatePool"); }
bool SpawnPoolsDict::Remove(Tarnix::String*) { RaiseReadOnly("the pool registry is read-only: use DestroyPool"); }
bool SpawnPoolsDict::ContainsPair(Tarnix::String*, SpawnPool*) { RaiseReadOnly("the pool registry does not test pairs: use TryGetValue"); }
void SpawnPoolsDict::Clear() { RaiseReadOnly("the pool registry is read-only: use DestroyAllPools"); }
void SpawnPoolsDict::CopyTo(Tarnix::Object*, int32_t) { RaiseReadOnly("the pool registry does not copy out its pools"); }
Tarnix::Object* SpawnPoolsDict::GetKeys() { RaiseReadOnly("the pool registry has no key collection: enumerate it"); }
Tarnix::Object* SpawnPoolsDict::GetValues() { RaiseReadOnly("the pool registry has no value collection: enumerate it"); }

SpawnPoolsDict* PoolManager::GetRegistry()
{
    if (s_Registry == nullptr)
        Collector::StoreReference(&s_Registry, SpawnPoolsDict::New());
    return s_Registry;
}

void RegisterSpawnPoolsDict(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    ClassBuilder<PoolCreatedCallback>(game, "", "PoolCreatedCallback", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<SpawnPoolsDict>(game, "", "SpawnPoolsDict")
        .Field("createdCallbacks", &SpawnPoolsDict::m_CreatedCallbacks, FieldAttributes::Private)
        .Field("pools", &SpawnPoolsDict::m_Pools, FieldAttributes::Private)
        .Method("get_Item", &SpawnPoolsDict::GetItem, RH::kAccessor)
        .Method("set_Item", &SpawnPoolsDict::SetItem, RH::kAccessor)
        .Method("TryGetValue", &SpawnPoolsDict::TryGetValue)
        .Out(1)
        .Method("ContainsKey", &SpawnPoolsDict::ContainsKey)
        .Method("ContainsValue", &SpawnPoolsDict::ContainsValue)
        .Method("get_Count", &SpawnPoolsDict::GetCount, RH::kAccessor)
        .Method("get_IsReadOnly", &SpawnPoolsDict::GetIsReadOnly, RH::kAccessor)
        .Method("get_Keys", &SpawnPoolsDict::GetKeys, RH::kAccessor)
        .Method("get_Values", &SpawnPoolsDict::GetValues, RH::kAccessor)
        .Method("Register", &SpawnPoolsDict::Register, RH::kInternal)
        .Method("Unregister", &SpawnPoolsDict::Unregister, RH::kInternal)
        .Method("CreatePool", Member<SpawnPoolsDict, SpawnPool*(String*)>(&SpawnPoolsDict::CreatePool))
        .Method("CreatePool", Member<SpawnPoolsDict, SpawnPool*(String*, TE::GameObject*)>(&SpawnPoolsDict::CreatePool))
        .Method("ValidatePoolName", &SpawnPoolsDict::ValidatePoolName)
        .Method("DestroyPool", &SpawnPoolsDict::DestroyPool)
        .Method("DestroyAllPools", &SpawnPoolsDict::DestroyAllPools)
        .Method("AddCreatedCallback", &SpawnPoolsDict::AddCreatedCallback)
        .Method("RemoveCreatedCallback", &SpawnPoolsDict::RemoveCreatedCallback)
        .Method("ToString", &SpawnPoolsDict::ToString, RH::kOverride)
        .Method("Add", &SpawnPoolsDict::Add)
        .Method("Remove", &SpawnPoolsDict::Remove)
        .Method("Contains", &SpawnPoolsDict::ContainsPair)
        .Method("Clear", &SpawnPoolsDict::Clear)
        .Method("CopyTo", &SpawnPoolsDict::CopyTo);
    ClassBuilder<PoolManager>(game, "", "PoolManager", RH::kStaticClass)
        .StaticField("registry", &PoolManager::s_Registry)
        .Method("get_registry", &PoolManager::GetRegistry, RH::kAccessor);
}
} // namespace Pooling
