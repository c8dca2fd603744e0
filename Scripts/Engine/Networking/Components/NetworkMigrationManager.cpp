/*
 * Moves a running game to a new host when the old one drops out, using a roster of peers that the
 * server sends to its clients while the match is healthy. Roster and ownership messages keep
 * `peers` current. On host loss, the client path parks the listed objects as pending players, and
 * the panel then leads the user through picking a host. The chosen peer takes over the server
 * through `BecomeNewHost`, while the others redial it and reclaim their parked objects by old
 * connection id, object id and player number. `oldServerConnectionId` ties these phases together,
 * and `Reset` clears it once a phase ends, so code that still needs the old id must read it first.
 */
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"
#include "Scripts/Engine/Networking/Components/ComponentTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Builds the handler by looking the method up by name and a parameter count of 1. The string must
// therefore match a name registered in `RegisterNetworkMigrationManager`, so renaming a handler
// means changing both places.
NetMessageHandler* Bound(NetworkMigrationManager* migration, const char* method)
{
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), migration, NetworkMigrationManager::StaticClass()->FindOwnMethod(method, 1)));
}

// Both host-loss entry points and both panels ask this before doing anything else of substance, so
// the platform is refused in the same way throughout.
bool OnUnsupportedPlatform()
{
    return Application::GetPlatform() == NetworkMigrationManager::kUnsupportedPlatform;
}

// A null on either side counts as a mismatch, even when both are null. `ReclaimAllowed` depends on
// this: a roster record with no address cannot match a connection with no address.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    return a != nullptr && b != nullptr && a->EqualsUtf16(b->GetChars(), b->GetLength());
}

std::string Id(NetObjectId id)
{
    return std::to_string(id.m_Value);
}

// The entries of the array of player entries, or none.
int32_t CountOf(Tarnix::ArrayOf<PeerPlayerEntry>* players)
{
    return players != nullptr ? players->GetLength() : 0;
}
} // namespace

// Sets the defaults a fresh component starts with. An `oldServerConnectionId` of -1 means that no
// roster has told this peer its own id yet. The message object and the pending table are created
// here because later methods use them without a null check.
void NetworkMigrationManager::Ctor()
{
    hostMigration = true;
    showGUI = true;
    offsetX = 10;
    offsetY = 300;
    oldServerConnectionId = -1;
    Tarnix::Collector::Store(&newHostInfo, WireObjects::NewOf<PeerRecordMessage>());
    Tarnix::Collector::Store(&peerListMessage, WireObjects::NewOf<PeerRosterMessage>());
    Tarnix::Collector::Store(&pendingPlayers, NetLog::Made(PendingPlayers::New()));
}

// --- the network manager's calls -------------------------------------------------------------

void NetworkMigrationManager::AttachClient(ClientPeer* newClient, Match::JoinedMatch* room)
{
    // Handlers are added only if absent, so attaching again does not replace ones already on the
    // client. The static authority callback is different: it is overwritten, so the last manager
    // to attach is the one that gets ownership changes.
    TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationAttached);
    Tarnix::Collector::Store(&client, newClient);
    Tarnix::Collector::Store(&matchInfo, room);
    newClient->AddHandlerIfAbsent(NetMessageKind::PeerRoster, Bound(this, "OnPeerListMessage"));
    newClient->AddHandlerIfAbsent(NetMessageKind::PeerPlayerOwner, Bound(this, "OnPeerAuthorityMessage"));
    Tarnix::Collector::Store(&NetworkIdentity::s_AuthorityChanged,
                             static_cast<AuthorityChangedHandler*>(Tarnix::Delegate::Create(
                                 AuthorityChangedHandler::StaticClass(), this, StaticClass()->FindOwnMethod("SendAuthorityChange", 3))));
}

