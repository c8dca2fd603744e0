// NetworkManager's scene switches, message handlers, start points, player spawns and the
// default bodies of its callbacks.
#include "Scripts/Engine/Networking/Components/NetworkManager.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/ComponentTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"
#include "Scripts/Engine/Networking/Components/SessionScenes.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Moves a session from scene to scene and turns received messages into callbacks that a subclass
// can override. A handler reads its message, updates the connection and calls an On... method; the
// default bodies ready peers, spawn and remove players, and start a host or client from a room. A
// scene switch puts its load in s_SceneLoad, and PollSceneLoad must be called repeatedly until
// that load is done. It then runs CompleteSceneSwitch, which serves a waiting client connection,
// the server and the online client, in that order. Scene name, load, waiting connection and start
// points are static, so they outlast a manager.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// Null is a normal input: PollSceneLoad logs the deferred connection, and a load can finish while
// none is waiting.
std::string IdOf(PeerConnection* connection)
{
    return connection != nullptr ? std::to_string(connection->transportConnectionId) : std::string("none");
}

// The body is made on first use and then serves later messages too. A handler therefore has to
// fill it with ReadBodyInto before reading a field, and copy out whatever must outlast the next
// message that uses the slot.
template<class Body>
Body* Shared(Body*& slot)
{
    if (slot == nullptr)
        Tarnix::Collector::Store(&slot, WireObjects::NewOf<Body>());
    return slot;
}

std::string PositionText(Vector3 position)
{
    return "(" + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " + std::to_string(position.z) + ")";
}
} // namespace

// Does nothing without a migration manager, so the handlers can call it unconditionally.
void NetworkManager::BroadcastPeers()
{
    if (hostMigration != nullptr)
        hostMigration->BroadcastPeerList();
}

// The cast is unchecked and the handlers use most results without a null test, so they may be
// registered only where messages arrive on a PeerConnection.
PeerConnection* NetworkManager::ConnectionOf(ReceivedMessage* message)
{
    return static_cast<PeerConnection*>(message->connection);
}

// --- scenes ----------------------------------------------------------------------------------

void NetworkManager::StoreSceneName(Tarnix::String* name)
{
    Tarnix::Collector::Store(&s_CurrentSceneName, name);
}

void NetworkManager::SwitchServerScene(Tarnix::String* sceneName)
{
    // Refused before anything changes: peers stay ready and the current scene name stands.
    if (Tarnix::IsNullOrEmpty(sceneName))
    {
        NetLog::Error(ComponentTexts::kEmptySceneName);
        return;
    }
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerSwitch + Tarnix::Utf8Of(sceneName));
    // Peers lose their ready state before the load starts. A client regains it by declaring itself
    // ready again, which the default OnClientSceneSwitched does once its own load has finished.
    ServerHub::Instance()->MarkAllUnready();
    StoreSceneName(sceneName);
    Tarnix::Collector::Store(&s_SceneLoad, SessionScenes::StartLoad(sceneName));
    TextMessage* body = WireObjects::NewOf<TextMessage>();
    body->Ctor(s_CurrentSceneName);
    // Kind 39 goes out while the server's load is still running, so clients load alongside it.
    // HandleClientScene receives it at the other end.
    ServerHub::SendToEveryone(39, body);
    // The points belong to the scene being left and must not be picked in the next one. Points of
    // the new scene have to be added after this, or they are lost with the old ones.
    s_NextStartPoint = 0;
    StartPoints()->Clear();
}

void NetworkManager::SwitchClientScene(Tarnix::String* sceneName, bool forceReload)
{
    if (Tarnix::IsNullOrEmpty(sceneName))
    {
        NetLog::Error(ComponentTexts::kEmptySceneName);
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ComponentTexts::kClientSwitch + Tarnix::Utf8Of(sceneName) + ComponentTexts::kClientSwitchFrom + Tarnix::Utf8Of(s_CurrentSceneName));
    // A switch to the scene already current loads again only when it is forced and no migration
    // manager is set. With "arena" current, ("arena", false) completes at once, while ("arena",
    // true) starts a load.
    if (SameText(sceneName, s_CurrentSceneName) && (hostMigration != nullptr || !forceReload))
    {
        // No load means nothing for PollSceneLoad to watch, so the completion is run from here;
        // otherwise a deferred connection would go on waiting.
        CompleteSceneSwitch();
        return;
    }
    Tarnix::Collector::Store(&s_SceneLoad, SessionScenes::StartLoad(sceneName));
    StoreSceneName(sceneName);
}

