// ServerHub: the instance, its lifecycle, listening, the HubServer's notifications and the frame
// update. Readiness, publishing and the handlers: ServerHubObjects.cpp; sending:
// ServerHubSending.cpp; players and the local client: ServerHubPlayers.cpp.
#include "Scripts/Engine/Networking/Peers/ServerHub.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformChild.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <atomic>
#include <iterator>
#include <mutex>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Serialises the building of the hub in Instance(). It is not recursive, so nothing that runs
// under it, ServerHub::Ctor() included, may call Instance(): that thread would wait for itself.
std::mutex s_InstanceMutex;

// Builds a delegate with a null target over a static method, found by name and by its single
// parameter. The name is a plain string that the compiler does not check, so it must match one the
// owner class registers.
NetMessageHandler* StaticHandler(Tarnix::Class* owner, const char* method)
{
    return static_cast<NetMessageHandler*>(Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), nullptr, owner->FindOwnMethod(method, 1)));
}

// The name must be one that RegisterServerHub gives to ServerHub, such as "HandleReadyRequest";
// renaming it there means changing InstallHandlers too.
NetMessageHandler* HubHandler(const char* method)
{
    return StaticHandler(ServerHub::StaticClass(), method);
}
} // namespace

// --- HubServer ---------------------------------------------------------------------------------

HubServer* HubServer::New(ServerHub* owner)
{
    // The back reference is set before the server is handed out, because every override below uses
    // hub without a null check.
    HubServer* server = WireObjects::NewOf<HubServer>();
    server->Ctor();
    Tarnix::Collector::Store(&server->hub, owner);
    return server;
}

// The server reports events through these overrides, and each passes its event straight to the
// owning hub. A failed connect brings only an id, since there is no PeerConnection yet; the others
// bring the connection itself.
void HubServer::ConnectFailed(int32_t connectionId, int32_t error)
{
    hub->OnPeerConnectFailed(connectionId, error);
}

void HubServer::DataFailed(PeerConnection* connection, int32_t error)
{
    hub->OnPeerDataFailed(connection, error);
}

void HubServer::DisconnectFailed(PeerConnection* connection, int32_t error)
{
    hub->OnPeerDisconnectFailed(connection, error);
}

void HubServer::ConnectionOpened(PeerConnection* connection)
{
    hub->OnPeerOpened(connection);
}

void HubServer::ConnectionClosed(PeerConnection* connection)
{
    hub->OnPeerClosed(connection);
}

// Only the size and channel are passed on. The bytes stay in the server's receiveBuffer, where
// OnPeerData picks them up.
void HubServer::DataArrived(PeerConnection* connection, int32_t receivedSize, int32_t channelId)
{
    hub->OnPeerData(connection, receivedSize, channelId);
}

// --- instance and lifecycle --------------------------------------------------------------------

void ServerHub::Ctor()
{
    Tarnix::Collector::Store(&loopbackList, NetLog::Made(Tarnix::List<PeerConnection*>::New()));
    // The starting delay in seconds. OnPeerOpened copies it to each new connection, and
    // SetMaxDelay replaces it.
    flushDelay = 0.1f;
    TransportLayerSlot::Get()->Init();
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kCreated + std::to_string(1));
    Tarnix::Collector::Store(&removeList, NetLog::Made(Tarnix::List<NetObjectId>::New()));
    Tarnix::Collector::Store(&adoptedIds, NetLog::Made(Tarnix::Dictionary<int32_t, bool>::New()));
    Tarnix::Collector::Store(&objects, NetObjectRegistry::New());
    // Made last, so the lists and the object registry that the server's notifications rely on
    // already exist when it receives its pointer to this hub.
    Tarnix::Collector::Store(&server, HubServer::New(this));
}

