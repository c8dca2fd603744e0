/*
 * Declares a transport whose state is all static and a script class that forwards to it, so tests
 * can observe what the forwarding template passes on. A test sets the role pointers, calls the
 * layer, then compares Calls and the returned values. As the state is shared by every layer
 * instance, a test has to empty the list and clear the roles itself to keep its records apart from
 * another's.
 */
#pragma once
// The transport layer tests' stand-in for NetworkTransport: the same static operations, each
// recording "<Name> <arguments>" and answering a value of its own (out values included), and
// the forwarding layer over it as a script class (Game.RecordingLayer). Main thread.
#include "Scripts/Engine/Networking/Transport/EngineTransportLayer.h"

#include <string>
#include <vector>

namespace NetworkingTest
{
using namespace TrelmEngine::Networking;

// Serves as the template argument of ForwardingTransportLayer and is never needed as an object:
// each member is static. Names and parameter lists are what the template's calls bind to, so they
// have to stay compatible with it.
struct RecordingTransport
{
    // These short names are also found in the parameter lists of the member definitions in the
    // .cpp file, which is why Bytes and String stand there unqualified.
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    typedef Tarnix::String String;
    // One line per call, in call order.
    static std::vector<std::string>& Calls();
    // What the records name by role instead of by address; held by the test while it runs.
    static inline HostTopology* s_Topology = nullptr;
    static inline GlobalConfig* s_Global = nullptr;
    static inline ConnectionSimulatorConfig* s_Simulator = nullptr;
    static inline TransportEndPoint* s_EndPoint = nullptr;
    static inline Bytes* s_Bytes = nullptr;
    // Resets the five role pointers only; the recorded lines stay.
    static void ClearReferences();

    static void Init();
    // An overload rather than a default argument, so a call without a configuration and one with a
    // null configuration leave different records.
    static void Init(GlobalConfig* config);
    static bool GetIsStarted();
    static void Shutdown();
    static int32_t AddHost(HostTopology* topology, int32_t port, String* ip);
    static int32_t AddWebsocketHost(HostTopology* topology, int32_t port, String* ip);
    // Same parameters as AddHost; the recorded name and the answer (42 against 41) tell them
    // apart.
    static int32_t ConnectWithSimulator(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                        ConnectionSimulatorConfig* conf);
    static int32_t Connect(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error);
    static void ConnectAsNetworkHost(int32_t hostId, String* address, int32_t port, NetworkId network, SourceId source, NodeId node, uint8_t& error);
    static int32_t ConnectToNetworkPeer(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                        NetworkId network, SourceId source, NodeId node, uint8_t& error);
    static int32_t ConnectEndPoint(int32_t hostId, TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t& error);
    static bool UsesPlatformProtocols(TransportEndPoint* endPoint);
    static int32_t AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port);
    static bool RemoveHost(int32_t hostId);
    static bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error);
    // Here hostId is an out parameter, while ReceiveFromHost takes it as an input and records it.
    static TransportEventType Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                      int32_t& receivedSize, uint8_t& error);
    static TransportEventType ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                              int32_t& receivedSize, uint8_t& error);
    static TransportEventType ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error);
    static int32_t GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t& error);
    // The address is handed out as a newly made script string on each call.
    static void GetConnectionInfo(int32_t hostId, int32_t connectionId, String*& address, int32_t& port, NetworkId& network, NodeId& dstNode,
                                  uint8_t& error);
    static bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error);
    static void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t& error);
    static bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer,
                                        int32_t size, int32_t timeout, uint8_t& error);
    static void GetBroadcastConnectionInfo(int32_t hostId, String*& address, int32_t& port, uint8_t& error);
    static void GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t& error);
    static void StopBroadcastDiscovery();
    static void SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes);
};

// Adds no behaviour to the forwarding template beyond a script identity, so what a test observes
// through it is the template's own forwarding.
class RecordingLayer final : public ForwardingTransportLayer<RecordingTransport>
{
    // The script-side parent is ITransportLayer, although the C++ base is the template instance:
    // the forwarding step does not appear in the script class hierarchy.
    TARNIX_CLASS(RecordingLayer, ITransportLayer)
public:
    // Makes the object through its script class, not with C++ new.
    static RecordingLayer* New();
};

// Takes the image that is to hold the class, which is registered there under the namespace Game.
void RegisterTransportLayerTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
