// ServerHub: readiness, showing and hiding objects, the ready, command and player-removal
// handlers, publishing and retiring objects, in-process delivery and adopted connections.
#include "Scripts/Engine/Networking/Peers/ServerHub.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// The registry's identities, copied: what runs for one may publish or retire others.
Tarnix::ArrayOf<NetworkIdentity*>* IdentitiesOf(NetObjectRegistry* registry)
{
    NetObjectRegistry::Objects* map = registry->objects;
    // Sized to the entry count, one slot per entry. An entry whose value is null is copied as it
    // is, so callers test each element. As a snapshot it can still hold an identity that was
    // retired during the caller's loop, and it lacks one published meanwhile.
    auto* copy = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(map->Count()));
    int32_t index = 0;
    for (NetObjectRegistry::Objects::Entry& entry : *map)
        copy->Data()[index++] = entry.m_Value;
    return copy;
}

// HideObject and DespawnObject both carry this body, so the message kind alone tells the receiver
// which of the two is meant.
ObjectRefMessage* RefTo(NetObjectId id)
{
    ObjectRefMessage* body = WireObjects::NewOf<ObjectRefMessage>();
    body->objectId = id;
    return body;
}

// Counts list entries, not live players: an entry with player number -1 or a null object still
// counts. A connection without a list has 0.
int32_t PlayerCount(PeerConnection* connection)
{
    return connection->playerSlots != nullptr ? connection->playerSlots->Count() : 0;
}
} // namespace

// --- readiness and visibility ------------------------------------------------------------------

void ServerHub::MarkReadyFor(PeerConnection* connection)
{
    // Instance() creates the hub when there is none, so this works before anything else has
    // touched the server.
    Instance()->MarkReady(connection);
}

// Turns a connection ready and makes it a watcher of the published objects that accept it. A
// remote connection gets the objects between two batch marks; the loopback connection shares the
// process with them, so its objects are started on the client instead.
void ServerHub::MarkReady(PeerConnection* connection)
{
    TRELM_NETLOG_DEBUG(ServerHubTexts::kReady + std::to_string(connection->transportConnectionId));
    // A repeated ready request stops here, so the batch isn't sent twice. MarkUnready lowers the
    // flag, after which a new request runs the whole pass again.
    if (connection->readyToReceive)
    {
        TRELM_NETLOG_DEBUG(ServerHubTexts::kAlreadyReady + std::to_string(connection->transportConnectionId));
        return;
    }
    // Having no players is only logged; the connection becomes ready all the same.
    if (PlayerCount(connection) == 0)
        TRELM_NETLOG_DEBUG(ServerHubTexts::kReadyWithoutPlayers + std::to_string(connection->transportConnectionId));
    // Raised before any watcher is added, because RevealTo sends nothing to a connection that
    // isn't ready.
    connection->readyToReceive = true;
    Tarnix::ArrayOf<NetworkIdentity*>* identities = IdentitiesOf(objects);
    // This branch sends no batch marks and, unlike the remote pass below, does not skip inactive
    // objects.
    if (connection == loopback)
    {
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kLocalReady);
        for (NetworkIdentity* identity : *identities)
        {
            if (!Alive(identity) || !Alive(identity->GetGameObject()))
                continue;
            if (identity->AcceptsWatcher(connection))
                identity->AddWatcher(connection);
            // The start doesn't depend on AcceptsWatcher: an object that refuses the connection as
            // a watcher is still started on the client. The flag keeps one that already runs there
            // from starting twice.
            if (!identity->runsOnClient)
            {
                if (LogFilter::ShowsVerbose())
                    TRELM_NETLOG_VERBOSE(ServerHubTexts::kLocalStart + ObjectTexts::Of(identity->GetGameObject()));
                identity->StartOnClient();
            }
        }
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ServerHubTexts::kReadyObjects + std::to_string(identities->GetLength()) + ServerHubTexts::kReadyObjectsTo + std::to_string(connection->transportConnectionId));
    SpawnBatchMessage* batch = WireObjects::NewOf<SpawnBatchMessage>();
    // State 0 opens the batch and state 1 closes it. One message object serves both marks, so the
    // first Transmit must have written its content before the field changes below.
    batch->state = 0;
    connection->Transmit(NetMessageKind::SpawnBatchMark, batch);
    for (NetworkIdentity* identity : *identities)
    {
        // The plain null test comes before the Alive test so that an entry holding nothing gets a
        // warning, while a destroyed object is passed over quietly.
        if (identity == nullptr)
        {
            NetLog::Warning(ServerHubTexts::kEmptyEntry);
            continue;
        }
        // A destroyed object waits for the purge.
        if (!Alive(identity) || !Alive(identity->GetGameObject()))
            continue;
        // An inactive object gets no watcher in this pass, so becoming ready doesn't show it to
        // the connection.
        if (!identity->GetGameObject()->GetActiveSelf())
            continue;
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(ServerHubTexts::kShowingObject + Tarnix::Utf8Of(identity->GetGameObject()->GetName()) + ObjectTexts::kObjectIdText +
                          std::to_string(identity->objectId.m_Value));
        if (identity->AcceptsWatcher(connection))
            identity->AddWatcher(connection);
    }
    batch->state = 1;
    connection->Transmit(NetMessageKind::SpawnBatchMark, batch);
}

