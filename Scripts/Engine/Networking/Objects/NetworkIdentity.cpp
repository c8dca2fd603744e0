// NetworkIdentity: ids, roles, lifecycle, dispatch and the package's frame update. Watchers,
// authority and state are in NetworkIdentityState.cpp.
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Attributes.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/EngineNull.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/NetworkTicker.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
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
// A script callback run so that its exception is logged and the caller's loop goes on.
template<class Call>
void Guarded(const char* callback, Call call)
{
    // Only managed exceptions are caught; any other C++ exception still leaves the caller's loop.
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& failure)
    {
        LogGuardedFailure(callback, failure.GetException());
    }
}
} // namespace

// Accepts a null exception: the message and stack parts are then empty, and the callback's name is
// still logged.
void LogGuardedFailure(const char* callback, Tarnix::Exception* failure)
{
    std::string text = ObjectTexts::kCallbackFailed;
    text += callback;
    text += ObjectTexts::kCallbackFailedMessage;
    text += failure != nullptr ? Tarnix::Utf8Of(failure->GetMessage()) : "";
    text += ObjectTexts::kCallbackFailedStack;
    text += failure != nullptr ? Tarnix::Utf8Of(failure->GetStackTrace()) : "";
    Debug::LogError(Tarnix::String::New(text.c_str()));
}