// Builds one record per live connection, holding its address, port and owned objects, then sends
// the whole roster to each of those connections. Clients rely on the latest copy once the host is
// gone, so it has to be sent again whenever players or connections change.
void NetworkMigrationManager::BroadcastPeerList()
{
    if (!hostMigration)
        return;
    Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
    Tarnix::List<PeerRecordMessage*>* records = NetLog::Made(Tarnix::List<PeerRecordMessage*>::New());
    for (int32_t i = 0; i < connections->Count(); ++i)
    {
        // Empty slots in the connection list are skipped, so a record's index in the roster need
        // not equal the connection's index in the list.
        PeerConnection* connection = (*connections)[i];
        if (connection == nullptr)
            continue;
        PeerRecordMessage* record = WireObjects::NewOf<PeerRecordMessage>();
        record->peerConnectionId = connection->transportConnectionId;
        // The first non-null connection becomes the host's record, which relies on the host's own
        // connection coming first in the list. Its address is a marker and its port is the
        // listening port, so the transport is not queried for it.
        if (records->Count() == 0)
        {
            record->peerPort = ServerHub::GetListenPort();
            record->isHostPeer = true;
            Tarnix::Collector::Store(&record->peerAddress, Tarnix::String::New(ComponentTexts::kHostMarker));
        }
        else
        {
            Tarnix::String* address = nullptr;
            int32_t port = 0;
            NetworkId network{};
            NodeId node{};
            uint8_t error = 0;
            // For remote peers the transport fills in the address and port. `ReclaimAllowed` later
            // compares this recorded address with that of a returning connection.
            TransportLayerSlot::Get()->GetConnectionInfo(ServerHub::GetHostId(), connection->transportConnectionId, address, port, network, node, error);
            Tarnix::Collector::Store(&record->peerAddress, address);
            record->peerPort = port;
        }
        // Owned objects are gathered in two passes: first the player slots, with their player
        // numbers, then the other objects the connection has authority over.
        Tarnix::List<PeerPlayerEntry>* owned = NetLog::Made(Tarnix::List<PeerPlayerEntry>::New());
        for (const PlayerSlot& slot : *connection->playerSlots)
            if (auto* identity = static_cast<NetworkIdentity*>(slot.identity); Object::op_Implicit(identity))
                owned->Add(PeerPlayerEntry{identity->objectId, slot.playerNumber});
        for (int32_t k = 0; connection->ownedObjectIds != nullptr && k < connection->ownedObjectIds->Count(); ++k)
        {
            const uint32_t id = (*connection->ownedObjectIds)[k];
            GameObject* object = ServerHub::ObjectForId(NetObjectId{id});
            NetworkIdentity* identity = Object::op_Implicit(object) ? object->GetComponent<NetworkIdentity>() : nullptr;
            // Player objects were added in the slot pass, so only identities with player number -1
            // are taken here. Without this test, a player object that is also in `ownedObjectIds`
            // would be listed twice and later parked twice.
            if (Object::op_Implicit(identity) && identity->playerNumber == -1)
                owned->Add(PeerPlayerEntry{NetObjectId{id}, -1});
        }
        // The players array is assigned only when there is something to list. Readers of a record
        // therefore have to cope with a null array, as `CountOf` and `DisablePlayerObjects` do.
        if (owned->Count() > 0)
        {
            auto* players = NetLog::Made(Tarnix::ArrayOf<PeerPlayerEntry>::New(owned->Count()));
            for (int32_t k = 0; k < owned->Count(); ++k)
                players->Data()[k] = (*owned)[k];
            Tarnix::Collector::Store(&record->players, players);
        }
        records->Add(record);
    }
    PeerRosterMessage* roster = WireObjects::NewOf<PeerRosterMessage>();
    auto* array = NetLog::Made(Tarnix::ArrayOf<PeerRecordMessage*>::New(records->Count()));
    for (int32_t k = 0; k < records->Count(); ++k)
        Tarnix::Collector::Store(&array->Data()[k], (*records)[k]);
    Tarnix::Collector::Store(&roster->peerRecords, array);
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
        {
            // One roster object is reused for all recipients, so the recipient id must be written
            // before each send. It is the one field that differs, and it tells a client which
            // record is its own.
            roster->recipientConnectionId = connection->transportConnectionId;
            connection->Transmit(NetMessageKind::PeerRoster, roster);
        }
}

// Prepares this client for migration after the connection drops. It returns true only if a roster
// had given this peer an id and the `OnClientLostHost` callback left the scene choice at 0. The
// checks for platform, client and setting come first, so a refusal changes no state.
bool NetworkMigrationManager::HostLostOnClient(PeerConnection* connection)
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationHostLost + std::to_string(connection != nullptr ? connection->transportConnectionId : -1));
    if (OnUnsupportedPlatform())
    {
        NetLog::Error(ComponentTexts::kMigrationUnsupported);
        return false;
    }
    if (client == nullptr)
    {
        NetLog::Error(ComponentTexts::kMigrationNoClient);
        return false;
    }
    if (!hostMigration)
    {
        NetLog::Error(ComponentTexts::kMigrationOff);
        return false;
    }
    disconnectedFromHost = true;
    // Keeps a second reference to the roster because `peers` is reassigned by the next roster
    // message. `ReclaimAllowed` still needs the list from the old host after the new host has
    // broadcast its own.
    Tarnix::Collector::Store(&formerPeers, peers);
    DisablePlayerObjects();
    uint8_t error = 0;
    // A transport host id of -1 means there is no transport host to disconnect, so the call is
    // skipped.
    if (client->transportHostId != -1)
        TransportLayerSlot::Get()->Disconnect(client->transportHostId, client->transportConnectionId, error);
    // Without an id from a roster this peer cannot be matched to a record. The callback is then
    // not asked and the result is false, although the objects have been parked and the link closed
    // by this point.
    if (oldServerConnectionId == -1)
        return false;
    int32_t sceneChoice = 0;
    // The choice starts at 0 and is passed by reference, so the callback can change the outcome.
    // If it sets 1, for example, this method returns false.
    OnClientLostHost(connection, sceneChoice);
    return sceneChoice == 0;
}

// Counterpart of `HostLostOnClient` for the machine that was hosting. The shutdown callback runs
// before the roster check, so it fires even when there is no roster. Setting `hostWasShutdown` is
// what makes `DrawPanel` show the host panel.
void NetworkMigrationManager::HostLostOnHost()
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationHostShutdown);
    if (OnUnsupportedPlatform())
    {
        NetLog::Error(ComponentTexts::kMigrationUnsupported);
        return;
    }
    OnServerHostShutdown();
    if (peers == nullptr)
    {
        NetLog::Error(ComponentTexts::kMigrationNoPeers);
        return;
    }
    Tarnix::Collector::Store(&formerPeers, peers);
    // A host alone in its roster has nobody to hand over to.
    if (peers->GetLength() != 1)
        hostWasShutdown = true;
}