// Returns the one hub and builds it on first use. Accessors that go through here therefore create
// a hub as a side effect, while GetConnections, LoopbackList, FrameUpdate and Close read
// s_Instance directly and do not.
ServerHub* ServerHub::Instance()
{
    // The usual path takes no lock. The acquire load is there so that a thread which sees the
    // pointer also sees the fields written before it was published.
    ServerHub* hub = std::atomic_ref<ServerHub*>(s_Instance).load(std::memory_order_acquire);
    if (hub != nullptr)
        return hub;
    {
        std::lock_guard<std::mutex> guard(s_InstanceMutex);
        // Looks again under the lock, because another thread may have built the hub between the
        // first look and here. Relaxed order is enough, as the mutex already orders the two
        // threads.
        hub = std::atomic_ref<ServerHub*>(s_Instance).load(std::memory_order_relaxed);
        if (hub == nullptr)
        {
            hub = WireObjects::NewOf<ServerHub>();
            // Constructed before it is stored in s_Instance, so the lock-free look above does not
            // find a hub whose lists are still null.
            hub->Ctor();
            Tarnix::Collector::Store(&s_Instance, hub);
            std::atomic_thread_fence(std::memory_order_release);
        }
    }
    // Reached only when the first look found no hub, and after the lock is released. A thread that
    // lost the race to build the hub calls it as well.
    NetworkIdentity::EnsureTicker();
    return hub;
}

bool ServerHub::HasLocalClient()
{
    return Instance()->hasLocalClient;
}

void ServerHub::DropAll()
{
    ServerHub* hub = Instance();
    hub->server->DropAllConnections();
    // The local client's connection has its own field and is closed separately from the server's.
    // Clearing the field makes a second DropAll skip this block instead of disposing the
    // connection twice.
    if (PeerConnection* local = hub->loopback)
    {
        local->Close();
        local->Dispose();
        Tarnix::Collector::Store(&hub->loopback, static_cast<PeerConnection*>(nullptr));
    }
    hub->localObjectsStarted = false;
}

// With no hub it only resets the two flags and does not create one just to close it.
void ServerHub::Close()
{
    if (ServerHub* hub = s_Instance)
    {
        // Must come before s_Instance is cleared: DropAll goes through Instance(), which would
        // otherwise build a new hub and drop that one's connections.
        DropAll();
        // In s_DontListen mode Listen() only prepared the server, so there is no listening to
        // stop. The flag is read here and therefore may be cleared only afterwards.
        if (!s_DontListen)
            hub->server->StopListening();
        Tarnix::Collector::Store(&s_Instance, static_cast<ServerHub*>(nullptr));
    }
    s_DontListen = false;
    s_IsActive = false;
}

// Restarts the transport and lets go of the hub without calling DropAll or StopListening. The next
// Instance() call builds a new hub; s_DontListen keeps its value, unlike in Close.
void ServerHub::Reset()
{
    TransportLayerSlot::Get()->Shutdown();
    TransportLayerSlot::Get()->Init();
    Tarnix::Collector::Store(&s_Instance, static_cast<ServerHub*>(nullptr));
    s_IsActive = false;
}

// --- listening ---------------------------------------------------------------------------------

bool ServerHub::Listen(Tarnix::String* address, int32_t port)
{
    // With s_DontListen set, address and port are not used and the call succeeds. Otherwise a
    // failed BeginListening returns before the packet size, the active flag or the handlers are
    // touched.
    if (s_DontListen)
        server->Prepare();
    else if (!server->BeginListening(address, port))
        return false;
    // Reads the topology without a null check, so it relies on Prepare or BeginListening having
    // set one.
    s_PacketSize = server->topology->m_DefConfig->m_PacketSize;
    s_IsActive = true;
    InstallHandlers();
    return true;
}

bool ServerHub::OpenPort(int32_t port)
{
    return Instance()->Listen(nullptr, port);
}

bool ServerHub::OpenAddressPort(Tarnix::String* address, int32_t port)
{
    return Instance()->Listen(address, port);
}

// Without a relay this is an ordinary Listen on the given port. With one, the address and port
// come from the room and the port argument is ignored. A null room raises a
// NullReferenceException.
bool ServerHub::OpenForRoom(Match::JoinedMatch* room, int32_t port)
{
    if (room == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), ServerHubTexts::kNoRoom);
    if (!room->m_UsingRelay)
        return Instance()->Listen(nullptr, port);
    ServerHub* hub = Instance();
    hub->server->BeginRelayListening(room->m_Address, room->m_Port, room->m_NetworkId, Match::MatchTokenRegistry::GetSourceId(), room->m_NodeId);
    s_IsActive = true;
    // This path does not pass through Listen(), so the packet size is taken over inside
    // InstallHandlers instead.
    InstallHandlers();
    return true;
}

bool ServerHub::ApplyTopology(ConnectionConfig* config, int32_t maxConnections)
{
    return Instance()->server->SetTopology(config, maxConnections);
}

