/*
 * Accepts connections on a transport host and turns the host's events into calls on connection
 * objects. BeginListening opens the host, and each Poll takes events until none is left and then
 * flushes the connections. The OnTransport methods keep the connection list, which is indexed by
 * transport connection id and holds null in free slots, and pass each event on to hook methods
 * such as ConnectionOpened and DataArrived. The connections share one handler table and one
 * receive buffer, so a packet has to be handled before the next is received. Each way of starting
 * to listen runs Prepare first, and Poll does nothing while hostId is -1.
 */
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTexts.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{



} // namespace

// Both ids start at -1 for none, because 0 is a valid value for each. The list and the handler
// table are made here and not in Prepare, so handlers and connections can be added before the
// server listens.
void ConnectionServer::Ctor()
{
    hostId = -1;
    relaySlot = -1;
    connectionType = PeerConnection::StaticClass();
    Tarnix::Collector::Store(&connectionList, NetLog::Made(Tarnix::List<PeerConnection*>::New()));
    Tarnix::Collector::Store(&handlerTable, HandlerTable::New());
}

// Ctor is called explicitly after the allocation; without it hostId would not hold the -1 that
// Poll and StopListening test for.
ConnectionServer* ConnectionServer::New()
{
    ConnectionServer* server = WireObjects::NewOf<ConnectionServer>();
    server->Ctor();
    return server;
}

// Does its work once; later calls return at the flag. It leaves out the buffer and the transport
// start until a server really listens.
void ConnectionServer::Prepare()
{
    if (isPrepared)
        return;
    isPrepared = true;
    TransportLayerSlot::Get()->Init();
    Tarnix::Collector::Store(&receiveBuffer, NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(kReceiveBufferSize)));
    Tarnix::Collector::Store(&receiveReader, PackedIntReader::New(receiveBuffer));
    // Fills in a default only when no topology was set earlier: channel 0 reliable and in
    // sequence, channel 1 unreliable, and at most 8 connections.
    if (topology == nullptr)
    {
        ConnectionConfig* config = ConnectionConfig::New();
        config->AddChannel(QosType::ReliableSequenced);
        config->AddChannel(QosType::Unreliable);
        Tarnix::Collector::Store(&topology, HostTopology::New(config, 8));
    }
    TRELM_NETLOG_DEBUG(PeerTexts::kServerPrepared);
}

// Gets an id instead of a connection because OnTransportConnect calls it before any connection
// object is made. Like the other two failure hooks, it only logs.
void ConnectionServer::ConnectFailed(int32_t /*connectionId*/, int32_t error)
{
    NetLog::Error(PeerTexts::kConnectFailed + std::to_string(error));
}

void ConnectionServer::DataFailed(PeerConnection* /*connection*/, int32_t error)
{
    NetLog::Error(PeerTexts::kDataFailed + std::to_string(error));
}

void ConnectionServer::DisconnectFailed(PeerConnection* /*connection*/, int32_t error)
{
    NetLog::Error(PeerTexts::kDisconnectFailed + std::to_string(error));
}

// Called when the connection is already in its slot, so a kind 32 handler can find it by id.
void ConnectionServer::ConnectionOpened(PeerConnection* connection)
{
    connection->RaiseKind(32);
}

// Raises kind 33. The callers clear the slot first, so a handler that looks up the id no longer
// finds this connection.
void ConnectionServer::ConnectionClosed(PeerConnection* connection)
{
    connection->RaiseKind(33);
}

// Only the first receivedSize bytes belong to this packet; the buffer is reused, so the rest may
// be left over from earlier ones.
void ConnectionServer::DataArrived(PeerConnection* connection, int32_t receivedSize, int32_t channelId)
{
    connection->TransportReceive(receiveBuffer, receivedSize, channelId);
}

// To be called only when the server changes between listening and not listening, so that starts
// and stops stay paired. That is why the callers compare the state before and after they open a
// host.
void ConnectionServer::NoteListening(bool listening)
{
    if (listening)
        TransportLayerSlot::NoteStarted();
    else
        TransportLayerSlot::NoteStopped();
}

bool ConnectionServer::BeginListening(int32_t port)
{
    return BeginListening(port, topology);
}