// Returns without effect until the watched load is done, so it has to be called again and again,
// and only one load is watched at a time.
void NetworkManager::PollSceneLoad()
{
    NetworkManager* manager = s_Current;
    // Kept in a local because the completion runs callbacks, and one of them may start another
    // switch that replaces s_SceneLoad.
    Tarnix::Object* load = s_SceneLoad;
    if (manager == nullptr || load == nullptr || !SessionScenes::IsDone(load))
        return;
    TRELM_NETLOG_DEBUG(ComponentTexts::kSceneLoadDone + IdOf(s_DeferredClientConnection));
    manager->CompleteSceneSwitch();
    // The callbacks may have destroyed the manager by now. From here on only the local and static
    // state are used, so the load is finished off even then.
    SessionScenes::AllowActivation(load);
    // A switch the completion started is the one to watch now.
    if (s_SceneLoad == load)
        Tarnix::Collector::Store(&s_SceneLoad, static_cast<Tarnix::Object*>(nullptr));
}

// On a host all three parts run, giving OnClientLinked, OnServerSceneSwitched and
// OnClientSceneSwitched in that order. A callback may stop the session or destroy the manager, so
// each part tests its conditions afresh.
void NetworkManager::CompleteSceneSwitch()
{
    if (clientPeer != nullptr && s_DeferredClientConnection != nullptr)
    {
        PeerConnection* deferred = s_DeferredClientConnection;
        // Set before the callback: the default OnClientLinked then returns at once and leaves
        // ready and the player request to OnClientSceneSwitched below, so they are not sent twice.
        sceneReadyOnClient = true;
        // Emptied before the callback, so that a switch completed from inside it does not link the
        // same connection a second time.
        Tarnix::Collector::Store(&s_DeferredClientConnection, static_cast<PeerConnection*>(nullptr));
        OnClientLinked(deferred);
        // Gone tells that the callback destroyed this manager; its members must not be used after
        // that.
        if (Gone())
            return;
    }
    if (clientPeer == nullptr)
        TRELM_NETLOG_VERBOSE(ComponentTexts::kNoClientAtSwitch);
    if (ServerHub::IsActive())
    {
        // Scene objects are published first, so OnServerSceneSwitched runs with them already
        // there.
        ServerHub::PublishSceneObjects();
        OnServerSceneSwitched(s_CurrentSceneName);
        if (Gone())
            return;
    }
    // A client that is still dialling is passed over; it gets its turn through
    // HandleClientConnected.
    if (clientPeer != nullptr && clientPeer->IsOnline())
    {
        InstallClientHandlers(clientPeer);
        OnClientSceneSwitched(clientPeer->peerConnection);
    }
}

// --- server handlers -------------------------------------------------------------------------

void NetworkManager::HandleServerConnected(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerConnected + IdOf(connection));
    connection->SetFlushDelay(flushDelay);
    const int32_t channels = ServerHub::GetChannelCount();
    // kChannelDefaultPendingLimit means "leave the channels as they are". With a limit of 7, every
    // channel of this connection is set to 7.
    if (pendingPacketLimit != kChannelDefaultPendingLimit)
        for (int32_t channel = 0; channel < channels; ++channel)
            connection->ChangeChannelOption(channel, kPendingLimitOption, pendingPacketLimit);
    if (!splitLargeMessages)
        for (int32_t channel = 0; channel < channels; ++channel)
            connection->ChangeChannelOption(channel, kFragmentationOption, 0);
    // A newcomer is told the session's scene unless there is none or it is the disconnected scene.
    // With both names "lobby", nothing is sent.
    if (!Tarnix::IsNullOrEmpty(s_CurrentSceneName) && !SameText(s_CurrentSceneName, disconnectedScene))
    {
        TextMessage* body = WireObjects::NewOf<TextMessage>();
        body->Ctor(s_CurrentSceneName);
        connection->Transmit(39, body);
    }
    BroadcastPeers();
    OnServerPeerConnected(connection);
}

void NetworkManager::HandleServerDisconnected(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerDisconnected + IdOf(connection));
    BroadcastPeers();
    OnServerPeerDisconnected(connection);
}

void NetworkManager::HandleServerReady(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerReady + IdOf(connection));
    OnServerPeerReady(connection);
}

