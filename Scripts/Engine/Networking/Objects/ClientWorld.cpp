// ClientWorld: readiness, the client's players, reconnection, the local client, prefabs and the
// registry. The object messages are in ClientWorldMessages.cpp.
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/ClientWorldTexts.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// The extra body's bytes, as a player request or a reclaim carries them.
void WriteExtra(MessageBody* extra, BodyBytes*& bytes, int32_t& size)
{
    // With no extra body, bytes and size keep the values the new message was made with.
    if (extra == nullptr)
        return;
    // The body is written alone into a fresh writer, so the message carries it as a plain byte
    // array and needs to know nothing of its type.
    PackedIntWriter* writer = PackedIntWriter::New();
    extra->WriteTo(writer);
    Tarnix::Collector::Store(&bytes, writer->CopyUsedBytes());
    size = static_cast<int32_t>(writer->GetWrittenCount());
}

// Appends empty slots until number is a valid index: an empty list and number 2 give three slots,
// 0 to 2. A list that is long enough, or a negative number, changes nothing. The list never
// shrinks here.
void Grow(Tarnix::List<PlayerSlot>* slots, int16_t number)
{
    while (slots->Count() <= number)
        slots->Add(PlayerSlot::Empty());
}
} // namespace

// --- readiness and players ---------------------------------------------------------------------

Tarnix::List<PlayerSlot>* ClientWorld::LocalPlayerSlots()
{
    // Made on first use, so callers can index the result without a null check. ResetClientWorld
    // puts a new list in its place, so don't hold the pointer across a reset.
    if (s_LocalPlayerSlots == nullptr)
        Tarnix::Collector::Store(&s_LocalPlayerSlots, NetLog::Made(Tarnix::List<PlayerSlot>::New()));
    return s_LocalPlayerSlots;
}

Tarnix::List<AwaitedOwner>* ClientWorld::OwnersAwaitingObject()
{
    // Made on first use and replaced on reset, like the player slots.
    if (s_OwnersAwaitingObject == nullptr)
        Tarnix::Collector::Store(&s_OwnersAwaitingObject, NetLog::Made(Tarnix::List<AwaitedOwner>::New()));
    return s_OwnersAwaitingObject;
}

NetObjectRegistry* ClientWorld::ObjectRegistry()
{
    // Made once and then kept: a reset calls ResetRegistry on this same object instead of making
    // another, unlike the two lists above.
    if (s_ObjectRegistry == nullptr)
        Tarnix::Collector::Store(&s_ObjectRegistry, NetObjectRegistry::New());
    return s_ObjectRegistry;
}

// Sets both halves of a pending reconnection together. An id of -1 is what IsReconnectPending
// takes as none, so (-1, nullptr) cancels it. The array is kept by reference, not copied. A null
// array with a real id is accepted here and turned down later by SendReconnectRequests.
void ClientWorld::SetReconnectTarget(int32_t connectionId, Tarnix::ArrayOf<PeerRecordMessage*>* peers)
{
    s_ReconnectConnectionId = connectionId;
    Tarnix::Collector::Store(&s_ReconnectPeers, peers);
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kReconnectTarget + std::to_string(connectionId));
}

// Returns the client's shared state to its starting point and restarts the transport. The message
// body objects kept in the other static fields are left as they are.
void ClientWorld::ResetClientWorld()
{
    ObjectRegistry()->ResetRegistry();
    Tarnix::Collector::Store(&s_LocalPlayerSlots, NetLog::Made(Tarnix::List<PlayerSlot>::New()));
    Tarnix::Collector::Store(&s_OwnersAwaitingObject, NetLog::Made(Tarnix::List<AwaitedOwner>::New()));
    Tarnix::Collector::Store(&s_ServerConnection, static_cast<PeerConnection*>(nullptr));
    Tarnix::Collector::Store(&s_SceneObjectsAwaitingSpawn, static_cast<SceneObjects*>(nullptr));
    // With both flags down, a RequestPlayer call without a connection is refused, and stored
    // objects count as arriving before the spawn phase has ended.
    s_IsClientReady = false;
    s_InitialSpawnComplete = false;
    s_ReconnectConnectionId = -1;
    // Shutdown comes first and Init follows at once, so the layer is left started after a reset,
    // not stopped.
    TransportLayerSlot::Get()->Shutdown();
    TransportLayerSlot::Get()->Init();
}

