// ClientWorld: the handlers of the server's object messages and the spawn bookkeeping they share.
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Objects/ClientWorldTexts.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
NetMessageHandler* StaticHandler(Tarnix::Class* owner, const char* method)
{
    return static_cast<NetMessageHandler*>(Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), nullptr, owner->FindOwnMethod(method, 1)));
}

NetMessageHandler* WorldHandler(const char* method)
{
    return StaticHandler(ClientWorld::StaticClass(), method);
}

// The cached body of the kind, made on first use and reused for every message.
template<class B>
B* Cached(B*& slot, ReceivedMessage* message)
{
    if (slot == nullptr)
        Tarnix::Collector::Store(&slot, WireObjects::NewOf<B>());
    message->ReadBodyInto(slot);
    return slot;
}

NetworkIdentity* Spawned(NetObjectId id)
{
    NetworkIdentity* identity = nullptr;
    return ClientWorld::ObjectRegistry()->TryGetIdentity(id, identity) ? identity : nullptr;
}

std::string IdText(NetObjectId id)
{
    return std::to_string(id.m_Value);
}

std::string HashText(const AssetHash128& hash)
{
    return Tarnix::Utf8Of(hash.ToString());
}

std::string PositionText(const Vector3& position)
{
    return std::to_string(position.x) + ", " + std::to_string(position.y) + ", " + std::to_string(position.z);
}

bool NotPublishableFlags(GameObject* object)
{
    const int32_t flags = static_cast<int32_t>(object->GetHideFlags());
    return flags == static_cast<int32_t>(HideFlags::NotEditable) || flags == static_cast<int32_t>(HideFlags::HideAndDontSave);
}
} // namespace

