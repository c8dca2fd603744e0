// NetworkIdentity: watchers, client authority and state (initial and per-channel updates).
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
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
// Tracks which connections see a networked object and which one holds authority over it, and moves
// its scripts' state to and from packed messages. Watchers are kept twice, in a list for order and
// in a table keyed by transport connection id for lookups, and the two must change together.
// Grants and revokes also update the connection's side and are sent to it by message. Outgoing
// state is gathered channel by channel in one shared writer. ApplyState picks scripts through the
// same ScriptsOnChannel, so both sides need the same scripts in the same order.
std::string AddressOf(PeerConnection* connection)
{
    return Tarnix::Utf8Of(connection->remoteAddress);
}
} // namespace

// --- watchers ----------------------------------------------------------------------------------

void NetworkIdentity::AddWatcher(PeerConnection* connection)
{
    // A missing list is an error here because the add would be lost; removing from a missing list
    // has nothing to undo and returns quietly.
    if (watchers == nullptr)
    {
        NetLog::Error(ObjectTexts::kNoWatchers + ObjectText());
        return;
    }
    if (watcherIds->ContainsKey(connection->transportConnectionId))
    {
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(ObjectTexts::kWatcherTwice + AddressOf(connection) + ObjectTexts::kWatcherOf + ObjectText());
        return;
    }
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ObjectTexts::kWatcherAdded + AddressOf(connection) + ObjectTexts::kWatcherOf + ObjectText());
    watchers->Add(connection);
    watcherIds->Set(connection->transportConnectionId, true);
    // Told last, when list and table already name the connection, so code reached from ShowObject
    // finds it as a watcher.
    connection->ShowObject(this);
}

// List and table let go of the connection before HideObject, so a call back into this identity no
// longer finds it. HideObject runs even if the connection was not watching.
void NetworkIdentity::RemoveWatcher(PeerConnection* connection)
{
    if (watchers == nullptr)
        return;
    watchers->Remove(connection);
    watcherIds->Remove(connection->transportConnectionId);
    connection->HideObject(this, false);
}

// The quiet form of RemoveWatcher: the connection is not told to hide the object, so its side is
// left to the caller. True only if the id was in the table.
bool NetworkIdentity::DropWatcher(PeerConnection* connection)
{
    if (watchers == nullptr)
        return false;
    watchers->Remove(connection);
    return watcherIds->Remove(connection->transportConnectionId);
}

// Unlike RemoveWatcher, passes true to HideObject and empties list and table only after the last
// call.
void NetworkIdentity::ClearWatchers()
{
    if (watchers == nullptr)
        return;
    // HideObject may reach back into the list: walk a copy.
    const int32_t count = watchers->Count();
    auto* walk = NetLog::Made(Tarnix::ArrayOf<PeerConnection*>::New(count));
    for (int32_t i = 0; i < count; ++i)
        walk->Data()[i] = (*watchers)[i];
    for (PeerConnection* connection : *walk)
        connection->HideObject(this, true);
    watchers->Clear();
    watcherIds->Clear();
}