// Neither overload updates s_PacketSize. That value is copied from the topology when Listen or
// InstallHandlers runs, so a topology meant for a session should be applied before opening.
bool ServerHub::ApplyTopology(HostTopology* topology)
{
    return Instance()->server->SetTopology(topology);
}

// Adds a built-in handler only for kinds that have none, so one set earlier through SetHandler
// stays in place and a repeated call, as after a second Listen, does not replace anything.
void ServerHub::InstallHandlers()
{
    ConnectionServer* inner = Instance()->server;
    inner->AddHandlerIfAbsent(NetMessageKind::ReadyRequest, HubHandler("HandleReadyRequest"));
    inner->AddHandlerIfAbsent(NetMessageKind::ServerCall, HubHandler("HandleCommandRequest"));
    inner->AddHandlerIfAbsent(NetMessageKind::PlayerLeaveRequest, HubHandler("HandlePlayerRemoval"));
    inner->AddHandlerIfAbsent(NetMessageKind::PacketPart, PeerConnection::FragmentHandler());
    // These kinds go straight to static methods of the component classes, so their names must
    // match what those classes register, not what ServerHub does.
    inner->AddHandlerIfAbsent(NetMessageKind::MovementUpdate, StaticHandler(NetworkTransform::StaticClass(), "OnMovementMessage"));
    inner->AddHandlerIfAbsent(NetMessageKind::ChildMovementUpdate, StaticHandler(NetworkTransformChild::StaticClass(), "OnChildMovementMessage"));
    inner->AddHandlerIfAbsent(NetMessageKind::AnimatorStateSync, StaticHandler(NetworkAnimator::StaticClass(), "ServerReceiveState"));
    inner->AddHandlerIfAbsent(NetMessageKind::AnimatorParamSync, StaticHandler(NetworkAnimator::StaticClass(), "ServerReceiveParameters"));
    inner->AddHandlerIfAbsent(NetMessageKind::AnimatorTriggerSync, StaticHandler(NetworkAnimator::StaticClass(), "ServerReceiveTrigger"));
    if (inner->topology != nullptr)
        s_PacketSize = inner->topology->m_DefConfig->m_PacketSize;
}

void ServerHub::SetHandler(int16_t kind, NetMessageHandler* handler)
{
    Instance()->server->SetHandler(kind, handler);
}

void ServerHub::RemoveHandler(int16_t kind)
{
    Instance()->server->RemoveHandler(kind);
}

void ServerHub::RemoveAllHandlers()
{
    Instance()->server->RemoveAllHandlers();
}

int32_t ServerHub::GetListenPort()
{
    return Instance()->server->listeningPort;
}

int32_t ServerHub::GetHostId()
{
    return Instance()->server->hostId;
}

bool ServerHub::GetWebSocketMode()
{
    return Instance()->server->webSocketMode;
}

void ServerHub::SetWebSocketMode(bool value)
{
    Instance()->server->webSocketMode = value;
}

int32_t ServerHub::GetChannelCount()
{
    ConnectionServer* inner = Instance()->server;
    // The channel count may be asked for before listening. Prepare supplies the topology that the
    // next line reads.
    if (inner->topology == nullptr)
        inner->Prepare();
    return inner->topology->m_DefConfig->GetChannelCount();
}

// Returns null while no hub exists, so callers must check before walking the list.
Tarnix::List<PeerConnection*>* ServerHub::GetConnections()
{
    return s_Instance != nullptr ? s_Instance->server->connectionList : nullptr;
}

HandlerTable::Map* ServerHub::GetHandlers()
{
    return Instance()->server->GetHandlers();
}

Tarnix::List<PeerConnection*>* ServerHub::LoopbackList()
{
    return s_Instance != nullptr ? s_Instance->loopbackList : nullptr;
}

NetObjectRegistry::Objects* ServerHub::GetObjects()
{
    return Instance()->objects->objects;
}

float ServerHub::GetMaxDelay()
{
    return Instance()->flushDelay;
}

// Changes the connections already open and keeps the value for later ones, which receive it in
// OnPeerOpened.
void ServerHub::SetMaxDelay(float seconds)
{
    ServerHub* hub = Instance();
    Tarnix::List<PeerConnection*>* connections = hub->server->connectionList;
    // The list can hold empty places, so each entry is checked for null.
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
            connection->SetFlushDelay(seconds);
    hub->flushDelay = seconds;
}