// Takes a connection out of the ready state without closing it. A connection that isn't ready is
// left alone and gets no second ReadyRevoked message.
void ServerHub::MarkUnready(PeerConnection* connection)
{
    if (!connection->readyToReceive)
        return;
    TRELM_NETLOG_DEBUG(ServerHubTexts::kUnready + std::to_string(connection->transportConnectionId));
    // Lowered before the shown objects are forgotten, so a RevealTo that happens from here on
    // sends nothing to this connection.
    connection->readyToReceive = false;
    connection->ForgetShownObjects();
    connection->Transmit(NetMessageKind::ReadyRevoked, WireObjects::NewOf<ReadyRevokedMessage>());
}

void ServerHub::MarkAllUnready()
{
    Tarnix::List<PeerConnection*>* connections = server->connectionList;
    // The list can hold null slots, so its count is not the number of open connections.
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
            MarkUnready(connection);
}

void ServerHub::RevealTo(NetworkIdentity* identity, PeerConnection* connection)
{
    // A connection that isn't ready is skipped without a log line. It gets its objects when
    // MarkReady adds it as a watcher.
    if (connection->readyToReceive)
        SendCreation(identity, connection);
}

void ServerHub::ConcealFrom(NetworkIdentity* identity, PeerConnection* connection)
{
    // Unlike RevealTo, this doesn't look at the ready flag: the hide message is handed to the
    // connection in either state.
    connection->Transmit(NetMessageKind::HideObject, RefTo(identity->objectId));
}

// Builds the message from which a client creates the object. The state is written anew on each
// call, so it holds the object's values at this moment.
void ServerHub::SendCreation(NetworkIdentity* identity, PeerConnection* connection)
{
    // Such an object is announced to nobody, whether a connection was named or not.
    if (identity->keepOnServer)
        return;
    PackedIntWriter* state = PackedIntWriter::New();
    identity->WriteInitialState(state);
    // An object that writes no initial state travels with a null payload rather than an empty
    // array.
    PeerConnection::Bytes* payload = state->GetWrittenCount() > 0 ? state->CopyUsedBytes() : nullptr;
    Transform* transform = identity->GetTransform();
    MessageBody* body = nullptr;
    int16_t kind = 0;
    // A scene object is named by its scene id and sent without a rotation. Other objects are named
    // by their prefab hash and sent with position and rotation, so the hash has to be assigned
    // before this runs.
    if (!identity->sceneObjectId.IsZero())
    {
        SceneSpawnMessage* scene = WireObjects::NewOf<SceneSpawnMessage>();
        scene->objectId = identity->objectId;
        scene->sceneObjectId = identity->sceneObjectId;
        scene->position = transform->GetPosition();
        Tarnix::Collector::Store(&scene->payload, payload);
        body = scene;
        kind = NetMessageKind::SpawnFromScene;
    }
    else
    {
        AssetSpawnMessage* asset = WireObjects::NewOf<AssetSpawnMessage>();
        asset->objectId = identity->objectId;
        asset->assetHash = identity->prefabHash;
        asset->position = transform->GetPosition();
        asset->rotation = transform->GetRotation();
        Tarnix::Collector::Store(&asset->payload, payload);
        body = asset;
        kind = NetMessageKind::SpawnFromAsset;
    }
    if (connection != nullptr)
        connection->Transmit(kind, body);
    else
        SendToReadyPeers(identity->GetGameObject(), kind, body);
}

