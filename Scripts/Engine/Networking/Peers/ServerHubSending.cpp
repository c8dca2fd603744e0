// ServerHub: sending to every, the ready, the watching or one connection, and the traffic
// totals. The loops read the connection count on every step: a send may change the list.
#include "Scripts/Engine/Networking/Peers/ServerHub.h"

#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Sends a message to a chosen set of connections and sums their traffic counters. SendToAllWith
// and SendToReadyWith hold the shared loops, and the public calls pass them a lambda that picks
// the reliable, unreliable or channel form. The hub's connection list is indexed by connection id
// and may have null slots, which the loops skip; an object's watcher list is read without that
// test. Boolean results are joined over the connections tried, and the byte sends to ready
// connections log a warning instead.
Tarnix::List<PeerConnection*>* ConnectionsOfHub()
{
    return ServerHub::Instance()->server->connectionList;
}

void LogKind(int16_t kind)
{
    // The level is tested first, so the text is not built for each send while verbose logging is
    // off.
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kSendKind + std::to_string(kind));
}

// Sends to each connection in the list, ready or not. With no connections the result is true.
template<class Send>
bool SendToAllWith(int16_t kind, Send send)
{
    LogKind(kind);
    bool result = true;
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
            result = send(connection) && result;
    return result;
}

// The object's watcher list, or null when it has no identity or no list.
Tarnix::List<PeerConnection*>* WatchersOf(GameObject* object)
{
    // Calls straight into the object, so callers first rule out a null or destroyed one.
    NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
    return TrelmEngine::Object::op_Implicit(identity) ? identity->watchers : nullptr;
}

// Whether the player slots of the connection hold the object under a valid number.
bool HoldsPlayer(PeerConnection* connection, GameObject* player)
{
    // A connection may have no slot list at all, and then it holds no player.
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    for (int32_t i = 0; slots != nullptr && i < slots->Count(); ++i)
    {
        const PlayerSlot& slot = (*slots)[i];
        if (PlayerSlot::IsValid(slot) && TrelmEngine::Object::CompareEngineObjects(slot.gameObject, player))
            return true;
    }
    return false;
}
} // namespace

// With an object, the targets are its ready watchers; with a null or destroyed one, they are the
// ready connections of the hub. An object without an identity or a watcher list gives false and
// sends nothing.
template<class Send>
bool ServerHub::SendToReadyWith(GameObject* object, int16_t kind, Send send)
{
    LogKind(kind);
    if (!TrelmEngine::Object::op_Implicit(object))
    {
        Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
        for (int32_t i = 0; i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i]; connection != nullptr && connection->readyToReceive)
                send(connection);
        // Single failures are dropped in this form: the result is true even when a send failed or
        // nobody was ready.
        return true;
    }
    Tarnix::List<PeerConnection*>* watchers = WatchersOf(object);
    if (watchers == nullptr)
        return false;
    bool result = true;
    // A watcher that is not ready is passed over and does not count as a failure, so a list of
    // unready watchers gives true.
    for (int32_t i = 0; i < watchers->Count(); ++i)
        if (PeerConnection* connection = (*watchers)[i]; connection->readyToReceive)
            result = send(connection) && result;
    return result;
}

bool ServerHub::SendToEveryone(int16_t kind, MessageBody* body)
{
    // The lambda runs inside the call and is not kept, so capturing the parameters by reference is
    // enough.
    return SendToAllWith(kind, [&](PeerConnection* connection) { return connection->Transmit(kind, body); });
}

bool ServerHub::SendUnreliableToEveryone(int16_t kind, MessageBody* body)
{
    return SendToAllWith(kind, [&](PeerConnection* connection) { return connection->TransmitUnreliable(kind, body); });
}

bool ServerHub::SendByChannelToEveryone(int16_t kind, MessageBody* body, int32_t channel)
{
    return SendToAllWith(kind, [&](PeerConnection* connection) { return connection->TransmitOnChannel(kind, body, channel); });
}

// A null object widens the send to the ready connections of the whole hub, so a caller that means
// one object must check it beforehand.
bool ServerHub::SendToReadyPeers(GameObject* object, int16_t kind, MessageBody* body)
{
    return SendToReadyWith(object, kind, [&](PeerConnection* connection) { return connection->Transmit(kind, body); });
}

bool ServerHub::SendUnreliableToReadyPeers(GameObject* object, int16_t kind, MessageBody* body)
{
    return SendToReadyWith(object, kind, [&](PeerConnection* connection) { return connection->TransmitUnreliable(kind, body); });
}

bool ServerHub::SendByChannelToReadyPeers(GameObject* object, int16_t kind, MessageBody* body, int32_t channel)
{
    return SendToReadyWith(object, kind, [&](PeerConnection* connection) { return connection->TransmitOnChannel(kind, body, channel); });
}