// --- peers -------------------------------------------------------------------------------------

void ServerHub::OnPeerOpened(PeerConnection* connection)
{
    TRELM_NETLOG_DEBUG(ServerHubTexts::kPeerOpened + std::to_string(connection->transportConnectionId));
    // Set before LinkUp is raised, so whatever a LinkUp handler sends already uses the hub's
    // delay.
    connection->SetFlushDelay(flushDelay);
    connection->RaiseKind(NetMessageKind::LinkUp);
    if (ScriptChannelTable::GetCheckEnabled())
        SendScriptChannels(connection);
}

// Sends the name and channel of every entry in the script table, as one message, to a peer that
// has just connected.
void ServerHub::SendScriptChannels(PeerConnection* connection)
{
    ScriptChannelTable::Channels* table = ScriptChannelTable::Instance()->scriptChannels;
    ScriptChannelsMessage* body = WireObjects::NewOf<ScriptChannelsMessage>();
    auto* entries = NetLog::Made(Tarnix::ArrayOf<ScriptChannelEntry>::New(table->Count()));
    int32_t index = 0;
    for (ScriptChannelTable::Channels::Entry& entry : *table)
    {
        // Both fields belong to the same element, so index may advance only in the second
        // statement. The channel is narrowed to one byte and must lie in 0 to 255: 256 would
        // become 0.
        Tarnix::Collector::Store(&entries->Data()[index].scriptName, entry.m_Key);
        entries->Data()[index++].channel = static_cast<uint8_t>(entry.m_Value);
    }
    Tarnix::Collector::Store(&body->entries, entries);
    connection->Transmit(NetMessageKind::ScriptChannels, body);
}

void ServerHub::OnPeerClosed(PeerConnection* connection)
{
    // LinkDown handlers run first, while the connection still has its player slots and shown
    // objects, so they can clean up the players. Dispose comes last because every step before it
    // uses the connection.
    connection->RaiseKind(NetMessageKind::LinkDown);
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    // Warns about each player object still alive after the handlers ran. The slot list may be
    // null, and a destroyed object converts to false: with two slots, one of them destroyed, one
    // warning is logged.
    for (int32_t i = 0; slots != nullptr && i < slots->Count(); ++i)
        if (TrelmEngine::Object::op_Implicit((*slots)[i].gameObject))
            NetLog::Warning(ServerHubTexts::kPlayerLeftBehind + ObjectTexts::Of((*slots)[i].gameObject));
    TRELM_NETLOG_DEBUG(ServerHubTexts::kPeerClosed + std::to_string(connection->transportConnectionId));
    connection->ForgetShownObjects();
    connection->Dispose();
}

void ServerHub::OnPeerData(PeerConnection* connection, int32_t receivedSize, int32_t channelId)
{
    // receivedSize tells how much of the server's buffer belongs to this message.
    connection->TransportReceive(server->receiveBuffer, receivedSize, channelId);
}

void ServerHub::OnPeerConnectFailed(int32_t /*connectionId*/, int32_t error)
{
    // No connection exists to deliver kind 34 through.
    NetLog::Error(ServerHubTexts::kConnectFailed + std::to_string(error));
}

void ServerHub::OnPeerDataFailed(PeerConnection* connection, int32_t error)
{
    NetLog::Error(ServerHubTexts::kDataFailed + std::string(ServerHubTexts::ErrorName(error)));
    RaiseErrorKind(connection, error);
}

void ServerHub::OnPeerDisconnectFailed(PeerConnection* connection, int32_t error)
{
    NetLog::Error(ServerHubTexts::kDisconnectFailed + std::string(ServerHubTexts::ErrorName(error)) + ServerHubTexts::kConnectionText + ObjectTexts::Of(connection) +
                  ServerHubTexts::kConnectionId + std::to_string(connection->transportConnectionId));
    RaiseErrorKind(connection, error);
}

// Tells the local LinkFault handler about an error. Without such a handler it returns before
// building a message.
void ServerHub::RaiseErrorKind(PeerConnection* connection, int32_t error)
{
    if (!server->GetHandlers()->ContainsKey(NetMessageKind::LinkFault))
        return;
    // The code is written out and read back so that the handler gets a reader, just as for a
    // message that came over the network. It is dispatched on channel 0.
    PackedIntWriter* writer = PackedIntWriter::New();
    FaultCodeMessage::New(error)->WriteTo(writer);
    connection->Dispatch(NetMessageKind::LinkFault, PackedIntReader::New(writer), 0);
}