// Looks up a player in the client's own list, not in the connection's slots. With three slots,
// number 2 is the last that can be found; 3 logs and returns false.
bool ClientWorld::TryGetLocalPlayer(int16_t number, PlayerSlot& slot)
{
    // Emptied first, so the caller never sees stale contents when the number is past the end.
    slot = PlayerSlot::Empty();
    Tarnix::List<PlayerSlot>* slots = LocalPlayerSlots();
    if (number >= slots->Count())
    {
        if (LogFilter::ShowsWarnings())
            Debug::Log(Tarnix::String::New((ClientWorldTexts::kNoLocalPlayer + std::to_string(number)).c_str()));
        return false;
    }
    slot = (*slots)[number];
    // An entry whose object is no longer alive also gives false, but slot then still holds that
    // entry.
    return Alive(slot.gameObject);
}

// Stores the player under its number in two places: the client's list and the slots of the server
// connection. The identity must not be null, since its game object is read here.
void ClientWorld::RecordLocalPlayer(NetworkIdentity* identity, int16_t number)
{
    if (LogFilter::ShowsDebug())
        Debug::LogWarning(Tarnix::String::New((ClientWorldTexts::kRecordPlayer + std::to_string(number)).c_str()));
    Tarnix::List<PlayerSlot>* slots = LocalPlayerSlots();
    // RequestPlayer has already grown the list for a number it accepted, so having to grow it here
    // is unusual enough for a warning.
    if (number >= slots->Count())
    {
        NetLog::Warning(ClientWorldTexts::kGrowPlayers + std::to_string(number));
        Grow(slots, number);
    }
    const PlayerSlot slot{number, identity, identity->GetGameObject()};
    (*slots)[number] = slot;
    // The struct copy above writes the references as plain pointers; each is then stored again
    // through the collector. A new reference field in PlayerSlot would need its own line here.
    Tarnix::Collector::StoreReference(&(*slots)[number].identity, slot.identity);
    Tarnix::Collector::StoreReference(&(*slots)[number].gameObject, slot.gameObject);
    // RequestPlayer and ReleasePlayer consult the connection's slots, so a player recorded without
    // a connection is known only to the local list.
    if (s_ServerConnection != nullptr)
        s_ServerConnection->PutPlayerSlot(slot);
    else
        NetLog::Warning(ClientWorldTexts::kNoServerForPlayer);
}

