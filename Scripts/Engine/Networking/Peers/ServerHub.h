#pragma once
// TrelmEngine.Networking.ServerHub: the server of the networking package, one per process and
// reached through static operations. Its HubServer (a ConnectionServer) listens and keeps the
// connections; the hub tells them of the networked objects it publishes (spawn, hide, destroy),
// makes connections ready, handles their ready, command and player-removal messages, adds
// players, sends to chosen connections and, once a frame, polls, flushes and sends every
// published object's dirty state. The host's own client reaches it in process through the
// loopback connection at id 0. Main thread only; only the creation of the instance is locked.
//
// Sections: instance and lifecycle - listening - peers - frame - readiness and visibility -
// handlers - publishing - local delivery and adopted connections - sending - players.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class ConnectionConfig;
class HostTopology;
class ClientPeer;
class LocalClientPeer;
class PeerRecordMessage;
class MessageBody;
class NetworkIdentity;
class PackedIntWriter;
class PlayerLeaveMessage;
class ReceivedMessage;
class ServerHub;
namespace Match
{
class JoinedMatch;
}

// The hub's ConnectionServer: its notifications go to the hub.
class HubServer : public ConnectionServer
{
    TARNIX_CLASS(HubServer, ConnectionServer)
public:
    static HubServer* New(ServerHub* hub);
    void ConnectFailed(int32_t connectionId, int32_t error) override;
    void DataFailed(PeerConnection* connection, int32_t error) override;
    void DisconnectFailed(PeerConnection* connection, int32_t error) override;
    void ConnectionOpened(PeerConnection* connection) override;
    void ConnectionClosed(PeerConnection* connection) override;
    void DataArrived(PeerConnection* connection, int32_t receivedSize, int32_t channelId) override;

    ServerHub* hub;
};

