#pragma once
// TrelmEngine.Networking.ConnectionServer: the plain server. It opens one transport host, turns
// its connect, data and disconnect events into PeerConnection objects filed at their transport
// connection id, passes each received block (in the one 65,535-byte receiveBuffer) to its
// connection, and tells a subclass of every opening, closing and failure through its virtual
// operations. A connect on an id that still holds a live connection closes and disposes that one
// first; a failure raised while one connection's packet is read or handled closes that
// connection and the poll goes on with the others. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"
#include "Scripts/Engine/Networking/Wire/HandlerTable.h"

#include <cstdint>

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionConfig;
class HostTopology;
class PackedIntReader;
class PackedIntWriter;
class PeerConnection;

class ConnectionServer : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionServer, Tarnix::Object)
public:
    static constexpr int32_t kReceiveBufferSize = 65535;

    void Ctor();
    static ConnectionServer* New();

    // The virtual operations, in their slot order.
    virtual void Prepare();
    virtual void ConnectFailed(int32_t connectionId, int32_t error);
    virtual void DataFailed(PeerConnection* connection, int32_t error);
    virtual void DisconnectFailed(PeerConnection* connection, int32_t error);
    virtual void ConnectionOpened(PeerConnection* connection);
    virtual void ConnectionClosed(PeerConnection* connection);
    virtual void DataArrived(PeerConnection* connection, int32_t receivedSize, int32_t channelId);

    bool BeginListening(int32_t port);
    bool BeginListening(int32_t port, HostTopology* topology);
    // Bound to one local address.
    bool BeginListening(Tarnix::String* address, int32_t port);
    void BeginRelayListening(Tarnix::String* relayAddress, int32_t relayPort, NetworkId network, SourceId source, NodeId node);
    void StopListening();
    bool SetTopology(ConnectionConfig* config, int32_t maxConnections);
    bool SetTopology(HostTopology* value);
    // Drains the host's events (nothing while not listening).
    void Poll();
    void FlushConnections();
    PeerConnection* LookupConnection(int32_t connectionId);
    bool PlaceConnection(PeerConnection* connection);
    bool ClearConnectionSlot(int32_t connectionId);
    void OnTransportConnect(int32_t connectionId, int32_t error);
    void OnTransportData(int32_t connectionId, int32_t channelId, int32_t receivedSize, int32_t error);
    void OnTransportDisconnect(int32_t connectionId, int32_t error);
    void SendRawTo(int32_t connectionId, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channelId);
    void SendWrittenTo(int32_t connectionId, PackedIntWriter* writer, int32_t channelId);
    void DropConnection(int32_t connectionId);
    void DropAllConnections();
    void AddHandlerIfAbsent(int16_t kind, NetMessageHandler* handler) { handlerTable->RegisterIfAbsent(kind, handler); }
    void SetHandler(int16_t kind, NetMessageHandler* handler) { handlerTable->Register(kind, handler); }
    void RemoveHandler(int16_t kind) { handlerTable->Unregister(kind); }
    void RemoveAllHandlers() { handlerTable->Clear(); }
    // The class made for each accepted connection: PeerConnection or a subclass.
    void UseConnectionType(Tarnix::Class* type) { connectionType = type; }
    HandlerTable::Map* GetHandlers() { return handlerTable->GetMap(); }
    Tarnix::List<PeerConnection*>* GetConnections() { return connectionList; }

    bool isPrepared;
    int32_t listeningPort;
    int32_t hostId;
    int32_t relaySlot;
    bool webSocketMode;
    Tarnix::ArrayOf<uint8_t>* receiveBuffer;
    PackedIntReader* receiveReader;
    Tarnix::Class* connectionType;
    HostTopology* topology;
    Tarnix::List<PeerConnection*>* connectionList;
    HandlerTable* handlerTable;

private:
    void NoteListening(bool listening);
    // Close, the slot emptied, ConnectionClosed, Dispose: how a connection leaves outside a
    // disconnect event.
    void RetireConnection(PeerConnection* connection);
};

void RegisterConnectionServer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