void AuthorityChangedHandler::Invoke(PeerConnection* connection, NetworkIdentity* identity, bool granted)
{
    // The two objects are passed as their pointers, but the bool is a value and is passed by
    // address. That address is the parameter's own, so it is valid only until this call returns.
    void* arguments[] = {connection, identity, &granted};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void NetworkIdentity::Ctor()
{
    // -1 stands for no player number; ClearNetworkState puts the same value back.
    playerNumber = -1;
}

std::string NetworkIdentity::ObjectText()
{
    return ObjectTexts::Of(GetGameObject());
}

// One writer is shared by all identities and made on first use, so its content must be used up
// before another identity writes its update.
PackedIntWriter* NetworkIdentity::UpdateWriter()
{
    if (s_UpdateWriter == nullptr)
        Tarnix::Collector::Store(&s_UpdateWriter, PackedIntWriter::New());
    return s_UpdateWriter;
}

// --- ids and roles -----------------------------------------------------------------------------

bool NetworkIdentity::GetRunsOnServer()
{
    // The flag can outlive the hub's active time, so both are needed before the object counts as
    // running on the server.
    return startedOnServer && ServerHub::IsActive();
}

// Returns the current value and then steps it: with the counter at 5 the caller gets 5 and the
// next one 6.
NetObjectId NetworkIdentity::TakeNextObjectId()
{
    return NetObjectId{s_NextObjectId++};
}

// Moves the counter past an id that was given out elsewhere. With the counter at 5, reserving 9
// makes the next id 10, while reserving 3 changes nothing.
void NetworkIdentity::ReserveObjectId(uint32_t id)
{
    if (id >= s_NextObjectId)
        s_NextObjectId = id + 1;
}

void NetworkIdentity::AssignObjectId(NetObjectId id)
{
    objectId = id;
    // Taking the id away also ends the server start, so StartOnServer, which returns early while
    // the flag is set, can run again.
    if (id.IsNone())
        startedOnServer = false;
}

// The first assigned hash stays. The same hash again passes silently, while a different one, an
// unassigned one included, is refused with a warning.
void NetworkIdentity::AssignPrefabHash(AssetHash128 hash)
{
    if (prefabHash.IsAssigned() && !(prefabHash == hash))
    {
        NetLog::Warning(ObjectTexts::kPrefabHashKept + Tarnix::Utf8Of(prefabHash.ToString()) + ObjectTexts::kPrefabHashKeptEnd);
        return;
    }
    prefabHash = hash;
}

void NetworkIdentity::MarkRoles(bool client, bool server)
{
    runsOnClient = runsOnClient || client;
    startedOnServer = startedOnServer || server;
}

void NetworkIdentity::SetServerLink(PeerConnection* link)
{
    Tarnix::Collector::Store(&serverLink, link);
}

void NetworkIdentity::SetPlayerLink(PeerConnection* link, int16_t number)
{
    playerNumber = number;
    Tarnix::Collector::Store(&playerLink, link);
}

void NetworkIdentity::BecomeOwnPlayer(int16_t number)
{
    isOwnPlayer = true;
    playerNumber = number;
    // Read before the flag changes, so that OnAuthorityGained is sent only when authority is new
    // and not to scripts that already had it.
    const bool heldBefore = holdsAuthority;
    if (ownerAuthority)
        holdsAuthority = true;
    // Before the scripts are collected the flags are still set, but there is no one to tell.
    if (scripts == nullptr)
        return;
    // A callback may replace or clear the scripts field; the loop keeps to the array it started
    // with. These calls are not guarded, so an exception ends the loop and reaches the caller.
    Scripts* walk = scripts;
    for (NetworkScript* script : *walk)
    {
        script->OnOwnPlayerStarted();
        if (!heldBefore && ownerAuthority)
            script->OnAuthorityGained();
    }
}

void NetworkIdentity::ClearOwnPlayer()
{
    isOwnPlayer = false;
    // With a local client on an active server, authority stays, because the same identity also
    // serves the server side there.
    if (!(ServerHub::IsActive() && ServerHub::HasLocalClient()))
        holdsAuthority = false;
}

// Gives the number of channels that can carry state; valid channels run from 0 to one below it. An
// active server decides before a client connection does, which covers a host. With 2 hub channels
// and a higher cap the result is 2. With neither a server nor channel buffers, the cap itself is
// returned.
int32_t NetworkIdentity::UsableChannelCount()
{
    int32_t count = kMaxStateChannels;
    if (ServerHub::IsActive())
        count = std::min(count, ServerHub::GetChannelCount());
    else if (PeerConnection* server = ClientWorld::ServerConnection(); server != nullptr && server->channelBuffers != nullptr)
        count = std::min(count, server->channelBuffers->GetLength());
    return count;
}

// Works once: later calls return at once until ClearNetworkState sets the field back to null.
// Script components added after the first call are therefore not seen until then.
void NetworkIdentity::CollectScripts()
{
    if (scripts != nullptr)
        return;
    GameObject* object = GetGameObject();
    Scripts* all = object != nullptr ? object->GetComponents<NetworkScript>() : nullptr;
    const int32_t count = all != nullptr ? all->GetLength() : 0;
    // A script on a channel that cannot carry state would stay dirty and make its channel's mask
    // bit come due every frame: it is left out, on the server and on clients alike.
    const int32_t channels = UsableChannelCount();
    // The kept scripts are moved to the front of the same array. kept never passes i, so no unread
    // slot is overwritten. With 2 usable channels and scripts on channels 0, 5 and 1, the first
    // and third script fill slots 0 and 1 and kept is 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        NetworkScript* script = all->Data()[i];
        const int32_t channel = script->SendChannel();
        if (channel >= 0 && channel < channels)
        {
            all->Data()[kept++] = script;
            continue;
        }
        NetLog::Error(ObjectTexts::kScriptChannelRefused + std::string(script->GetClass()->GetFullName()) + ObjectTexts::kScriptChannelRefusedOn + std::to_string(channel) +
                      ObjectTexts::kScriptChannelRefusedEnd);
    }
    Scripts* collected = all;
    // The array's length is fixed and its tail still holds leftovers from the move, so a shorter
    // copy is made when something was refused.
    if (kept != count)
    {
        collected = NetLog::Made(Scripts::New(kept));
        for (int32_t i = 0; i < kept; ++i)
            collected->Data()[i] = all->Data()[i];
    }
    else if (collected == nullptr)
        collected = NetLog::Made(Scripts::New(0));
    // An object without scripts gets an empty array, not null. Null thus means not yet collected,
    // which Dispatch and RunGuarded test for.
    Tarnix::Collector::Store(&scripts, collected);
}