// --- roster and authority --------------------------------------------------------------------

void NetworkMigrationManager::OnPeerListMessage(ReceivedMessage* message)
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationRoster);
    // The body is read into one long-lived message object, and `peers` then points at that
    // message's array instead of a copy.
    message->ReadBodyInto(peerListMessage);
    Tarnix::Collector::Store(&peers, peerListMessage->peerRecords);
    // Despite its name, this is the id the server uses for this client, taken from the recipient
    // field. It becomes the old id under which the peer reclaims its objects after a migration.
    oldServerConnectionId = peerListMessage->recipientConnectionId;
    if (peers != nullptr)
        for (PeerRecordMessage* peer : *peers)
        {
            if (peer == nullptr)
                continue;
            if (LogFilter::ShowsDebug())
                TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationRosterPeer + std::to_string(peer->peerConnectionId) + ComponentTexts::kMigrationYou +
                              std::to_string(oldServerConnectionId));
            // The flag is set locally from the recipient id. With recipient id 3, the record whose
            // connection id is 3 is marked, and `FindNewHost` uses that mark to tell whether the
            // chosen host is this machine.
            if (peer->peerConnectionId == oldServerConnectionId)
                peer->isRecipient = true;
        }
    OnPeersUpdated(peerListMessage);
}

// Applies one ownership change to the stored roster, so the roster stays accurate between full
// broadcasts. With no roster there is nothing to update, and the callback is skipped too.
void NetworkMigrationManager::OnPeerAuthorityMessage(ReceivedMessage* message)
{
    PeerPlayerOwnerMessage* body = message->ReadBody<PeerPlayerOwnerMessage>();
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationAuthority + Id(body->objectId));
    if (peers == nullptr)
        return;
    for (PeerRecordMessage* peer : *peers)
    {
        if (peer == nullptr || peer->peerConnectionId != body->ownerConnectionId)
            continue;
        Tarnix::ArrayOf<PeerPlayerEntry>* players = peer->players;
        const int32_t count = CountOf(players);
        // Finds the object in the owner's list, leaving -1 when it is absent. Both branches below
        // rely on this result.
        int32_t found = -1;
        for (int32_t i = 0; i < count && found == -1; ++i)
            if (players->Data()[i].objectId == body->objectId)
                found = i;
        if (body->ownerFlag)
        {
            // The object is already listed, so a repeated grant adds no second entry. The method
            // returns here, which also means `OnAuthorityUpdated` is not called for the repeat.
            if (found != -1)
                return;
            // The array has a fixed length, so adding means copying into one that is longer by
            // one. With 2 entries the copy has length 3 and the new entry goes to index 2. It gets
            // player number -1, the mark of a non-player object.
            auto* grown = NetLog::Made(Tarnix::ArrayOf<PeerPlayerEntry>::New(count + 1));
            for (int32_t i = 0; i < count; ++i)
                grown->Data()[i] = players->Data()[i];
            grown->Data()[count] = PeerPlayerEntry{body->objectId, -1};
            Tarnix::Collector::Store(&peer->players, grown);
        }
        else
        {
            // Removal copies everything except the found index. With 3 entries and `found` at 1,
            // indices 0 and 2 land at 0 and 1 of an array of length 2. If the object was not
            // listed, the copy keeps the full length, so the write index stays in range.
            auto* shrunk = NetLog::Made(Tarnix::ArrayOf<PeerPlayerEntry>::New(found == -1 ? count : count - 1));
            for (int32_t i = 0, k = 0; i < count; ++i)
                if (i != found)
                    shrunk->Data()[k++] = players->Data()[i];
            Tarnix::Collector::Store(&peer->players, shrunk);
        }
    }
    // Runs even if no record matched the owner id, so listeners also hear about changes for
    // connections the roster does not list.
    OnAuthorityUpdated(ClientWorld::LookUpObject(body->objectId), body->ownerConnectionId, body->ownerFlag);
}

// Server side of `OnPeerAuthorityMessage`, reached through the static callback set in
// `AttachClient`. The change goes to every live connection and not just the owner, because each
// client keeps a roster of its own. A null connection is sent as owner -1.
void NetworkMigrationManager::SendAuthorityChange(PeerConnection* connection, NetworkIdentity* identity, bool authority)
{
    PeerPlayerOwnerMessage* body = WireObjects::NewOf<PeerPlayerOwnerMessage>();
    body->ownerConnectionId = connection != nullptr ? connection->transportConnectionId : -1;
    body->objectId = identity->objectId;
    body->ownerFlag = authority;
    Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* each = (*connections)[i])
            each->Transmit(NetMessageKind::PeerPlayerOwner, body);
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationAuthoritySent + Id(identity->objectId));
}

// --- host choice and takeover ----------------------------------------------------------------

