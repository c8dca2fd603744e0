/*
 * Turns virtual calls on ITransportLayer into static calls on a class chosen at compile time. The
 * template declares no fields, so whatever state there is belongs to the Transport class, and two
 * layers over the same Transport share it. A caller holds an ITransportLayer pointer, the override
 * hands the arguments on, and ids, sizes and error bytes come back through the caller's own
 * reference parameters. EngineTransportLayer fixes the choice to NetworkTransport and adds what
 * the runtime needs to register and create it.
 */
#pragma once
// TrelmEngine.Networking.EngineTransportLayer: the default transport layer, each operation one
// call of NetworkTransport with the arguments and the result unchanged: no checks, no logs.
// ForwardingTransportLayer is that forwarding over any class with NetworkTransport's static
// operations (the tests give it a recording one). Main thread.
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"

namespace TrelmEngine
{
namespace Networking
{
// Transport is never an object here; only its static functions are used. An instantiated layer
// needs every function called below, with parameters that accept these arguments, or it does not
// compile. The override keyword likewise turns any drift from ITransportLayer's signatures into a
// compile error.
template<class Transport>
class ForwardingTransportLayer : public ITransportLayer
{
public:
    void Init() override { Transport::Init(); }
    // Both start operations go to Init, so Transport needs two overloads, one without parameters
    // and one taking the config.
    void InitWithConfig(GlobalConfig* config) override { Transport::Init(config); }
    bool IsStarted() override { return Transport::GetIsStarted(); }
    void Shutdown() override { Transport::Shutdown(); }
    int32_t AddHost(HostTopology* topology, int32_t port, String* ip) override { return Transport::AddHost(topology, port, ip); }
    // Transport spells this AddWebsocketHost, with a small s.
    int32_t AddWebSocketHost(HostTopology* topology, int32_t port, String* ip) override { return Transport::AddWebsocketHost(topology, port, ip); }
    // The error reference comes before the simulator config here, not last as in the other
    // operations.
    int32_t ConnectWithSimulator(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                 ConnectionSimulatorConfig* conf) override
    {
        return Transport::ConnectWithSimulator(hostId, address, port, exceptionConnectionId, error, conf);
    }
    int32_t Connect(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error) override
    {
        return Transport::Connect(hostId, address, port, exceptionConnectionId, error);
    }
    // Nothing is returned, so the error byte is the caller's only sign of the outcome.
    void ConnectAsNetworkHost(int32_t hostId, String* address, int32_t port, NetworkId network, SourceId source, NodeId node, uint8_t& error) override
    {
        Transport::ConnectAsNetworkHost(hostId, address, port, network, source, node, error);
    }
    int32_t ConnectToNetworkPeer(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId, NetworkId network,
                                 SourceId source, NodeId node, uint8_t& error) override
    {
        return Transport::ConnectToNetworkPeer(hostId, address, port, exceptionConnectionId, relaySlotId, network, source, node, error);
    }
    int32_t ConnectEndPoint(int32_t hostId, TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t& error) override
    {
        return Transport::ConnectEndPoint(hostId, endPoint, exceptionConnectionId, error);
    }
    // Called UsesPlatformProtocols on Transport. It has no error parameter, so the answer is all
    // there is.
    bool EndPointUsesPlatformProtocols(TransportEndPoint* endPoint) override { return Transport::UsesPlatformProtocols(endPoint); }
    int32_t AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port) override
    {
        return Transport::AddHostWithSimulator(topology, minTimeout, maxTimeout, port);
    }
    bool RemoveHost(int32_t hostId) override { return Transport::RemoveHost(hostId); }
    // The size is passed apart from the array, which lets a caller send a partly filled buffer. A
    // false result has to be read together with the error byte: the channel buffers keep a
    // reliable packet for another try on error 4.
    bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error) override
    {
        return Transport::Send(hostId, connectionId, channelId, buffer, size, error);
    }
    // The host id is an output here: the call reports which host the event belongs to.
    TransportEventType Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize,
                               uint8_t& error) override
    {
        return Transport::Receive(hostId, connectionId, channelId, buffer, bufferSize, receivedSize, error);
    }
    // Here the caller chooses the host, so hostId goes in by value while the connection, channel
    // and size still come out.
    TransportEventType ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                       int32_t& receivedSize, uint8_t& error) override
    {
        return Transport::ReceiveFromHost(hostId, connectionId, channelId, buffer, bufferSize, receivedSize, error);
    }
    // Takes no buffer, so only the event type and the error byte come back.
    TransportEventType ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error) override { return Transport::ReceiveRelayEventFromHost(hostId, error); }
    int32_t GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t& error) override { return Transport::GetCurrentRTT(hostId, connectionId, error); }
    // The address is a reference to a pointer, so the call can replace the caller's String pointer
    // itself.
    void GetConnectionInfo(int32_t hostId, int32_t connectionId, String*& address, int32_t& port, NetworkId& network, NodeId& dstNode,
                           uint8_t& error) override
    {
        Transport::GetConnectionInfo(hostId, connectionId, address, port, network, dstNode, error);
    }
    bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error) override { return Transport::Disconnect(hostId, connectionId, error); }
    void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t& error) override
    {
        Transport::SetBroadcastCredentials(hostId, key, version, subversion, error);
    }
    // As with Send, size is separate from the buffer's own length.
    bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer, int32_t size,
                                 int32_t timeout, uint8_t& error) override
    {
        return Transport::StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, buffer, size, timeout, error);
    }
    // Gives only the sender's address and port; the message bytes need the separate
    // GetBroadcastConnectionMessage call.
    void GetBroadcastConnectionInfo(int32_t hostId, String*& address, int32_t& port, uint8_t& error) override
    {
        Transport::GetBroadcastConnectionInfo(hostId, address, port, error);
    }
    void GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t& error) override
    {
        Transport::GetBroadcastConnectionMessage(hostId, buffer, bufferSize, receivedSize, error);
    }
    void StopBroadcastDiscovery() override { Transport::StopBroadcastDiscovery(); }
    // Has neither a result nor an error byte, so a caller cannot learn whether the figures were
    // taken.
    void SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes) override
    {
        Transport::SetPacketStat(direction, packetStatId, numMsgs, numBytes);
    }
};

// The concrete layer over the real transport. It is final and adds no operations, so its behaviour
// is entirely that of the template.
class EngineTransportLayer final : public ForwardingTransportLayer<NetworkTransport>
{
    // The parent named to the runtime is ITransportLayer, not the template, which exists only in
    // C++.
    TARNIX_CLASS(EngineTransportLayer, ITransportLayer)
public:
    // There are no fields to set up, but New calls it and the registration binds it as ".ctor", so
    // it has to stay.
    void Ctor() {}
    // Returns a constructed layer or throws std::bad_alloc; it does not return null.
    static EngineTransportLayer* New();
};
} // namespace Networking
} // namespace TrelmEngine