// Checks the number, settles which connection to use, refuses a number whose player is still
// alive, then sends either a join request or the reclaims of a pending reconnection. True means
// the messages were handed to the connection, not that the server has granted a player.
bool ClientWorld::RequestPlayer(PeerConnection* connection, int16_t number, MessageBody* extra)
{
    if (number < 0)
    {
        NetLog::Error(ClientWorldTexts::kNegativePlayer + std::to_string(number));
        return false;
    }
    // The limit itself is allowed: 32 passes, 33 is refused.
    if (number > kHighestPlayerNumber)
    {
        NetLog::Error(ClientWorldTexts::kPlayerTooHigh + std::to_string(number) + ClientWorldTexts::kPlayerLimit + std::to_string(kHighestPlayerNumber));
        return false;
    }
    // Only a warning: 17 to 32 are still requested, while 0 to 16 pass without remark.
    if (number > kQuietPlayerNumbers)
        NetLog::Warning(ClientWorldTexts::kHighPlayer + std::to_string(number));
    // Done before the readiness check, so the list stays grown even if the request is then
    // refused. Number 5 leaves at least six slots.
    Grow(LocalPlayerSlots(), number);
    // A given connection replaces the stored one and sets the ready flag without sending a ready
    // request; DeclareReady is the method that sends one. A later DeclareReady is then refused as
    // already ready.
    if (connection != nullptr)
    {
        s_IsClientReady = true;
        Tarnix::Collector::Store(&s_ServerConnection, connection);
    }
    else if (!s_IsClientReady)
    {
        NetLog::Error(ClientWorldTexts::kNotReadyForPlayer);
        return false;
    }
    PlayerSlot existing = PlayerSlot::Empty();
    // All three conditions must hold for a number to be in use. A slot left behind by a destroyed
    // object fails the last one, so its number can be requested again.
    if (s_ServerConnection->TryGetPlayerSlot(number, existing) && PlayerSlot::IsValid(existing) && Alive(existing.gameObject))
    {
        NetLog::Error(ClientWorldTexts::kPlayerInUse + std::to_string(number));
        return false;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kRequestPlayer + std::to_string(number) + ClientWorldTexts::kOnConnection + ObjectTexts::Of(s_ServerConnection));
    // A reconnection asks for every player recorded for the old connection, so the number passed
    // in is checked above but not sent.
    if (IsReconnectPending())
        return SendReconnectRequests(extra);
    PlayerJoinMessage* join = WireObjects::NewOf<PlayerJoinMessage>();
    join->playerNumber = number;
    WriteExtra(extra, join->extraBytes, join->extraSize);
    s_ServerConnection->Transmit(NetMessageKind::PlayerJoinRequest, join);
    return true;
}

// Sends one reclaim for each player the former connection owned, then ends the pending
// reconnection. The server connection must already be set; RequestPlayer sees to that before
// calling.
bool ClientWorld::SendReconnectRequests(MessageBody* extra)
{
    if (!IsReconnectPending())
        return false;
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kReconnecting + std::to_string(s_ReconnectConnectionId));
    // Without peer records there is nothing to reclaim. The target is cleared as well, so the next
    // RequestPlayer sends an ordinary join request instead of failing here again.
    if (s_ReconnectPeers == nullptr)
    {
        SetReconnectTarget(-1, nullptr);
        NetLog::Error(ClientWorldTexts::kNoReconnectPeers);
        return false;
    }
    Tarnix::ArrayOf<PeerRecordMessage*>* peers = s_ReconnectPeers;
    for (PeerRecordMessage* peer : *peers)
    {
        // Only records of the former connection count. With target 4 and records for 3 and 4,
        // where 4 lists two players, two reclaims are sent and both carry 4 as the former id.
        if (peer == nullptr || peer->players == nullptr || peer->peerConnectionId != s_ReconnectConnectionId)
            continue;
        for (const PeerPlayerEntry& entry : *peer->players)
        {
            PlayerReclaimMessage* reclaim = WireObjects::NewOf<PlayerReclaimMessage>();
            reclaim->formerConnectionId = s_ReconnectConnectionId;
            reclaim->objectId = entry.objectId;
            reclaim->playerNumber = entry.playerNumber;
            // Written afresh for each player, so every reclaim has its own byte array.
            WriteExtra(extra, reclaim->extraBytes, reclaim->extraSize);
            s_ServerConnection->Transmit(NetMessageKind::PlayerReclaim, reclaim);
        }
    }
    // Cleared only after the loop, which reads the target id for every record and message;
    // clearing it earlier would put -1 in them. True says the pass was made, whatever number of
    // messages it sent.
    SetReconnectTarget(-1, nullptr);
    return true;
}

