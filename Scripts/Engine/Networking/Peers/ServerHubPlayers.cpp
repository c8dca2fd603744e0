// ServerHub: players of connections and the host's own client.
#include "Scripts/Engine/Networking/Peers/ServerHub.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LoopbackConnections.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
// Binds player objects to connections and runs the host's own client inside the server. The add
// and replace calls meet in AddOrReplacePlayer, which checks object and number, fills the
// connection's player slot, and ends in SetUpLocalPlayer for the host's loopback connection or in
// FinishPlayer for another one. The local path opens once AddLocalClient has stored the loopback
// connection. BecomeHost turns a running client into a host and hands its known objects to the
// server under their old ids. The number check below refuses values outside the range and lets
// high ones pass with a warning.
bool ServerHub::CheckPlayerNumber(PeerConnection* /*connection*/, int16_t number)
{
    if (number < 0)
    {
        NetLog::Error(ServerHubTexts::kNegativePlayer + std::to_string(number));
        return false;
    }
    // The hub tests pin the limits: 33 is refused here, 32 and 17 pass with the warning further
    // down, and 16 passes quietly.
    if (number > kHighestPlayerNumber)
    {
        if (LogFilter::ShowsErrors())
            Debug::Log(Tarnix::String::New((ServerHubTexts::kPlayerTooHigh + std::to_string(number) + ServerHubTexts::kPlayerLimit + std::to_string(kHighestPlayerNumber)).c_str()));
        return false;
    }
    if (number > kQuietPlayerNumbers)
        NetLog::Warning(ServerHubTexts::kHighPlayer + std::to_string(number));
    return true;
}

bool ServerHub::AddPlayerFor(PeerConnection* connection, GameObject* player, int16_t number)
{
    return AddOrReplacePlayer(connection, player, number, false);
}

// The hash goes onto the identity before the add, because FinishPlayer publishes the object
// without passing a hash. A null or destroyed player skips the assignment and is refused later, in
// AddOrReplacePlayer.
bool ServerHub::AddPlayerFor(PeerConnection* connection, GameObject* player, int16_t number, AssetHash128 hash)
{
    NetworkIdentity* identity = TrelmEngine::Object::op_Implicit(player) ? player->GetComponent<NetworkIdentity>() : nullptr;
    if (TrelmEngine::Object::op_Implicit(identity))
        identity->AssignPrefabHash(hash);
    return AddOrReplacePlayer(connection, player, number, false);
}

// Takes the slot whether it is free or held by a live player, and leaves the connection's
// readiness as it is; an add refuses a live player and marks the connection ready.
bool ServerHub::ReplacePlayerFor(PeerConnection* connection, GameObject* player, int16_t number)
{
    return AddOrReplacePlayer(connection, player, number, true);
}

bool ServerHub::ReplacePlayerFor(PeerConnection* connection, GameObject* player, int16_t number, AssetHash128 hash)
{
    NetworkIdentity* identity = TrelmEngine::Object::op_Implicit(player) ? player->GetComponent<NetworkIdentity>() : nullptr;
    if (TrelmEngine::Object::op_Implicit(identity))
        identity->AssignPrefabHash(hash);
    return AddOrReplacePlayer(connection, player, number, true);
}