// The value is stored before Prepare runs, so a null on the first start is replaced by the default
// topology. On later starts Prepare returns at once and the value goes to the transport layer as
// given.
bool ConnectionServer::BeginListening(int32_t port, HostTopology* value)
{
    Tarnix::Collector::Store(&topology, value);
    Prepare();
    listeningPort = port;
    // Read before hostId is overwritten. A server that was already listening reports no second
    // start when the new host opens, but does report a stop when opening fails and leaves hostId
    // at -1.
    const bool wasListening = hostId != -1;
    hostId = webSocketMode ? TransportLayerSlot::Get()->AddWebSocketHost(topology, port, nullptr) : TransportLayerSlot::Get()->AddHost(topology, port, nullptr);
    if (hostId == -1)
    {
        if (wasListening)
            NoteListening(false);
        return false;
    }
    if (!wasListening)
        NoteListening(true);
    TRELM_NETLOG_DEBUG(PeerTexts::kListening + std::to_string(port));
    return true;
}

// Listens on one given address and keeps the topology already set, or the default one from
// Prepare. The start and stop reports follow the same rule as in the overload above.
bool ConnectionServer::BeginListening(Tarnix::String* address, int32_t port)
{
    Prepare();
    listeningPort = port;
    const bool wasListening = hostId != -1;
    hostId = webSocketMode ? TransportLayerSlot::Get()->AddWebSocketHost(topology, port, address) : TransportLayerSlot::Get()->AddHost(topology, port, address);
    if (hostId == -1)
    {
        if (wasListening)
            NoteListening(false);
        return false;
    }
    if (!wasListening)
        NoteListening(true);
    TRELM_NETLOG_DEBUG(PeerTexts::kListeningOn + Tarnix::Utf8Of(address) + PeerTexts::kPortSeparator + std::to_string(port));
    return true;
}

// Opens an ordinary host on the port of the last BeginListening call, or 0 when there was none,
// and then announces it to the relay under the given network, source and node.
void ConnectionServer::BeginRelayListening(Tarnix::String* relayAddress, int32_t relayPort, NetworkId network, SourceId source, NodeId node)
{
    Prepare();
    const bool wasListening = hostId != -1;
    hostId = TransportLayerSlot::Get()->AddHost(topology, listeningPort, nullptr);
    if (hostId != -1 && !wasListening)
        NoteListening(true);
    TRELM_NETLOG_DEBUG(PeerTexts::kRelayHost + std::to_string(hostId));
    Poll();
    uint8_t error = 0;
    TransportLayerSlot::Get()->ConnectAsNetworkHost(hostId, relayAddress, relayPort, network, source, node, error);
    // Poll compares this only with -1. From here on it also asks the host for relay events.
    relaySlot = 0;
    TRELM_NETLOG_DEBUG(PeerTexts::kRelaySlot + std::to_string(relaySlot));
}

// Setting hostId to -1 is also what ends a Poll loop when a handler calls this. A second call
// finds -1, so the host is not removed twice and no second stop is reported. The connections stay
// in the list; DropAllConnections is what closes them.
void ConnectionServer::StopListening()
{
    TRELM_NETLOG_DEBUG(PeerTexts::kStopListening);
    if (hostId != -1)
    {
        TransportLayerSlot::Get()->RemoveHost(hostId);
        NoteListening(false);
    }
    hostId = -1;
}

// Only stores the new topology; an open host and the connections already set up on it are not
// touched. It is used the next time a host is opened, unless that call brings its own topology.
// The result is always true.
bool ConnectionServer::SetTopology(ConnectionConfig* config, int32_t maxConnections)
{
    Tarnix::Collector::Store(&topology, HostTopology::New(config, maxConnections));
    return true;
}

bool ConnectionServer::SetTopology(HostTopology* value)
{
    Tarnix::Collector::Store(&topology, value);
    return true;
}