void NetworkManager::HandleServerAddPlayer(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerAddPlayer + IdOf(connection));
    PlayerJoinMessage* body = Shared(s_JoinBody);
    message->ReadBodyInto(body);
    // Requests without extra bytes go to the overload without a reader, so a subclass that changes
    // how players are made has to override both.
    if (body->extraSize != 0)
        OnServerPlayerRequested(connection, body->playerNumber, PackedIntReader::New(body->extraBytes));
    else
        OnServerPlayerRequested(connection, body->playerNumber);
    // Broadcast after the callback, which by default has spawned the player by now; at connect and
    // disconnect the broadcast comes before the callback.
    BroadcastPeers();
}

void NetworkManager::HandleServerRemovePlayer(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerRemovePlayer + IdOf(connection));
    PlayerLeaveMessage* body = Shared(s_LeaveBody);
    message->ReadBodyInto(body);
    // Starts out empty, so a player number the connection doesn't hold reaches the callback as an
    // invalid slot, and the default body destroys nothing.
    PlayerSlot slot = PlayerSlot::Empty();
    connection->TryGetPlayerSlot(body->playerNumber, slot);
    OnServerPlayerRemoval(connection, slot);
    // Cleared after the callback, which can still find the player on the connection while it runs.
    connection->ClearPlayerSlot(body->playerNumber);
    BroadcastPeers();
}

void NetworkManager::HandleServerError(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerError + IdOf(connection));
    FaultCodeMessage* body = Shared(s_FaultBody);
    message->ReadBodyInto(body);
    OnServerPeerError(connection, body->faultCode);
}

// --- client handlers -------------------------------------------------------------------------

void NetworkManager::HandleClientConnected(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientConnected + IdOf(connection));
    connection->SetFlushDelay(flushDelay);
    Tarnix::String* loaded = SessionScenes::LoadedSceneName();
    // Links at once when no load is to be waited for: no connected scene, the same scene on both
    // sides, or the scene already loaded. With connectedScene "arena" and "lobby" loaded, the
    // connection is stored until CompleteSceneSwitch picks it up.
    if (Tarnix::IsNullOrEmpty(connectedScene) || SameText(connectedScene, disconnectedScene) || SameText(connectedScene, loaded))
    {
        // A true left from an earlier session would make OnClientLinked return early, and the
        // client would not declare itself ready.
        sceneReadyOnClient = false;
        OnClientLinked(connection);
    }
    else
        Tarnix::Collector::Store(&s_DeferredClientConnection, connection);
}

void NetworkManager::HandleClientDisconnected(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientDisconnected + IdOf(connection));
    // When the migration manager takes the loss over, neither the scene switch nor
    // OnClientUnlinked runs, so the client is not ended here.
    if (hostMigration != nullptr && hostMigration->HostLostOnClient(connection))
        return;
    if (!Tarnix::IsNullOrEmpty(disconnectedScene))
        SwitchClientScene(disconnectedScene, false);
    DropRoomNode();
    OnClientUnlinked(connection);
}

void NetworkManager::HandleClientNotReady(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientNotReady + IdOf(connection));
    // Cleared ahead of the callback, so an override may declare the client ready again without
    // having that undone.
    ClientWorld::ClearReady();
    OnClientUnready(connection);
}

void NetworkManager::HandleClientError(ReceivedMessage* message)
{
    PeerConnection* connection = ConnectionOf(message);
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientError + IdOf(connection));
    FaultCodeMessage* body = Shared(s_FaultBody);
    message->ReadBodyInto(body);
    OnClientFault(connection, body->faultCode);
}

void NetworkManager::HandleClientScene(ReceivedMessage* message)
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientScene);
    Tarnix::String* name = message->reader->ReadText();
    // A host's own client ignores the message because the server side has already started the
    // load. The reload is forced so that a server switching to its current scene takes its clients
    // along.
    if (clientPeer != nullptr && clientPeer->IsOnline() && !ServerHub::IsActive())
        SwitchClientScene(name, true);
}

// --- start points and players ----------------------------------------------------------------

Tarnix::List<Transform*>* NetworkManager::StartPoints()
{
    if (s_StartPoints == nullptr)
        Tarnix::Collector::Store(&s_StartPoints, NetLog::Made(Tarnix::List<Transform*>::New()));
    return s_StartPoints;
}

// Duplicates are kept: a point added twice fills two places and is picked twice as often at
// random.
void NetworkManager::AddStartPoint(Transform* point)
{
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ComponentTexts::kStartPointAdded + Tarnix::Utf8Of(point->GetGameObject()->GetName()) + ComponentTexts::kStartPointAt +
                      PositionText(point->GetPosition()));
    StartPoints()->Add(point);
}