// The checks that can refuse come before the slot is written, so a false result leaves the
// connection's slots as they were.
bool ServerHub::AddOrReplacePlayer(PeerConnection* connection, GameObject* player, int16_t number, bool replace)
{
    NetworkIdentity* identity = nullptr;
    if (!IdentityOf(player, identity))
    {
        if (!replace && LogFilter::ShowsErrors())
            Debug::Log(Tarnix::String::New((ServerHubTexts::kPlayerWithoutIdentity + ObjectTexts::Of(player)).c_str()));
        return false;
    }
    // Happens before the number and slot checks, so a refused add has reset the identity too. A
    // replacement keeps its state: if it already has an object id, FinishPlayer does not publish
    // it again.
    if (!replace)
        identity->ClearNetworkState();
    if (!CheckPlayerNumber(connection, number))
        return false;
    PlayerSlot previous = PlayerSlot::Empty();
    if (connection->TryGetPlayerSlot(number, previous))
    {
        if (replace)
        {
            // The old player stays in the scene; it is only no longer this connection's.
            if (auto* old = static_cast<NetworkIdentity*>(previous.identity); TrelmEngine::Object::op_Implicit(old))
            {
                old->ClearOwnPlayer();
                old->ClearAuthorityOwner();
            }
        }
        else if (TrelmEngine::Object::op_Implicit(previous.gameObject))
        {
            // A slot whose game object was destroyed does not get here; it counts as free and is
            // overwritten below.
            if (LogFilter::ShowsErrors())
                Debug::Log(Tarnix::String::New((ServerHubTexts::kPlayerTaken + std::to_string(number)).c_str()));
            return false;
        }
    }
    connection->PutPlayerSlot(PlayerSlot{number, identity, player});
    // The number must be on the identity before FinishPlayer, which copies it from there into the
    // grant message.
    identity->SetPlayerLink(connection, number);
    // Comes before the player is published, so a newly ready client gets the batch of existing
    // objects first and then its own player: kinds 12, 3, 3, 3, 12 for three objects, followed by
    // 3 and 4 for the player.
    if (!replace)
        MarkReadyFor(connection);
    // True means the connection was the host's own and the player is complete; the messages below
    // are for other connections.
    if (SetUpLocalPlayer(connection, identity, number))
        return true;
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ServerHubTexts::kAddedPlayer + std::to_string(identity->objectId.m_Value) + ObjectTexts::kHash + Tarnix::Utf8Of(identity->prefabHash.ToString()));
    FinishPlayer(connection, identity, player);
    if (identity->ownerAuthority && TrelmEngine::Object::op_Implicit(identity))
        identity->SetAuthorityOwner(connection);
    return true;
}

// Returns false, with nothing changed, unless the connection is the hub's loopback. The host's
// client shares the process, so it is given the slot directly instead of a grant message, and it
// gets authority without a look at ownerAuthority.
bool ServerHub::SetUpLocalPlayer(PeerConnection* connection, NetworkIdentity* identity, int16_t number)
{
    ServerHub* hub = Instance();
    if (connection == nullptr || connection != hub->loopback)
        return false;
    // An object that already has an id was started before and keeps that id.
    if (identity->objectId.IsNone())
        identity->StartOnServer(true);
    identity->RefreshWatchers(true);
    SendCreation(identity, nullptr);
    // The cast holds because the connection equals hub->loopback, which AddLocalClient fills with
    // a LoopbackToClient.
    static_cast<LoopbackToClient*>(connection)->localClient->AddLocalPlayerSlot(PlayerSlot{number, identity, identity->GetGameObject()});
    identity->SetAuthorityOwner(connection);
    identity->ApplyAuthority(true);
    identity->BecomeOwnPlayer(number);
    return true;
}

void ServerHub::FinishPlayer(PeerConnection* connection, NetworkIdentity* identity, GameObject* player)
{
    // An object already published is not published again; its connection still learns it is
    // its player.
    if (identity->objectId.IsNone())
        Publish(player);
    // Filled after the publish, since a new object has no id until then. The same order lets the
    // client hear of the object before it is told that the object is its player.
    LocalPlayerMessage* body = WireObjects::NewOf<LocalPlayerMessage>();
    body->objectId = identity->objectId;
    body->playerNumber = identity->playerNumber;
    connection->Transmit(NetMessageKind::LocalPlayerGrant, body);
}

// Returns the connection id of the local client, which is 0, or -1 when one is already present.
int32_t ServerHub::AddLocalClient(LocalClientPeer* client)
{
    ServerHub* hub = Instance();
    if (hub->loopbackList->Count() != 0)
    {
        Debug::LogError(Tarnix::String::New(ServerHubTexts::kSecondLocalClient));
        return -1;
    }
    PeerConnection* loopbackConnection = LoopbackToClient::New(client);
    Tarnix::Collector::Store(&hub->loopback, loopbackConnection);
    // The id is set before the connection is placed; RemoveLocalClient later empties slot 0 to
    // match.
    loopbackConnection->transportConnectionId = 0;
    hub->server->PlaceConnection(loopbackConnection);
    hub->loopbackList->Add(loopbackConnection);
    hub->hasLocalClient = true;
    // Raised last, so a link-up handler finds the connection, the list and the flag already in
    // place.
    loopbackConnection->RaiseKind(NetMessageKind::LinkUp);
    return 0;
}