void NetworkMigrationManager::Start()
{
    Reset(-1);
}

// Ends the current migration phase and hands `ClientWorld` the id to reconnect under, where -1 is
// what the callers pass when no reconnect is meant. The roster references and the pending table
// are left alone, so objects parked earlier can still be reclaimed afterwards.
void NetworkMigrationManager::Reset(int32_t reconnectId)
{
    oldServerConnectionId = -1;
    waitingToBecomeNewHost = false;
    waitingReconnectToNewHost = false;
    disconnectedFromHost = false;
    hostWasShutdown = false;
    ClientWorld::SetReconnectTarget(reconnectId, peers);
    // Registers this component with the current manager again. `Leave` depends on this, since it
    // clears the reference before stopping the host.
    if (NetworkManager* manager = NetworkManager::GetCurrent())
        Tarnix::Collector::Store(&manager->hostMigration, this);
}

// Chooses the candidate with the lowest connection id, skipping id 0 and the host's record. Peers
// holding the same roster thus reach the same answer without talking to each other. With ids 0, 2
// and 5, where 0 is the host, peer 2 is chosen: peer 2 gets `youAreNewHost` true and peer 5 gets
// false.
bool NetworkMigrationManager::FindNewHost(PeerRecordMessage*& newHost, bool& youAreNewHost)
{
    youAreNewHost = false;
    if (peers == nullptr)
    {
        NetLog::Error(ComponentTexts::kMigrationNoPeers);
        newHost = nullptr;
        return false;
    }
    TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationFindHost);
    // The placeholder is the starting value for the minimum search, so a real peer must have an id
    // below `kNoHostCandidate` to win. If none does, `newHost` refers to the placeholder and the
    // result is false; callers must test the result and not just the pointer.
    PeerRecordMessage* placeholder = WireObjects::NewOf<PeerRecordMessage>();
    placeholder->peerConnectionId = kNoHostCandidate;
    Tarnix::Collector::Store(&placeholder->peerAddress, Tarnix::String::Empty());
    PeerRecordMessage* candidate = placeholder;
    int32_t ownId = -1;
    for (PeerRecordMessage* peer : *peers)
    {
        if (peer == nullptr || peer->peerConnectionId == 0 || peer->isHostPeer)
            continue;
        // A peer that was skipped above never sets this. On the old host, whose own record is
        // skipped, `ownId` stays -1 and `youAreNewHost` stays false.
        if (peer->isRecipient)
            ownId = peer->peerConnectionId;
        if (peer->peerConnectionId < candidate->peerConnectionId)
            candidate = peer;
    }
    newHost = candidate;
    if (candidate == placeholder)
        return false;
    youAreNewHost = candidate->peerConnectionId == ownId;
    TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationNewHost + Tarnix::Utf8Of(candidate->peerAddress));
    return true;
}

// Turns this client into the server on the given port. The order matters: the takeover needs the
// old id and roster, the handlers must be in place before play resumes, and `Reset` comes after
// everything that reads the old id.
bool NetworkMigrationManager::BecomeNewHost(int32_t port)
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationBecomeHost + std::to_string(port));
    // Installed before the takeover begins, so the handler is already registered while
    // `BecomeHost` runs.
    ServerHub::SetHandler(NetMessageKind::PlayerReclaim, Bound(this, "OnReconnectRequest"));
    LocalClientPeer* newClient = ServerHub::BecomeHost(client, port, matchInfo, oldServerConnectionId, peers);
    // On failure the method leaves before `Reset`, so the waiting flags and the old id survive.
    // The client panel stays visible and the user can press the button again.
    if (newClient == nullptr)
    {
        NetLog::Error(ComponentTexts::kMigrationTakeoverFailed);
        return false;
    }
    if (NetworkManager* manager = NetworkManager::GetCurrent())
    {
        manager->InstallServerHandlers();
        // The reclaim handler outlives the manager's table.
        ServerHub::SetHandler(NetMessageKind::PlayerReclaim, Bound(this, "OnReconnectRequest"));
        manager->AdoptClient(newClient);
    }
    else
        Debug::LogWarning(Tarnix::String::New(ComponentTexts::kMigrationNoManager));
    newClient->AddHandlerIfAbsent(NetMessageKind::PeerRoster, Bound(this, "OnPeerListMessage"));
    // Drops the list parked under this peer's own old id. It must come before `Reset`, which sets
    // that id to -1 and would make this remove the wrong key.
    RemovePendingPlayer(oldServerConnectionId);
    Reset(-1);
    // Sends the new server's own roster, so the remaining peers are prepared should this host be
    // lost as well. It does nothing when `hostMigration` is off.
    BroadcastPeerList();
    return true;
}

