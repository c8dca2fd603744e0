/*
 * Keeps a dictionary from prefab name to prefab and shows it under two sets of names. Scripts get
 * working reads and mutators that raise, while the mutators that really change the map are
 * registered as internal, with an underscore before the name. SpawnPool fills it in AddPrefabPool,
 * reads it for spawns by name and empties it when it is destroyed.
 */
#include "Scripts/Kits/Pooling/PrefabLookup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pooling/PoolTexts.h"

namespace Pooling
{
namespace TE = TrelmEngine;

PrefabLookup* PrefabLookup::New()
{
    // The reads dereference m_Entries without a test, so a lookup has to come from here, where the
    // dictionary is attached.
    auto* lookup = static_cast<PrefabLookup*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&lookup->m_Entries, Tarnix::Dictionary<Tarnix::String*, TE::Transform*>::New());
    return lookup;
}

int32_t PrefabLookup::GetCount() { return m_Entries->Count(); }
bool PrefabLookup::ContainsKey(Tarnix::String* name) { return m_Entries->ContainsKey(name); }
bool PrefabLookup::TryGetValue(Tarnix::String* name, TE::Transform*& prefab) { return m_Entries->TryGetValue(name, prefab); }

Tarnix::List<Tarnix::String*>* PrefabLookup::GetKeys()
{
    auto* keys = Tarnix::List<Tarnix::String*>::New();
    // Same walk as GetValues: while the map is unchanged between the two calls, index i of one
    // list belongs to index i of the other.
    for (auto& entry : *m_Entries)
        keys->Add(entry.m_Key);
    return keys;
}

Tarnix::List<TE::Transform*>* PrefabLookup::GetValues()
{
    auto* values = Tarnix::List<TE::Transform*>::New();
    for (auto& entry : *m_Entries)
        values->Add(entry.m_Value);
    return values;
}

TE::Transform* PrefabLookup::GetItem(Tarnix::String* name)
{
    TE::Transform* prefab = nullptr;
    // SpawnByName relies on the raise, so an unknown name never reaches Spawn as a null prefab.
    // With a and b held, asking for c says: no prefab named 'c' in prefabs: a, b.
    if (!m_Entries->TryGetValue(name, prefab))
        RaiseWith(Tarnix::KeyNotFoundException::StaticClass(), "no prefab named '" + Utf8(name) + "' in " + Utf8(ToString()));
    return prefab;
}

Tarnix::String* PrefabLookup::ToString()
{
    std::string names;
    for (auto& entry : *m_Entries)
        names += (names.empty() ? "" : kNameSeparator) + Utf8(entry.m_Key);
    // An empty map gives the bare label.
    return Text("prefabs: " + names);
}

// RaiseReadOnly must leave by raising: RemovePair and ContainsPair are declared bool and have no
// return statement.
void PrefabLookup::SetItem(Tarnix::String*, TE::Transform*) { RaiseReadOnly("the prefab lookup is read-only: prefabs are set by their pool"); }
void PrefabLookup::AddPair(Tarnix::String*, TE::Transform*) { RaiseReadOnly("the prefab lookup is read-only: add a prefab pool instead"); }
bool PrefabLookup::RemovePair(Tarnix::String*) { RaiseReadOnly("the prefab lookup is read-only: prefab pools are never removed"); }
bool PrefabLookup::ContainsPair(Tarnix::String*, TE::Transform*) { RaiseReadOnly("the prefab lookup does not test pairs: use TryGetValue"); }
void PrefabLookup::Clear() { RaiseReadOnly(nullptr); }
void PrefabLookup::CopyTo(Tarnix::Object*, int32_t) { RaiseReadOnly("the prefab lookup does not copy: use Keys or Values"); }

// Uses the dictionary's Add, not its overwriting Set: AddPrefabPool counts on a held name raising
// before it touches its own list.
void PrefabLookup::Add(Tarnix::String* name, TE::Transform* prefab) { m_Entries->Add(name, prefab); }
void PrefabLookup::RemoveName(Tarnix::String* name) { m_Entries->Remove(name); }
void PrefabLookup::ClearAll() { m_Entries->Clear(); }

void RegisterPrefabLookup(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The public Add, Remove and Clear lead to the raising versions, the underscored names to the
    // working ones. Out(1) belongs to TryGetValue just before it and marks prefab, counting
    // parameters from zero.
    ClassBuilder<PrefabLookup>(game, "", "PrefabLookup")
        .Field("entries", &PrefabLookup::m_Entries, FieldAttributes::Private)
        .Method("get_Count", &PrefabLookup::GetCount, RH::kAccessor)
        .Method("ContainsKey", &PrefabLookup::ContainsKey)
        .Method("TryGetValue", &PrefabLookup::TryGetValue)
        .Out(1)
        .Method("get_Keys", &PrefabLookup::GetKeys, RH::kAccessor)
        .Method("get_Values", &PrefabLookup::GetValues, RH::kAccessor)
        .Method("get_Item", &PrefabLookup::GetItem, RH::kAccessor)
        .Method("set_Item", &PrefabLookup::SetItem, RH::kAccessor)
        .Method("get_IsReadOnly", &PrefabLookup::GetIsReadOnly, RH::kAccessor)
        .Method("ToString", &PrefabLookup::ToString, RH::kOverride)
        .Method("Add", &PrefabLookup::AddPair)
        .Method("Remove", &PrefabLookup::RemovePair)
        .Method("Contains", &PrefabLookup::ContainsPair)
        .Method("Clear", &PrefabLookup::Clear)
        .Method("CopyTo", &PrefabLookup::CopyTo)
        .Method("_Add", &PrefabLookup::Add, RH::kInternal)
        .Method("_Remove", &PrefabLookup::RemoveName, RH::kInternal)
        .Method("_Clear", &PrefabLookup::ClearAll, RH::kInternal);
}
} // namespace Pooling