// Differs from SendToReadyPeers in two ways: watchers get the message even when they are not
// ready, and a missing object gives false instead of a send to the whole hub.
bool ServerHub::SendToWatchers(GameObject* object, int16_t kind, MessageBody* body)
{
    LogKind(kind);
    if (!TrelmEngine::Object::op_Implicit(object))
        return false;
    Tarnix::List<PeerConnection*>* watchers = WatchersOf(object);
    if (watchers == nullptr)
        return false;
    bool result = true;
    for (int32_t i = 0; i < watchers->Count(); ++i)
        result = (*watchers)[i]->Transmit(kind, body) && result;
    return result;
}

// Picks its targets as SendToReadyWith does but has no result to return. One warning covers the
// whole call, however many connections failed.
void ServerHub::SendBytesToReady(GameObject* object, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel)
{
    if (!TrelmEngine::Object::op_Implicit(object))
    {
        bool sent = true;
        Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
        for (int32_t i = 0; i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i]; connection != nullptr && connection->readyToReceive)
                sent = connection->TransmitBytes(bytes, count, channel) && sent;
        if (!sent)
            NetLog::Warning(ServerHubTexts::kBytesFailed);
        return;
    }
    Tarnix::List<PeerConnection*>* watchers = WatchersOf(object);
    if (watchers == nullptr)
    {
        NetLog::Warning(ServerHubTexts::kBytesFailedFor + ObjectTexts::Of(object));
        return;
    }
    // Having no watchers is not a failure and logs nothing, unlike having no watcher list above.
    if (watchers->Count() == 0)
        return;
    bool sent = true;
    for (int32_t i = 0; i < watchers->Count(); ++i)
        if (PeerConnection* connection = (*watchers)[i]; connection->readyToReceive)
            sent = connection->TransmitBytes(bytes, count, channel) && sent;
    if (!sent)
        NetLog::Warning(ServerHubTexts::kBytesFailedFor + ObjectTexts::Of(object));
}

// Sends the written part of the writer as it stands, so the caller must have ended the message
// first.
void ServerHub::SendWriterToReadyPeers(GameObject* object, PackedIntWriter* writer, int32_t channel)
{
    const uint32_t count = writer->GetWrittenCount();
    // The tests fix the limit: 32767 written bytes pass and 32768 throw. The check comes before
    // the cast, so the count fits the signed parameter.
    if (count > static_cast<uint32_t>(kMaxWriterBytes))
        RaiseTrelmException(ServerHubTexts::kWriterTooBig);
    // The backing array may be longer than what was written, which is why the count goes with it.
    SendBytesToReady(object, writer->BackingArray(), static_cast<int32_t>(count), channel);
}

// Sends to each connection that holds the player, ready or not. A player nobody holds is ignored
// without a log entry, and send results are dropped.
void ServerHub::SendBytesToPlayer(GameObject* player, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel)
{
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i]; connection != nullptr && HoldsPlayer(connection, player))
            connection->TransmitBytes(bytes, count, channel);
}

bool ServerHub::SendToClientOfPlayer(GameObject* player, int16_t kind, MessageBody* body)
{
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    // Stops at the first connection that holds the player and returns that one send's result,
    // where SendBytesToPlayer goes on through the list.
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i]; connection != nullptr && HoldsPlayer(connection, player))
            return connection->Transmit(kind, body);
    // The player may be null or destroyed here, so its name is read only after the test.
    NetLog::Error(ServerHubTexts::kNoClientOfPlayer + (TrelmEngine::Object::op_Implicit(player) ? Tarnix::Utf8Of(player->GetName()) : std::string("null")));
    return false;
}

bool ServerHub::SendToClient(int32_t connectionId, int16_t kind, MessageBody* body)
{
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    // The id is used as the list index. With three slots and slot 1 empty, ids 1 and 3 both end at
    // the error below, one as a null slot and the other as past the end.
    if (connectionId < connections->Count())
        if (PeerConnection* connection = (*connections)[connectionId])
            return connection->Transmit(kind, body);
    NetLog::Error(ServerHubTexts::kNoClient + std::to_string(connectionId));
    return false;
}

// Sums over the connections now in the list, so one that has left no longer counts and the totals
// can go down between calls.
void ServerHub::GetStatsOut(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    // Cleared before the loop, so a hub without connections reports zeros and old values in the
    // caller's variables do not leak into the sums.
    messages = bufferedMessages = bytes = bufferedLastSecond = 0;
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
        {
            // Fresh locals for each connection keep the sum right whether the callee sets its
            // arguments or adds to them.
            int32_t m = 0, b = 0, y = 0, s = 0;
            connection->ReadOutgoingTotals(m, b, y, s);
            messages += m;
            bufferedMessages += b;
            bytes += y;
            bufferedLastSecond += s;
        }
}

// The incoming counterpart, with the same rules: zeros when there are no connections, and a sum
// over those present now.
void ServerHub::GetStatsIn(int32_t& messages, int32_t& bytes)
{
    messages = bytes = 0;
    Tarnix::List<PeerConnection*>* connections = ConnectionsOfHub();
    for (int32_t i = 0; i < connections->Count(); ++i)
        if (PeerConnection* connection = (*connections)[i])
        {
            int32_t m = 0, y = 0;
            connection->ReadIncomingTotals(m, y);
            messages += m;
            bytes += y;
        }
}
} // namespace Networking
} // namespace TrelmEngine