void ClientWorld::InstallObjectHandlers(ClientPeer* client, bool local)
{
    // A host's own client shares the server's animators: of theirs, only triggers reach it.
    if (local)
    {
        client->AddHandlerIfAbsent(NetMessageKind::DespawnObject, WorldHandler("OnLocalDestroyMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::HideObject, WorldHandler("OnLocalHideMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::SpawnFromAsset, WorldHandler("OnLocalSpawnMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::SpawnFromScene, WorldHandler("OnLocalSceneSpawnMessage"));
    }
    else
    {
        client->AddHandlerIfAbsent(NetMessageKind::SpawnFromAsset, WorldHandler("OnSpawnMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::SpawnFromScene, WorldHandler("OnSceneSpawnMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::SpawnBatchMark, WorldHandler("OnSpawnPhaseMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::DespawnObject, WorldHandler("OnDestroyMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::HideObject, WorldHandler("OnDestroyMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::FieldUpdate, WorldHandler("OnStateUpdateMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::LocalPlayerGrant, WorldHandler("OnOwnershipMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::ListChange, WorldHandler("OnListChangeMessage"));
        client->AddHandlerIfAbsent(NetMessageKind::AnimatorStateSync, StaticHandler(NetworkAnimator::StaticClass(), "ClientReceiveState"));
        client->AddHandlerIfAbsent(NetMessageKind::AnimatorParamSync, StaticHandler(NetworkAnimator::StaticClass(), "ClientReceiveParameters"));
    }
    client->AddHandlerIfAbsent(NetMessageKind::AnimatorTriggerSync, StaticHandler(NetworkAnimator::StaticClass(), "ClientReceiveTrigger"));
    client->AddHandlerIfAbsent(NetMessageKind::AuthorityGrant, WorldHandler("OnAuthorityMessage"));
    client->AddHandlerIfAbsent(NetMessageKind::ClientCall, WorldHandler("OnCallMessage"));
    client->AddHandlerIfAbsent(NetMessageKind::ScriptEvent, WorldHandler("OnEventMessage"));
}

void ClientWorld::CollectSceneObjects()
{
    SceneObjects* waiting = NetLog::Made(SceneObjects::New());
    Tarnix::Collector::Store(&s_SceneObjectsAwaitingSpawn, waiting);
    Tarnix::ArrayOf<NetworkIdentity*>* all = Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (all == nullptr)
        return;
    for (NetworkIdentity* identity : *all)
    {
        if (!Alive(identity))
            continue;
        GameObject* object = identity->GetGameObject();
        if (object->GetActiveSelf() || NotPublishableFlags(object) || identity->sceneObjectId.IsZero())
            continue;
        waiting->Set(identity->sceneObjectId, identity);
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kSceneObjectWaits + std::to_string(identity->sceneObjectId.m_Value));
    }
}

NetworkIdentity* ClientWorld::TakeSceneObject(SceneObjectId id)
{
    NetworkIdentity* identity = nullptr;
    if (s_SceneObjectsAwaitingSpawn == nullptr)
    {
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kNoSceneObjectsYet + std::to_string(id.m_Value));
        return nullptr;
    }
    if (!s_SceneObjectsAwaitingSpawn->TryGetValue(id, identity))
        return nullptr;
    s_SceneObjectsAwaitingSpawn->Remove(id);
    return identity;
}

void ClientWorld::FinishSpawn(NetworkIdentity* identity, Vector3 position, Tarnix::ArrayOf<uint8_t>* payload, NetObjectId id, GameObject* object, ReceivedMessage* message)
{
    GameObject* own = identity->GetGameObject();
    if (!own->GetActiveSelf())
        own->SetActive(true);
    identity->GetTransform()->SetPosition(position);
    if (payload != nullptr && payload->GetLength() > 0)
        identity->ApplyState(PackedIntReader::New(payload), true, message);
    if (object == nullptr)
        return;
    object->SetActive(true);
    identity->AssignObjectId(id);
    StoreSpawnedObject(id, object);
    if (s_InitialSpawnComplete)
    {
        identity->StartOnClient();
        if (Alive(identity))
            ClaimAwaitedOwner(identity);
    }
}

void ClientWorld::ClaimAwaitedOwner(NetworkIdentity* identity)
{
    Tarnix::List<AwaitedOwner>* owners = OwnersAwaitingObject();
    for (int32_t i = 0; i < owners->Count(); ++i)
    {
        const AwaitedOwner owner = (*owners)[i];
        if (owner.objectId != identity->objectId)
            continue;
        identity->SetServerLink(s_ServerConnection);
        identity->BecomeOwnPlayer(owner.playerNumber);
        if (LogFilter::ShowsVerbose())
            TRELM_NETLOG_VERBOSE(ClientWorldTexts::kClaimedOwner + Tarnix::Utf8Of(identity->GetGameObject()->GetName()));
        if (s_ServerConnection == nullptr || s_ServerConnection->transportConnectionId < 0)
        {
            NetLog::Error(ClientWorldTexts::kClaimWithoutServer);
            return;
        }
        RecordLocalPlayer(identity, owner.playerNumber);
        owners->RemoveAt(i);
        return;
    }
}

void ClientWorld::OnSpawnMessage(ReceivedMessage* message)
{
    AssetSpawnMessage* body = Cached(s_AssetSpawnBody, message);
    const NetObjectId id = body->objectId;
    const AssetHash128 hash = body->assetHash;
    if (!hash.IsAssigned())
    {
        NetLog::Error(ClientWorldTexts::kNoPrefabHash + IdText(id) + ClientWorldTexts::kNoPrefabHashEnd);
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kSpawn + IdText(id) + ObjectTexts::kHash + HashText(hash) + ClientWorldTexts::kAt + PositionText(body->position));
    if (NetworkIdentity* known = Spawned(id))
    {
        FinishSpawn(known, body->position, body->payload, id, nullptr, message);
        return;
    }
    GameObject* prefab = nullptr;
    if (NetObjectRegistry::TryGetPrefab(hash, prefab))
    {
        auto* made = static_cast<GameObject*>(TrelmEngine::Object::Instantiate(prefab, body->position, body->rotation));
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(ClientWorldTexts::kInstantiated + IdText(id) + ObjectTexts::kHash + HashText(hash) + ClientWorldTexts::kAt + PositionText(body->position));
        NetworkIdentity* identity = made->GetComponent<NetworkIdentity>();
        if (!Alive(identity))
        {
            NetLog::Error(ClientWorldTexts::kPrefabWithoutIdentity + HashText(hash) + ClientWorldTexts::kPrefabWithoutIdentityEnd);
            return;
        }
        identity->ClearNetworkState();
        // A clone does not carry its prefab's hash; a client that later hosts the object (after a
        // change of host) spawns it to others by it.
        identity->AssignPrefabHash(hash);
        FinishSpawn(identity, body->position, body->payload, id, made, message);
        return;
    }
    SpawnHandler* handler = nullptr;
    if (NetObjectRegistry::TryGetSpawnHandler(hash, handler) && handler != nullptr)
    {
        GameObject* made = handler->Invoke(body->position, hash);
        if (!Alive(made))
        {
            NetLog::Warning(ClientWorldTexts::kHandlerMadeNothing + HashText(hash) + ClientWorldTexts::kHandlerMadeNothingEnd);
            return;
        }
        NetworkIdentity* identity = made->GetComponent<NetworkIdentity>();
        if (!Alive(identity))
        {
            NetLog::Error(ClientWorldTexts::kHandlerWithoutIdentity + HashText(hash) + ClientWorldTexts::kHandlerWithoutIdentityEnd);
            return;
        }
        identity->ClearNetworkState();
        identity->AssignPrefabHash(hash);
        // The handler read the cached body's fields already; a handler's own messages do not
        // reach it, so the body still holds this message.
        FinishSpawn(identity, body->position, body->payload, id, made, message);
        return;
    }
    NetLog::Error(ClientWorldTexts::kNothingRegistered + HashText(hash) + ClientWorldTexts::kForId + IdText(id));
}

void ClientWorld::OnSceneSpawnMessage(ReceivedMessage* message)
{
    SceneSpawnMessage* body = Cached(s_SceneSpawnBody, message);
    const NetObjectId id = body->objectId;
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kSceneSpawn + IdText(id) + ClientWorldTexts::kSceneId + std::to_string(body->sceneObjectId.m_Value) + ClientWorldTexts::kAt +
                      PositionText(body->position));
    if (NetworkIdentity* known = Spawned(id))
    {
        FinishSpawn(known, body->position, body->payload, id, known->GetGameObject(), message);
        return;
    }
    NetworkIdentity* identity = TakeSceneObject(body->sceneObjectId);
    if (!Alive(identity))
    {
        NetLog::Error(ClientWorldTexts::kNoSceneObject + std::to_string(body->sceneObjectId.m_Value));
        return;
    }
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kSceneSpawn + IdText(id) + ClientWorldTexts::kSceneId + std::to_string(body->sceneObjectId.m_Value) + " " +
                      Tarnix::Utf8Of(identity->GetGameObject()->GetName()));
    FinishSpawn(identity, body->position, body->payload, id, identity->GetGameObject(), message);
}

void ClientWorld::OnSpawnPhaseMessage(ReceivedMessage* message)
{
    SpawnBatchMessage* body = Cached(s_SpawnBatchBody, message);
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kSpawnPhase + std::to_string(body->state));
    if (body->state == 0)
    {
        CollectSceneObjects();
        s_InitialSpawnComplete = false;
        return;
    }
    // Starting one object may spawn or destroy others: walk a copy.
    NetObjectRegistry::Objects* map = ObjectRegistry()->objects;
    auto* walk = NetLog::Made(Tarnix::ArrayOf<NetworkIdentity*>::New(map->Count()));
    int32_t index = 0;
    for (NetObjectRegistry::Objects::Entry& entry : *map)
        walk->Data()[index++] = entry.m_Value;
    for (NetworkIdentity* identity : *walk)
    {
        if (!Alive(identity) || identity->runsOnClient)
            continue;
        identity->StartOnClient();
        if (Alive(identity))
            ClaimAwaitedOwner(identity);
    }
    s_InitialSpawnComplete = true;
}

void ClientWorld::OnDestroyMessage(ReceivedMessage* message)
{
    const NetObjectId id = Cached(s_ObjectRefBody, message)->objectId;
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kDestroy + IdText(id));
    NetworkIdentity* identity = Spawned(id);
    if (identity == nullptr)
    {
        if (LogFilter::ShowsDebug())
            Debug::LogWarning(Tarnix::String::New((ClientWorldTexts::kDestroyUnknown + IdText(id)).c_str()));
        return;
    }
    identity->EndNetworkLife();
    GameObject* object = identity->GetGameObject();
    if (Alive(object) && !NetObjectRegistry::OfferToUnspawnHandler(identity->prefabHash, object))
    {
        if (identity->sceneObjectId.IsZero())
            TrelmEngine::Object::Destroy(object);
        else
        {
            object->SetActive(false);
            if (s_SceneObjectsAwaitingSpawn != nullptr)
                s_SceneObjectsAwaitingSpawn->Set(identity->sceneObjectId, identity);
            else
                TRELM_NETLOG_DEBUG(ClientWorldTexts::kNoSceneObjectsYet + std::to_string(identity->sceneObjectId.m_Value));
        }
    }
    ObjectRegistry()->ForgetObject(id);
    identity->RequestReset();
}

void ClientWorld::OnLocalDestroyMessage(ReceivedMessage* message)
{
    const NetObjectId id = Cached(s_ObjectRefBody, message)->objectId;
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kDestroy + IdText(id));
    ObjectRegistry()->ForgetObject(id);
}

void ClientWorld::OnLocalHideMessage(ReceivedMessage* message)
{
    const NetObjectId id = Cached(s_ObjectRefBody, message)->objectId;
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kHide + IdText(id));
    if (NetworkIdentity* identity = Spawned(id))
        identity->ApplyHostVisibility(false);
}