void NetworkManager::RemoveStartPoint(Transform* point)
{
    // A destroyed point has no game object left to name in the log, but it is still taken out of
    // the list.
    if (LogFilter::ShowsDebug() && Object::op_Implicit(point))
        TRELM_NETLOG_DEBUG(ComponentTexts::kStartPointRemoved + Tarnix::Utf8Of(point->GetGameObject()->GetName()) + ComponentTexts::kStartPointAt +
                      PositionText(point->GetPosition()));
    StartPoints()->Remove(point);
}

Transform* NetworkManager::PickStartPoint()
{
    Tarnix::List<Transform*>* points = StartPoints();
    // Walks backwards, so that removing an entry does not shift those still to be looked at.
    for (int32_t i = points->Count() - 1; i >= 0; --i)
        if (!Object::op_Implicit((*points)[i]))
            points->RemoveAt(i);
    const int32_t count = points->Count();
    if (count == 0)
        return nullptr;
    // The upper bound is exclusive, so the index runs from 0 to count - 1.
    if (startPointOrder == StartPointOrder::AnyAtRandom)
        return (*points)[Random::RandomRangeInt(0, count)];
    if (startPointOrder == StartPointOrder::InRotation)
    {
        // The index can lie past the end after a full round or after points were removed. With
        // three points the picks use 0, 1, 2, then 3 is reset to 0.
        if (s_NextStartPoint >= count)
            s_NextStartPoint = 0;
        return (*points)[s_NextStartPoint++];
    }
    return nullptr;
}

void NetworkManager::SpawnRequestedPlayer(PeerConnection* connection, int16_t playerNumber)
{
    if (!Object::op_Implicit(playerTemplate))
    {
        NetLog::Error(ComponentTexts::kNoPlayerTemplate);
        return;
    }
    NetworkIdentity* templateIdentity = playerTemplate->GetComponent<NetworkIdentity>();
    if (!Object::op_Implicit(templateIdentity))
    {
        NetLog::Error(ComponentTexts::kTemplateWithoutIdentity);
        return;
    }
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    // A number at or past the end has no slot yet and passes. A slot whose player was destroyed
    // counts as free, so the player can be spawned again.
    if (playerNumber >= 0 && playerNumber < slots->Count())
    {
        PlayerSlot& slot = (*slots)[playerNumber];
        if (PlayerSlot::IsValid(slot) && Object::op_Implicit(slot.gameObject))
        {
            NetLog::Error(ComponentTexts::kPlayerExists + std::to_string(playerNumber));
            return;
        }
    }
    Transform* point = PickStartPoint();
    // Origin and identity rotation are used when PickStartPoint returns null, which covers both an
    // empty list and an order it doesn't know.
    Vector3 position{0.0f, 0.0f, 0.0f};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    if (point != nullptr)
    {
        position = point->GetPosition();
        rotation = point->GetRotation();
    }
    auto* player = static_cast<GameObject*>(Object::Instantiate(playerTemplate, position, rotation));
    // Clients spawn it from the template they registered: the clone names the template's hash.
    ServerHub::AddPlayerFor(connection, player, playerNumber, templateIdentity->prefabHash);
}

// --- default callbacks -----------------------------------------------------------------------

void NetworkManager::OnServerPeerConnected(PeerConnection* /*connection*/) {}

void NetworkManager::OnServerPeerDisconnected(PeerConnection* connection)
{
    ServerHub::DestroyOwnedBy(connection);
    // Zero is an ordinary close and logs nothing.
    if (connection->transportError != 0)
        NetLog::Error(std::string(ComponentTexts::kServerClosedWithError) + ServerHubTexts::ErrorName(connection->transportError));
}

void NetworkManager::OnServerPeerReady(PeerConnection* connection)
{
    // Normal for a new client, which sends ready before it asks for a player, so this is a debug
    // line and not an error.
    if (connection->playerSlots->Count() == 0)
        TRELM_NETLOG_DEBUG(ComponentTexts::kReadyWithoutPlayers);
    ServerHub::MarkReadyFor(connection);
}

void NetworkManager::OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber, PackedIntReader* /*extra*/)
{
    SpawnRequestedPlayer(connection, playerNumber);
}

void NetworkManager::OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber)
{
    SpawnRequestedPlayer(connection, playerNumber);
}

