/*
 * Ties the object layer to the image and to the layers beneath it. Classes are registered first
 * and their members second; the second step also installs two sets of function pointers, through
 * which connections and the wire layer reach identities and game objects. The small functions at
 * the top are the targets of those pointers: they turn plain object pointers back into identities
 * and pass the call on to the server hub, the client world or the identity itself.
 */
#include "Scripts/Engine/Networking/Objects/NetworkObjects.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"
#include "Scripts/Engine/Networking/Objects/SyncedList.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LoopbackConnections.h"
#include "Scripts/Engine/Networking/Peers/PeerWorldHooks.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/NetObjectRefs.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// The hooks carry identities as plain objects, and this cast is unchecked: a caller must pass a
// NetworkIdentity or null, and null stays null.
NetworkIdentity* AsIdentity(Tarnix::Object* object)
{
    return static_cast<NetworkIdentity*>(object);
}

void RevealTo(Tarnix::Object* identity, PeerConnection* connection)
{
    ServerHub::RevealTo(AsIdentity(identity), connection);
}

void ConcealFrom(Tarnix::Object* identity, PeerConnection* connection)
{
    ServerHub::ConcealFrom(AsIdentity(identity), connection);
}

void DropWatcher(Tarnix::Object* identity, PeerConnection* connection)
{
    AsIdentity(identity)->DropWatcher(connection);
}

// Null is allowed and gives None, whereas DropWatcher above needs a real identity.
NetObjectId IdOfObject(Tarnix::Object* identity)
{
    return identity != nullptr ? AsIdentity(identity)->objectId : NetObjectId::None;
}

// Does nothing when there is no hub or when the id is not registered, so authority can be given
// back late, after the object or the server has gone.
void ReleaseAuthority(NetObjectId id)
{
    ServerHub* hub = ServerHub::Existing();
    NetworkIdentity* identity = nullptr;
    if (hub != nullptr && hub->objects->TryGetIdentity(id, identity))
        identity->ClearAuthorityOwner();
}

void CompareScriptChannels(ScriptChannelsMessage* channels, int32_t channelCount)
{
    ScriptChannelTable::CompareWithServer(channels->entries, channelCount);
}

// A destroyed object or identity gives null just like a missing one, so one null check is enough
// for the caller. IdOf and GameObjectOf have no such check and need a non-null identity.
NetworkIdentity* IdentityOf(GameObject* object)
{
    if (!Alive(object))
        return nullptr;
    NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
    return Alive(identity) ? identity : nullptr;
}

NetObjectId IdOf(NetworkIdentity* identity)
{
    return identity->objectId;
}

GameObject* GameObjectOf(NetworkIdentity* identity)
{
    return identity->GetGameObject();
}

bool ServerActive()
{
    return ServerHub::IsActive();
}

GameObject* ServerObject(NetObjectId id)
{
    return ServerHub::ObjectForId(id);
}

// Asks the client world's own registry, while ServerObject asks the hub, so the same id is looked
// up separately for each side.
GameObject* ClientObject(NetObjectId id)
{
    return ClientWorld::ObjectRegistry()->ObjectFor(id);
}
} // namespace

void RegisterNetworkObjectClasses(Tarnix::Image* image)
{
    using namespace Tarnix;
    const char* const ns = WireObjects::kNamespace;
    // NetworkScript is only created here; RegisterNetworkScript later extends this class with its
    // members, so this function has to run first.
    ClassBuilder<NetworkScript>(image, ns, "NetworkScript");
    ClassBuilder<NetworkIdentity>(image, ns, "NetworkIdentity");
    ClassBuilder<NetObjectRegistry>(image, ns, "NetObjectRegistry");
    RegisterClientWorldClasses(image);
    RegisterLocalClientPeerClasses(image);
    RegisterLoopbackConnectionClasses(image);
    RegisterScriptChannelTableClass(image);
    RegisterSyncedListClasses(image);
}

void RegisterNetworkObjects(Tarnix::Image* image)
{
    RegisterNetworkScript(image);
    RegisterNetworkIdentity(image);
    RegisterNetObjectRegistry(image);
    RegisterClientWorld(image);
    RegisterLocalClientPeer(image);
    RegisterLoopbackConnections(image);
    RegisterScriptChannelTable(image);
    RegisterSyncedLists(image);
    // Works on a copy of the current hooks, so hooks not named below keep their values, and
    // nothing changes until Install.
    PeerWorldHooks::Hooks hooks = PeerWorldHooks::Get();
    hooks.revealTo = &RevealTo;
    hooks.concealFrom = &ConcealFrom;
    hooks.dropWatcher = &DropWatcher;
    hooks.objectIdOf = &IdOfObject;
    hooks.releaseAuthority = &ReleaseAuthority;
    hooks.connectionLost = &ClientWorld::OnConnectionLost;
    hooks.clearLocalPlayerSlots = &ClientWorld::ClearLocalPlayerSlots;
    hooks.installObjectHandlers = &ClientWorld::InstallObjectHandlers;
    hooks.resetClientWorld = &ClientWorld::ResetClientWorld;
    hooks.compareScriptChannels = &CompareScriptChannels;
    PeerWorldHooks::Install(hooks);
    // The lookups are matched by position. ServerObject and ClientObject have the same signature,
    // so swapping them would compile and quietly answer for the wrong side.
    NetObjectRefs::Install(NetObjectRefs::Lookups{&IdentityOf, &IdOf, &GameObjectOf, &ServerActive, &ServerObject, &ClientObject});
}
} // namespace Networking
} // namespace TrelmEngine