// Tells the server the player is leaving and removes it here at once, without waiting for an
// answer.
bool ClientWorld::ReleasePlayer(int16_t number)
{
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kReleasePlayer + std::to_string(number) + ClientWorldTexts::kOnConnection + ObjectTexts::Of(s_ServerConnection));
    PlayerSlot slot = PlayerSlot::Empty();
    // The connection's slots decide whether the player exists, not the local list. The slot copied
    // here is still needed after the original is cleared, to destroy its object.
    if (s_ServerConnection == nullptr || !s_ServerConnection->TryGetPlayerSlot(number, slot))
    {
        NetLog::Error(ClientWorldTexts::kNoPlayerToRelease + std::to_string(number));
        return false;
    }
    PlayerLeaveMessage* leave = WireObjects::NewOf<PlayerLeaveMessage>();
    leave->playerNumber = number;
    s_ServerConnection->Transmit(NetMessageKind::PlayerLeaveRequest, leave);
    s_ServerConnection->ClearPlayerSlot(number);
    Tarnix::List<PlayerSlot>* slots = LocalPlayerSlots();
    // The list can be shorter than the connection's slots, for example after
    // ClearLocalPlayerSlots, so the index is checked before writing.
    if (number < slots->Count())
        (*slots)[number] = PlayerSlot::Empty();
    TrelmEngine::Object::Destroy(slot.gameObject);
    return true;
}

// Sends the ready request and adopts the connection as the server's. It succeeds once; after that
// ClearReady, OnConnectionLost or ResetClientWorld must lower the flag before it can be called
// again.
bool ClientWorld::DeclareReady(PeerConnection* connection)
{
    if (s_IsClientReady)
    {
        NetLog::Error(ClientWorldTexts::kAlreadyReady);
        return false;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kDeclareReady + ObjectTexts::Of(connection));
    if (connection == nullptr)
    {
        NetLog::Error(ClientWorldTexts::kReadyWithoutConnection);
        return false;
    }
    connection->Transmit(NetMessageKind::ReadyRequest, WireObjects::NewOf<ReadyRequestMessage>());
    s_IsClientReady = true;
    Tarnix::Collector::Store(&s_ServerConnection, connection);
    // This mark belongs to the connection itself and is separate from the class-wide ready flag.
    connection->readyToReceive = true;
    return true;
}

// Shared by the two methods below, which differ only in whether the client announces itself. The
// hub is activated before the client attaches to it.
LocalClientPeer* ClientWorld::AttachLocalClient(bool announce)
{
    LocalClientPeer* client = LocalClientPeer::New();
    ServerHub::ActivateForLocalClient();
    client->AttachToLocalServer(announce);
    return client;
}

LocalClientPeer* ClientWorld::StartLocalClient()
{
    return AttachLocalClient(true);
}

LocalClientPeer* ClientWorld::RestartLocalClient()
{
    return AttachLocalClient(false);
}

// Empties the client's list only. The connection keeps its slots, so RequestPlayer still refuses a
// number whose object is alive there.
void ClientWorld::ClearLocalPlayerSlots()
{
    LocalPlayerSlots()->Clear();
}

void ClientWorld::OnConnectionLost(PeerConnection* connection)
{
    // The loss of any other connection is ignored, so an old connection closing late can't undo a
    // newer one. If ClearReady has already lowered the flag, the stored connection stays as well.
    if (connection == s_ServerConnection && s_IsClientReady)
    {
        s_IsClientReady = false;
        Tarnix::Collector::Store(&s_ServerConnection, static_cast<PeerConnection*>(nullptr));
    }
}

// --- prefabs and the registry ------------------------------------------------------------------

Tarnix::String* ClientWorld::DescribeAssetHash(AssetHash128 hash)
{
    // A registered prefab's name is preferred; the spawn handler is asked only when no prefab has
    // this hash, and a fixed text is returned when neither is found.
    GameObject* prefab = nullptr;
    if (NetObjectRegistry::TryGetPrefab(hash, prefab))
        return prefab->GetName();
    SpawnHandler* handler = nullptr;
    if (NetObjectRegistry::TryGetSpawnHandler(hash, handler) && handler != nullptr)
    {
        // A handler can hold several targets, and the last one gives the name: with three targets
        // that is index 2.
        const Tarnix::Delegate* last = handler->GetInvocation(handler->GetInvocationCount() - 1);
        return Tarnix::String::New(last != nullptr && last->GetMethod() != nullptr ? last->GetMethod()->GetName() : "");
    }
    return Tarnix::String::New(ClientWorldTexts::kUnknownHash);
}