class ServerHub : public Tarnix::Object
{
    TARNIX_CLASS(ServerHub, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<int16_t, PeerConnection::KindTally*> PacketStats;
    // The largest writer a ready send takes.
    static constexpr int32_t kMaxWriterBytes = 32767;
    static constexpr int16_t kHighestPlayerNumber = 32;
    static constexpr int16_t kQuietPlayerNumbers = 16;
    // The dead-object purge runs on the first object pass and every this many after it.
    static constexpr int32_t kPurgeInterval = 100;

    void Ctor();

    // --- instance and lifecycle ----------------------------------------------------------------
    // Created on first use, under the lock.
    static ServerHub* Instance();
    // The instance if there is one; never creates it.
    static ServerHub* Existing() { return s_Instance; }
    static bool IsActive() { return s_IsActive; }
    static bool HasLocalClient();
    // Stops listening, drops every connection and the in-process one; inactive.
    static void Close();
    // The transport restarted and the instance forgotten without disconnecting anything.
    static void Reset();
    static void DropAll();

    // --- listening -----------------------------------------------------------------------------
    static bool OpenPort(int32_t port);
    static bool OpenAddressPort(Tarnix::String* address, int32_t port);
    // Through the room's relay when it uses one, else on the port.
    static bool OpenForRoom(Match::JoinedMatch* room, int32_t port);
    static bool ApplyTopology(ConnectionConfig* config, int32_t maxConnections);
    static bool ApplyTopology(HostTopology* topology);
    static void InstallHandlers();
    // The class of the connections the server accepts from now on: PeerConnection or a subclass.
    template<class T>
    static void UseConnectionType() { Instance()->server->UseConnectionType(T::StaticClass()); }
    static void SetHandler(int16_t kind, NetMessageHandler* handler);
    static void RemoveHandler(int16_t kind);
    static void RemoveAllHandlers();
    static int32_t GetListenPort();
    static int32_t GetHostId();
    static bool GetWebSocketMode();
    static void SetWebSocketMode(bool value);
    static int32_t GetChannelCount();
    static uint16_t GetPacketSize() { return s_PacketSize; }
    static Tarnix::List<PeerConnection*>* GetConnections();
    static HandlerTable::Map* GetHandlers();
    static Tarnix::List<PeerConnection*>* LoopbackList();
    static NetObjectRegistry::Objects* GetObjects();
    static float GetMaxDelay();
    // Every present connection takes the delay for its channels.
    static void SetMaxDelay(float seconds);

    // --- peers (the HubServer's notifications) -------------------------------------------------
    void OnPeerOpened(PeerConnection* connection);
    void OnPeerClosed(PeerConnection* connection);
    void OnPeerData(PeerConnection* connection, int32_t receivedSize, int32_t channelId);
    void OnPeerConnectFailed(int32_t connectionId, int32_t error);
    void OnPeerDataFailed(PeerConnection* connection, int32_t error);
    void OnPeerDisconnectFailed(PeerConnection* connection, int32_t error);
    // The script channel table as kind 14 (each channel cut to its low 8 bits).
    static void SendScriptChannels(PeerConnection* connection);
    // Kind 34 with the fault code on the connection when the server handles kind 34.
    void RaiseErrorKind(PeerConnection* connection, int32_t error);

    // --- frame ---------------------------------------------------------------------------------
    // Nothing without an instance.
    static void FrameUpdate();
    void UpdateObjects();
    void PurgeDeadObjects();

    // --- readiness and visibility --------------------------------------------------------------
    static void MarkReadyFor(PeerConnection* connection);
    void MarkReady(PeerConnection* connection);
    void MarkUnready(PeerConnection* connection);
    void MarkAllUnready();
    static void RevealTo(NetworkIdentity* identity, PeerConnection* connection);
    static void ConcealFrom(NetworkIdentity* identity, PeerConnection* connection);
    // To the connection, or with none to the object's ready watchers.
    static void SendCreation(NetworkIdentity* identity, PeerConnection* connection);

    // --- handlers ------------------------------------------------------------------------------
    static void HandleReadyRequest(ReceivedMessage* message);
    static void HandleCommandRequest(ReceivedMessage* message);
    // The connection's player slots hold the object, or the connection is its authority owner.
    static bool ConnectionOwns(PeerConnection* connection, NetworkIdentity* identity);
    static void HandlePlayerRemoval(ReceivedMessage* message);

    // --- publishing ----------------------------------------------------------------------------
    static void Publish(GameObject* object);
    static void Publish(GameObject* object, AssetHash128 hash);
    static bool PublishOwnedByPlayer(GameObject* object, GameObject* player);
    static bool PublishOwnedBy(GameObject* object, PeerConnection* connection);
    // Publishes whether or not the connection is ready.
    static bool PublishOwnedBy(GameObject* object, AssetHash128 hash, PeerConnection* connection);
    static void ActivateOnServer(GameObject* object);
    static bool CanPublish(GameObject* /*object*/) { return true; }
    static bool LooksLikePrefab(GameObject* /*object*/) { return false; }
    static void Unpublish(GameObject* object);
    static void UnpublishIdentity(NetworkIdentity* identity);
    static void DestroyNetworked(GameObject* object);
    static void RetireIdentity(NetworkIdentity* identity, bool alsoDestroyObject);
    static void DestroyOwnedBy(PeerConnection* connection);
    static void ForgetAllObjects();
    static GameObject* ObjectForId(NetObjectId id);
    // Hide flags of exactly 8 or 61 refuse; otherwise a scene id other than 0.
    static bool IsPublishableSceneObject(NetworkIdentity* identity);
    static bool PublishSceneObjects();
    // Enters the object's identity under the id unless a live one is there; started on server.
    static void StoreServerObject(NetObjectId id, GameObject* object);
    // False (with an error) when the object has no NetworkIdentity.
    static bool IdentityOf(GameObject* object, NetworkIdentity*& identity);

    // --- local delivery and adopted connections ------------------------------------------------
    static bool DeliverLocalBytes(PeerConnection* connection, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channelId);
    static bool DeliverLocalMessage(PeerConnection* connection, int16_t kind, MessageBody* body, int32_t channelId);
    static bool AdoptConnection(PeerConnection* connection);
    static bool ReleaseConnection(int32_t connectionId);
    static PacketStats* GatherPacketStats();
    static void ResetPacketStats();

    // --- sending -------------------------------------------------------------------------------
    static bool SendToEveryone(int16_t kind, MessageBody* body);
    static bool SendUnreliableToEveryone(int16_t kind, MessageBody* body);
    static bool SendByChannelToEveryone(int16_t kind, MessageBody* body, int32_t channel);
    // No object: every ready connection, true. An object: its ready watchers, the AND.
    static bool SendToReadyPeers(GameObject* object, int16_t kind, MessageBody* body);
    static bool SendUnreliableToReadyPeers(GameObject* object, int16_t kind, MessageBody* body);
    static bool SendByChannelToReadyPeers(GameObject* object, int16_t kind, MessageBody* body, int32_t channel);
    static bool SendToWatchers(GameObject* object, int16_t kind, MessageBody* body);
    static void SendBytesToReady(GameObject* object, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel);
    // More than 32,767 bytes raise TrelmException and send nothing.
    static void SendWriterToReadyPeers(GameObject* object, PackedIntWriter* writer, int32_t channel);
    static void SendBytesToPlayer(GameObject* player, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel);
    static bool SendToClientOfPlayer(GameObject* player, int16_t kind, MessageBody* body);
    static bool SendToClient(int32_t connectionId, int16_t kind, MessageBody* body);
    static void GetStatsOut(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond);
    static void GetStatsIn(int32_t& messages, int32_t& bytes);

    // --- players -------------------------------------------------------------------------------
    static bool AddPlayerFor(PeerConnection* connection, GameObject* player, int16_t number);
    static bool AddPlayerFor(PeerConnection* connection, GameObject* player, int16_t number, AssetHash128 hash);
    static bool ReplacePlayerFor(PeerConnection* connection, GameObject* player, int16_t number);
    static bool ReplacePlayerFor(PeerConnection* connection, GameObject* player, int16_t number, AssetHash128 hash);
    static bool CheckPlayerNumber(PeerConnection* connection, int16_t number);
    // The in-process client's LoopbackToClient at id 0; -1 when there is one already.
    static int32_t AddLocalClient(LocalClientPeer* client);
    static void RemoveLocalClient(PeerConnection* connection);
    // A client that lost its host becomes it: the server listens (on the port, or through the
    // room's relay), takes over the objects the client knows under their ids, and a new own
    // client reclaims the old connection's players. Null while a server is active or without
    // a running client.
    static LocalClientPeer* BecomeHost(ClientPeer* oldClient, int32_t port, Match::JoinedMatch* room, int32_t oldConnectionId,
                                       Tarnix::ArrayOf<PeerRecordMessage*>* peers);
    // Once per hub: every object not yet started on a client starts on the host's client.
    static void ActivateForLocalClient();

    bool hasLocalClient;
    Tarnix::List<PeerConnection*>* loopbackList;
    PeerConnection* loopback;
    NetObjectRegistry* objects;
    Tarnix::Dictionary<int32_t, bool>* adoptedIds;
    HubServer* server;
    float flushDelay;
    Tarnix::List<NetObjectId>* removeList;
    int32_t updateCounter;
    bool localObjectsStarted;

    static inline bool s_IsActive = false;
    static inline bool s_DontListen = false;
    static inline uint16_t s_PacketSize = 0;
    static inline ServerHub* s_Instance = nullptr;
    static inline Tarnix::Object* s_InstanceLock = nullptr;
    static inline PlayerLeaveMessage* s_RemovalBody = nullptr;

private:
    bool Listen(Tarnix::String* address, int32_t port);
    void UpdateServer();
    static bool AddOrReplacePlayer(PeerConnection* connection, GameObject* player, int16_t number, bool replace);
    static bool SetUpLocalPlayer(PeerConnection* connection, NetworkIdentity* identity, int16_t number);
    static void FinishPlayer(PeerConnection* connection, NetworkIdentity* identity, GameObject* player);
    template<class Send>
    static bool SendToReadyWith(GameObject* object, int16_t kind, Send send);
};

// The two classes first (the objects layer's fields name them), then, after the objects layer,
// their members.
void RegisterServerHubClasses(Tarnix::Image* image);
void RegisterServerHub(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
