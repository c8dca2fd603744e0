#pragma once
// TrelmEngine.Networking.NetworkManager: the component that runs one networked session of the
// process. It starts and stops a server, a client or a host (a server with its in-process
// client) with the transport configuration of its settings, installs the session's message
// handlers, switches scenes on the server and its clients, spawns requested players at the
// registered start points and tells a host-migration component of the session's changes. One
// manager is `current`; the scene switch, the start points and the deferred connect are shared
// by the class. A game customises a session by overriding the callbacks. Main thread only.
//
// Sections: settings - run-time state - class-wide state - engine messages and properties -
// sessions - handlers - scenes - start points and players - room service - callbacks.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
class GameObject;
class Transform;

namespace Networking
{
class ClientPeer;
class ConnectionConfig;
class FaultCodeMessage;
class GlobalConfig;
class ITransportLayer;
class NetworkMigrationManager;
class PackedIntReader;
class PeerConnection;
class PlayerJoinMessage;
class PlayerLeaveMessage;
class ReceivedMessage;
class TransportEndPoint;
struct PlayerSlot;
namespace Match
{
class JoinedMatch;
class MatchListing;
class MatchmakerClient;
}

enum class StartPointOrder : int32_t
{
    AnyAtRandom = 0,
    InRotation = 1,
};
TARNIX_ENUM(StartPointOrder)

class NetworkManager : public MonoBehaviour
{
    TARNIX_CLASS(NetworkManager, MonoBehaviour)
public:
    static constexpr int32_t kMaxConnectionLimit = 32000;
    // A pending-packet limit of this value leaves the channels' own.
    static constexpr int32_t kChannelDefaultPendingLimit = 512;
    static constexpr int32_t kMaxSimulatedDelay = 500;
    static constexpr float kMaxSimulatedLoss = 99.0f;
    static constexpr int32_t kSecureServicePort = 443;
    // Channel options of PeerConnection::ChangeChannelOption.
    static constexpr int32_t kPendingLimitOption = 1;
    static constexpr int32_t kFragmentationOption = 2;

    void Ctor();

    // --- engine messages and properties --------------------------------------------------------
    void Awake();
    void OnValidate();
    void OnDestroy();
    void SetLogThreshold(int32_t level);
    ConnectionConfig* GetTransportConfig();
    GlobalConfig* GetTransportGlobals();
    int32_t GetPlayerCount();
    static Tarnix::List<Transform*>* GetStartPointList() { return StartPoints(); }
    static ITransportLayer* GetDefaultTransportLayer();
    static ITransportLayer* GetTransportLayer();
    // InvalidOperationException while the layer is started, ArgumentNullException for null.
    static void SetTransportLayer(ITransportLayer* layer);
    static NetworkManager* GetCurrent() { return s_Current; }
    static Tarnix::String* GetCurrentSceneName() { return s_CurrentSceneName; }
    static Tarnix::String* GetLastHostAddress() { return s_LastHostAddress; }
    // Moved to NetworkMigrationManager: always false, a write is ignored.
    bool GetAnnouncePeers() { return false; }
    void SetAnnouncePeers(bool /*value*/) {}

    // --- sessions ------------------------------------------------------------------------------
    bool BeginServer();
    bool BeginServer(Match::JoinedMatch* room);
    bool BeginServer(ConnectionConfig* config, int32_t limit);
    ClientPeer* BeginClient();
    ClientPeer* BeginClient(Match::JoinedMatch* room);
    ClientPeer* BeginClient(Match::JoinedMatch* room, ConnectionConfig* config);
    void EndServer();
    void EndClient();
    void EndHost();
    void AdoptClient(ClientPeer* client);
    ClientPeer* AttachLocalClient();
    bool ClientIsConnected();
    static void ShutdownAll();
    static void ResetAllIdentities();
    void InstallServerHandlers();
    void InstallClientHandlers(ClientPeer* client);
    // Older form: stores the component in hostMigration.
    void AttachMigration(NetworkMigrationManager* migration);

    // --- room service --------------------------------------------------------------------------
    void StartRoomService();
    void StopRoomService();
    void SetRoomServiceHost(Tarnix::String* host, int32_t port, bool secure);

    // --- handlers ------------------------------------------------------------------------------
    void HandleServerConnected(ReceivedMessage* message);
    void HandleServerDisconnected(ReceivedMessage* message);
    void HandleServerReady(ReceivedMessage* message);
    void HandleServerAddPlayer(ReceivedMessage* message);
    void HandleServerRemovePlayer(ReceivedMessage* message);
    void HandleServerError(ReceivedMessage* message);
    void HandleClientConnected(ReceivedMessage* message);
    void HandleClientDisconnected(ReceivedMessage* message);
    void HandleClientNotReady(ReceivedMessage* message);
    void HandleClientError(ReceivedMessage* message);
    void HandleClientScene(ReceivedMessage* message);

    // --- scenes --------------------------------------------------------------------------------
    void SwitchClientScene(Tarnix::String* sceneName, bool forceReload);
    void CompleteSceneSwitch();
    // The package's frame update calls it after the server's and the clients' updates.
    static void PollSceneLoad();

    // --- start points and players --------------------------------------------------------------
    static void AddStartPoint(Transform* point);
    static void RemoveStartPoint(Transform* point);
    Transform* PickStartPoint();
    void SpawnRequestedPlayer(PeerConnection* connection, int16_t playerNumber);