// --- handlers ----------------------------------------------------------------------------------

void ServerHub::HandleReadyRequest(ReceivedMessage* message)
{
    // The message body is not read; the connection it came in on is all that is needed. The cast
    // relies on that connection being a PeerConnection.
    auto* connection = static_cast<PeerConnection*>(message->connection);
    TRELM_NETLOG_DEBUG(ServerHubTexts::kReadyRequest + std::to_string(connection->transportConnectionId));
    Instance()->MarkReady(connection);
}

void ServerHub::HandlePlayerRemoval(ReceivedMessage* message)
{
    auto* connection = static_cast<PeerConnection*>(message->connection);
    // The one static body is refilled for each removal message, so the number is copied out before
    // further code runs.
    s_RemovalBody->ReadFrom(message->reader);
    const int16_t number = s_RemovalBody->playerNumber;
    PlayerSlot slot = PlayerSlot::Empty();
    // The number is looked up among the sender's own slots, so a client can't remove another
    // connection's player this way.
    if (!connection->TryGetPlayerSlot(number, slot))
    {
        NetLog::Error(ServerHubTexts::kNoPlayerToRemove + std::to_string(number));
        return;
    }
    // The slot was copied out above, so its game object can still be destroyed after the
    // connection's entry has been cleared. Clearing first means the connection no longer lists the
    // player while it is being retired.
    connection->ClearPlayerSlot(number);
    DestroyNetworked(slot.gameObject);
}

void ServerHub::HandleCommandRequest(ReceivedMessage* message)
{
    auto* connection = static_cast<PeerConnection*>(message->connection);
    PackedIntReader* reader = message->reader;
    // The read order is fixed by the wire: the command hash, then the object id. The reader is
    // then left at the arguments, which DispatchCommand reads from the same reader.
    const int32_t hash = static_cast<int32_t>(reader->ReadPackedUInt32());
    const NetObjectId id = reader->ReadObjectId();
    GameObject* target = ObjectForId(id);
    if (target == nullptr)
    {
        NetLog::Warning(ServerHubTexts::kCommandNoObject + std::to_string(id.m_Value));
        return;
    }
    NetworkIdentity* identity = target->GetComponent<NetworkIdentity>();
    if (!Alive(identity))
    {
        NetLog::Warning(ServerHubTexts::kCommandNoIdentity + std::to_string(id.m_Value));
        return;
    }
    // Ownership is tested before dispatch, so a command for an object the sender doesn't own is
    // dropped with a warning and its arguments stay unread.
    if (!ConnectionOwns(connection, identity))
    {
        NetLog::Warning(ServerHubTexts::kCommandNotOwned + std::to_string(id.m_Value));
        return;
    }
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kCommand + std::to_string(id.m_Value) + ServerHubTexts::kFromConnection + std::to_string(connection->transportConnectionId));
    identity->DispatchCommand(hash, reader);
}