// This and the registration methods below pass straight on to NetObjectRegistry's static
// functions, so they work without a client registry having been made.
void ClientWorld::AddPrefab(GameObject* prefab, AssetHash128 hash)
{
    NetObjectRegistry::RegisterPrefabWithHash(prefab, hash);
}

void ClientWorld::AddPrefab(GameObject* prefab)
{
    NetObjectRegistry::RegisterPrefabByIdentity(prefab);
}

void ClientWorld::AddPrefab(GameObject* prefab, SpawnHandler* spawn, UnspawnHandler* unspawn)
{
    NetObjectRegistry::RegisterPrefabHandlers(prefab, spawn, unspawn);
}

void ClientWorld::RemovePrefab(GameObject* prefab)
{
    NetObjectRegistry::DropPrefabHandlers(prefab);
}

void ClientWorld::AddSpawnHandlers(AssetHash128 hash, SpawnHandler* spawn, UnspawnHandler* unspawn)
{
    NetObjectRegistry::RegisterSpawnHandlers(hash, spawn, unspawn);
}

void ClientWorld::RemoveSpawnHandlers(AssetHash128 hash)
{
    NetObjectRegistry::DropSpawnHandlers(hash);
}

// The maps are shared, so this also takes the prefabs and handlers away from a server running in
// the same process.
void ClientWorld::ClearPrefabsAndHandlers()
{
    NetObjectRegistry::ClearRegistrations();
}

// Works on the client's own registry object, not on the shared prefab maps, so registered prefabs
// and handlers are not what it disposes of.
void ClientWorld::DisposeSpawnedObjects()
{
    ObjectRegistry()->DisposeAll();
}

// The spawn-complete flag is read at the moment of the call, so the same call has a different
// effect before and after the spawn phase ends.
void ClientWorld::StoreSpawnedObject(NetObjectId id, GameObject* object)
{
    ObjectRegistry()->StoreObject(id, object, s_InitialSpawnComplete, false);
}

GameObject* ClientWorld::LookUpObject(NetObjectId id)
{
    return ObjectRegistry()->ObjectFor(id);
}

// First half of the registration: makes the script classes. It must run before
// RegisterClientWorld, which extends the class made here.
void RegisterClientWorldClasses(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<AwaitedOwner>(image, ns, "AwaitedOwner", kValueType)
        .Field("objectId", &AwaitedOwner::objectId)
        .Field("playerNumber", &AwaitedOwner::playerNumber);
    ClassBuilder<ClientWorld>(image, ns, "ClientWorld", kStaticClass);
}