void ClientWorld::OnLocalSpawnMessage(ReceivedMessage* message)
{
    if (NetworkIdentity* identity = Spawned(Cached(s_AssetSpawnBody, message)->objectId))
        identity->ApplyHostVisibility(true);
}

void ClientWorld::OnLocalSceneSpawnMessage(ReceivedMessage* message)
{
    if (NetworkIdentity* identity = Spawned(Cached(s_SceneSpawnBody, message)->objectId))
        identity->ApplyHostVisibility(true);
}

void ClientWorld::OnStateUpdateMessage(ReceivedMessage* message)
{
    const NetObjectId id = message->reader->ReadObjectId();
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ClientWorldTexts::kState + IdText(id) + ClientWorldTexts::kChannel + std::to_string(message->channel));
    if (NetworkIdentity* identity = Spawned(id))
        identity->ApplyState(message->reader, false, message);
    else
        NetLog::Warning(ClientWorldTexts::kStateUnknown + IdText(id));
}

void ClientWorld::OnCallMessage(ReceivedMessage* message)
{
    const int32_t hash = static_cast<int32_t>(message->reader->ReadPackedUInt32());
    const NetObjectId id = message->reader->ReadObjectId();
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kCall + std::to_string(hash) + ClientWorldTexts::kForId + IdText(id));
    if (NetworkIdentity* identity = Spawned(id))
        identity->DispatchClientCall(hash, message->reader);
    else
        NetLog::Warning(ClientWorldTexts::kCallUnknown + IdText(id) + ClientWorldTexts::kCallUnknownLabel + Tarnix::Utf8Of(NetworkScript::InvokerLabel(hash)));
}