// Scripts may choose the watchers through CollectWatchers. If none does, an initial refresh adds
// the ready connections and a later one changes nothing. A chosen set is compared with the old
// one: with old {A, B} and chosen {B, C, C}, ordered becomes {B, C}, so C is shown if ready, A is
// hidden, and B is shown again only when initial is true.
void NetworkIdentity::RefreshWatchers(bool initial)
{
    if (watchers == nullptr)
        return;
    auto* chosen = NetLog::Made(Tarnix::List<PeerConnection*>::New());
    Tarnix::List<PeerConnection*>* old = watchers;
    bool collected = false;
    if (scripts != nullptr)
    {
        Scripts* walk = scripts;
        // The call stands left of ||, so it runs for every script even after one has answered
        // true; swapped, later scripts would be skipped and their connections missing from chosen.
        for (NetworkScript* script : *walk)
            collected = script->CollectWatchers(chosen, initial) || collected;
    }
    if (!collected)
    {
        if (!initial)
            return;
        Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections();
        for (int32_t i = 0; connections != nullptr && i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i]; connection != nullptr && connection->readyToReceive)
                AddWatcher(connection);
        Tarnix::List<PeerConnection*>* loopbacks = ServerHub::LoopbackList();
        for (int32_t i = 0; loopbacks != nullptr && i < loopbacks->Count(); ++i)
            if (PeerConnection* connection = (*loopbacks)[i]; connection != nullptr && connection->readyToReceive)
                AddWatcher(connection);
        return;
    }
    // The chosen set keeps the order the scripts gave, each connection once.
    auto* ordered = NetLog::Made(Tarnix::List<PeerConnection*>::New());
    for (int32_t i = 0; i < chosen->Count(); ++i)
        if (PeerConnection* connection = (*chosen)[i]; connection != nullptr && !ordered->Contains(connection))
            ordered->Add(connection);
    bool changed = false;
    for (int32_t i = 0; i < ordered->Count(); ++i)
    {
        PeerConnection* connection = (*ordered)[i];
        // An unready connection is not shown and does not by itself set changed, but it stays in
        // ordered: when something else changed, it is stored as a watcher too.
        if (!connection->readyToReceive)
        {
            NetLog::Warning(ObjectTexts::kWatcherNotReady + ObjectText() + ObjectTexts::kWatcherTo + ObjectTexts::Of(connection));
            continue;
        }
        if (initial || !old->Contains(connection))
        {
            connection->ShowObject(this);
            if (LogFilter::ShowsDebug())
                TRELM_NETLOG_DEBUG(ObjectTexts::kWatcherShown + ObjectText() + ObjectTexts::kWatcherTo + ObjectTexts::Of(connection));
            changed = true;
        }
    }
    for (int32_t i = 0; i < old->Count(); ++i)
    {
        PeerConnection* connection = (*old)[i];
        if (ordered->Contains(connection))
            continue;
        connection->HideObject(this, false);
        if (LogFilter::ShowsDebug())
            TRELM_NETLOG_DEBUG(ObjectTexts::kWatcherHidden + ObjectText() + ObjectTexts::kWatcherTo + ObjectTexts::Of(connection));
        changed = true;
    }
    // On the initial pass, a loopback connection the scripts did not choose makes them hear
    // OnHostVisibility(false).
    if (initial)
    {
        Tarnix::List<PeerConnection*>* loopbacks = ServerHub::LoopbackList();
        for (int32_t i = 0; loopbacks != nullptr && i < loopbacks->Count(); ++i)
            if (!ordered->Contains((*loopbacks)[i]))
                ApplyHostVisibility(false);
    }
    if (!changed)
        return;
    // A new list replaces the old one, which the loops above still needed for comparison; the
    // table is then rebuilt from it so that both agree.
    Tarnix::Collector::Store(&watchers, ordered);
    watcherIds->Clear();
    for (int32_t i = 0; i < ordered->Count(); ++i)
        watcherIds->Set((*ordered)[i]->transportConnectionId, true);
}

bool NetworkIdentity::AcceptsWatcher(PeerConnection* connection)
{
    // Each script has a veto: the first refusal ends the walk and later scripts are not asked.
    // With no scripts collected, the connection is accepted.
    if (scripts == nullptr)
        return true;
    Scripts* walk = scripts;
    for (NetworkScript* script : *walk)
    {
        // A script that throws counts as accepting.
        bool accepts = true;
        try
        {
            accepts = script->AcceptsWatcher(connection);
        }
        catch (const Tarnix::ManagedException& failure)
        {
            LogGuardedFailure("AcceptsWatcher", failure.GetException());
        }
        if (!accepts)
            return false;
    }
    return true;
}

void NetworkIdentity::ApplyHostVisibility(bool visible)
{
    if (scripts == nullptr)
        return;
    Scripts* walk = scripts;
    for (NetworkScript* script : *walk)
    {
        try
        {
            script->OnHostVisibility(visible);
        }
        catch (const Tarnix::ManagedException& failure)
        {
            LogGuardedFailure("OnHostVisibility", failure.GetException());
        }
    }
}

// --- authority ---------------------------------------------------------------------------------

