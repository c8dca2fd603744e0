#include "Scripts/Engine/Networking/Components/NetworkManager.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Networking/Components/ComponentTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"
#include "Scripts/Engine/Networking/Components/SessionScenes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/EngineTransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/HandlerTable.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>
#include <string_view>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
Tarnix::String* Text(const char* text)
{
    return NetLog::Made(Tarnix::String::New(text));
}

bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// A room the service knows this node in: a valid network id (not all ones) and node id (not 0).
bool InRoom(Match::JoinedMatch* room)
{
    return room != nullptr && room->m_NetworkId != static_cast<NetworkId>(~0ull) && static_cast<uint64_t>(room->m_NodeId) != 0;
}

bool Empty(Tarnix::String* text)
{
    return Tarnix::IsNullOrEmpty(text);
}

// Every occurrence of the prefix removed when the text starts with it.
std::string StripScheme(std::string host, std::string_view prefix)
{
    if (host.rfind(prefix, 0) != 0)
        return host;
    for (size_t at = host.find(prefix); at != std::string::npos; at = host.find(prefix, at))
        host.erase(at, prefix.size());
    return host;
}
} // namespace

void NetworkManager::Ctor()
{
    connectionPort = 7777;
    Tarnix::Collector::Store(&serverListenAddress, Tarnix::String::Empty());
    Tarnix::Collector::Store(&hostAddress, Text(ComponentTexts::kLocalHostName));
    keepAcrossScenes = true;
    keepRunningInBackground = true;
    verifyScriptChannels = true;
    flushDelay = 0.01f;
    logThreshold = static_cast<int32_t>(NetLogLevel::Info);
    spawnPlayerOnConnect = true;
    startPointOrder = StartPointOrder::AnyAtRandom;
    Tarnix::Collector::Store(&disconnectedScene, Tarnix::String::Empty());
    Tarnix::Collector::Store(&connectedScene, Tarnix::String::Empty());
    Tarnix::Collector::Store(&spawnableTemplates, NetLog::Made(Tarnix::List<GameObject*>::New()));
    connectionLimit = 4;
    Tarnix::Collector::Store(&channelKinds, NetLog::Made(Tarnix::List<QosType>::New()));
    simulatedDelay = 1;
    pendingPacketLimit = 16;
    splitLargeMessages = true;
    Tarnix::Collector::Store(&roomServiceHost, Text(ComponentTexts::kDefaultRoomServiceHost));
    roomServicePort = kSecureServicePort;
    Tarnix::Collector::Store(&roomName, Text(ComponentTexts::kDefaultRoomName));
    roomSize = 4;
}

// --- engine messages and properties ----------------------------------------------------------

void NetworkManager::Awake()
{
    ClaimInstance();
}

bool NetworkManager::Gone()
{
    return !Object::op_Implicit(this);
}

void NetworkManager::ClaimInstance()
{
    if (s_Current == this)
        return;
    if (logThreshold != -1)
        LogFilter::SetCurrentLogLevel(logThreshold);
    if (keepAcrossScenes)
    {
        if (s_Current != nullptr)
        {
            TRELM_NETLOG_VERBOSE(ComponentTexts::kSecondManager);
            Object::Destroy(GetGameObject());
            return;
        }
        TRELM_NETLOG_VERBOSE(ComponentTexts::kClaimKept);
        Tarnix::Collector::Store(&s_Current, this);
        if (Application::GetIsPlaying())
            Object::DontDestroyOnLoad(GetGameObject());
    }
    else
    {
        TRELM_NETLOG_VERBOSE(ComponentTexts::kClaimReplaced);
        Tarnix::Collector::Store(&s_Current, this);
    }
    if (!Empty(hostAddress))
        Tarnix::Collector::Store(&s_LastHostAddress, hostAddress);
    else if (!Empty(s_LastHostAddress))
        Tarnix::Collector::Store(&hostAddress, s_LastHostAddress);
}