// --- frame -------------------------------------------------------------------------------------

void ServerHub::FrameUpdate()
{
    // Reads s_Instance directly, so a frame after Close does nothing instead of creating a new
    // hub.
    if (ServerHub* hub = s_Instance)
        hub->UpdateServer();
}

void ServerHub::UpdateServer()
{
    // Incoming messages are handled first, so changes made by their handlers can go out with the
    // object state sent below in the same frame.
    server->Poll();
    if (s_DontListen)
        server->FlushConnections();
    UpdateObjects();
}

void ServerHub::UpdateObjects()
{
    // A state send may publish, retire or destroy objects: walk a copy of the identities.
    NetObjectRegistry::Objects* map = objects->objects;
    // Sized from the map and filled in one go. Objects published during the walk are not in the
    // copy and wait for the next frame; ones destroyed during it are caught by the check at each
    // step.
    auto* walk = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(map->Count()));
    int32_t index = 0;
    for (NetObjectRegistry::Objects::Entry& entry : *map)
        walk->Data()[index++] = entry.m_Value;
    for (NetworkIdentity* identity : *walk)
    {
        // A destroyed object is skipped here and purged below.
        if (!TrelmEngine::Object::op_Implicit(identity) || !TrelmEngine::Object::op_Implicit(identity->GetGameObject()))
            continue;
        // An object whose scripts reach a missing object does not stop the others' state.
        try
        {
            identity->SendDirtyState();
        }
        catch (const Tarnix::ManagedException& failure)
        {
            // Only a null reference or a destroyed object is swallowed, and the walk goes on with
            // the next identity. Anything else is rethrown and leaves the method, so this frame
            // neither counts nor purges.
            if (failure.As<Tarnix::NullReferenceException>() == nullptr && failure.As<DestroyedObjectException>() == nullptr)
                throw;
        }
    }
    // The old value is tested, so a counter at 0 purges on that very pass and then again after
    // every kPurgeInterval passes.
    const int32_t pass = updateCounter++;
    if (pass % kPurgeInterval == 0)
        PurgeDeadObjects();
}

// Collects the ids first and removes them afterwards, because removing entries would disturb the
// walk over the map. With ids 4, 5 and 6 and object 5 destroyed, removeList holds just 5 and the
// map keeps 4 and 6.
void ServerHub::PurgeDeadObjects()
{
    NetObjectRegistry::Objects* map = objects->objects;
    // The identity is tested before its game object, as GetGameObject may only be called on a live
    // identity.
    for (NetObjectRegistry::Objects::Entry& entry : *map)
        if (!TrelmEngine::Object::op_Implicit(entry.m_Value) || !TrelmEngine::Object::op_Implicit(entry.m_Value->GetGameObject()))
            removeList->Add(entry.m_Key);
    for (int32_t i = 0; i < removeList->Count(); ++i)
        map->Remove((*removeList)[i]);
    // The list is kept between purges to avoid a new allocation. Left filled, it would remove the
    // same ids again next time, even if new objects had taken them.
    removeList->Clear();
}

const char* ServerHubTexts::ErrorName(int32_t error)
{
    // The position is the error code, so the order must not change: 6 gives "Timeout" and 10
    // "CRCMismatch", while 11 or -1 falls outside and gives "unknown".
    static const char* const kNames[] = {"Ok", "WrongHost", "WrongConnection", "WrongChannel", "NoResources", "BadMessage",
                                         "Timeout", "MessageToLong", "WrongOperation", "VersionMismatch", "CRCMismatch"};
    return error >= 0 && error < static_cast<int32_t>(std::size(kNames)) ? kNames[error] : "unknown";
}

// Creates the two classes by name only. RegisterServerHub extends them with their members, so this
// has to run first.
void RegisterServerHubClasses(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<ServerHub>(image, WireObjects::kNamespace, "ServerHub");
    Tarnix::ClassBuilder<HubServer>(image, WireObjects::kNamespace, "HubServer");
}