// Deactivates the objects of every peer in the roster, not just this client's, because any client
// may turn out to be the new host and must then hold everyone's objects. Each one is parked under
// its owner's old connection id, where `FindPendingPlayer` looks for it.
void NetworkMigrationManager::DisablePlayerObjects()
{
    TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationDisable);
    if (peers == nullptr)
        return;
    for (PeerRecordMessage* peer : *peers)
    {
        if (peer == nullptr || peer->players == nullptr)
            continue;
        for (const PeerPlayerEntry& entry : *peer->players)
        {
            if (LogFilter::ShowsVerbose())
                TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationDisableEntry + Tarnix::Utf8Of(peer->peerAddress) + " " + Id(entry.objectId) + " " +
                                std::to_string(entry.playerNumber));
            GameObject* object = ClientWorld::LookUpObject(entry.objectId);
            // An object that no longer exists locally is reported and skipped, so the rest of the
            // roster is still parked.
            if (!Object::op_Implicit(object))
            {
                NetLog::Warning(ComponentTexts::kMigrationMissingObject + std::to_string(peer->peerConnectionId) + " " + Id(entry.objectId));
                continue;
            }
            // The inactive state also serves as a marker: `OnReconnectRequest` treats an object
            // that is active again as already reclaimed.
            object->SetActive(false);
            AddPendingPlayer(object, peer->peerConnectionId, entry.objectId, entry.playerNumber);
        }
    }
}

// --- pending players and reclaims ------------------------------------------------------------

void NetworkMigrationManager::AddPendingPlayer(GameObject* object, int32_t oldConnectionId, NetObjectId objectId, int16_t playerNumber)
{
    Tarnix::List<PendingPlayer*>* list = nullptr;
    if (!pendingPlayers->TryGetValue(oldConnectionId, list) || list == nullptr)
    {
        list = NetLog::Made(Tarnix::List<PendingPlayer*>::New());
        pendingPlayers->Set(oldConnectionId, list);
    }
    PendingPlayer* record = WireObjects::NewOf<PendingPlayer>();
    record->objectId = objectId;
    record->playerNumber = playerNumber;
    Tarnix::Collector::Store(&record->object, object);
    list->Add(record);
}

// Object id and player number must both match within the old connection's list, and the first
// match wins. The record stays in the table, so finding an object does not consume it.
GameObject* NetworkMigrationManager::FindPendingPlayer(int32_t oldConnectionId, NetObjectId objectId, int16_t playerNumber)
{
    Tarnix::List<PendingPlayer*>* list = nullptr;
    if (!pendingPlayers->TryGetValue(oldConnectionId, list) || list == nullptr)
        return nullptr;
    for (PendingPlayer* record : *list)
        if (record->objectId == objectId && record->playerNumber == playerNumber)
            return record->object;
    return nullptr;
}

void NetworkMigrationManager::RemovePendingPlayer(int32_t oldConnectionId)
{
    pendingPlayers->Remove(oldConnectionId);
}

// Decides whether a connection may claim what belonged to an old id. The local loopback is checked
// by id, since it has no remote peer to compare. Others are judged by the first record with that
// old id: if it lists a different address from the one now connected, the claim is refused. No
// stored roster, or no such record, also means refusal.
bool NetworkMigrationManager::ReclaimAllowed(PeerConnection* connection, int32_t oldConnectionId)
{
    if (connection == nullptr)
        return false;
    // The new host's own client reclaims what this process owned under its old id.
    if (ServerHub::HasLocalClient() && connection == ServerHub::Instance()->loopback)
        return oldConnectionId == oldServerConnectionId;
    if (formerPeers == nullptr)
        return false;
    for (PeerRecordMessage* peer : *formerPeers)
        if (peer != nullptr && peer->peerConnectionId == oldConnectionId)
            return SameText(peer->peerAddress, connection->remoteAddress);
    return false;
}

// Handles a returning peer's claim to one parked object and passes it to the matching callback.
// The request must name a parked object, pass the ownership check and find the object still
// inactive.
void NetworkMigrationManager::OnReconnectRequest(ReceivedMessage* message)
{
    PlayerReclaimMessage* request = message->ReadBody<PlayerReclaimMessage>();
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationReclaim + std::to_string(request->formerConnectionId) + " " + std::to_string(request->playerNumber) + " " +
                        Id(request->objectId));
    auto* connection = static_cast<PeerConnection*>(message->connection);
    GameObject* object = FindPendingPlayer(request->formerConnectionId, request->objectId, request->playerNumber);
    // Only the peer the roster recorded under the old connection id gets its objects back: the
    // address of the connection asking must be the one the roster listed.
    if (object == nullptr || !ReclaimAllowed(connection, request->formerConnectionId))
    {
        NetLog::Error(ComponentTexts::kMigrationNoPending + std::to_string(request->formerConnectionId) + " " + Id(request->objectId) + " " +
                      std::to_string(request->playerNumber));
        return;
    }
    // Pending records are not removed after a reclaim, so this check is what stops the same object
    // from being handed out twice.
    if (object->GetActiveSelf())
    {
        NetLog::Error(ComponentTexts::kMigrationAlreadyActive + Id(request->objectId));
        return;
    }
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationReclaimed + Tarnix::Utf8Of(object->GetName()));
    // A reader is created only when the request carried extra bytes; its absence selects the
    // callback without the extra parameter.
    PackedIntReader* extra = request->extraSize != 0 ? PackedIntReader::New(request->extraBytes) : nullptr;
    // Player number -1 marks an object the peer had authority over but did not play as, so it
    // takes the object path without player setup.
    if (request->playerNumber != -1)
    {
        if (extra != nullptr)
            OnServerReconnectPlayer(connection, object, request->formerConnectionId, request->playerNumber, extra);
        else
            OnServerReconnectPlayer(connection, object, request->formerConnectionId, request->playerNumber);
    }
    else
        OnServerReconnectObject(connection, object, request->formerConnectionId);
}