void NetworkManager::OnValidate()
{
    if (simulatedDelay < 1)
        simulatedDelay = 1;
    if (simulatedDelay > kMaxSimulatedDelay)
        simulatedDelay = kMaxSimulatedDelay;
    if (simulatedLossPercent < 0.0f)
        simulatedLossPercent = 0.0f;
    if (simulatedLossPercent > kMaxSimulatedLoss)
        simulatedLossPercent = kMaxSimulatedLoss;
    if (connectionLimit < 1)
        connectionLimit = 1;
    if (connectionLimit > kMaxConnectionLimit)
        connectionLimit = kMaxConnectionLimit;
    if (pendingPacketLimit <= 0)
        pendingPacketLimit = 0;
    if (pendingPacketLimit > kChannelDefaultPendingLimit)
    {
        pendingPacketLimit = kChannelDefaultPendingLimit;
        NetLog::Error(ComponentTexts::kPendingLimitTooHigh + std::to_string(kChannelDefaultPendingLimit));
    }
    if (playerTemplate != nullptr && Object::op_Implicit(playerTemplate) && !Object::op_Implicit(playerTemplate->GetComponent<NetworkIdentity>()))
    {
        NetLog::Error(ComponentTexts::kTemplateWithoutIdentity);
        Tarnix::Collector::Store(&playerTemplate, static_cast<GameObject*>(nullptr));
    }
    if (transportConfig != nullptr && transportConfig->m_MinUpdateTimeout == 0)
    {
        NetLog::Error(ComponentTexts::kMinUpdateTimeoutZero);
        transportConfig->m_MinUpdateTimeout = 1;
    }
    if (transportGlobals != nullptr && transportGlobals->m_ThreadAwakeTimeout == 0)
    {
        NetLog::Error(ComponentTexts::kThreadAwakeTimeoutZero);
        transportGlobals->m_ThreadAwakeTimeout = 1;
    }
}

void NetworkManager::OnDestroy()
{
    TRELM_NETLOG_VERBOSE(ComponentTexts::kDestroyed);
}

void NetworkManager::SetLogThreshold(int32_t level)
{
    logThreshold = level;
    LogFilter::SetCurrentLogLevel(level);
}

ConnectionConfig* NetworkManager::GetTransportConfig()
{
    if (transportConfig == nullptr)
        Tarnix::Collector::Store(&transportConfig, ConnectionConfig::New());
    return transportConfig;
}

GlobalConfig* NetworkManager::GetTransportGlobals()
{
    if (transportGlobals == nullptr)
        Tarnix::Collector::Store(&transportGlobals, GlobalConfig::New());
    return transportGlobals;
}

int32_t NetworkManager::GetPlayerCount()
{
    int32_t count = 0;
    Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
    for (int32_t i = 0; i < connections->Count(); ++i)
    {
        PeerConnection* connection = (*connections)[i];
        if (connection == nullptr)
            continue;
        for (PlayerSlot& slot : *connection->playerSlots)
            if (PlayerSlot::IsValid(slot))
                ++count;
    }
    return count;
}

ITransportLayer* NetworkManager::GetDefaultTransportLayer()
{
    return EngineTransportLayer::New();
}

ITransportLayer* NetworkManager::GetTransportLayer()
{
    return TransportLayerSlot::Get();
}

void NetworkManager::SetTransportLayer(ITransportLayer* layer)
{
    // Started means in use: a running client or a listening server holds host ids of the layer.
    if (TransportLayerSlot::AnythingStarted())
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), ComponentTexts::kLayerStarted);
    if (layer == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentNullException::StaticClass(), ComponentTexts::kLayerArgument);
    TransportLayerSlot::Replace(layer);
}

// --- sessions --------------------------------------------------------------------------------

bool NetworkManager::BeginServer()
{
    return BeginServerWith(nullptr, nullptr, -1);
}

bool NetworkManager::BeginServer(Match::JoinedMatch* room)
{
    return BeginServerWith(room, nullptr, -1);
}

bool NetworkManager::BeginServer(ConnectionConfig* config, int32_t limit)
{
    return BeginServerWith(nullptr, config, limit);
}

ClientPeer* NetworkManager::BeginClient()
{
    return BeginClientWith(nullptr, nullptr, 0);
}

ClientPeer* NetworkManager::BeginClient(Match::JoinedMatch* room)
{
    return BeginClientWith(room, nullptr, 0);
}

ClientPeer* NetworkManager::BeginClient(Match::JoinedMatch* room, ConnectionConfig* config)
{
    return BeginClientWith(room, config, 0);
}

void NetworkManager::RebuildChannels()
{
    transportConfig->GetChannels()->Clear();
    for (int32_t i = 0; i < channelKinds->Count(); ++i)
        transportConfig->AddChannel((*channelKinds)[i]);
}