// Second half: adds the attribute, fields and methods to the existing class. The image goes unused
// because the class already belongs to one.
void RegisterClientWorld(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ClientWorld W;
    // The strings are the names scripts see, so renaming a C++ member leaves them valid, while
    // changing a string does not. Overloaded methods such as RequestPlayer and AddPrefab are not
    // in the list; taking the address of one would need a cast to pick the overload.
    ClassBuilder<W>::Extend(W::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .StaticField("localPlayerSlots", &W::s_LocalPlayerSlots, kPrivateStatic)
        .StaticField("serverConnection", &W::s_ServerConnection, kPrivateStatic)
        .StaticField("sceneObjectsAwaitingSpawn", &W::s_SceneObjectsAwaitingSpawn, kPrivateStatic)
        .StaticField("isClientReady", &W::s_IsClientReady, kPrivateStatic)
        .StaticField("initialSpawnComplete", &W::s_InitialSpawnComplete, kPrivateStatic)
        .StaticField("objectRegistry", &W::s_ObjectRegistry, kPrivateStatic)
        .StaticField("sceneSpawnBody", &W::s_SceneSpawnBody, kPrivateStatic)
        .StaticField("spawnBatchBody", &W::s_SpawnBatchBody, kPrivateStatic)
        .StaticField("objectRefBody", &W::s_ObjectRefBody, kPrivateStatic)
        .StaticField("assetSpawnBody", &W::s_AssetSpawnBody, kPrivateStatic)
        .StaticField("localPlayerBody", &W::s_LocalPlayerBody, kPrivateStatic)
        .StaticField("authorityBody", &W::s_AuthorityBody, kPrivateStatic)
        .StaticField("reconnectConnectionId", &W::s_ReconnectConnectionId, kPrivateStatic)
        .StaticField("reconnectPeers", &W::s_ReconnectPeers, kPrivateStatic)
        .StaticField("ownersAwaitingObject", &W::s_OwnersAwaitingObject, kPrivateStatic)
        .Method("get_isReconnectPending", &W::IsReconnectPending, kAccessor)
        .Method("get_isClientReady", &W::IsClientReady, kAccessor)
        .Method("get_serverConnection", &W::ServerConnection, kAccessor)
        .Method("ClearReady", &W::ClearReady)
        .Method("ResetClientWorld", &W::ResetClientWorld)
        .Method("RecordLocalPlayer", &W::RecordLocalPlayer)
        .Method("ReleasePlayer", &W::ReleasePlayer)
        .Method("DeclareReady", &W::DeclareReady)
        .Method("ClearLocalPlayerSlots", &W::ClearLocalPlayerSlots)
        .Method("OnConnectionLost", &W::OnConnectionLost)
        .Method("DescribeAssetHash", &W::DescribeAssetHash)
        .Method("RemovePrefab", &W::RemovePrefab)
        .Method("RemoveSpawnHandlers", &W::RemoveSpawnHandlers)
        .Method("ClearPrefabsAndHandlers", &W::ClearPrefabsAndHandlers)
        .Method("DisposeSpawnedObjects", &W::DisposeSpawnedObjects)
        .Method("StoreSpawnedObject", &W::StoreSpawnedObject)
        .Method("LookUpObject", &W::LookUpObject)
        .Method("CollectSceneObjects", &W::CollectSceneObjects)
        .Method("OnSpawnMessage", &W::OnSpawnMessage, MethodAttributes::Private)
        .Method("OnSceneSpawnMessage", &W::OnSceneSpawnMessage, MethodAttributes::Private)
        .Method("OnSpawnPhaseMessage", &W::OnSpawnPhaseMessage, MethodAttributes::Private)
        .Method("OnDestroyMessage", &W::OnDestroyMessage, MethodAttributes::Private)
        .Method("OnLocalDestroyMessage", &W::OnLocalDestroyMessage, MethodAttributes::Private)
        .Method("OnLocalHideMessage", &W::OnLocalHideMessage, MethodAttributes::Private)
        .Method("OnLocalSpawnMessage", &W::OnLocalSpawnMessage, MethodAttributes::Private)
        .Method("OnLocalSceneSpawnMessage", &W::OnLocalSceneSpawnMessage, MethodAttributes::Private)
        .Method("OnStateUpdateMessage", &W::OnStateUpdateMessage, MethodAttributes::Private)
        .Method("OnCallMessage", &W::OnCallMessage, MethodAttributes::Private)
        .Method("OnEventMessage", &W::OnEventMessage, MethodAttributes::Private)
        .Method("OnListChangeMessage", &W::OnListChangeMessage, MethodAttributes::Private)
        .Method("OnAuthorityMessage", &W::OnAuthorityMessage, MethodAttributes::Private)
        .Method("OnOwnershipMessage", &W::OnOwnershipMessage, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