// The argument serves to find the list entry by its transport id; the connection that gets closed
// is the one held in hub->loopback.
void ServerHub::RemoveLocalClient(PeerConnection* connection)
{
    ServerHub* hub = Instance();
    Tarnix::List<PeerConnection*>* locals = hub->loopbackList;
    for (int32_t i = 0; i < locals->Count(); ++i)
        if ((*locals)[i]->transportConnectionId == connection->transportConnectionId)
        {
            locals->RemoveAt(i);
            break;
        }
    if (PeerConnection* local = hub->loopback)
    {
        local->Close();
        local->Dispose();
        Tarnix::Collector::Store(&hub->loopback, static_cast<PeerConnection*>(nullptr));
    }
    hub->hasLocalClient = false;
    // Reset so that ActivateForLocalClient does its walk again for the next local client.
    hub->localObjectsStarted = false;
    hub->server->ClearConnectionSlot(0);
}

// Starts the server's existing objects on the client side as well, once per local client. Later
// calls return at the flag, which is set before the walk so that a nested call returns too.
void ServerHub::ActivateForLocalClient()
{
    ServerHub* hub = Instance();
    if (hub->localObjectsStarted)
        return;
    hub->localObjectsStarted = true;
    NetObjectRegistry::Objects* map = hub->objects->objects;
    // The walk uses a copy of the values, so objects added or removed while others start do not
    // disturb the iteration.
    auto* walk = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(map->Count()));
    int32_t index = 0;
    for (NetObjectRegistry::Objects::Entry& entry : *map)
        walk->Data()[index++] = entry.m_Value;
    for (NetworkIdentity* identity : *walk)
    {
        if (!TrelmEngine::Object::op_Implicit(identity) || identity->runsOnClient)
            continue;
        if (LogFilter::ShowsVerbose())
            TRELM_NETLOG_VERBOSE(ServerHubTexts::kLocalStart + std::to_string(identity->objectId.m_Value) + " " + ObjectTexts::Of(identity->GetGameObject()));
        // Stored before the start, so client code that runs during StartOnClient can already look
        // the object up by its id.
        ClientWorld::StoreSpawnedObject(identity->objectId, identity->GetGameObject());
        identity->StartOnClient();
    }
}
// Gives the new local client, or null when a server is active, no client runs, or the port cannot
// be opened. These exits come before the client's objects are taken over and before the old client
// is removed.
LocalClientPeer* ServerHub::BecomeHost(ClientPeer* oldClient, int32_t port, Match::JoinedMatch* room, int32_t oldConnectionId, Tarnix::ArrayOf<PeerRecordMessage*>* peers)
{
    if (s_IsActive)
    {
        NetLog::Error(ServerHubTexts::kHostWhileActive);
        return nullptr;
    }
    if (!ClientPeer::IsRunning())
    {
        NetLog::Error(ServerHubTexts::kHostWithoutClient);
        return nullptr;
    }
    ServerHub* hub = Instance();
    ApplyTopology(hub->server->topology);
    if (room == nullptr)
    {
        if (LogFilter::ShowsVerbose())
            TRELM_NETLOG_VERBOSE(ServerHubTexts::kHostOnPort + std::to_string(port));
        if (!OpenPort(port))
        {
            NetLog::Error(ServerHubTexts::kHostListenFailed + std::to_string(port));
            return nullptr;
        }
    }
    else
        OpenForRoom(room, port);
    // The objects this client knows become the server's under the ids they have.
    NetObjectRegistry::Objects* known = ClientWorld::ObjectRegistry()->objects;
    // Copied for the same reason as in ActivateForLocalClient: starting an object may change the
    // map being read.
    auto* walk = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(known->Count()));
    int32_t index = 0;
    for (NetObjectRegistry::Objects::Entry& entry : *known)
        walk->Data()[index++] = entry.m_Value;
    for (NetworkIdentity* identity : *walk)
    {
        if (!Alive(identity) || !Alive(identity->GetGameObject()))
            continue;
        // Reserved and stored before the start, because the object goes on under the number it had
        // on the client rather than a new one.
        NetworkIdentity::ReserveObjectId(identity->objectId.m_Value);
        hub->objects->StoreObject(identity->objectId, identity->GetGameObject(), false, false);
        identity->StartOnServer(true);
    }
    InstallHandlers();
    // A client that was not listed is logged, and the takeover still goes on.
    if (!ClientPeer::Instances()->Remove(oldClient))
        NetLog::Error(ServerHubTexts::kOldClientNotListed);
    // The new client comes up after the objects and handlers are in place. It is declared ready
    // and given its reconnect data before it asks for player 0.
    LocalClientPeer* client = ClientWorld::RestartLocalClient();
    ClientWorld::DeclareReady(client->peerConnection);
    ClientWorld::SetReconnectTarget(oldConnectionId, peers);
    ClientWorld::RequestPlayer(0);
    return client;
}
} // namespace Networking
} // namespace TrelmEngine