bool NetworkManager::BeginServerWith(Match::JoinedMatch* room, ConnectionConfig* config, int32_t limit)
{
    ClaimInstance();
    OnServerBegun();
    if (Gone())
        return false;
    if (keepRunningInBackground)
        Application::SetRunInBackground(true);
    ScriptChannelTable::SetCheckEnabled(verifyScriptChannels);
    ServerHub::SetWebSocketMode(serveOverWebSockets);
    if (transportGlobals != nullptr)
        GetTransportLayer()->InitWithConfig(transportGlobals);
    if (ownChannelSetup && transportConfig != nullptr && config == nullptr)
    {
        RebuildChannels();
        ServerHub::ApplyTopology(transportConfig, connectionLimit);
    }
    if (config != nullptr)
        ServerHub::ApplyTopology(config, limit);
    if (room != nullptr)
    {
        if (!ServerHub::OpenForRoom(room, connectionPort))
        {
            NetLog::Error(ComponentTexts::kListenFailed + std::to_string(connectionPort));
            return false;
        }
    }
    else if (!bindToServerAddress || Empty(serverListenAddress))
    {
        if (!ServerHub::OpenPort(connectionPort))
        {
            NetLog::Error(ComponentTexts::kListenFailed + std::to_string(connectionPort));
            return false;
        }
    }
    else if (!ServerHub::OpenAddressPort(serverListenAddress, connectionPort))
    {
        NetLog::Error(ComponentTexts::kListenAddressFailed + Tarnix::Utf8Of(serverListenAddress) + ComponentTexts::kListenAddressTail);
        return false;
    }
    InstallServerHandlers();
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerStarted + std::to_string(connectionPort));
    isRunning = true;
    Tarnix::String* loaded = SessionScenes::LoadedSceneName();
    if (Empty(connectedScene) || SameText(connectedScene, loaded) || SameText(connectedScene, disconnectedScene))
        ServerHub::PublishSceneObjects();
    else
        SwitchServerScene(connectedScene);
    return true;
}

ClientPeer* NetworkManager::BeginClientWith(Match::JoinedMatch* room, ConnectionConfig* config, int32_t hostPort)
{
    ClaimInstance();
    Tarnix::Collector::Store(&currentRoom, room);
    if (keepRunningInBackground)
        Application::SetRunInBackground(true);
    isRunning = true;
    if (transportGlobals != nullptr)
        GetTransportLayer()->InitWithConfig(transportGlobals);
    Tarnix::Collector::Store(&clientPeer, ClientPeer::New());
    clientPeer->SetLocalPort(hostPort);
    if (config != nullptr)
    {
        ConnectionConfig::Validate(config);
        clientPeer->SetTopology(config, 1);
    }
    else if (ownChannelSetup && transportConfig != nullptr)
    {
        RebuildChannels();
        ConnectionConfig::Validate(transportConfig);
        clientPeer->SetTopology(transportConfig, connectionLimit);
    }
    InstallClientHandlers(clientPeer);
    if (currentRoom != nullptr)
    {
        TRELM_NETLOG_DEBUG(ComponentTexts::kClientToRoom + Tarnix::Utf8Of(currentRoom->ToString()));
        clientPeer->DialRoom(currentRoom);
    }
    else if (tunnelEndPoint != nullptr)
    {
        TRELM_NETLOG_DEBUG(ComponentTexts::kClientToEndPoint);
        clientPeer->DialEndPoint(tunnelEndPoint);
    }
    else
    {
        if (Empty(hostAddress))
        {
            NetLog::Error(ComponentTexts::kNoHostAddress);
            return nullptr;
        }
        TRELM_NETLOG_DEBUG(ComponentTexts::kClientToHost + Tarnix::Utf8Of(hostAddress) + ComponentTexts::kClientToHostPort + std::to_string(connectionPort));
        if (simulateConditions)
            clientPeer->DialSimulated(hostAddress, connectionPort, simulatedDelay, simulatedLossPercent);
        else
            clientPeer->Dial(hostAddress, connectionPort);
    }
    ClientPeer* started = clientPeer;
    if (hostMigration != nullptr)
        hostMigration->AttachClient(started, currentRoom);
    OnClientBegun(started);
    Tarnix::Collector::Store(&s_LastHostAddress, hostAddress);
    return started;
}