void ClientWorld::OnEventMessage(ReceivedMessage* message)
{
    const int32_t hash = static_cast<int32_t>(message->reader->ReadPackedUInt32());
    const NetObjectId id = message->reader->ReadObjectId();
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kEvent + IdText(id));
    if (NetworkIdentity* identity = Spawned(id))
        identity->DispatchEvent(hash, message->reader);
    else
        NetLog::Warning(ClientWorldTexts::kEventUnknown + IdText(id));
}

void ClientWorld::OnListChangeMessage(ReceivedMessage* message)
{
    const NetObjectId id = message->reader->ReadObjectId();
    const int32_t hash = static_cast<int32_t>(message->reader->ReadPackedUInt32());
    TRELM_NETLOG_DEBUG(ClientWorldTexts::kListChange + IdText(id));
    if (NetworkIdentity* identity = Spawned(id))
        identity->DispatchListChange(hash, message->reader);
    else
        NetLog::Warning(ClientWorldTexts::kListChangeUnknown + IdText(id));
}

void ClientWorld::OnAuthorityMessage(ReceivedMessage* message)
{
    AuthorityMessage* body = Cached(s_AuthorityBody, message);
    auto* connection = static_cast<PeerConnection*>(message->connection);
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kAuthority + std::to_string(connection != nullptr ? connection->transportConnectionId : -1) + ClientWorldTexts::kForId + IdText(body->objectId));
    if (NetworkIdentity* identity = Spawned(body->objectId))
        identity->ReceiveAuthority(body->granted);
}

void ClientWorld::OnOwnershipMessage(ReceivedMessage* message)
{
    LocalPlayerMessage* body = Cached(s_LocalPlayerBody, message);
    const NetObjectId id = body->objectId;
    const int16_t number = body->playerNumber;
    auto* connection = static_cast<PeerConnection*>(message->connection);
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(ClientWorldTexts::kOwnership + std::to_string(connection->transportConnectionId) + ClientWorldTexts::kForId + IdText(id));
    PlayerSlot former = PlayerSlot::Empty();
    if (connection->TryGetPlayerSlot(number, former))
        if (auto* formerIdentity = static_cast<NetworkIdentity*>(former.identity); Alive(formerIdentity))
            formerIdentity->ClearOwnPlayer();
    if (NetworkIdentity* identity = Spawned(id))
    {
        identity->SetServerLink(connection);
        identity->BecomeOwnPlayer(number);
        RecordLocalPlayer(identity, number);
        return;
    }
    OwnersAwaitingObject()->Add(AwaitedOwner{id, number});
}
} // namespace Networking
} // namespace TrelmEngine