// Gives a parked non-player object to the returning connection. It needs an active server and a
// pending list for the old id, but the list is only checked for presence.
bool NetworkMigrationManager::ReconnectObjectForConnection(PeerConnection* newConnection, GameObject* object, int32_t oldConnectionId)
{
    if (!ServerHub::IsActive())
    {
        NetLog::Error(ComponentTexts::kMigrationNoServer);
        return false;
    }
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationReconnectObject + std::to_string(oldConnectionId));
    Tarnix::List<PendingPlayer*>* list = nullptr;
    if (!pendingPlayers->TryGetValue(oldConnectionId, list))
    {
        NetLog::Error(ComponentTexts::kMigrationNoPending + std::to_string(oldConnectionId));
        return false;
    }
    object->SetActive(true);
    // Clears the id carried over from the old host before the object is published on this server.
    object->GetComponent<NetworkIdentity>()->AssignObjectId(NetObjectId{0});
    if (!ServerHub::PublishOwnedBy(object, newConnection))
    {
        NetLog::Error(ComponentTexts::kMigrationSpawnFailed + std::to_string(oldConnectionId));
        return false;
    }
    return true;
}

// Player version of `ReconnectObjectForConnection`: the object is activated and published first,
// then bound to the connection under its old player number, so that the peer gets the same slot
// back.
bool NetworkMigrationManager::ReconnectPlayerForConnection(PeerConnection* newConnection, GameObject* player, int32_t oldConnectionId, int16_t playerNumber)
{
    if (!ServerHub::IsActive())
    {
        NetLog::Error(ComponentTexts::kMigrationNoServer);
        return false;
    }
    TRELM_NETLOG_DEBUG(ComponentTexts::kMigrationReconnectPlayer + std::to_string(oldConnectionId) + " " + std::to_string(playerNumber));
    Tarnix::List<PendingPlayer*>* list = nullptr;
    if (!pendingPlayers->TryGetValue(oldConnectionId, list))
    {
        NetLog::Error(ComponentTexts::kMigrationNoPending + std::to_string(oldConnectionId));
        return false;
    }
    player->SetActive(true);
    ServerHub::Publish(player);
    if (!ServerHub::AddPlayerFor(newConnection, player, playerNumber))
    {
        NetLog::Error(ComponentTexts::kMigrationSpawnFailed + std::to_string(oldConnectionId));
        return false;
    }
    // Ownership has just changed, so the roster is sent again when this server has a local client.
    if (ServerHub::HasLocalClient())
        BroadcastPeerList();
    return true;
}

// --- panel -----------------------------------------------------------------------------------

namespace
{
// Places a widget by row number below the configured offset. With the constructor's defaults, row
// 0 starts at x 10 and y 300, and each further row is `kPanelRow` lower.
Rect Row(NetworkMigrationManager* migration, int32_t row, float width, float height)
{
    return Rect{static_cast<float>(migration->offsetX), static_cast<float>(migration->offsetY + NetworkMigrationManager::kPanelRow * row), width, height};
}

Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}
} // namespace

// Picks the panel from the migration flags, with the host panel taking precedence. The client
// panel also needs a known old id. Since `Reset` clears all of these, calling it hides the panel
// on the next draw.
void NetworkMigrationManager::DrawPanel()
{
    if (!showGUI)
        return;
    if (hostWasShutdown)
        DrawHostPanel();
    else if (disconnectedFromHost && oldServerConnectionId != -1)
        DrawClientPanel();
}

// Runs the host search and records which step the panel should offer next. `newHostInfo` is stored
// even when the search fails with a placeholder, while the address and flags change only on
// success.
void NetworkMigrationManager::PickNewHost(bool onOldHost)
{
    PeerRecordMessage* chosen = nullptr;
    bool youAreNewHost = false;
    const bool found = FindNewHost(chosen, youAreNewHost);
    if (chosen != nullptr)
        Tarnix::Collector::Store(&newHostInfo, chosen);
    if (!found)
        return;
    Tarnix::Collector::Store(&newHostAddress, chosen->peerAddress);
    if (onOldHost && youAreNewHost)
        Debug::LogWarning(Text(ComponentTexts::kMigrationOldHostChosen));
    else if (youAreNewHost)
        waitingToBecomeNewHost = true;
    else
        waitingReconnectToNewHost = true;
}

// Abandons the migration. The manager's reference to this component is cleared while `EndHost`
// runs, and `Reset` then restores it if a current manager exists.
void NetworkMigrationManager::Leave()
{
    if (NetworkManager* manager = NetworkManager::GetCurrent())
    {
        Tarnix::Collector::Store(&manager->hostMigration, static_cast<NetworkMigrationManager*>(nullptr));
        manager->EndHost();
    }
    else
        Debug::LogWarning(Text(ComponentTexts::kMigrationNoManager));
    Reset(-1);
}