ClientPeer* NetworkManager::BeginHost(ConnectionConfig* config, int32_t limit)
{
    OnHostBegun();
    if (Gone())
        return nullptr;
    if (!BeginServerWith(nullptr, config, limit))
        return nullptr;
    // The hub's connect notice for the in-process connection has told OnServerPeerConnected
    // already (HandleServerConnected); a second call would run a game's connect work twice.
    ClientPeer* client = AttachLocalClient();
    OnClientBegun(client);
    return client;
}

ClientPeer* NetworkManager::BeginHost(Match::JoinedMatch* room)
{
    OnHostBegun();
    if (Gone())
        return nullptr;
    Tarnix::Collector::Store(&currentRoom, room);
    if (!BeginServerWith(room, nullptr, -1))
        return nullptr;
    ClientPeer* client = AttachLocalClient();
    OnClientBegun(client);
    return client;
}

ClientPeer* NetworkManager::BeginHost()
{
    OnHostBegun();
    if (Gone())
        return nullptr;
    if (!BeginServerWith(nullptr, nullptr, -1))
        return nullptr;
    ClientPeer* client = AttachLocalClient();
    OnClientBegun(client);
    return client;
}

ClientPeer* NetworkManager::AttachLocalClient()
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kLocalClient + std::to_string(connectionPort));
    Tarnix::Collector::Store(&hostAddress, Text(ComponentTexts::kLocalHostName));
    Tarnix::Collector::Store(&clientPeer, static_cast<ClientPeer*>(ClientWorld::StartLocalClient()));
    InstallClientHandlers(clientPeer);
    if (hostMigration != nullptr)
        hostMigration->AttachClient(clientPeer, currentRoom);
    return clientPeer;
}

void NetworkManager::AdoptClient(ClientPeer* client)
{
    if (keepRunningInBackground)
        Application::SetRunInBackground(true);
    if (client != nullptr)
    {
        Tarnix::Collector::Store(&clientPeer, client);
        isRunning = true;
        InstallClientHandlers(client);
        OnClientBegun(client);
    }
    else
    {
        OnClientEnded();
        ClientWorld::DisposeSpawnedObjects();
        if (clientPeer != nullptr && ClientWorld::ServerConnection() == clientPeer->peerConnection)
            ClientWorld::ClearReady();
        Tarnix::Collector::Store(&clientPeer, static_cast<ClientPeer*>(nullptr));
        if (!Empty(disconnectedScene))
            SwitchClientScene(disconnectedScene, false);
    }
    Tarnix::Collector::Store(&s_LastHostAddress, hostAddress);
}

bool NetworkManager::ClientIsConnected()
{
    return clientPeer != nullptr && clientPeer->IsOnline();
}

void NetworkManager::EndServer()
{
    if (!ServerHub::IsActive())
        return;
    OnServerEnded();
    TRELM_NETLOG_DEBUG(ComponentTexts::kServerStopped);
    isRunning = false;
    ServerHub::Close();
    StopRoomService();
    if (!Empty(disconnectedScene))
        SwitchServerScene(disconnectedScene);
    ResetAllIdentities();
}

void NetworkManager::EndClient()
{
    OnClientEnded();
    TRELM_NETLOG_DEBUG(ComponentTexts::kClientStopped);
    isRunning = false;
    if (ClientPeer* client = clientPeer)
    {
        client->Leave();
        client->Stop();
        Tarnix::Collector::Store(&clientPeer, static_cast<ClientPeer*>(nullptr));
    }
    StopRoomService();
    ClientWorld::DisposeSpawnedObjects();
    if (!Empty(disconnectedScene))
        SwitchClientScene(disconnectedScene, false);
    ResetAllIdentities();
}

void NetworkManager::EndHost()
{
    const bool wasServing = ServerHub::IsActive();
    OnHostEnded();
    EndServer();
    EndClient();
    if (wasServing && hostMigration != nullptr)
        hostMigration->HostLostOnHost();
}

void NetworkManager::AttachMigration(NetworkMigrationManager* migration)
{
    Tarnix::Collector::Store(&hostMigration, migration);
}

void NetworkManager::ShutdownAll()
{
    NetworkManager* manager = s_Current;
    if (manager == nullptr)
        return;
    StartPoints()->Clear();
    s_NextStartPoint = 0;
    Tarnix::Collector::Store(&s_DeferredClientConnection, static_cast<PeerConnection*>(nullptr));
    manager->EndHost();
    Tarnix::Collector::Store(&s_Current, static_cast<NetworkManager*>(nullptr));
}