bool ServerHub::ConnectionOwns(PeerConnection* connection, NetworkIdentity* identity)
{
    if (!Alive(identity))
        return false;
    // Authority is enough by itself. For example, a connection whose player has id 12 and which is
    // the authority owner of object 30 owns both: 30 matches here, 12 in the slot loop below.
    if (identity->authorityOwner == connection)
        return true;
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    for (int32_t i = 0; slots != nullptr && i < slots->Count(); ++i)
    {
        const PlayerSlot& slot = (*slots)[i];
        if (slot.gameObject == nullptr)
            continue;
        auto* player = static_cast<NetworkIdentity*>(slot.identity);
        // Compared by object id, not by pointer. A player that has been destroyed is passed over
        // before its id is read.
        if (Alive(player) && player->objectId == identity->objectId)
            return true;
    }
    return false;
}

// --- publishing --------------------------------------------------------------------------------

bool ServerHub::IdentityOf(GameObject* object, NetworkIdentity*& identity)
{
    // A null or destroyed object takes the same path as one without the component: an error and
    // false.
    identity = Alive(object) ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (Alive(identity))
        return true;
    // Callers get a plain null on failure, even if the component was found but already destroyed.
    identity = nullptr;
    NetLog::Error(ServerHubTexts::kNoIdentity + ObjectTexts::Of(object));
    return false;
}

void ServerHub::Publish(GameObject* object)
{
    CanPublish(object);
    ActivateOnServer(object);
}

void ServerHub::Publish(GameObject* object, AssetHash128 hash)
{
    NetworkIdentity* identity = nullptr;
    // The hash goes in before activation because SendCreation puts it in the spawn message, which
    // may go out as soon as watchers are refreshed. If there is no identity, activation still runs
    // and logs its own error.
    if (IdentityOf(object, identity))
        identity->AssignPrefabHash(hash);
    ActivateOnServer(object);
}

bool ServerHub::PublishOwnedByPlayer(GameObject* object, GameObject* player)
{
    NetworkIdentity* identity = Alive(player) ? player->GetComponent<NetworkIdentity>() : nullptr;
    if (!Alive(identity))
    {
        Debug::LogError(Tarnix::String::New(ServerHubTexts::kNoPlayerIdentity));
        return false;
    }
    // An object that has an identity but no player connection can't pass ownership on, so nothing
    // is published.
    if (identity->playerLink == nullptr)
    {
        Debug::LogError(Tarnix::String::New(ServerHubTexts::kPlayerWithoutConnection));
        return false;
    }
    return PublishOwnedBy(object, identity->playerLink);
}

bool ServerHub::PublishOwnedBy(GameObject* object, PeerConnection* connection)
{
    // Tested before publishing, so a refusal leaves the object untouched. The overload with a hash
    // has no such test.
    if (!connection->readyToReceive)
    {
        Debug::LogError(Tarnix::String::New(ServerHubTexts::kConnectionNotReady));
        return false;
    }
    Publish(object);
    // Publish returns nothing, and a start callback may destroy the object, so the identity is
    // fetched again and asked whether it runs on the server. If the grant is refused, nothing here
    // undoes the publishing.
    NetworkIdentity* identity = Alive(object) ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!Alive(identity) || !identity->GetRunsOnServer())
        return false;
    return identity->GrantClientAuthority(connection);
}

bool ServerHub::PublishOwnedBy(GameObject* object, AssetHash128 hash, PeerConnection* connection)
{
    Publish(object, hash);
    NetworkIdentity* identity = Alive(object) ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!Alive(identity) || !identity->GetRunsOnServer())
        return false;
    return identity->GrantClientAuthority(connection);
}

void ServerHub::ActivateOnServer(GameObject* object)
{
    if (!s_IsActive)
    {
        NetLog::Error(ServerHubTexts::kInactiveHub + ObjectTexts::Of(object));
        return;
    }
    NetworkIdentity* identity = Alive(object) ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!Alive(identity))
    {
        NetLog::Error(ServerHubTexts::kNoIdentityPublish + ObjectTexts::Of(object) + ServerHubTexts::kNoIdentityPublishAgain + ObjectTexts::Of(object));
        return;
    }
    // State from an earlier publication is cleared before the start, so nothing the start
    // callbacks set is wiped.
    identity->ClearNetworkState();
    identity->StartOnServer(false);
    // A start callback may have destroyed the object.
    if (!Alive(identity))
        return;
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ServerHubTexts::kPublished + std::to_string(identity->objectId.m_Value) + ObjectTexts::kHash + Tarnix::Utf8Of(identity->prefabHash.ToString()));
    // Watchers come last, so a creation message sent because of this call is written after the
    // start callbacks and carries the values they set.
    identity->RefreshWatchers(true);
}

