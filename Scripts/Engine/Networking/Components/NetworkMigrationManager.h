#pragma once
// TrelmEngine.Networking.NetworkMigrationManager: keeps a networked game going when its host goes
// away. While the game runs the host sends every client the peer roster (kind 11: each
// connection's address, port and owned objects) and authority changes (kind 18). When the host
// is lost, a client deactivates the players' objects and keeps them as pending by their old
// connection id; the peer with the lowest connection id becomes the new host, takes over the
// objects it knows, and the other clients reconnect to it and reclaim their objects (kind 47).
// A reclaim is granted only to a connection from the address the roster recorded for the
// claimed old connection. Its panel drives these steps by hand. Main thread only.
//
// Sections: the network manager's calls - roster and authority - host choice and takeover -
// pending players and reclaims - panel - callbacks.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class ClientPeer;
class NetworkIdentity;
class PackedIntReader;
class PeerConnection;
class PeerRecordMessage;
class PeerRosterMessage;
class ReceivedMessage;
namespace Match
{
class JoinedMatch;
}

// One deactivated object of a peer that lost its host, by its id and player number (-1: an
// object that is not a player).
class PendingPlayer : public Tarnix::Object
{
    TARNIX_CLASS(PendingPlayer, Tarnix::Object)
public:
    NetObjectId objectId;
    int16_t playerNumber;
    GameObject* object;
};

class NetworkMigrationManager : public MonoBehaviour
{
    TARNIX_CLASS(NetworkMigrationManager, MonoBehaviour)
public:
    typedef Tarnix::Dictionary<int32_t, Tarnix::List<PendingPlayer*>*> PendingPlayers;
    // Connection ids from here up are never chosen as the new host.
    static constexpr int32_t kNoHostCandidate = 50000;
    static constexpr int32_t kUnsupportedPlatform = 17;
    static constexpr int32_t kPanelRow = 25;

    void Ctor();

    // --- the network manager's calls -----------------------------------------------------------
    void AttachClient(ClientPeer* newClient, Match::JoinedMatch* room);
    // After a connection is accepted or lost and a player added or removed; also SendPeerInfo.
    void BroadcastPeerList();
    // True when this component takes over the loss of the host.
    bool HostLostOnClient(PeerConnection* connection);
    void HostLostOnHost();

    // --- roster and authority ------------------------------------------------------------------
    void OnPeerListMessage(ReceivedMessage* message);
    void OnPeerAuthorityMessage(ReceivedMessage* message);
    // The identities' authority callback on the server: kind 18 to every connection.
    void SendAuthorityChange(PeerConnection* connection, NetworkIdentity* identity, bool authority);

    // --- host choice and takeover --------------------------------------------------------------
    void Start();
    void Reset(int32_t reconnectId);
    bool BecomeNewHost(int32_t port);
    void DisablePlayerObjects();

    // --- pending players and reclaims ----------------------------------------------------------
    void AddPendingPlayer(GameObject* object, int32_t oldConnectionId, NetObjectId objectId, int16_t playerNumber);
    GameObject* FindPendingPlayer(int32_t oldConnectionId, NetObjectId objectId, int16_t playerNumber);
    void RemovePendingPlayer(int32_t oldConnectionId);
    void OnReconnectRequest(ReceivedMessage* message);
    bool ReconnectObjectForConnection(PeerConnection* newConnection, GameObject* object, int32_t oldConnectionId);
    bool ReconnectPlayerForConnection(PeerConnection* newConnection, GameObject* player, int32_t oldConnectionId, int16_t playerNumber);

    // --- panel ---------------------------------------------------------------------------------
    void DrawPanel();

    // --- callbacks: the virtual operations, in their slot order --------------------------------
    // sceneChoice 0: stay in the online scene.
    virtual void OnClientLostHost(PeerConnection* connection, int32_t& sceneChoice);
    virtual void OnServerHostShutdown() {}
    virtual void OnServerReconnectPlayer(PeerConnection* newConnection, GameObject* oldPlayer, int32_t oldConnectionId, int16_t playerNumber);
    virtual void OnServerReconnectPlayer(PeerConnection* newConnection, GameObject* oldPlayer, int32_t oldConnectionId, int16_t playerNumber,
                                         PackedIntReader* extra);
    virtual void OnServerReconnectObject(PeerConnection* newConnection, GameObject* oldObject, int32_t oldConnectionId);
    virtual void OnPeersUpdated(PeerRosterMessage* roster);
    virtual void OnAuthorityUpdated(GameObject* object, int32_t connectionId, bool authority);
    virtual bool FindNewHost(PeerRecordMessage*& newHost, bool& youAreNewHost);

    bool hostMigration;
    bool showGUI;
    int32_t offsetX;
    int32_t offsetY;
    ClientPeer* client;
    bool waitingToBecomeNewHost;
    bool waitingReconnectToNewHost;
    bool disconnectedFromHost;
    bool hostWasShutdown;
    Match::JoinedMatch* matchInfo;
    int32_t oldServerConnectionId;
    Tarnix::String* newHostAddress;
    PeerRecordMessage* newHostInfo;
    PeerRosterMessage* peerListMessage;
    Tarnix::ArrayOf<PeerRecordMessage*>* peers;
    PendingPlayers* pendingPlayers;
    // The roster of the session whose host was lost: who may reclaim which pending objects.
    Tarnix::ArrayOf<PeerRecordMessage*>* formerPeers;

private:
    bool ReclaimAllowed(PeerConnection* connection, int32_t oldConnectionId);
    void PickNewHost(bool onOldHost);
    void Leave();
    void DrawHostPanel();
    void DrawClientPanel();
};

void RegisterNetworkMigrationManager(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