// Has no limit on events per call: it returns when the transport reports Nothing or when a handler
// closes the host.
void ConnectionServer::Poll()
{
    if (hostId == -1)
        return;
    ITransportLayer* layer = TransportLayerSlot::Get();
    // Takes at most one relay event per Poll. Relay events are only logged and do not change the
    // connection list.
    if (relaySlot != -1)
    {
        uint8_t error = 0;
        const TransportEventType relayEvent = layer->ReceiveRelayEventFromHost(hostId, error);
        if (relayEvent != TransportEventType::Nothing)
        {
            TRELM_NETLOG_DEBUG(PeerTexts::kRelayEvent + std::to_string(static_cast<int32_t>(relayEvent)));
            if (relayEvent == TransportEventType::DisconnectEvent)
                TRELM_NETLOG_DEBUG(PeerTexts::kRelayDisconnected);
            if (relayEvent == TransportEventType::ConnectEvent)
                TRELM_NETLOG_DEBUG(PeerTexts::kRelayConnected);
        }
    }
    // Stops when the host goes away under a handler (StopListening from a callback).
    while (hostId != -1)
    {
        int32_t connectionId = 0, channelId = 0, receivedSize = 0;
        uint8_t error = 0;
        const TransportEventType event = layer->ReceiveFromHost(hostId, connectionId, channelId, receiveBuffer, kReceiveBufferSize, receivedSize, error);
        // The level is tested first so that the text is not built for every event when it would
        // not be shown.
        if (LogFilter::ShowsVerbose())
            Debug::Log(Tarnix::String::New((PeerTexts::kServerEvent + std::to_string(hostId) + PeerTexts::kEventCode + std::to_string(static_cast<int32_t>(event)) +
                                            PeerTexts::kEventError + std::to_string(error))
                                               .c_str()));
        switch (event)
        {
        case TransportEventType::DataEvent:
            OnTransportData(connectionId, channelId, receivedSize, error);
            break;
        case TransportEventType::ConnectEvent:
            OnTransportConnect(connectionId, error);
            break;
        case TransportEventType::DisconnectEvent:
            OnTransportDisconnect(connectionId, error);
            break;
        // This is the only exit that flushes. When a handler stops the server, the loop ends at
        // its condition and the connections are not flushed by this Poll.
        case TransportEventType::Nothing:
            FlushConnections();
            return;
        // An unknown event is logged and polling goes on, so it cannot hold up the events behind
        // it.
        default:
            NetLog::Error(PeerTexts::kUnknownEvent + std::to_string(static_cast<int32_t>(event)));
            break;
        }
    }
}

// Runs after the last event of a Poll, so messages that handlers queued while events were being
// taken can go out in the same call.
void ConnectionServer::FlushConnections()
{
    // Index order; the list may grow under a flush that fails into a handler.
    for (int32_t i = 0; i < connectionList->Count(); ++i)
        if (PeerConnection* connection = (*connectionList)[i])
            connection->FlushAll();
}

// Returns null both for an id outside the list and for a free slot, so callers need one test. With
// three entries, ids 0 to 2 are looked up, while -1 and 3 give null.
PeerConnection* ConnectionServer::LookupConnection(int32_t connectionId)
{
    if (connectionId < 0 || connectionId >= connectionList->Count())
        return nullptr;
    return (*connectionList)[connectionId];
}

// Enters a connection made elsewhere under its own transport id. Unlike OnTransportConnect it does
// not push out an occupant: a taken slot or a negative id gives false, and the connection then
// does not get the server's handler table.
bool ConnectionServer::PlaceConnection(PeerConnection* connection)
{
    const int32_t id = connection->transportConnectionId;
    if (id < 0)
        return false;
    // Pads with nulls until the id is a valid index. With 2 entries and id 5, four nulls bring the
    // count to 6 and the connection goes into the last slot.
    while (connectionList->Count() <= id)
        connectionList->Add(nullptr);
    if ((*connectionList)[id] != nullptr)
        return false;
    Tarnix::Collector::Store(&(*connectionList)[id], connection);
    connection->UseHandlerTable(handlerTable);
    return true;
}

// Puts null in the slot instead of removing the entry, because removal would shift later
// connections away from their ids. It does not close the connection, and it returns true for a
// slot that was already empty.
bool ConnectionServer::ClearConnectionSlot(int32_t connectionId)
{
    if (connectionId < 0 || connectionId >= connectionList->Count())
        return false;
    (*connectionList)[connectionId] = nullptr;
    return true;
}