void ServerHub::Unpublish(GameObject* object)
{
    if (!Alive(object))
    {
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kUnpublishNull);
        return;
    }
    NetworkIdentity* identity = nullptr;
    // The false keeps the game object alive: it leaves the network but stays in the scene.
    // DestroyNetworked follows the same path with true.
    if (IdentityOf(object, identity))
        RetireIdentity(identity, false);
}

void ServerHub::UnpublishIdentity(NetworkIdentity* identity)
{
    // Goes straight to retiring without the checks Unpublish makes, so the caller must pass an
    // identity that isn't null.
    RetireIdentity(identity, false);
}

void ServerHub::DestroyNetworked(GameObject* object)
{
    if (!Alive(object))
    {
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kUnpublishNull);
        return;
    }
    NetworkIdentity* identity = nullptr;
    if (IdentityOf(object, identity))
        RetireIdentity(identity, true);
}

// The common end of Unpublish, DestroyNetworked and DestroyOwnedBy. It removes the object from the
// registry and from its owner, tells the watchers, ends its life on the host's client and, if
// asked, destroys it.
void ServerHub::RetireIdentity(NetworkIdentity* identity, bool alsoDestroyObject)
{
    const NetObjectId id = identity->objectId;
    TRELM_NETLOG_DEBUG(ServerHubTexts::kRetired + std::to_string(id.m_Value));
    ServerHub* hub = Instance();
    // Forgotten first, so code run by the later steps no longer finds the object through
    // ObjectForId.
    hub->objects->ForgetObject(id);
    if (identity->authorityOwner != nullptr)
        identity->authorityOwner->RemoveOwned(identity);
    GameObject* object = identity->GetGameObject();
    // Must come before ClearWatchers, since the despawn message is sent to the watchers the object
    // still has.
    SendToWatchers(object, NetMessageKind::DespawnObject, RefTo(id));
    identity->ClearWatchers();
    // The host's client runs in this process, so its side is ended directly and its entry for the
    // id is emptied.
    if (ClientPeer::IsRunning() && hub->hasLocalClient)
    {
        identity->EndNetworkLife();
        ClientWorld::StoreSpawnedObject(id, nullptr);
    }
    if (alsoDestroyObject)
        TrelmEngine::Object::Destroy(object);
    // Last, because the steps above still need the identity's owner, watchers and game object.
    identity->RequestReset();
}

void ServerHub::DestroyOwnedBy(PeerConnection* connection)
{
    // With no player entries the method stops here, and the owned objects are left as they are
    // too.
    if (PlayerCount(connection) == 0)
    {
        NetLog::Warning(ServerHubTexts::kDestroyOwnedNoPlayers);
        return;
    }
    if (Tarnix::List<uint32_t>* owned = connection->ownedObjectIds)
    {
        // The ids are copied because retiring an object calls RemoveOwned on its owner. If 7
        // leaves the list [7, 9], an index loop would go on to index 1 and miss 9, while the copy
        // visits both.
        const int32_t count = owned->Count();
        auto* ids = NetLog::Made(Tarnix::ArrayOf<uint32_t>::New(count));
        for (int32_t i = 0; i < count; ++i)
            ids->Data()[i] = (*owned)[i];
        for (uint32_t id : *ids)
            if (GameObject* object = ObjectForId(NetObjectId{id}))
                DestroyNetworked(object);
    }
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    for (int32_t i = 0; slots != nullptr && i < slots->Count(); ++i)
    {
        // This reference is not used after the slot's identity is retired; the store below indexes
        // the list afresh.
        PlayerSlot& slot = (*slots)[i];
        if (slot.playerNumber == -1)
            continue;
        if (auto* identity = static_cast<NetworkIdentity*>(slot.identity); identity != nullptr)
            RetireIdentity(identity, true);
        // Retiring may have changed the list.
        if (i < slots->Count())
            Tarnix::Collector::Store(&(*slots)[i].gameObject, static_cast<GameObject*>(nullptr));
    }
    // With the list empty, a second call for this connection ends at the warning above.
    if (slots != nullptr)
        slots->Clear();
}