// --- lifecycle ---------------------------------------------------------------------------------

void NetworkIdentity::RunGuarded(Callback callback)
{
    if (scripts == nullptr)
        return;
    // The local keeps the loop on one array even if a callback clears the field. Each script is
    // guarded by itself, so one that throws does not keep the later ones from being called.
    Scripts* walk = scripts;
    for (NetworkScript* script : *walk)
    {
        switch (callback)
        {
        case Callback::ServerStarted: Guarded("OnServerStarted", [script] { script->OnServerStarted(); }); break;
        case Callback::AuthorityGained: Guarded("OnAuthorityGained", [script] { script->OnAuthorityGained(); }); break;
        case Callback::AuthorityLost: Guarded("OnAuthorityLost", [script] { script->OnAuthorityLost(); }); break;
        }
    }
}

// Starts the object's server life in a fixed order: state, scripts, id, entry in the hub, server
// callbacks, then the client start on a host, and the authority notice at the end. A second call
// does nothing until EndNetworkLife, ClearNetworkState or assigning no id clears the flag.
void NetworkIdentity::StartOnServer(bool allowPresetId)
{
    if (startedOnServer)
        return;
    startedOnServer = true;
    // The server has authority from the start unless the object is set up for its owner to have
    // it.
    holdsAuthority = !ownerAuthority;
    Tarnix::Collector::Store(&watchers, NetLog::Made(Tarnix::List<PeerConnection*>::New()));
    Tarnix::Collector::Store(&watcherIds, NetLog::Made(Tarnix::Dictionary<int32_t, bool>::New()));
    CollectScripts();
    // An object without an id takes a fresh one. One that already has an id is accepted only when
    // the caller allows it.
    if (objectId.IsNone())
        objectId = TakeNextObjectId();
    else if (!allowPresetId)
    {
        NetLog::Error(ObjectTexts::kPresetId + std::to_string(objectId.m_Value) + ObjectTexts::kPresetIdOn + ObjectText());
        return;
    }
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kServerStart + ObjectText() + ObjectTexts::kObjectIdText + std::to_string(objectId.m_Value));
    // Entered before the callbacks, so that a script can already find the object by its id in
    // OnServerStarted.
    ServerHub::StoreServerObject(objectId, GetGameObject());
    RunGuarded(Callback::ServerStarted);
    // A callback may have destroyed the object.
    if (!Alive(this))
        return;
    // On a host the client side is handed the same object directly and is started here, after the
    // server callbacks.
    if (ClientPeer::IsRunning() && ServerHub::HasLocalClient())
    {
        ClientWorld::StoreSpawnedObject(objectId, GetGameObject());
        StartOnClient();
        if (!Alive(this))
            return;
    }
    // Comes last, so scripts learn of their authority after their start callbacks. The field is
    // read again because a callback may have changed it.
    if (holdsAuthority)
        NotifyAuthorityGained();
}

// Used by StartOnServer for a host's own client as well, so the scripts may already be collected;
// CollectScripts then returns at once.
void NetworkIdentity::StartOnClient()
{
    runsOnClient = true;
    CollectScripts();
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kClientStart + ObjectText() + ObjectTexts::kObjectIdText + std::to_string(objectId.m_Value) + ObjectTexts::kOwnerAuthorityText +
                        (ownerAuthority ? "True" : "False"));
    Scripts* walk = scripts;
    // Both calls share one guard: if BeforeClientStart throws, that script's OnClientStarted is
    // skipped and the next script goes on. Each script finishes its pair before the next one
    // begins.
    for (NetworkScript* script : *walk)
        Guarded("OnClientStarted", [script] {
            script->BeforeClientStart();
            script->OnClientStarted();
        });
}

// Tells the scripts first and clears the flag afterwards, so they still see a started object in
// their callback. With the flag cleared, a later OnDestroy does not report the object to the hub
// again.
void NetworkIdentity::EndNetworkLife()
{
    if (scripts != nullptr)
    {
        Scripts* walk = scripts;
        for (NetworkScript* script : *walk)
            script->OnObjectDestroyed();
    }
    startedOnServer = false;
}

