/*
 * Keeps the identities of one side by object id, and holds the static prefab and handler maps that
 * are keyed by prefab hash. An entry may be null or point to a destroyed object, so the object and
 * prefab look-ups test what they find with Alive and hand back null instead of a dead pointer. The
 * registering methods check their input first, and on a failed check they log an error and store
 * nothing. DisposeAll joins the two halves: each live object is offered to the unspawn handler of
 * its prefab hash before the registry deals with it itself. The static maps are made on first use,
 * so the code here reaches them through their getters.
 */
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Turns both a missing and a destroyed component into plain null, so callers can compare with
// nullptr. The object itself is not tested and must not be null.
NetworkIdentity* IdentityOf(GameObject* object)
{
    NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
    return Alive(identity) ? identity : nullptr;
}

std::string HashText(const AssetHash128& hash)
{
    return Tarnix::Utf8Of(hash.ToString());
}

std::string NameOf(GameObject* object)
{
    return Tarnix::Utf8Of(object->GetName());
}

// Names the last delegate of the invocation list for the debug log: with two delegates combined,
// index 2 - 1 = 1 picks the second. Callers have already refused a null handler. A delegate
// without a method gives an empty name.
const char* MethodNameOf(Tarnix::MulticastDelegate* handler)
{
    const Tarnix::Delegate* last = handler->GetInvocation(handler->GetInvocationCount() - 1);
    return last != nullptr && last->GetMethod() != nullptr ? last->GetMethod()->GetName() : "";
}
} // namespace

// The instance methods use the map without a null test, so this has to run before any of them; New
// takes care of that.
void NetObjectRegistry::Ctor()
{
    Tarnix::Collector::Store(&objects, NetLog::Made(Objects::New()));
}

NetObjectRegistry* NetObjectRegistry::New()
{
    NetObjectRegistry* registry = WireObjects::NewOf<NetObjectRegistry>();
    registry->Ctor();
    return registry;
}

void NetObjectRegistry::StoreObject(NetObjectId id, GameObject* object, bool clientMark, bool serverMark)
{
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kStoreObject + std::to_string(id.m_Value) + ObjectTexts::kAs + ObjectTexts::Of(object));
    // An object that is not alive overwrites whatever the id held, even a live identity, with an
    // empty entry. The role flags are not touched in that case.
    if (!Alive(object))
    {
        objects->Set(id, nullptr);
        return;
    }
    NetworkIdentity* identity = nullptr;
    // An absent id, an empty entry and a destroyed identity all lead into this branch. When a live
    // identity is found, the object passed in is ignored and the marks below go to the identity
    // already entered.
    if (!objects->TryGetValue(id, identity) || !Alive(identity))
    {
        // An object without an identity has nothing to enter: its entry stays empty.
        identity = IdentityOf(object);
        objects->Set(id, identity);
        if (identity == nullptr)
            return;
    }
    // An identity stored once with (true, false) and again with (false, true) ends with both flags
    // set, as a host needs; a call with (false, false) changes nothing.
    identity->runsOnClient = identity->runsOnClient || clientMark;
    identity->startedOnServer = identity->startedOnServer || serverMark;
}

GameObject* NetObjectRegistry::ObjectFor(NetObjectId id)
{
    NetworkIdentity* identity = nullptr;
    return TryGetIdentity(id, identity) ? identity->GetGameObject() : nullptr;
}

// A stale entry is reported as not found but stays in the map, so the id still counts as present
// until it is removed or the map is cleared.
bool NetObjectRegistry::TryGetIdentity(NetObjectId id, NetworkIdentity*& identity)
{
    if (objects->TryGetValue(id, identity) && Alive(identity))
        return true;
    // The look-up may have written a destroyed identity into the caller's variable; it is wiped so
    // that a false result comes with null.
    identity = nullptr;
    return false;
}