void NetworkIdentity::SetAuthorityOwner(PeerConnection* connection)
{
    if (authorityOwner != nullptr)
        NetLog::Error(ObjectTexts::kAuthorityOwnerTwice);
    Tarnix::Collector::Store(&authorityOwner, connection);
    connection->AddOwned(this);
}

void NetworkIdentity::ClearAuthorityOwner()
{
    Tarnix::Collector::Store(&authorityOwner, static_cast<PeerConnection*>(nullptr));
}

void NetworkIdentity::ApplyAuthority(bool value)
{
    // Callbacks run on a change only; a repeated value returns here. The field is set before they
    // run, so a script that reads it in its callback sees the new value.
    if (holdsAuthority == value)
        return;
    holdsAuthority = value;
    if (value)
        NotifyAuthorityGained();
    else
        NotifyAuthorityLost();
}

void NetworkIdentity::NotifyAuthorityGained()
{
    RunGuarded(Callback::AuthorityGained);
}

void NetworkIdentity::NotifyAuthorityLost()
{
    RunGuarded(Callback::AuthorityLost);
}

void NetworkIdentity::ReceiveAuthority(bool value)
{
    if (ownerAuthority)
        ApplyAuthority(value);
    else
        NetLog::Error(ObjectTexts::kReceiveAuthority + ObjectText() + ObjectTexts::kReceiveAuthorityEnd);
}

void NetworkIdentity::SendAuthority(PeerConnection* connection, bool granted)
{
    AuthorityMessage* body = WireObjects::NewOf<AuthorityMessage>();
    body->objectId = objectId;
    body->granted = granted;
    connection->Transmit(NetMessageKind::AuthorityGrant, body);
}

// Hands authority from the server to a client. A refusal logs an error, changes nothing and
// returns false. On success the server gives up its own authority, callbacks included, then the
// client is messaged and the changed handler runs last. Granting again to the same owner passes
// the checks and sends the message again.
bool NetworkIdentity::GrantClientAuthority(PeerConnection* connection)
{
    if (!GetRunsOnServer())
    {
        NetLog::Error(ObjectTexts::kGrantNotServer);
        return false;
    }
    if (!ownerAuthority)
    {
        NetLog::Error(ObjectTexts::kGrantNoOwnerAuthority);
        return false;
    }
    if (authorityOwner != nullptr && authorityOwner != connection)
    {
        NetLog::Error(ObjectTexts::kGrantOtherOwner + ObjectText() + ObjectTexts::kGrantOtherOwnerEnd);
        return false;
    }
    // Null gets this far only without an owner; with one set, the check above refuses it as a
    // different connection.
    if (connection == nullptr)
    {
        NetLog::Error(ObjectTexts::kGrantOtherOwner + ObjectText() + ObjectTexts::kGrantNoConnection);
        return false;
    }
    Tarnix::Collector::Store(&authorityOwner, connection);
    connection->AddOwned(this);
    if (holdsAuthority)
    {
        holdsAuthority = false;
        NotifyAuthorityLost();
    }
    SendAuthority(connection, true);
    if (s_AuthorityChanged != nullptr)
        s_AuthorityChanged->Invoke(connection, this, true);
    return true;
}

// The reverse of the grant. An object with a player link always refuses, and connection must be
// the present owner. Null never reaches RemoveOwned: without an owner the third check returns, and
// with one the fourth finds a mismatch.
bool NetworkIdentity::RevokeClientAuthority(PeerConnection* connection)
{
    if (!GetRunsOnServer())
    {
        NetLog::Error(ObjectTexts::kRevokeNotServer);
        return false;
    }
    if (playerLink != nullptr)
    {
        NetLog::Error(ObjectTexts::kRevokePlayer);
        return false;
    }
    if (authorityOwner == nullptr)
    {
        NetLog::Error(ObjectTexts::kRevokeNoOwner + ObjectText() + ObjectTexts::kRevokeNoOwnerEnd);
        return false;
    }
    if (authorityOwner != connection)
    {
        NetLog::Error(ObjectTexts::kRevokeNoOwner + ObjectText() + ObjectTexts::kRevokeOtherOwnerEnd);
        return false;
    }
    connection->RemoveOwned(this);
    ClearAuthorityOwner();
    if (!holdsAuthority)
    {
        holdsAuthority = true;
        NotifyAuthorityGained();
    }
    SendAuthority(connection, false);
    if (s_AuthorityChanged != nullptr)
        s_AuthorityChanged->Invoke(connection, this, false);
    return true;
}