    // --- callbacks: the virtual operations, in their slot order --------------------------------
    virtual ClientPeer* BeginHost(ConnectionConfig* config, int32_t limit);
    virtual ClientPeer* BeginHost(Match::JoinedMatch* room);
    virtual ClientPeer* BeginHost();
    virtual void SwitchServerScene(Tarnix::String* sceneName);
    virtual void OnServerPeerConnected(PeerConnection* connection);
    virtual void OnServerPeerDisconnected(PeerConnection* connection);
    virtual void OnServerPeerReady(PeerConnection* connection);
    virtual void OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber, PackedIntReader* extra);
    virtual void OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber);
    virtual void OnServerPlayerRemoval(PeerConnection* connection, PlayerSlot slot);
    virtual void OnServerPeerError(PeerConnection* connection, int32_t errorCode);
    virtual void OnServerSceneSwitched(Tarnix::String* sceneName);
    virtual void OnClientLinked(PeerConnection* connection);
    virtual void OnClientUnlinked(PeerConnection* connection);
    virtual void OnClientFault(PeerConnection* connection, int32_t errorCode);
    virtual void OnClientUnready(PeerConnection* connection);
    virtual void OnClientSceneSwitched(PeerConnection* connection);
    virtual void OnHostBegun() {}
    virtual void OnServerBegun() {}
    virtual void OnClientBegun(ClientPeer* /*client*/) {}
    virtual void OnServerEnded() {}
    virtual void OnClientEnded() {}
    virtual void OnHostEnded() {}
    virtual void OnRoomCreated(bool success, Tarnix::String* extendedInfo, Match::JoinedMatch* room);
    virtual void OnRoomListReceived(bool success, Tarnix::String* extendedInfo, Tarnix::List<Match::MatchListing*>* rooms);
    virtual void OnRoomJoined(bool success, Tarnix::String* extendedInfo, Match::JoinedMatch* room);
    virtual void OnRoomDestroyed(bool success, Tarnix::String* extendedInfo);
    virtual void OnRoomConnectionDropped(bool success, Tarnix::String* extendedInfo);
    virtual void OnRoomAttributesSet(bool success, Tarnix::String* extendedInfo);

    // --- settings ------------------------------------------------------------------------------
    int32_t connectionPort;
    bool bindToServerAddress;
    Tarnix::String* serverListenAddress;
    Tarnix::String* hostAddress;
    bool keepAcrossScenes;
    bool keepRunningInBackground;
    bool verifyScriptChannels;
    float flushDelay;
    int32_t logThreshold;
    GameObject* playerTemplate;
    bool spawnPlayerOnConnect;
    StartPointOrder startPointOrder;
    Tarnix::String* disconnectedScene;
    Tarnix::String* connectedScene;
    Tarnix::List<GameObject*>* spawnableTemplates;
    bool ownChannelSetup;
    int32_t connectionLimit;
    ConnectionConfig* transportConfig;
    GlobalConfig* transportGlobals;
    Tarnix::List<QosType>* channelKinds;
    bool serveOverWebSockets;
    bool simulateConditions;
    int32_t simulatedDelay;
    float simulatedLossPercent;
    int32_t pendingPacketLimit;
    bool splitLargeMessages;
    Tarnix::String* roomServiceHost;
    int32_t roomServicePort;
    Tarnix::String* roomName;
    uint32_t roomSize;
    NetworkMigrationManager* hostMigration;
    TransportEndPoint* tunnelEndPoint;

    // --- run-time state ------------------------------------------------------------------------
    bool sceneReadyOnClient;
    bool isRunning;
    ClientPeer* clientPeer;
    Match::JoinedMatch* currentRoom;
    Match::MatchmakerClient* roomService;
    Tarnix::List<Match::MatchListing*>* roomList;

    // --- class-wide state ----------------------------------------------------------------------
    static inline Tarnix::String* s_CurrentSceneName = nullptr;
    static inline Tarnix::List<Transform*>* s_StartPoints = nullptr;
    static inline int32_t s_NextStartPoint = 0;
    static inline NetworkManager* s_Current = nullptr;
    static inline PlayerJoinMessage* s_JoinBody = nullptr;
    static inline PlayerLeaveMessage* s_LeaveBody = nullptr;
    static inline FaultCodeMessage* s_FaultBody = nullptr;
    // The engine's AsyncOperation of the load under way (or a test loader's handle).
    static inline Tarnix::Object* s_SceneLoad = nullptr;
    static inline PeerConnection* s_DeferredClientConnection = nullptr;
    static inline Tarnix::String* s_LastHostAddress = nullptr;

protected:
    // A callback destroyed the manager: the sequence that called it stops.
    bool Gone();

private:
    void ClaimInstance();
    bool BeginServerWith(Match::JoinedMatch* room, ConnectionConfig* config, int32_t limit);
    ClientPeer* BeginClientWith(Match::JoinedMatch* room, ConnectionConfig* config, int32_t hostPort);
    void RebuildChannels();
    // Asks the room service to drop this node when the service knows it in the current room.
    void DropRoomNode();
    void BroadcastPeers();
    static Tarnix::List<Transform*>* StartPoints();
    static void StoreSceneName(Tarnix::String* name);
    static PeerConnection* ConnectionOf(ReceivedMessage* message);
};

void RegisterNetworkManager(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