void RegisterServerHub(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<HubServer>::Extend(HubServer::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("hub", &HubServer::hub, FieldAttributes::Private)
        .Method("ConnectFailed", &HubServer::ConnectFailed, kOverride)
        .Method("DataFailed", &HubServer::DataFailed, kOverride)
        .Method("DisconnectFailed", &HubServer::DisconnectFailed, kOverride)
        .Method("ConnectionOpened", &HubServer::ConnectionOpened, kOverride)
        .Method("ConnectionClosed", &HubServer::ConnectionClosed, kOverride)
        .Method("DataArrived", &HubServer::DataArrived, kOverride);
    typedef ServerHub H;
    // Registered names are separate from the C++ ones, for example "isActive" for s_IsActive. The
    // three Handle methods must stay listed, since InstallHandlers finds them by these strings.
    ClassBuilder<H>::Extend(H::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("hasLocalClient", &H::hasLocalClient, FieldAttributes::Private)
        .Field("loopbackList", &H::loopbackList, FieldAttributes::Private)
        .Field("loopback", &H::loopback, FieldAttributes::Private)
        .Field("objects", &H::objects, FieldAttributes::Private)
        .Field("adoptedIds", &H::adoptedIds, FieldAttributes::Private)
        .Field("server", &H::server, FieldAttributes::Private)
        .Field("flushDelay", &H::flushDelay, FieldAttributes::Private)
        .Field("removeList", &H::removeList, FieldAttributes::Private)
        .Field("updateCounter", &H::updateCounter, FieldAttributes::Private)
        .Field("localObjectsStarted", &H::localObjectsStarted, FieldAttributes::Private)
        .StaticField("isActive", &H::s_IsActive, kPrivateStatic)
        .StaticField("dontListen", &H::s_DontListen, kPrivateStatic)
        .StaticField("packetSize", &H::s_PacketSize, kPrivateStatic)
        .StaticField("instance", &H::s_Instance, kPrivateStatic)
        .StaticField("removalBody", &H::s_RemovalBody, kPrivateStatic)
        .Method("HandleReadyRequest", &H::HandleReadyRequest, MethodAttributes::Private)
        .Method("HandleCommandRequest", &H::HandleCommandRequest, MethodAttributes::Private)
        .Method("HandlePlayerRemoval", &H::HandlePlayerRemoval, MethodAttributes::Private)
        .Method("get_isActive", &H::IsActive, kAccessor)
        .Method("get_hasLocalClient", &H::HasLocalClient, kAccessor)
        .Method("get_listenPort", &H::GetListenPort, kAccessor)
        .Method("get_hostId", &H::GetHostId, kAccessor)
        .Method("get_webSocketMode", &H::GetWebSocketMode, kAccessor)
        .Method("set_webSocketMode", &H::SetWebSocketMode, kAccessor)
        .Method("get_channelCount", &H::GetChannelCount, kAccessor)
        .Method("get_packetSize", &H::GetPacketSize, kAccessor)
        .Method("OpenPort", &H::OpenPort)
        .Method("OpenAddressPort", &H::OpenAddressPort)
        .Method("OpenForRoom", &H::OpenForRoom)
        .Method("Close", &H::Close)
        .Method("FrameUpdate", &H::FrameUpdate)
        .Method("InstallHandlers", &H::InstallHandlers)
        .Method("SetHandler", &H::SetHandler)
        .Method("MarkReadyFor", &H::MarkReadyFor)
        .Method("DestroyNetworked", &H::DestroyNetworked)
        .Method("ObjectForId", &H::ObjectForId)
        .Method("PublishSceneObjects", &H::PublishSceneObjects)
        .Method("AdoptConnection", &H::AdoptConnection)
        .Method("ReleaseConnection", &H::ReleaseConnection)
        .Method("SendToEveryone", &H::SendToEveryone)
        .Method("SendToReadyPeers", &H::SendToReadyPeers)
        .Method("SendToWatchers", &H::SendToWatchers)
        .Method("SendWriterToReadyPeers", &H::SendWriterToReadyPeers)
        .Method("SendToClientOfPlayer", &H::SendToClientOfPlayer)
        .Method("SendToClient", &H::SendToClient)
        .Method("ActivateForLocalClient", &H::ActivateForLocalClient);
    // One PlayerLeaveMessage is allocated at registration and held in a static field, so it
    // belongs to no particular hub and outlives Close and Reset.
    Tarnix::Collector::Store(&H::s_RemovalBody, WireObjects::NewOf<PlayerLeaveMessage>());
}
} // namespace Networking
} // namespace TrelmEngine