// The result tells whether the id was present, not whether something was destroyed: an empty or
// stale entry is removed too and gives true.
bool NetObjectRegistry::RemoveLocalObjectAndDestroy(NetObjectId id)
{
    NetworkIdentity* identity = nullptr;
    if (!objects->TryGetValue(id, identity))
        return false;
    if (Alive(identity))
        TrelmEngine::Object::Destroy(identity->GetGameObject());
    return objects->Remove(id);
}

void NetObjectRegistry::DisposeAll()
{
    // Handlers and destruction may reach back into the map: walk a copy.
    auto* live = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(objects->Count()));
    // The array was sized by the entry count, so the index ends exactly at its length.
    int32_t index = 0;
    for (Objects::Entry& entry : *objects)
        live->Data()[index++] = entry.m_Value;
    for (NetworkIdentity* identity : *live)
    {
        // The copy holds bare pointers, so an identity destroyed by a handler earlier in this walk
        // is caught here.
        if (!Alive(identity))
            continue;
        GameObject* object = identity->GetGameObject();
        // The offer is part of the condition and runs the handler. If it returns true, the object
        // is the handler's business and is neither destroyed nor deactivated here. A dead object
        // never gets as far as a handler.
        if (!Alive(object) || OfferToUnspawnHandler(identity->prefabHash, object))
            continue;
        // A zero scene id means the object was not placed in a scene, so nothing is lost by
        // destroying it. Scene objects are kept, only switched off.
        if (identity->sceneObjectId.IsZero())
        {
            TrelmEngine::Object::Destroy(object);
            continue;
        }
        // This only requests the reset; the identity's network fields keep their values until
        // ClearNetworkState runs.
        identity->RequestReset();
        object->SetActive(false);
    }
    // Cleared after the walk, so that handlers still find the ids in the map while they run.
    objects->Clear();
}

// Empty and stale entries are listed as well, marked as missing, so the dump shows ids whose
// object is gone.
void NetObjectRegistry::DumpAllClientObjects()
{
    for (Objects::Entry& entry : *objects)
    {
        std::string line = ObjectTexts::kDumpEntry + std::to_string(entry.m_Key.m_Value);
        if (Alive(entry.m_Value))
            line += " " + ObjectTexts::Of(entry.m_Value->GetGameObject()) + ObjectTexts::kHash + HashText(entry.m_Value->prefabHash);
        else
            line += ObjectTexts::kDumpMissing;
        Debug::Log(Tarnix::String::New(line.c_str()));
    }
}

// The registrations are static, so resetting one side's registry also takes the prefabs and
// handlers away from the other side.
void NetObjectRegistry::ResetRegistry()
{
    objects->Clear();
    ClearRegistrations();
}

// The three getters work alike: the map is made on the first call and returned from then on.
// ClearRegistrations empties the maps and does not replace them. The null test has no lock, which
// relies on main-thread use.
NetObjectRegistry::Prefabs* NetObjectRegistry::GetPrefabs()
{
    if (s_Prefabs == nullptr)
        Tarnix::Collector::Store(&s_Prefabs, NetLog::Made(Prefabs::New()));
    return s_Prefabs;
}

NetObjectRegistry::SpawnHandlers* NetObjectRegistry::GetSpawnHandlers()
{
    if (s_SpawnHandlers == nullptr)
        Tarnix::Collector::Store(&s_SpawnHandlers, NetLog::Made(SpawnHandlers::New()));
    return s_SpawnHandlers;
}

NetObjectRegistry::UnspawnHandlers* NetObjectRegistry::GetUnspawnHandlers()
{
    if (s_UnspawnHandlers == nullptr)
        Tarnix::Collector::Store(&s_UnspawnHandlers, NetLog::Made(UnspawnHandlers::New()));
    return s_UnspawnHandlers;
}

