#pragma once
// TrelmEngine.Networking.NetworkTransport: the transport's static script API. Each method checks
// its arguments, builds the native records it needs from the script configurations and calls
// the internal call of the same job; failures of the transport itself come back through the
// result and the error byte, unchanged. Calls that need the running transport raise
// NullReferenceException before Init. Main thread (the two GlobalConfig delegates are called on
// the transport's thread).
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionSimulatorConfig;
class GlobalConfig;
class HostTopology;
class TransportEndPoint;

class NetworkTransport : public Tarnix::Object
{
    TARNIX_CLASS(NetworkTransport, Tarnix::Object)
public:
    typedef Tarnix::ArrayOf<uint8_t> Bytes;

    static void Init();
    static void Init(GlobalConfig* config);
    static void Shutdown();
    static bool GetIsStarted();

    static int32_t AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port, Tarnix::String* ip);
    static int32_t AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port);
    static int32_t AddHost(HostTopology* topology, int32_t port, Tarnix::String* ip);
    // Port 0 skips the probe; a port something listens on raises InvalidOperationException.
    static int32_t AddWebsocketHost(HostTopology* topology, int32_t port, Tarnix::String* ip);
    static bool RemoveHost(int32_t hostId);
    // The global packet-size limit against the topology's configurations: ArgumentOutOfRangeException.
    static void CheckTopology(HostTopology* topology);
    static int32_t GetMaxPacketSize();

    static int32_t Connect(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error);
    static int32_t ConnectWithSimulator(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                        ConnectionSimulatorConfig* conf);
    // Only IPv4 and platform end points: the native socket-address kind is refused here.
    static int32_t ConnectEndPoint(int32_t hostId, TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t& error);
    static bool UsesPlatformProtocols(TransportEndPoint* endPoint);
    static bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error);
    static int32_t GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t& error);
    static void GetConnectionInfo(int32_t hostId, int32_t connectionId, Tarnix::String*& address, int32_t& port, NetworkId& network, NodeId& dstNode,
                                  uint8_t& error);

    // A null buffer raises NullReferenceException.
    static bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error);
    static TransportEventType Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                      int32_t& receivedSize, uint8_t& error);
    static TransportEventType ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                              int32_t& receivedSize, uint8_t& error);
    static void SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes);

    static void ConnectAsNetworkHost(int32_t hostId, Tarnix::String* address, int32_t port, NetworkId network, SourceId source, NodeId node,
                                     uint8_t& error);
    static TransportEventType ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error);
    static int32_t ConnectToNetworkPeer(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                        NetworkId network, SourceId source, NodeId node, int32_t bytesPerSecond, float bucketSizeFactor,
                                        uint8_t& error);
    static int32_t ConnectToNetworkPeer(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                        NetworkId network, SourceId source, NodeId node, uint8_t& error);

    // With a buffer: size above its length or 0 raises ArgumentOutOfRangeException. Null: no data.
    static bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer,
                                        int32_t size, int32_t timeout, uint8_t& error);
    static void StopBroadcastDiscovery();
    static void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t& error);
    static void GetBroadcastConnectionInfo(int32_t hostId, Tarnix::String*& address, int32_t& port, uint8_t& error);
    static void GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t& error);
    static void SetMulticastLock(bool enabled);

    // A TCP connect to (ip, or 127.0.0.1 when null) and port that completes within 500 ms.
    static bool IsPortInUse(Tarnix::String* ip, int32_t port);
};

void RegisterNetworkTransport(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