// Shown on the former host. It offers a host search first and, once another peer has been picked,
// a button to rejoin as a plain client.
void NetworkMigrationManager::DrawHostPanel()
{
    PanelWidgets::Label(Row(this, 0, 200, 40), Text(ComponentTexts::kMigrationPanelHost + std::to_string(oldServerConnectionId)));
    if (OnUnsupportedPlatform())
    {
        PanelWidgets::Label(Row(this, 1, 200, 40), Text(ComponentTexts::kMigrationUnsupported));
        return;
    }
    if (waitingReconnectToNewHost)
    {
        if (PanelWidgets::Button(Row(this, 1, 200, 20), Text(ComponentTexts::kMigrationReconnectAsClient)))
        {
            // Must run before `BeginClient`, so that `ClientWorld` already has reconnect id 0 and
            // the old roster when the connection starts.
            Reset(0);
            if (NetworkManager* manager = NetworkManager::GetCurrent())
            {
                Rect field = Row(this, 1, 95, 20);
                field.x += 100;
                Tarnix::Collector::Store(&manager->hostAddress, PanelWidgets::TextField(field, manager->hostAddress));
                manager->BeginClient();
            }
            else
                Debug::LogWarning(Text(ComponentTexts::kMigrationNoManager));
        }
    }
    else if (PanelWidgets::Button(Row(this, 1, 200, 20), Text(ComponentTexts::kMigrationPickHost)))
        PickNewHost(true);
    if (PanelWidgets::Button(Row(this, 2, 200, 20), Text(ComponentTexts::kMigrationLeave)))
        Leave();
}

// Shown on a client that lost its host. It has three states: choosing a host, waiting to take
// over, and waiting to reconnect to the chosen peer.
void NetworkMigrationManager::DrawClientPanel()
{
    PanelWidgets::Label(Row(this, 0, 200, 40), Text(ComponentTexts::kMigrationPanelClient + std::to_string(oldServerConnectionId)));
    if (OnUnsupportedPlatform())
    {
        PanelWidgets::Label(Row(this, 1, 200, 40), Text(ComponentTexts::kMigrationUnsupported));
        return;
    }
    // The leave button sits in row 2 while only the search button is above it. The two waiting
    // states use row 1 for a label and row 2 for a button, so they move it to row 3.
    int32_t leaveRow = 2;
    if (waitingToBecomeNewHost)
    {
        PanelWidgets::Label(Row(this, 1, 200, 40), Text(ComponentTexts::kMigrationYouAreHost));
        if (PanelWidgets::Button(Row(this, 2, 200, 20), Text(ComponentTexts::kMigrationBecomeHostButton)))
        {
            if (NetworkManager* manager = NetworkManager::GetCurrent())
                BecomeNewHost(manager->connectionPort);
            else
                Debug::LogWarning(Text(ComponentTexts::kMigrationNoManager));
        }
        leaveRow = 3;
    }
    else if (waitingReconnectToNewHost)
    {
        PanelWidgets::Label(Row(this, 1, 200, 40), Text(ComponentTexts::kMigrationNewHostAt + Tarnix::Utf8Of(newHostAddress)));
        if (PanelWidgets::Button(Row(this, 2, 200, 20), Text(ComponentTexts::kMigrationReconnect)))
        {
            // The old id is passed by value, so it reaches `SetReconnectTarget` even though
            // `Reset` sets the field to -1 first. `newHostAddress` is not cleared and can still be
            // used for the redial below.
            Reset(oldServerConnectionId);
            NetworkManager* manager = NetworkManager::GetCurrent();
            if (manager != nullptr && manager->clientPeer != nullptr)
            {
                Tarnix::Collector::Store(&manager->hostAddress, newHostAddress);
                manager->clientPeer->Redial(newHostAddress, manager->connectionPort);
            }
            else
                Debug::LogWarning(Text(ComponentTexts::kMigrationNoManager));
        }
        leaveRow = 3;
    }
    else if (PanelWidgets::Button(Row(this, 1, 200, 20), Text(ComponentTexts::kMigrationPickHost)))
        PickNewHost(false);
    if (PanelWidgets::Button(Row(this, leaveRow, 200, 20), Text(ComponentTexts::kMigrationLeave)))
        Leave();
}

// --- callbacks -------------------------------------------------------------------------------

void NetworkMigrationManager::OnClientLostHost(PeerConnection* /*connection*/, int32_t& sceneChoice)
{
    sceneChoice = 0;
}

// Hook for restoring a player; by default it reconnects at once. An override that still wants the
// player back has to call `ReconnectPlayerForConnection` itself.
void NetworkMigrationManager::OnServerReconnectPlayer(PeerConnection* newConnection, GameObject* oldPlayer, int32_t oldConnectionId, int16_t playerNumber)
{
    ReconnectPlayerForConnection(newConnection, oldPlayer, oldConnectionId, playerNumber);
}

// Chosen when the peer sent extra data. The default ignores that data and behaves like the shorter
// overload.
void NetworkMigrationManager::OnServerReconnectPlayer(PeerConnection* newConnection, GameObject* oldPlayer, int32_t oldConnectionId, int16_t playerNumber,
                                                      PackedIntReader* /*extra*/)
{
    ReconnectPlayerForConnection(newConnection, oldPlayer, oldConnectionId, playerNumber);
}