void NetObjectRegistry::RegisterPrefabByIdentity(GameObject* prefab)
{
    NetworkIdentity* identity = IdentityOf(prefab);
    if (identity == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoIdentityOnPrefab + NameOf(prefab) + ObjectTexts::kNoIdentityOnPrefabEnd);
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ObjectTexts::kRegisteredPrefab + NameOf(prefab) + ObjectTexts::kHash + HashText(identity->prefabHash));
    // Entered before the children are checked, so the warning below does not undo the
    // registration.
    GetPrefabs()->Set(identity->prefabHash, prefab);
    // Only the root may carry an identity; identities under inactive children are not counted.
    Tarnix::ArrayOf<NetworkIdentity*>* all = prefab->GetComponentsInChildren<NetworkIdentity>(false);
    // The result includes the root's own identity, so a length of 1 is the normal case and 2 means
    // one further identity on an active child.
    if (all != nullptr && all->GetLength() > 1)
        NetLog::Warning(ObjectTexts::kSecondIdentity + NameOf(prefab) + ObjectTexts::kSecondIdentityEnd);
}

void NetObjectRegistry::RegisterPrefabWithHash(GameObject* prefab, AssetHash128 hash)
{
    NetworkIdentity* identity = IdentityOf(prefab);
    if (identity == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoIdentityOnPrefab + NameOf(prefab) + ObjectTexts::kNoIdentityOnPrefabEnd);
        return;
    }
    // An identity that already has a different hash keeps it and logs a warning. That is why the
    // code below reads identity->prefabHash and not the parameter: a prefab holding A that is
    // registered with B is stored under A.
    identity->AssignPrefabHash(hash);
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ObjectTexts::kRegisteredPrefab + NameOf(prefab) + ObjectTexts::kHash + HashText(identity->prefabHash));
    GetPrefabs()->Set(identity->prefabHash, prefab);
}

void NetObjectRegistry::RegisterPrefabHandlers(GameObject* prefab, SpawnHandler* spawn, UnspawnHandler* unspawn)
{
    NetworkIdentity* identity = IdentityOf(prefab);
    if (identity == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoIdentityOnPrefab + NameOf(prefab) + ObjectTexts::kNoIdentityOnPrefabEnd);
        return;
    }
    if (spawn == nullptr || unspawn == nullptr)
    {
        NetLog::Error(ObjectTexts::kMissingHandler + HashText(identity->prefabHash));
        return;
    }
    // Without an assigned hash there is no key that belongs to this prefab alone, so the handlers
    // are refused.
    if (!identity->prefabHash.IsAssigned())
    {
        NetLog::Error(ObjectTexts::kZeroPrefabHash + NameOf(prefab) + ObjectTexts::kZeroPrefabHashEnd);
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ObjectTexts::kRegisteredHandlers + HashText(identity->prefabHash) + ObjectTexts::kHandlerSpawn + MethodNameOf(spawn) + ObjectTexts::kHandlerUnspawn +
                      MethodNameOf(unspawn));
    // Both maps are written under the same key, after all checks, so a refused call never leaves
    // half a pair behind.
    GetSpawnHandlers()->Set(identity->prefabHash, spawn);
    GetUnspawnHandlers()->Set(identity->prefabHash, unspawn);
}

void NetObjectRegistry::DropPrefabHandlers(GameObject* prefab)
{
    NetworkIdentity* identity = IdentityOf(prefab);
    if (identity == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoIdentityOnPrefab + NameOf(prefab) + ObjectTexts::kNoIdentityOnPrefabEnd);
        return;
    }
    DropSpawnHandlers(identity->prefabHash);
}

// Needs no prefab, only the hash, so objects can be spawned for a hash that has no entry in the
// prefab map.
void NetObjectRegistry::RegisterSpawnHandlers(AssetHash128 hash, SpawnHandler* spawn, UnspawnHandler* unspawn)
{
    if (spawn == nullptr || unspawn == nullptr)
    {
        NetLog::Error(ObjectTexts::kMissingHandler + HashText(hash));
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ObjectTexts::kRegisteredHandlers + HashText(hash) + ObjectTexts::kHandlerSpawn + MethodNameOf(spawn) + ObjectTexts::kHandlerUnspawn + MethodNameOf(unspawn));
    GetSpawnHandlers()->Set(hash, spawn);
    GetUnspawnHandlers()->Set(hash, unspawn);
}