void NetworkManager::ResetAllIdentities()
{
    Tarnix::ArrayOf<NetworkIdentity*>* all = Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (all == nullptr)
        return;
    for (NetworkIdentity* identity : *all)
        if (identity != nullptr)
            identity->RequestReset();
}

// --- handler tables --------------------------------------------------------------------------

namespace
{
NetMessageHandler* Bound(NetworkManager* manager, const char* method)
{
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), manager, NetworkManager::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

void NetworkManager::InstallServerHandlers()
{
    ServerHub::SetHandler(32, Bound(this, "HandleServerConnected"));
    ServerHub::SetHandler(33, Bound(this, "HandleServerDisconnected"));
    ServerHub::SetHandler(35, Bound(this, "HandleServerReady"));
    ServerHub::SetHandler(37, Bound(this, "HandleServerAddPlayer"));
    ServerHub::SetHandler(38, Bound(this, "HandleServerRemovePlayer"));
    ServerHub::SetHandler(34, Bound(this, "HandleServerError"));
}

void NetworkManager::InstallClientHandlers(ClientPeer* client)
{
    client->AddHandler(32, Bound(this, "HandleClientConnected"));
    client->AddHandler(33, Bound(this, "HandleClientDisconnected"));
    client->AddHandler(36, Bound(this, "HandleClientNotReady"));
    client->AddHandler(34, Bound(this, "HandleClientError"));
    client->AddHandler(39, Bound(this, "HandleClientScene"));
    if (playerTemplate != nullptr)
        ClientWorld::AddPrefab(playerTemplate);
    for (int32_t i = 0; i < spawnableTemplates->Count(); ++i)
        if (GameObject* spawnable = (*spawnableTemplates)[i])
            ClientWorld::AddPrefab(spawnable);
}

// --- room service ----------------------------------------------------------------------------

void NetworkManager::StartRoomService()
{
    TRELM_NETLOG_DEBUG(ComponentTexts::kRoomServiceStarted);
    SetRoomServiceHost(roomServiceHost, roomServicePort, roomServicePort == kSecureServicePort);
}

void NetworkManager::SetRoomServiceHost(Tarnix::String* host, int32_t port, bool secure)
{
    if (roomService == nullptr)
        Tarnix::Collector::Store(&roomService, GetGameObject()->AddComponent<Match::MatchmakerClient>());
    std::string text = Tarnix::Utf8Of(host);
    if (text == ComponentTexts::kLoopbackAddress)
        text = ComponentTexts::kLocalHostName;
    text = StripScheme(text, ComponentTexts::kPlainScheme);
    text = StripScheme(text, ComponentTexts::kSecureScheme);
    Tarnix::Collector::Store(&roomServiceHost, Text(text.c_str()));
    roomServicePort = port;
    std::string address = secure ? ComponentTexts::kSecureScheme : ComponentTexts::kPlainScheme;
    address += text;
    address += ComponentTexts::kPortSeparator;
    address += std::to_string(port);
    TRELM_NETLOG_DEBUG(ComponentTexts::kRoomServiceAddress + address);
    roomService->SetBaseUri(Tarnix::Uri::New(address, Tarnix::UriKind::Absolute));
}

void NetworkManager::DropRoomNode()
{
    if (roomService == nullptr || !InRoom(currentRoom))
        return;
    auto* answer = static_cast<Match::MatchResultCallback*>(Tarnix::Delegate::Create(
        Match::MatchResultCallback::StaticClass(), this, NetworkManager::StaticClass()->FindOwnMethod("OnRoomConnectionDropped", 2)));
    roomService->DropConnection(currentRoom->m_NetworkId, currentRoom->m_NodeId, currentRoom->m_Domain, answer);
}

void NetworkManager::StopRoomService()
{
    DropRoomNode();
    if (roomService != nullptr)
    {
        Object::Destroy(roomService);
        Tarnix::Collector::Store(&roomService, static_cast<Match::MatchmakerClient*>(nullptr));
    }
    Tarnix::Collector::Store(&currentRoom, static_cast<Match::JoinedMatch*>(nullptr));
    Tarnix::Collector::Store(&roomList, static_cast<Tarnix::List<Match::MatchListing*>*>(nullptr));
}
} // namespace Networking
} // namespace TrelmEngine