// --- state -------------------------------------------------------------------------------------

void NetworkIdentity::SendDirtyState()
{
    if (scripts == nullptr)
        return;
    // Collected scripts all send on channels 0-31 (CollectScripts), so each due channel has its
    // own bit and its message carries exactly the scripts that made it due.
    uint32_t mask = 0;
    // Scripts due on channels 0 and 2 give 1 | 4 = 5, so two messages may follow. A DueChannel
    // answer outside 0-31 sets no bit, which also keeps the shift within 32 bits.
    for (NetworkScript* script : *scripts)
    {
        const int32_t channel = script->DueChannel();
        if (channel >= 0 && channel < kMaxStateChannels)
            mask |= 1u << channel;
    }
    if (mask == 0)
        return;
    PackedIntWriter* writer = UpdateWriter();
    const int32_t channels = std::min(ServerHub::GetChannelCount(), kMaxStateChannels);
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        writer->BeginMessage(NetMessageKind::FieldUpdate);
        writer->WriteObjectId(objectId);
        bool wrote = false;
        // Takes the channel's clean scripts as well: no script id is written here, and the
        // receiver matches blocks to scripts by position.
        for (NetworkScript* script : *ScriptsOnChannel(channel, false))
        {
            const uint32_t before = writer->GetWrittenCount();
            // A script that refuses to write keeps its dirty bits, so its change is not lost and
            // can go out in a later frame.
            if (script->WriteState(writer, false))
            {
                script->ClearDirty();
                wrote = true;
            }
            const uint32_t bytes = writer->GetWrittenCount() - before;
            if (bytes > ServerHub::GetPacketSize() && LogFilter::ShowsWarnings())
                NetLog::Warning(ObjectTexts::kBigBlock + std::to_string(bytes) + ObjectTexts::kBigBlockBytes + std::to_string(objectId.m_Value) + ObjectTexts::kBigBlockScript +
                                ObjectTexts::Of(script));
        }
        // With every write refused, the begun message is dropped before EndMessage and nothing is
        // sent.
        if (!wrote)
            continue;
        writer->EndMessage();
        ServerHub::SendWriterToReadyPeers(GetGameObject(), writer, channel);
    }
}

// Writes the collected scripts in order, whatever their channel; the 0 is ignored for initial
// state. Dirty bits are not cleared, so a pending change still goes out as an update.
void NetworkIdentity::WriteInitialState(PackedIntWriter* writer)
{
    for (NetworkScript* script : *ScriptsOnChannel(0, true))
        script->WriteState(writer, true);
}

// An initial call returns the identity's own array, not a copy, so callers must not alter it.
// Otherwise the matches are counted, then copied in order into a new array: with scripts on
// channels 0, 2 and 2, asking for 2 gives the last two.
NetworkIdentity::Scripts* NetworkIdentity::ScriptsOnChannel(int32_t channel, bool initial)
{
    if (initial)
    {
        CollectScripts();
        return scripts;
    }
    if (scripts == nullptr)
        return NetLog::Made(Scripts::New(0));
    int32_t count = 0;
    for (NetworkScript* script : *scripts)
        count += script->SendChannel() == channel ? 1 : 0;
    Scripts* picked = NetLog::Made(Scripts::New(count));
    int32_t index = 0;
    for (NetworkScript* script : *scripts)
        if (script->SendChannel() == channel)
            picked->Data()[index++] = script;
    return picked;
}

// Scripts read one after another from the same reader, so each must consume exactly its own block.
// A null message means channel 0, and an update that arrives before scripts are collected is left
// unread.
void NetworkIdentity::ApplyState(PackedIntReader* reader, bool initial, ReceivedMessage* message)
{
    if (!initial && scripts == nullptr)
        return;
    for (NetworkScript* script : *ScriptsOnChannel(message != nullptr ? message->channel : 0, initial))
        script->ReadState(reader, initial);
}
} // namespace Networking
} // namespace TrelmEngine