void ServerHub::ForgetAllObjects()
{
    // Works on the registry alone: no despawn message is sent from here.
    Instance()->objects->ClearLocalObjects();
}

GameObject* ServerHub::ObjectForId(NetObjectId id)
{
    return Instance()->objects->ObjectFor(id);
}

bool ServerHub::IsPublishableSceneObject(NetworkIdentity* identity)
{
    const int32_t flags = static_cast<int32_t>(identity->GetGameObject()->GetHideFlags());
    // Whole values are compared, not bits: a flag value of 9 contains the bit of 8 and still
    // passes.
    if (flags == static_cast<int32_t>(HideFlags::NotEditable) || flags == static_cast<int32_t>(HideFlags::HideAndDontSave))
        return false;
    // A zero scene id marks an object that SendCreation would announce by prefab hash, so it is
    // not treated as part of the scene.
    return !identity->sceneObjectId.IsZero();
}

bool ServerHub::PublishSceneObjects()
{
    // Each path returns true, so the result doesn't say whether anything was published.
    if (!s_IsActive)
        return true;
    Tarnix::ArrayOf<NetworkIdentity*>* all = Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (all == nullptr)
        return true;
    // Done in two passes so that the scene objects are active before the first one is published; a
    // start callback can then find the others already active.
    for (NetworkIdentity* identity : *all)
    {
        if (!Alive(identity) || !IsPublishableSceneObject(identity))
            continue;
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(ServerHubTexts::kSceneObject + std::to_string(identity->sceneObjectId.m_Value) + " " + Tarnix::Utf8Of(identity->GetGameObject()->GetName()));
        identity->ClearNetworkState();
        identity->GetGameObject()->SetActive(true);
    }
    for (NetworkIdentity* identity : *all)
    {
        // Tested again because activating or publishing one object can run code that destroys
        // another.
        if (!Alive(identity) || !IsPublishableSceneObject(identity))
            continue;
        Publish(identity->GetGameObject());
        // Publishing may have destroyed this very object, so it is checked once more before
        // authority is applied.
        if (Alive(identity))
            identity->ApplyAuthority(true);
    }
    return true;
}

void ServerHub::StoreServerObject(NetObjectId id, GameObject* object)
{
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kStoreServerObject + std::to_string(id.m_Value) + ServerHubTexts::kAs + ObjectTexts::Of(object));
    Instance()->objects->StoreObject(id, object, false, true);
}

// --- local delivery and adopted connections ----------------------------------------------------

bool ServerHub::DeliverLocalBytes(PeerConnection* /*connection*/, Tarnix::ArrayOf<uint8_t>* bytes, int32_t /*count*/, int32_t channelId)
{
    PackedIntReader* reader = PackedIntReader::New(bytes);
    // The two bytes ahead of the kind are read just to step over them. After the kind, the reader
    // stands at byte 4, where the handler starts reading the body.
    reader->ReadInt16();
    const int16_t kind = reader->ReadInt16();
    ServerHub* hub = Instance();
    // The message is dispatched on the hub's loopback connection, whichever connection was passed
    // in. Without a handler or a loopback the result is false with no log line, whereas
    // DeliverLocalMessage logs an error.
    if (!hub->server->GetHandlers()->ContainsKey(kind) || hub->loopback == nullptr)
        return false;
    hub->loopback->Dispatch(kind, reader, channelId);
    return true;
}