// The order matters. The slot is cleared before ConnectionClosed so that handlers cannot find the
// connection by id, and Dispose comes last because those handlers still receive the connection.
// The slot is cleared only if it still holds this connection, as closing may have changed it.
void ConnectionServer::RetireConnection(PeerConnection* connection)
{
    connection->Close();
    const int32_t id = connection->transportConnectionId;
    if (LookupConnection(id) == connection)
        ClearConnectionSlot(id);
    ConnectionClosed(connection);
    connection->Dispose();
}

void ConnectionServer::OnTransportConnect(int32_t connectionId, int32_t error)
{
    TRELM_NETLOG_DEBUG(PeerTexts::kConnected + std::to_string(connectionId));
    // A failed connect leaves no trace in the list; only the hook hears of it.
    if (error != 0)
    {
        ConnectFailed(connectionId, error);
        return;
    }
    Tarnix::String* address = nullptr;
    int32_t port = 0;
    NetworkId network{};
    NodeId node{};
    uint8_t infoError = 0;
    TransportLayerSlot::Get()->GetConnectionInfo(hostId, connectionId, address, port, network, node, infoError);
    // Makes an object of the class in connectionType, so a server can be set to use a subclass of
    // PeerConnection.
    PeerConnection* connection = PeerConnection::NewOfType(connectionType);
    connection->UseHandlerTable(handlerTable);
    connection->SetUp(address, hostId, connectionId, topology);
    connection->transportError = infoError;
    // A reused id while its old connection still lives: that one leaves as a disconnect would
    // (closed, its owner told, disposed) before the new one takes the slot.
    if (PeerConnection* old = LookupConnection(connectionId))
        RetireConnection(old);
    // Comes after the old connection has been retired, since its handlers may change the list. The
    // slot is written next and ConnectionOpened is called last, once the connection can be found
    // by id.
    while (connectionList->Count() <= connectionId)
        connectionList->Add(nullptr);
    Tarnix::Collector::Store(&(*connectionList)[connectionId], connection);
    ConnectionOpened(connection);
}

void ConnectionServer::OnTransportData(int32_t connectionId, int32_t channelId, int32_t receivedSize, int32_t error)
{
    PeerConnection* connection = LookupConnection(connectionId);
    if (connection == nullptr)
    {
        NetLog::Error(PeerTexts::kDataForNone + std::to_string(connectionId));
        return;
    }
    // Stored for good packets too, so a 0 clears the error of an earlier event.
    connection->transportError = error;
    // The payload of a failed receive is not handed on. The connection keeps its slot and can go
    // on receiving.
    if (error != 0)
    {
        DataFailed(connection, error);
        return;
    }
    receiveReader->Rewind();
    // One peer's malformed packet or failing handler must not stop the others' networking:
    // the failure is logged and that connection leaves.
    try
    {
        DataArrived(connection, receivedSize, channelId);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        if (LogFilter::ShowsErrors())
            Debug::LogError(Tarnix::String::New((PeerTexts::kReceiveFailed + std::to_string(connectionId) + PeerTexts::kReceiveFailedTail +
                                                 Tarnix::Utf8Of(failure.GetException()->GetMessage()))
                                                    .c_str()));
        // The handler may have dropped this connection before it threw, or its id may already
        // belong to another. Retiring only the connection still in the slot avoids closing it
        // twice or ending the wrong one.
        if (LookupConnection(connectionId) == connection)
            RetireConnection(connection);
    }
}

void ConnectionServer::OnTransportDisconnect(int32_t connectionId, int32_t error)
{
    TRELM_NETLOG_DEBUG(PeerTexts::kDisconnected + std::to_string(connectionId));
    PeerConnection* connection = LookupConnection(connectionId);
    // Expected after DropConnection, which empties the slot before the transport's own disconnect
    // event arrives.
    if (connection == nullptr)
        return;
    connection->transportError = error;
    // A timeout is treated as an ordinary disconnect. Other errors go to DisconnectFailed in place
    // of ConnectionClosed, so no kind 33 is raised for them here.
    if (error != 0 && error != static_cast<int32_t>(TransportError::Timeout))
    {
        ClearConnectionSlot(connectionId);
        NetLog::Error(PeerTexts::kDisconnectError + std::to_string(connectionId) + PeerTexts::kEventError + std::to_string(error));
        DisconnectFailed(connection, error);
        return;
    }
    // Closed and taken out of its slot before the hook runs, so a kind 33 handler sees the
    // connection as already gone from the list.
    connection->Close();
    ClearConnectionSlot(connectionId);
    TRELM_NETLOG_DEBUG(PeerTexts::kConnectionClosed + std::to_string(connectionId));
    ConnectionClosed(connection);
}