void NetworkManager::OnServerPlayerRemoval(PeerConnection* /*connection*/, PlayerSlot slot)
{
    // An empty slot or a player already destroyed is passed over.
    if (PlayerSlot::IsValid(slot) && Object::op_Implicit(slot.gameObject))
        ServerHub::DestroyNetworked(slot.gameObject);
}

void NetworkManager::OnServerPeerError(PeerConnection* /*connection*/, int32_t /*errorCode*/) {}

void NetworkManager::OnServerSceneSwitched(Tarnix::String* /*sceneName*/) {}

void NetworkManager::OnClientLinked(PeerConnection* connection)
{
    // CompleteSceneSwitch calls this with the flag set, and then nothing is sent from here. On the
    // direct path the flag is false, and ready goes out ahead of the request for player 0.
    if (sceneReadyOnClient)
        return;
    ClientWorld::DeclareReady(connection);
    if (spawnPlayerOnConnect)
        ClientWorld::RequestPlayer(0);
}

void NetworkManager::OnClientUnlinked(PeerConnection* connection)
{
    EndClient();
    // Read through the argument, since EndClient has dropped clientPeer by now.
    if (connection->transportError != 0)
        NetLog::Error(std::string(ComponentTexts::kClientClosedWithError) + ServerHubTexts::ErrorName(connection->transportError));
}

void NetworkManager::OnClientFault(PeerConnection* /*connection*/, int32_t /*errorCode*/) {}

void NetworkManager::OnClientUnready(PeerConnection* /*connection*/) {}

void NetworkManager::OnClientSceneSwitched(PeerConnection* connection)
{
    ClientWorld::DeclareReady(connection);
    if (!spawnPlayerOnConnect)
        return;
    // One live local player is enough to skip the request, so a player that survived the switch is
    // not doubled.
    for (PlayerSlot& slot : *ClientWorld::LocalPlayerSlots())
        if (Object::op_Implicit(slot.gameObject))
            return;
    ClientWorld::RequestPlayer(0);
}

// --- room service callbacks ------------------------------------------------------------------

namespace
{
std::string Flag(bool value)
{
    return value ? "True" : "False";
}

std::string RoomLine(const char* lead, bool success, Tarnix::String* info)
{
    std::string line = lead;
    line += Flag(success);
    line += ComponentTexts::kRoomInfo;
    line += Tarnix::Utf8Of(info);
    return line;
}
} // namespace

void NetworkManager::OnRoomCreated(bool success, Tarnix::String* extendedInfo, Match::JoinedMatch* room)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New((RoomLine(ComponentTexts::kRoomCreated, success, extendedInfo) + ComponentTexts::kRoomDescription +
                                        (room != nullptr ? Tarnix::Utf8Of(room->ToString()) : std::string())).c_str()));
    // A failed creation ends with the log line; hosting starts only from a room that was made.
    if (success)
        BeginHost(room);
}

void NetworkManager::OnRoomListReceived(bool success, Tarnix::String* extendedInfo, Tarnix::List<Match::MatchListing*>* rooms)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New((RoomLine(ComponentTexts::kRoomListReceived, success, extendedInfo) + ComponentTexts::kRoomCount +
                                        std::to_string(rooms != nullptr ? rooms->Count() : 0)).c_str()));
    // Stored whatever success says, so a failed answer with null rooms also drops the list held
    // before.
    Tarnix::Collector::Store(&roomList, rooms);
}

void NetworkManager::OnRoomJoined(bool success, Tarnix::String* extendedInfo, Match::JoinedMatch* room)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New((RoomLine(ComponentTexts::kRoomJoined, success, extendedInfo) + ComponentTexts::kRoomDescription +
                                        (room != nullptr ? Tarnix::Utf8Of(room->ToString()) : std::string())).c_str()));
    if (success)
        BeginClientWith(room, nullptr, 0);
}

void NetworkManager::OnRoomDestroyed(bool success, Tarnix::String* extendedInfo)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New(RoomLine(ComponentTexts::kRoomDestroyed, success, extendedInfo).c_str()));
}

void NetworkManager::OnRoomConnectionDropped(bool success, Tarnix::String* extendedInfo)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New(RoomLine(ComponentTexts::kRoomConnectionDropped, success, extendedInfo).c_str()));
}

void NetworkManager::OnRoomAttributesSet(bool success, Tarnix::String* extendedInfo)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New(RoomLine(ComponentTexts::kRoomAttributesSet, success, extendedInfo).c_str()));
}
} // namespace Networking
} // namespace TrelmEngine