void NetworkIdentity::OnDestroy()
{
    // Covers an object that is destroyed while its server life is still running: the hub is told
    // so that it can end that life. After EndNetworkLife, or with no active server, there is
    // nothing to report.
    if (startedOnServer && ServerHub::IsActive())
        ServerHub::DestroyNetworked(GetGameObject());
}

// Takes effect only after a reset was requested, and uses that request up. What identifies the
// object, its scene id and prefab hash, is left alone, as are its authority setting and its other
// set-up fields.
void NetworkIdentity::ClearNetworkState()
{
    if (!resetPending)
        return;
    resetPending = false;
    runsOnClient = false;
    startedOnServer = false;
    holdsAuthority = false;
    // Without an id, the next StartOnServer takes a fresh one.
    objectId = NetObjectId::None;
    isOwnPlayer = false;
    Tarnix::Collector::Store(&serverLink, static_cast<PeerConnection*>(nullptr));
    Tarnix::Collector::Store(&playerLink, static_cast<PeerConnection*>(nullptr));
    playerNumber = -1;
    // Null makes the next start collect the scripts anew, with the channels that are usable at
    // that time.
    Tarnix::Collector::Store(&scripts, static_cast<Scripts*>(nullptr));
    ClearWatchers();
    Tarnix::Collector::Store(&authorityOwner, static_cast<PeerConnection*>(nullptr));
}

// --- dispatch ----------------------------------------------------------------------------------

void NetworkIdentity::Dispatch(int32_t hash, PackedIntReader* reader, int32_t kind)
{
    // Indexed by the numeric value of InvokerKind, so the order of the texts must match that enum.
    // A new kind needs an entry here, as the index is not checked.
    static const char* const kLeads[] = {ObjectTexts::kCommandLead, ObjectTexts::kClientCallLead, ObjectTexts::kEventLead, ObjectTexts::kListChangeLead};
    const char* lead = kLeads[kind];
    // A message can arrive after its object was destroyed, so this is a warning and not an error.
    // On every early return the reader is left untouched.
    if (!Alive(GetGameObject()))
    {
        NetLog::Warning(lead + Tarnix::Utf8Of(NetworkScript::InvokerLabel(hash)) + ObjectTexts::kDispatchGone + ObjectTexts::kDispatchId + std::to_string(objectId.m_Value));
        return;
    }
    // Before its scripts are collected an identity has no one to run the invocation.
    if (scripts == nullptr)
        return;
    Tarnix::Class* scriptType = nullptr;
    InvokerFunc* function = nullptr;
    // The look-up needs hash and kind to agree. It yields the class that registered the invoker
    // and the function to run.
    if (!NetworkScript::LookupInvoker(hash, static_cast<InvokerKind>(kind), scriptType, function))
    {
        NetLog::Error(ObjectTexts::kDispatchNoInvoker + Tarnix::Utf8Of(NetworkScript::InvokerLabel(hash)) + ObjectTexts::kDispatchOn + ObjectText() + ObjectTexts::kDispatchId +
                      std::to_string(objectId.m_Value));
        return;
    }
    NetworkScript* script = nullptr;
    if (FindTargetScript(hash, scriptType, script))
    {
        // The invoker reads its own arguments from the reader, so the reader has to stand at the
        // start of them.
        function->Invoke(script, reader);
        return;
    }
    // FindTargetScript has already logged an error with the same label; this line adds which kind
    // of call was dropped.
    NetLog::Warning(lead + Tarnix::Utf8Of(NetworkScript::InvokerLabel(hash)) + ObjectTexts::kDispatchNoScript + ObjectTexts::kDispatchId + std::to_string(objectId.m_Value));
}

void NetworkIdentity::DispatchCommand(int32_t hash, PackedIntReader* reader)
{
    Dispatch(hash, reader, static_cast<int32_t>(InvokerKind::Command));
}