// An id without a connection is ignored silently, and the result of the send is not passed back.
// SendWrittenTo behaves the same way for a writer's content.
void ConnectionServer::SendRawTo(int32_t connectionId, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channelId)
{
    if (PeerConnection* connection = LookupConnection(connectionId))
        connection->TransmitBytes(bytes, count, channelId);
}

void ConnectionServer::SendWrittenTo(int32_t connectionId, PackedIntWriter* writer, int32_t channelId)
{
    if (PeerConnection* connection = LookupConnection(connectionId))
        connection->TransmitWriter(writer, channelId);
}

// Closes from the server's side without calling ConnectionClosed, so the owner who drops a
// connection is not told of it through that hook.
void ConnectionServer::DropConnection(int32_t connectionId)
{
    if (PeerConnection* connection = LookupConnection(connectionId))
    {
        connection->Close();
        ClearConnectionSlot(connectionId);
    }
}

void ConnectionServer::DropAllConnections()
{
    for (int32_t i = 0; i < connectionList->Count(); ++i)
        if (PeerConnection* connection = (*connectionList)[i])
        {
            connection->Close();
            connection->Dispose();
        }
}

// The BeginListening overloads share one name, so Member selects each by its signature. The hooks
// that the event methods call are registered with kOverride, the rest as plain methods.
void RegisterConnectionServer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ConnectionServer S;
    ClassBuilder<S>(image, WireObjects::kNamespace, "ConnectionServer")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("isPrepared", &S::isPrepared, FieldAttributes::Private)
        .Field("listeningPort", &S::listeningPort, FieldAttributes::Private)
        .Field("hostId", &S::hostId, FieldAttributes::Private)
        .Field("relaySlot", &S::relaySlot, FieldAttributes::Private)
        .Field("webSocketMode", &S::webSocketMode, FieldAttributes::Private)
        .Field("receiveBuffer", &S::receiveBuffer, FieldAttributes::Private)
        .Field("receiveReader", &S::receiveReader, FieldAttributes::Private)
        .ClassField(&S::connectionType)
        .Field("topology", &S::topology, FieldAttributes::Private)
        .Field("connectionList", &S::connectionList, FieldAttributes::Private)
        .Field("handlerTable", &S::handlerTable, FieldAttributes::Private)
        .Constructor<&S::Ctor>()
        .Method("Prepare", &S::Prepare, kOverride)
        .Method("ConnectFailed", &S::ConnectFailed, kOverride)
        .Method("DataFailed", &S::DataFailed, kOverride)
        .Method("DisconnectFailed", &S::DisconnectFailed, kOverride)
        .Method("ConnectionOpened", &S::ConnectionOpened, kOverride)
        .Method("ConnectionClosed", &S::ConnectionClosed, kOverride)
        .Method("DataArrived", &S::DataArrived, kOverride)
        .Method("BeginListening", Member<S, bool(int32_t)>(&S::BeginListening))
        .Method("BeginListening", Member<S, bool(int32_t, HostTopology*)>(&S::BeginListening))
        .Method("BeginListening", Member<S, bool(Tarnix::String*, int32_t)>(&S::BeginListening))
        .Method("StopListening", &S::StopListening)
        .Method("Poll", &S::Poll)
        .Method("FlushConnections", &S::FlushConnections)
        .Method("LookupConnection", &S::LookupConnection)
        .Method("PlaceConnection", &S::PlaceConnection)
        .Method("ClearConnectionSlot", &S::ClearConnectionSlot)
        .Method("DropConnection", &S::DropConnection)
        .Method("DropAllConnections", &S::DropAllConnections)
        .Method("AddHandlerIfAbsent", &S::AddHandlerIfAbsent)
        .Method("SetHandler", &S::SetHandler)
        .Method("RemoveHandler", &S::RemoveHandler)
        .Method("RemoveAllHandlers", &S::RemoveAllHandlers);
}
} // namespace Networking
} // namespace TrelmEngine
