/*
 * Implements a fake transport that turns each call into one line of text and returns fixed
 * answers. An operation passes its name and inputs to Record, which renders each argument through
 * an Of overload and appends the line to the list behind Calls. Object arguments are named by
 * comparing them with the static role pointers, so a test sets those before it makes calls. Out
 * values are not recorded; they are checked through what the caller gets back.
 */
#include "Scripts/Engine/Networking/Transport/TransportLayerTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"

namespace NetworkingTest
{
namespace
{
typedef RecordingTransport R;

// Names an object by its role, which keeps the expected lines independent of addresses. An object
// that matches no role gives "?", so passing on the wrong object shows up in the record.
std::string Of(const void* object)
{
    // Null is tested first because a role pointer may itself be null; otherwise a null argument
    // would match an unset s_Topology and read "topology".
    if (object == nullptr)
        return "null";
    if (object == R::s_Topology)
        return "topology";
    if (object == R::s_Global)
        return "config";
    if (object == R::s_Simulator)
        return "simulator";
    if (object == R::s_EndPoint)
        return "endPoint";
    if (object == R::s_Bytes)
        return "bytes";
    return "?";
}

// Strings are recorded by content. This overload is an exact match for a String pointer, so it
// wins over the const void* one.
std::string Of(Tarnix::String* text)
{
    return text != nullptr ? Tarnix::Utf8Of(text) : std::string("null");
}

// Callers widen their int32_t arguments to int64_t themselves: an int32_t would convert equally
// well to the signed and the unsigned overload, and the call would be ambiguous.
std::string Of(int64_t value)
{
    return std::to_string(value);
}

// Takes the network, source and node ids, which are recorded as unsigned decimals.
std::string Of(uint64_t value)
{
    return std::to_string(value);
}

// The fold appends a space and the rendered value for each argument, left to right: AddHost with
// the known topology, port 7777 and a null ip gives "AddHost topology 7777 null". With no
// arguments the line is the bare name. The Of overloads must stay declared above this template, or
// its calls would not find them.
template<class... A>
void Record(const char* name, const A&... arguments)
{
    std::string line = name;
    ((line += " " + Of(arguments)), ...);
    R::Calls().push_back(line);
}

// Written by ConnectWithSimulator and Connect only; the other operations leave their error
// parameter untouched.
constexpr uint8_t kError = 9;
} // namespace

// The list is built on first use and returned by reference, so a test can both read and empty it.
// ClearReferences does not touch it.
std::vector<std::string>& RecordingTransport::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Drops the role objects so that these statics do not keep pointing at them after a test; objects
// recorded afterwards read "?" until the roles are set again.
void RecordingTransport::ClearReferences()
{
    s_Topology = nullptr;
    s_Global = nullptr;
    s_Simulator = nullptr;
    s_EndPoint = nullptr;
    s_Bytes = nullptr;
}

void R::Init() { Record("Init"); }
// The argument tells the two overloads apart in the record: "Init config" or "Init null" here, a
// bare "Init" above.
void R::Init(GlobalConfig* config) { Record("Init", static_cast<const void*>(config)); }
bool R::GetIsStarted() { Record("GetIsStarted"); return true; }
void R::Shutdown() { Record("Shutdown"); }
// The integer answers run from 41 to 48, a different one for each operation, so a layer that
// forwards to the wrong operation is caught by its result as well as by the record.
int32_t R::AddHost(HostTopology* topology, int32_t port, String* ip)
{
    Record("AddHost", static_cast<const void*>(topology), int64_t(port), ip);
    return 41;
}
int32_t R::AddWebsocketHost(HostTopology* topology, int32_t port, String* ip)
{
    Record("AddWebsocketHost", static_cast<const void*>(topology), int64_t(port), ip);
    return 42;
}
// The error parameter stands before conf here, and the record skips it: conf follows
// exceptionConnectionId in the line.
int32_t R::ConnectWithSimulator(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                ConnectionSimulatorConfig* conf)
{
    Record("ConnectWithSimulator", int64_t(hostId), address, int64_t(port), int64_t(exceptionConnectionId), static_cast<const void*>(conf));
    error = kError;
    return 43;
}
int32_t R::Connect(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error)
{
    Record("Connect", int64_t(hostId), address, int64_t(port), int64_t(exceptionConnectionId));
    error = kError;
    return 44;
}
void R::ConnectAsNetworkHost(int32_t hostId, String* address, int32_t port, NetworkId network, SourceId source, NodeId node, uint8_t&)
{
    Record("ConnectAsNetworkHost", int64_t(hostId), address, int64_t(port), uint64_t(network), uint64_t(source), uint64_t(node));
}
// All eight inputs are recorded in parameter order, so swapping neighbours such as relaySlotId and
// network changes the line.
int32_t R::ConnectToNetworkPeer(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId, NetworkId network,
                                SourceId source, NodeId node, uint8_t&)
{
    Record("ConnectToNetworkPeer", int64_t(hostId), address, int64_t(port), int64_t(exceptionConnectionId), int64_t(relaySlotId), uint64_t(network),
           uint64_t(source), uint64_t(node));
    return 45;
}
int32_t R::ConnectEndPoint(int32_t hostId, TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t&)
{
    Record("ConnectEndPoint", int64_t(hostId), static_cast<const void*>(endPoint), int64_t(exceptionConnectionId));
    return 46;
}
bool R::UsesPlatformProtocols(TransportEndPoint* endPoint)
{
    Record("UsesPlatformProtocols", static_cast<const void*>(endPoint));
    return true;
}
int32_t R::AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    Record("AddHostWithSimulator", static_cast<const void*>(topology), int64_t(minTimeout), int64_t(maxTimeout), int64_t(port));
    return 47;
}
bool R::RemoveHost(int32_t hostId)
{
    Record("RemoveHost", int64_t(hostId));
    return true;
}
bool R::Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t&)
{
    Record("Send", int64_t(hostId), int64_t(connectionId), int64_t(channelId), static_cast<const void*>(buffer), int64_t(size));
    return true;
}
// Sets only connectionId; the host id, channel, size and error stay as the caller had them. The
// three receive operations each return a different event type.
TransportEventType R::Receive(int32_t&, int32_t& connectionId, int32_t&, Bytes* buffer, int32_t bufferSize, int32_t&, uint8_t&)
{
    Record("Receive", static_cast<const void*>(buffer), int64_t(bufferSize));
    connectionId = 71;
    return TransportEventType::ConnectEvent;
}
// Sets channelId and receivedSize but leaves connectionId alone, and writes nothing into the
// buffer despite reporting 5 bytes.
TransportEventType R::ReceiveFromHost(int32_t hostId, int32_t&, int32_t& channelId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t&)
{
    Record("ReceiveFromHost", int64_t(hostId), static_cast<const void*>(buffer), int64_t(bufferSize));
    channelId = 72;
    receivedSize = 5;
    return TransportEventType::DataEvent;
}
TransportEventType R::ReceiveRelayEventFromHost(int32_t hostId, uint8_t&)
{
    Record("ReceiveRelayEventFromHost", int64_t(hostId));
    return TransportEventType::DisconnectEvent;
}
int32_t R::GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t&)
{
    Record("GetCurrentRTT", int64_t(hostId), int64_t(connectionId));
    return 48;
}
// The out values differ from one another, so a layer that mixes up port, network and node is
// noticed.
void R::GetConnectionInfo(int32_t hostId, int32_t connectionId, String*& address, int32_t& port, NetworkId& network, NodeId& dstNode, uint8_t&)
{
    Record("GetConnectionInfo", int64_t(hostId), int64_t(connectionId));
    address = Tarnix::String::New("192.0.2.1");
    port = 4000;
    network = NetworkId(5);
    dstNode = NodeId(6);
}
bool R::Disconnect(int32_t hostId, int32_t connectionId, uint8_t&)
{
    Record("Disconnect", int64_t(hostId), int64_t(connectionId));
    return true;
}
void R::SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t&)
{
    Record("SetBroadcastCredentials", int64_t(hostId), int64_t(key), int64_t(version), int64_t(subversion));
}
bool R::StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer, int32_t size,
                                int32_t timeout, uint8_t&)
{
    Record("StartBroadcastDiscovery", int64_t(hostId), int64_t(broadcastPort), int64_t(key), int64_t(version), int64_t(subversion),
           static_cast<const void*>(buffer), int64_t(size), int64_t(timeout));
    return true;
}
void R::GetBroadcastConnectionInfo(int32_t hostId, String*& address, int32_t&, uint8_t&)
{
    Record("GetBroadcastConnectionInfo", int64_t(hostId));
    address = Tarnix::String::New("192.0.2.1");
}
// Reports a size of 3 without filling the buffer; only the forwarding of the size can be checked.
void R::GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t&)
{
    Record("GetBroadcastConnectionMessage", int64_t(hostId), static_cast<const void*>(buffer), int64_t(bufferSize));
    receivedSize = 3;
}
void R::StopBroadcastDiscovery() { Record("StopBroadcastDiscovery"); }
void R::SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes)
{
    Record("SetPacketStat", int64_t(direction), int64_t(packetStatId), int64_t(numMsgs), int64_t(numBytes));
}

RecordingLayer* RecordingLayer::New()
{
    return static_cast<RecordingLayer*>(StaticClass()->NewObject());
}

// Adds the class without methods of its own; NetworkingTest code makes instances through
// RecordingLayer::New.
void RegisterTransportLayerTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<RecordingLayer>(game, "Game", "RecordingLayer");
}
} // namespace NetworkingTest