void NetworkIdentity::DispatchClientCall(int32_t hash, PackedIntReader* reader)
{
    Dispatch(hash, reader, static_cast<int32_t>(InvokerKind::ClientCall));
}

void NetworkIdentity::DispatchEvent(int32_t hash, PackedIntReader* reader)
{
    Dispatch(hash, reader, static_cast<int32_t>(InvokerKind::Event));
}

void NetworkIdentity::DispatchListChange(int32_t hash, PackedIntReader* reader)
{
    Dispatch(hash, reader, static_cast<int32_t>(InvokerKind::ListChange));
}

// Picks the script that an invoker runs on, and gives null and false when there is none.
bool NetworkIdentity::FindTargetScript(int32_t hash, Tarnix::Class* scriptType, NetworkScript*& script)
{
    script = nullptr;
    if (scripts != nullptr && scriptType != nullptr)
        for (NetworkScript* candidate : *scripts)
        {
            Tarnix::Class* klass = candidate->GetClass();
            // The invoker is registered under one class, but the object may carry a subclass of
            // it. With the invoker on a class Base and a component of class Derived, Derived is
            // accepted as the target.
            if (klass != scriptType && !klass->IsSubclassOf(scriptType, false))
                continue;
            // The first match decides: a destroyed first match fails though a later one lives.
            if (Alive(candidate))
            {
                script = candidate;
                return true;
            }
            break;
        }
    NetLog::Error(ObjectTexts::kNoTargetScript + Tarnix::Utf8Of(NetworkScript::InvokerLabel(hash)) + ObjectTexts::kDispatchOn + ObjectText() + ObjectTexts::kDispatchId +
                  std::to_string(objectId.m_Value));
    return false;
}

// --- frame -------------------------------------------------------------------------------------

void NetworkIdentity::RunFrame()
{
    // The server side goes first, then the clients, and the scene load is polled once both are
    // done. No identity's own state is used here.
    ServerHub::FrameUpdate();
    ClientPeer::TickAll();
    NetworkManager::PollSceneLoad();
}

void NetworkIdentity::CreateTicker()
{
    GameObject* holder = GameObject::New(Tarnix::String::New(ObjectTexts::kTickerName));
    holder->AddComponent<NetworkTicker>();
    // The new bits are or-ed into the flags the holder already has, so none of those is lost.
    holder->SetHideFlags(static_cast<HideFlags>(static_cast<int32_t>(holder->GetHideFlags()) | kTickerHideFlags));
}

void NetworkIdentity::EnsureTicker()
{
    if (s_TickerMade)
        return;
    // Set before the ticker is made, so a nested call during its creation returns at once and no
    // second ticker appears.
    s_TickerMade = true;
    CreateTicker();
}