bool ServerHub::DeliverLocalMessage(PeerConnection* connection, int16_t kind, MessageBody* body, int32_t channelId)
{
    ServerHub* hub = Instance();
    if (!hub->server->GetHandlers()->ContainsKey(kind) || hub->loopback == nullptr)
    {
        NetLog::Error(ServerHubTexts::kNoLocalHandler + std::to_string(kind) + ServerHubTexts::kFromLocal +
                      std::to_string(connection != nullptr ? connection->transportConnectionId : -1));
        return false;
    }
    PackedIntWriter* writer = PackedIntWriter::New();
    // The body is written out and read back rather than handed over, so the handler builds its own
    // message and shares no object with the sender. No size or kind precedes the body here, as the
    // kind is passed separately.
    body->WriteTo(writer);
    hub->loopback->Dispatch(kind, PackedIntReader::New(writer), channelId);
    return true;
}

bool ServerHub::AdoptConnection(PeerConnection* connection)
{
    const int32_t id = connection->transportConnectionId;
    // A negative id is refused without a log line; an id already in use is refused with an error.
    if (id < 0)
        return false;
    ServerHub* hub = Instance();
    if (hub->server->LookupConnection(id) != nullptr)
    {
        NetLog::Error(ServerHubTexts::kAdoptTaken + std::to_string(id));
        return false;
    }
    TRELM_NETLOG_DEBUG(ServerHubTexts::kAdopted + std::to_string(id));
    // Placed and recorded before LinkUp is raised, so the handler can already find the connection
    // by its id.
    hub->server->PlaceConnection(connection);
    hub->adoptedIds->Set(id, true);
    connection->RaiseKind(NetMessageKind::LinkUp);
    return true;
}

bool ServerHub::ReleaseConnection(int32_t connectionId)
{
    ServerHub* hub = Instance();
    // Connections the hub didn't adopt can't be released through here, even if the server has one
    // under that id.
    if (!hub->adoptedIds->ContainsKey(connectionId))
    {
        NetLog::Error(ServerHubTexts::kNotAdopted + std::to_string(connectionId));
        return false;
    }
    TRELM_NETLOG_DEBUG(ServerHubTexts::kReleased + std::to_string(connectionId));
    // The slot may already be empty. If not, the shown objects are forgotten while the connection
    // is still in its slot.
    if (PeerConnection* connection = hub->server->LookupConnection(connectionId))
        connection->ForgetShownObjects();
    hub->server->ClearConnectionSlot(connectionId);
    return true;
}

// Sums the per-kind tallies over the present connections into a new dictionary. If one connection
// counted 3 messages and 120 bytes of a kind and another 2 and 80, the result for that kind is 5
// and 200.
ServerHub::PacketStats* ServerHub::GatherPacketStats()
{
    PacketStats* stats = NetLog::Made(PacketStats::New());
    Tarnix::List<PeerConnection*>* connections = Instance()->server->connectionList;
    for (int32_t i = 0; i < connections->Count(); ++i)
    {
        PeerConnection* connection = (*connections)[i];
        if (connection == nullptr || connection->kindStatistics == nullptr)
            continue;
        for (PeerConnection::KindStatistics::Entry& entry : *connection->kindStatistics)
        {
            PeerConnection::KindTally* tally = nullptr;
            if (stats->TryGetValue(entry.m_Key, tally))
            {
                tally->messages += entry.m_Value->messages;
                tally->bytes += entry.m_Value->bytes;
                continue;
            }
            // The first tally of a kind is copied, not stored itself; otherwise adding the next
            // connection's numbers would change the first connection's own statistics.
            PeerConnection::KindTally* copy = WireObjects::NewOf<PeerConnection::KindTally>();
            copy->Ctor(entry.m_Value);
            stats->Set(entry.m_Key, copy);
        }
    }
    return stats;
}

void ServerHub::ResetPacketStats()
{
    Tarnix::List<PeerConnection*>* connections = Instance()->server->connectionList;
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
            connection->ClearTotals();
}
} // namespace Networking
} // namespace TrelmEngine
