/*
 * Carries messages between a host's server and its own client without a transport, by overriding
 * the send methods of PeerConnection. The two directions differ: LoopbackToClient puts each
 * message into the client's queue and reports true, while LoopbackToServer calls straight into the
 * server hub and returns the hub's result. A send by the client therefore runs server code within
 * the call, whereas a send by the server is handled at the client's next tick. Each connection
 * needs the partner it gets in New.
 */
#include "Scripts/Engine/Networking/Peers/LoopbackConnections.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Callers pass variables that may be uninitialized, so all four are overwritten rather than left
// alone.
void NoTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    messages = bufferedMessages = bytes = bufferedLastSecond = 0;
}
} // namespace

// --- LoopbackToClient --------------------------------------------------------------------------

LoopbackToClient* LoopbackToClient::New(LocalClientPeer* client)
{
    LoopbackToClient* connection = WireObjects::NewOf<LoopbackToClient>();
    connection->Ctor();
    Tarnix::Collector::Store(&connection->remoteAddress, Tarnix::String::New(kAddress));
    // Every send below goes through this pointer without a check, so it is set before the
    // connection is handed out.
    Tarnix::Collector::Store(&connection->localClient, client);
    return connection;
}

// Sends on channel 0. True means that the message was queued, not that a handler has seen it.
bool LoopbackToClient::Transmit(int16_t kind, MessageBody* body)
{
    localClient->DeliverMessage(kind, body, 0);
    return true;
}

// Differs from Transmit only in the channel number, 1, which the client's handler can read from
// the message; nothing is dropped on the way.
bool LoopbackToClient::TransmitUnreliable(int16_t kind, MessageBody* body)
{
    localClient->DeliverMessage(kind, body, 1);
    return true;
}

bool LoopbackToClient::TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel)
{
    localClient->DeliverMessage(kind, body, channel);
    return true;
}

// The count is ignored because the client works out the message's length from the frame's own
// first two bytes.
bool LoopbackToClient::TransmitBytes(Bytes* bytes, int32_t /*count*/, int32_t channel)
{
    localClient->DeliverBytes(bytes, channel);
    return true;
}

bool LoopbackToClient::TransmitWriter(PackedIntWriter* writer, int32_t channel)
{
    // The writers are reused (a connection's, the state writer, scripts'): by the client's next
    // tick the backing array holds later messages, so the client queues a copy of the message.
    localClient->DeliverBytes(writer->BackingArray(), channel);
    return true;
}

void LoopbackToClient::ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    NoTotals(messages, bufferedMessages, bytes, bufferedLastSecond);
}

// Nothing passes through a transport here, so there is no traffic to count.
void LoopbackToClient::ReadIncomingTotals(int32_t& messages, int32_t& bytes)
{
    messages = bytes = 0;
}

// --- LoopbackToServer --------------------------------------------------------------------------

LoopbackToServer* LoopbackToServer::New(ServerHub* server)
{
    LoopbackToServer* connection = WireObjects::NewOf<LoopbackToServer>();
    connection->Ctor();
    Tarnix::Collector::Store(&connection->remoteAddress, Tarnix::String::New(kAddress));
    Tarnix::Collector::Store(&connection->localServer, server);
    return connection;
}

// Passes itself along so that the hub knows which connection the message came from. The handlers
// run inside this call, so their effects, including messages queued for the client, are in place
// when it returns.
bool LoopbackToServer::Transmit(int16_t kind, MessageBody* body)
{
    return ServerHub::DeliverLocalMessage(this, kind, body, 0);
}

bool LoopbackToServer::TransmitUnreliable(int16_t kind, MessageBody* body)
{
    return ServerHub::DeliverLocalMessage(this, kind, body, 1);
}

bool LoopbackToServer::TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel)
{
    return ServerHub::DeliverLocalMessage(this, kind, body, channel);
}

bool LoopbackToServer::TransmitBytes(Bytes* bytes, int32_t count, int32_t channel)
{
    // Unlike the other direction, the count matters here: zero or less is logged and refused
    // before the hub is called, and the bytes are not looked at.
    if (count <= 0)
    {
        NetLog::Error(ServerHubTexts::kNothingToDeliver + std::to_string(count));
        return false;
    }
    return ServerHub::DeliverLocalBytes(this, bytes, count, channel);
}

bool LoopbackToServer::TransmitWriter(PackedIntWriter* writer, int32_t channel)
{
    // Hands over the writer's own array without a copy. That works in this direction because the
    // hub is done with the message before the call returns and the writer can be reused. The
    // length passed is that of the whole array, so bytes left behind the message go along with it.
    Bytes* bytes = writer->BackingArray();
    return ServerHub::DeliverLocalBytes(this, bytes, static_cast<int16_t>(bytes->GetLength()), channel);
}

void LoopbackToServer::ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    NoTotals(messages, bufferedMessages, bytes, bufferedLastSecond);
}

void LoopbackToServer::ReadIncomingTotals(int32_t& messages, int32_t& bytes)
{
    messages = bytes = 0;
}

// Declares both classes; RegisterLoopbackConnections looks them up through StaticClass and so has
// to run afterwards.
void RegisterLoopbackConnectionClasses(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<LoopbackToClient>(image, WireObjects::kNamespace, "LoopbackToClient");
    Tarnix::ClassBuilder<LoopbackToServer>(image, WireObjects::kNamespace, "LoopbackToServer");
}

void RegisterLoopbackConnections(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Adds the members to the class declared earlier. The send methods are marked as overrides to
    // match the virtual methods of PeerConnection; the two methods that read totals are not
    // listed.
    ClassBuilder<LoopbackToClient>::Extend(LoopbackToClient::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("localClient", &LoopbackToClient::localClient, FieldAttributes::Private)
        .Method("Transmit", &LoopbackToClient::Transmit, kOverride)
        .Method("TransmitUnreliable", &LoopbackToClient::TransmitUnreliable, kOverride)
        .Method("TransmitOnChannel", &LoopbackToClient::TransmitOnChannel, kOverride)
        .Method("TransmitBytes", &LoopbackToClient::TransmitBytes, kOverride)
        .Method("TransmitWriter", &LoopbackToClient::TransmitWriter, kOverride);
    ClassBuilder<LoopbackToServer>::Extend(LoopbackToServer::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("localServer", &LoopbackToServer::localServer, FieldAttributes::Private)
        .Method("Transmit", &LoopbackToServer::Transmit, kOverride)
        .Method("TransmitUnreliable", &LoopbackToServer::TransmitUnreliable, kOverride)
        .Method("TransmitOnChannel", &LoopbackToServer::TransmitOnChannel, kOverride)
        .Method("TransmitBytes", &LoopbackToServer::TransmitBytes, kOverride)
        .Method("TransmitWriter", &LoopbackToServer::TransmitWriter, kOverride);
}
} // namespace Networking
} // namespace TrelmEngine