// The results of the removals are ignored: dropping a hash without handlers is no error.
void NetObjectRegistry::DropSpawnHandlers(AssetHash128 hash)
{
    GetSpawnHandlers()->Remove(hash);
    GetUnspawnHandlers()->Remove(hash);
}

bool NetObjectRegistry::TryGetPrefab(AssetHash128 hash, GameObject*& prefab)
{
    // Set before the first return, so the caller's variable is null on that path too.
    prefab = nullptr;
    if (!hash.IsAssigned())
        return false;
    if (GetPrefabs()->TryGetValue(hash, prefab) && Alive(prefab))
        return true;
    // A destroyed prefab may have been written by the look-up; the caller must not see it. Its
    // entry remains.
    prefab = nullptr;
    return false;
}

// There is no Alive test here, since handlers are delegates and not engine objects.
bool NetObjectRegistry::TryGetSpawnHandler(AssetHash128 hash, SpawnHandler*& handler)
{
    if (GetSpawnHandlers()->TryGetValue(hash, handler))
        return true;
    handler = nullptr;
    return false;
}

// True means that the handler has run and the object now belongs to it; on false the caller must
// dispose of the object itself.
bool NetObjectRegistry::OfferToUnspawnHandler(AssetHash128 hash, GameObject* object)
{
    UnspawnHandler* handler = nullptr;
    if (!GetUnspawnHandlers()->TryGetValue(hash, handler) || handler == nullptr)
        return false;
    handler->Invoke(object);
    return true;
}

void NetObjectRegistry::ClearRegistrations()
{
    GetPrefabs()->Clear();
    GetSpawnHandlers()->Clear();
    GetUnspawnHandlers()->Clear();
}

// The strings are the names entered for the class and need not match the C++ ones: s_Prefabs goes
// in as prefabs. New, the TryGet methods and the map getters are not entered, so they serve C++
// callers only.
void RegisterNetObjectRegistry(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetObjectRegistry R;
    ClassBuilder<R>::Extend(R::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("objects", &R::objects, FieldAttributes::Private)
        .StaticField("prefabs", &R::s_Prefabs, kPrivateStatic)
        .StaticField("spawnHandlers", &R::s_SpawnHandlers, kPrivateStatic)
        .StaticField("unspawnHandlers", &R::s_UnspawnHandlers, kPrivateStatic)
        .Constructor<&R::Ctor>()
        .Method("StoreObject", &R::StoreObject)
        .Method("ObjectFor", &R::ObjectFor)
        .Method("ForgetObject", &R::ForgetObject)
        .Method("RemoveLocalObjectAndDestroy", &R::RemoveLocalObjectAndDestroy)
        .Method("ClearLocalObjects", &R::ClearLocalObjects)
        .Method("DisposeAll", &R::DisposeAll)
        .Method("DumpAllClientObjects", &R::DumpAllClientObjects)
        .Method("ResetRegistry", &R::ResetRegistry)
        .Method("RegisterPrefabByIdentity", &R::RegisterPrefabByIdentity)
        .Method("RegisterPrefabWithHash", &R::RegisterPrefabWithHash)
        .Method("RegisterPrefabHandlers", &R::RegisterPrefabHandlers)
        .Method("DropPrefabHandlers", &R::DropPrefabHandlers)
        .Method("RegisterSpawnHandlers", &R::RegisterSpawnHandlers)
        .Method("DropSpawnHandlers", &R::DropSpawnHandlers)
        .Method("OfferToUnspawnHandler", &R::OfferToUnspawnHandler)
        .Method("ClearRegistrations", &R::ClearRegistrations);
}
} // namespace Networking
} // namespace TrelmEngine