// Enters the class and its members under their script names. The four fields marked with
// SerializeField are set-up data that ClearNetworkState does not touch; the other instance fields
// hold state of the running session. Helpers such as Dispatch, FindTargetScript and EnsureTicker
// are not entered and can be called from C++ only.
void RegisterNetworkIdentity(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<AuthorityChangedHandler>(image, ns, "AuthorityChangedHandler").ClassAttribute(WireObjects::Deprecated{});
    typedef NetworkIdentity I;
    // OnDestroy is entered as private, unlike the methods that are listed without flags of their
    // own.
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<I>::Extend(I::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .ClassAttribute([] {
            // Creating the attribute can give null; its constructor is then skipped and null is
            // returned to the builder.
            auto* menu = static_cast<ComponentMenuAttribute*>(ComponentMenuAttribute::StaticClass()->NewObject());
            if (menu != nullptr)
                menu->Ctor(Tarnix::String::New(ObjectTexts::kIdentityMenu));
            return menu;
        })
        .Field("sceneObjectId", &I::sceneObjectId, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("prefabHash", &I::prefabHash, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("keepOnServer", &I::keepOnServer, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("ownerAuthority", &I::ownerAuthority, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("runsOnClient", &I::runsOnClient, FieldAttributes::Private)
        .Field("startedOnServer", &I::startedOnServer, FieldAttributes::Private)
        .Field("holdsAuthority", &I::holdsAuthority, FieldAttributes::Private)
        .Field("objectId", &I::objectId, FieldAttributes::Private)
        .Field("isOwnPlayer", &I::isOwnPlayer, FieldAttributes::Private)
        .Field("serverLink", &I::serverLink, FieldAttributes::Private)
        .Field("playerLink", &I::playerLink, FieldAttributes::Private)
        .Field("playerNumber", &I::playerNumber, FieldAttributes::Private)
        .Field("scripts", &I::scripts, FieldAttributes::Private)
        .Field("watcherIds", &I::watcherIds, FieldAttributes::Private)
        .Field("watchers", &I::watchers, FieldAttributes::Private)
        .Field("authorityOwner", &I::authorityOwner, FieldAttributes::Private)
        .Field("resetPending", &I::resetPending, FieldAttributes::Private)
        .StaticField("nextObjectId", &I::s_NextObjectId, kPrivateStatic)
        .StaticField("updateWriter", &I::s_UpdateWriter, kPrivateStatic)
        .StaticField("authorityChanged", &I::s_AuthorityChanged, kPrivateStatic)
        .Constructor<&I::Ctor>()
        .Method("OnDestroy", &I::OnDestroy, kMessage)
        .Method("get_runsOnServer", &I::GetRunsOnServer, kAccessor)
        .Method("TakeNextObjectId", &I::TakeNextObjectId)
        .Method("ReserveObjectId", &I::ReserveObjectId)
        .Method("AssignObjectId", &I::AssignObjectId)
        .Method("AssignSceneObjectId", &I::AssignSceneObjectId)
        .Method("AssignPrefabHash", &I::AssignPrefabHash)
        .Method("MarkRoles", &I::MarkRoles)
        .Method("SetServerLink", &I::SetServerLink)
        .Method("SetPlayerLink", &I::SetPlayerLink)
        .Method("BecomeOwnPlayer", &I::BecomeOwnPlayer)
        .Method("ClearOwnPlayer", &I::ClearOwnPlayer)
        .Method("CollectScripts", &I::CollectScripts)
        .Method("StartOnServer", &I::StartOnServer)
        .Method("StartOnClient", &I::StartOnClient)
        .Method("EndNetworkLife", &I::EndNetworkLife)
        .Method("RequestReset", &I::RequestReset)
        .Method("ClearNetworkState", &I::ClearNetworkState)
        .Method("DispatchCommand", &I::DispatchCommand)
        .Method("DispatchClientCall", &I::DispatchClientCall)
        .Method("DispatchEvent", &I::DispatchEvent)
        .Method("DispatchListChange", &I::DispatchListChange)
        .Method("RunFrame", &I::RunFrame)
        .Method("CreateTicker", &I::CreateTicker)
        .Method("AddWatcher", &I::AddWatcher)
        .Method("RemoveWatcher", &I::RemoveWatcher)
        .Method("DropWatcher", &I::DropWatcher)
        .Method("ClearWatchers", &I::ClearWatchers)
        .Method("RefreshWatchers", &I::RefreshWatchers)
        .Method("AcceptsWatcher", &I::AcceptsWatcher)
        .Method("ApplyHostVisibility", &I::ApplyHostVisibility)
        .Method("SetAuthorityOwner", &I::SetAuthorityOwner)
        .Method("ClearAuthorityOwner", &I::ClearAuthorityOwner)
        .Method("ApplyAuthority", &I::ApplyAuthority)
        .Method("ReceiveAuthority", &I::ReceiveAuthority)
        .Method("GrantClientAuthority", &I::GrantClientAuthority)
        .Method("RevokeClientAuthority", &I::RevokeClientAuthority)
        .Method("SendDirtyState", &I::SendDirtyState)
        .Method("WriteInitialState", &I::WriteInitialState)
        .Method("ScriptsOnChannel", &I::ScriptsOnChannel)
        .Method("ApplyState", &I::ApplyState);
}
} // namespace Networking
} // namespace TrelmEngine