void NetworkMigrationManager::OnServerReconnectObject(PeerConnection* newConnection, GameObject* oldObject, int32_t oldConnectionId)
{
    ReconnectObjectForConnection(newConnection, oldObject, oldConnectionId);
}

void NetworkMigrationManager::OnPeersUpdated(PeerRosterMessage* roster)
{
    TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationPeers + std::to_string(roster->peerRecords != nullptr ? roster->peerRecords->GetLength() : 0));
}

// Only logs by default. The object can be missing locally, because the lookup by id may find
// nothing, so its name is read only after the check.
void NetworkMigrationManager::OnAuthorityUpdated(GameObject* object, int32_t connectionId, bool authority)
{
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ComponentTexts::kMigrationAuthorityUpdated + (Object::op_Implicit(object) ? Tarnix::Utf8Of(object->GetName()) : std::string("none")) +
                        " " + std::to_string(connectionId) + (authority ? " true" : " false"));
}

// Publishes the types to the class system. The names given here are also used for lookup at run
// time: `Bound` and `AttachClient` find their handlers by name and parameter count, so a method
// left out of this list cannot be found by them.
void RegisterNetworkMigrationManager(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkMigrationManager S;
    typedef PeerConnection C;
    ClassBuilder<PendingPlayer>(image, WireObjects::kNamespace, "PendingPlayer")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("objectId", &PendingPlayer::objectId)
        .Field("playerNumber", &PendingPlayer::playerNumber)
        .Field("object", &PendingPlayer::object);
    // The four settings are registered as serialized, while the migration state is marked as not
    // serialized, so it is rebuilt at run time. `DrawPanel` is registered under the name `OnGUI`,
    // and the two `OnServerReconnectPlayer` entries spell out their signatures because the name
    // alone would be ambiguous.
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkMigrationManager")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("hostMigration", &S::hostMigration, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("showGUI", &S::showGUI, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("offsetX", &S::offsetX, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("offsetY", &S::offsetY, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("client", &S::client, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("waitingToBecomeNewHost", &S::waitingToBecomeNewHost, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("waitingReconnectToNewHost", &S::waitingReconnectToNewHost, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("disconnectedFromHost", &S::disconnectedFromHost, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("hostWasShutdown", &S::hostWasShutdown, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("matchInfo", &S::matchInfo, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("oldServerConnectionId", &S::oldServerConnectionId, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("newHostAddress", &S::newHostAddress, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("newHostInfo", &S::newHostInfo, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("peerListMessage", &S::peerListMessage, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("peers", &S::peers, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("pendingPlayers", &S::pendingPlayers, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("formerPeers", &S::formerPeers, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&S::Ctor>()
        .Method("OnClientLostHost", &S::OnClientLostHost, kOverride)
        .Method("OnServerHostShutdown", &S::OnServerHostShutdown, kOverride)
        .Method("OnServerReconnectPlayer", Member<S, void(C*, GameObject*, int32_t, int16_t)>(&S::OnServerReconnectPlayer), kOverride)
        .Method("OnServerReconnectPlayer", Member<S, void(C*, GameObject*, int32_t, int16_t, PackedIntReader*)>(&S::OnServerReconnectPlayer), kOverride)
        .Method("OnServerReconnectObject", &S::OnServerReconnectObject, kOverride)
        .Method("OnPeersUpdated", &S::OnPeersUpdated, kOverride)
        .Method("OnAuthorityUpdated", &S::OnAuthorityUpdated, kOverride)
        .Method("FindNewHost", &S::FindNewHost, kOverride)
        .Method("Start", &S::Start, MethodAttributes::Private)
        .Method("OnGUI", &S::DrawPanel, MethodAttributes::Private)
        .Method("Reset", &S::Reset)
        .Method("AttachClient", &S::AttachClient)
        .Method("BroadcastPeerList", &S::BroadcastPeerList)
        .Method("HostLostOnClient", &S::HostLostOnClient)
        .Method("HostLostOnHost", &S::HostLostOnHost)
        .Method("OnPeerListMessage", &S::OnPeerListMessage, MethodAttributes::Private)
        .Method("OnPeerAuthorityMessage", &S::OnPeerAuthorityMessage, MethodAttributes::Private)
        .Method("OnReconnectRequest", &S::OnReconnectRequest, MethodAttributes::Private)
        .Method("SendAuthorityChange", &S::SendAuthorityChange)
        .Method("BecomeNewHost", &S::BecomeNewHost)
        .Method("DisablePlayerObjects", &S::DisablePlayerObjects)
        .Method("AddPendingPlayer", &S::AddPendingPlayer)
        .Method("FindPendingPlayer", &S::FindPendingPlayer)
        .Method("RemovePendingPlayer", &S::RemovePendingPlayer)
        .Method("ReconnectObjectForConnection", &S::ReconnectObjectForConnection)
        .Method("ReconnectPlayerForConnection", &S::ReconnectPlayerForConnection);
}
} // namespace Networking
} // namespace TrelmEngine
