#pragma once
// TrelmEngine.Networking.ClientWorld: the client side's class-wide world. It knows whether this
// client told a server it is ready and on which connection, keeps the client's players by
// number, its registry of the objects the server spawned here and the scene objects the server
// may still spawn, ownerships that came before their objects and a pending reconnection after
// a change of host; its handlers turn the server's object messages into spawned, updated,
// hidden and destroyed objects (ClientWorldMessages.cpp). The prefab and spawn-handler maps are
// NetObjectRegistry's, shared with the server. Main thread only.
//
// Sections: readiness and players - prefabs and the registry - object messages.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"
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
class AssetSpawnMessage;
class AuthorityMessage;
class ClientPeer;
class LocalClientPeer;
class LocalPlayerMessage;
class MessageBody;
class NetObjectRegistry;
class NetworkIdentity;
class ObjectRefMessage;
class PeerRecordMessage;
class ReceivedMessage;
class SceneSpawnMessage;
class SpawnBatchMessage;
class SpawnHandler;
class UnspawnHandler;

struct AwaitedOwner
{
    TARNIX_VALUE_TYPE(AwaitedOwner)
    NetObjectId objectId;
    int16_t playerNumber;
};

class ClientWorld : public Tarnix::Object
{
    TARNIX_CLASS(ClientWorld, Tarnix::Object)
public:
    typedef Tarnix::Dictionary<SceneObjectId, NetworkIdentity*> SceneObjects;
    static constexpr int16_t kHighestPlayerNumber = 32;
    static constexpr int16_t kQuietPlayerNumbers = 16;

    // --- readiness and players -----------------------------------------------------------------
    static bool IsReconnectPending() { return s_ReconnectConnectionId != -1; }
    static void SetReconnectTarget(int32_t connectionId, Tarnix::ArrayOf<PeerRecordMessage*>* peers);
    // The connection stays.
    static void ClearReady() { s_IsClientReady = false; }
    static PeerConnection* ServerConnection() { return s_ServerConnection; }
    static bool IsClientReady() { return s_IsClientReady; }
    static Tarnix::List<PlayerSlot>* LocalPlayerSlots();
    static void ResetClientWorld();
    static bool TryGetLocalPlayer(int16_t number, PlayerSlot& slot);
    static void RecordLocalPlayer(NetworkIdentity* identity, int16_t number);
    static bool RequestPlayer(int16_t number) { return RequestPlayer(nullptr, number, nullptr); }
    static bool RequestPlayer(PeerConnection* connection, int16_t number) { return RequestPlayer(connection, number, nullptr); }
    // Kind 37 (kind 47 while a reconnection is pending); a connection given makes it the ready one.
    static bool RequestPlayer(PeerConnection* connection, int16_t number, MessageBody* extra);
    static bool SendReconnectRequests(MessageBody* extra);
    static bool ReleasePlayer(int16_t number);
    static bool DeclareReady(PeerConnection* connection);
    // A host's own client attached to the server hub: with the connect message on its first
    // tick, or (restarting after a change of host) without.
    static LocalClientPeer* StartLocalClient();
    static LocalClientPeer* RestartLocalClient();
    static void ClearLocalPlayerSlots();
    static void OnConnectionLost(PeerConnection* connection);

    // --- prefabs and the registry --------------------------------------------------------------
    static Tarnix::String* DescribeAssetHash(AssetHash128 hash);
    static void AddPrefab(GameObject* prefab, AssetHash128 hash);
    static void AddPrefab(GameObject* prefab);
    static void AddPrefab(GameObject* prefab, SpawnHandler* spawn, UnspawnHandler* unspawn);
    static void RemovePrefab(GameObject* prefab);
    static void AddSpawnHandlers(AssetHash128 hash, SpawnHandler* spawn, UnspawnHandler* unspawn);
    static void RemoveSpawnHandlers(AssetHash128 hash);
    static void ClearPrefabsAndHandlers();
    static void DisposeSpawnedObjects();
    // Entered as a client object once the spawn phase is over (none: an empty entry).
    static void StoreSpawnedObject(NetObjectId id, GameObject* object);
    static GameObject* LookUpObject(NetObjectId id);
    static NetObjectRegistry* ObjectRegistry();

    // --- object messages (ClientWorldMessages.cpp) ---------------------------------------------
    static void InstallObjectHandlers(ClientPeer* client, bool local);
    static void CollectSceneObjects();
    // None (a debug line) before the first spawn phase made the map.
    static NetworkIdentity* TakeSceneObject(SceneObjectId id);
    static void FinishSpawn(NetworkIdentity* identity, Vector3 position, Tarnix::ArrayOf<uint8_t>* payload, NetObjectId id, GameObject* object, ReceivedMessage* message);
    static void ClaimAwaitedOwner(NetworkIdentity* identity);
    static void OnSpawnMessage(ReceivedMessage* message);
    static void OnSceneSpawnMessage(ReceivedMessage* message);
    static void OnSpawnPhaseMessage(ReceivedMessage* message);
    static void OnDestroyMessage(ReceivedMessage* message);
    static void OnLocalDestroyMessage(ReceivedMessage* message);
    static void OnLocalHideMessage(ReceivedMessage* message);
    static void OnLocalSpawnMessage(ReceivedMessage* message);
    static void OnLocalSceneSpawnMessage(ReceivedMessage* message);
    static void OnStateUpdateMessage(ReceivedMessage* message);
    static void OnCallMessage(ReceivedMessage* message);
    static void OnEventMessage(ReceivedMessage* message);
    static void OnListChangeMessage(ReceivedMessage* message);
    static void OnAuthorityMessage(ReceivedMessage* message);
    static void OnOwnershipMessage(ReceivedMessage* message);

    static inline Tarnix::List<PlayerSlot>* s_LocalPlayerSlots = nullptr;
    static inline PeerConnection* s_ServerConnection = nullptr;
    static inline SceneObjects* s_SceneObjectsAwaitingSpawn = nullptr;
    static inline bool s_IsClientReady = false;
    static inline bool s_InitialSpawnComplete = false;
    static inline NetObjectRegistry* s_ObjectRegistry = nullptr;
    static inline SceneSpawnMessage* s_SceneSpawnBody = nullptr;
    static inline SpawnBatchMessage* s_SpawnBatchBody = nullptr;
    static inline ObjectRefMessage* s_ObjectRefBody = nullptr;
    static inline AssetSpawnMessage* s_AssetSpawnBody = nullptr;
    static inline LocalPlayerMessage* s_LocalPlayerBody = nullptr;
    static inline AuthorityMessage* s_AuthorityBody = nullptr;
    static inline int32_t s_ReconnectConnectionId = -1;
    static inline Tarnix::ArrayOf<PeerRecordMessage*>* s_ReconnectPeers = nullptr;
    static inline Tarnix::List<AwaitedOwner>* s_OwnersAwaitingObject = nullptr;

private:
    static LocalClientPeer* AttachLocalClient(bool announce);
    static Tarnix::List<AwaitedOwner>* OwnersAwaitingObject();
};

void RegisterClientWorldClasses(Tarnix::Image* image);
void RegisterClientWorld(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
