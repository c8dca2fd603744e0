/*
 * Carries the static script calls of NetworkTransport over to the engine's native transport.
 * Arguments that need it are checked first, script configurations are turned into native records
 * next, and a call site from the table near the top then makes the internal call; a failed check
 * raises a script exception and that call is not made. Host topologies pass through one shared
 * helper that compares them with the transport's current packet limit, so the result depends on
 * how the transport was initialized. Host and connection ids go through as plain integers, with no
 * bookkeeping here. The registration at the end binds the methods to their script names.
 */
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/PortProbe.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/TransportApi/TransportInternals.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTexts.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
using namespace TransportRaises;
namespace Texts = TransportTexts;
// Booleans cross the internal calls as one byte. Results are compared with 0, so any nonzero byte
// reads as true, and SetMulticastLock sends exactly 1 or 0.
typedef unsigned char NativeBool;
typedef NetworkTransport::Bytes Bytes;
// The two callback setters take delegates of different TrelmAction types, one with one argument
// and one with two. Passing them as their common base lets both call sites use the same parameter
// type.
typedef Tarnix::Object Action;

// Adjacent string literals are joined at compile time, so each name below becomes one full
// literal. The macro is undefined after the table and cannot be used by the methods.
#define TRELM_NT "TrelmEngine.Networking.NetworkTransport::"
// Each call site pairs a C++ signature with the script signature as text. A changed parameter must
// be changed in both, in the same order: Bytes* stands beside System.Byte[], uint8_t* beside
// System.Byte& and NativeBool beside System.Boolean. The return type appears only in the C++ half.
Tarnix::InternalCallSite<void()> s_InitializeClass(TRELM_NT "InitializeClass()");
Tarnix::InternalCallSite<void(GlobalConfigInternal*)> s_InitializeClassWithConfig(
    TRELM_NT "InitializeClassWithConfig(TrelmEngine.Networking.GlobalConfigInternal)");
Tarnix::InternalCallSite<void()> s_Cleanup(TRELM_NT "Cleanup()");
Tarnix::InternalCallSite<NativeBool()> s_IsStarted(TRELM_NT "IsStartedInternal()");
// Only the text says which delegate type is expected; the C++ type would accept any object, so the
// two setters could be swapped without a compile error.
Tarnix::InternalCallSite<void(Action*)> s_SetEventCallback(TRELM_NT "SetNetworkEventAvailableCallback(TrelmEngine.Events.TrelmAction`1<System.Int32>)");
Tarnix::InternalCallSite<void(Action*)> s_SetReadyCallback(
    TRELM_NT "SetConnectionReadyForSendCallback(TrelmEngine.Events.TrelmAction`2<System.Int32,System.Int32>)");
// The order is topology, ip, port, minimum timeout, maximum timeout, which differs from the script
// method's order. The three integers have the same type, so a mix-up would still compile.
Tarnix::InternalCallSite<int32_t(HostTopologyInternal*, Tarnix::String*, int32_t, int32_t, int32_t)> s_AddHost(
    TRELM_NT "AddHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32,System.Int32,System.Int32)");
Tarnix::InternalCallSite<int32_t(HostTopologyInternal*, Tarnix::String*, int32_t)> s_AddWsHost(
    TRELM_NT "AddWsHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32)");
Tarnix::InternalCallSite<NativeBool(int32_t)> s_RemoveHost(TRELM_NT "RemoveHost(System.Int32)");
Tarnix::InternalCallSite<int32_t()> s_GetMaxPacketSize(TRELM_NT "GetMaxPacketSize()");
Tarnix::InternalCallSite<int32_t(int32_t, Tarnix::String*, int32_t, int32_t, uint8_t*)> s_Connect(
    TRELM_NT "Connect(System.Int32,System.String,System.Int32,System.Int32,System.Byte&)");
// The error byte comes before the simulator record, as in the script method.
Tarnix::InternalCallSite<int32_t(int32_t, Tarnix::String*, int32_t, int32_t, uint8_t*, ConnectionSimulatorConfigInternal*)> s_ConnectWithSimulator(
    TRELM_NT "ConnectWithSimulatorInternal(System.Int32,System.String,System.Int32,System.Int32,System.Byte&,"
             "TrelmEngine.Networking.ConnectionSimulatorConfigInternal)");
Tarnix::InternalCallSite<int32_t(int32_t, Bytes*, int32_t, int32_t, uint8_t*)> s_ConnectEndPoint(
    TRELM_NT "Internal_ConnectEndPoint(System.Int32,System.Byte[],System.Int32,System.Int32,System.Byte&)");
Tarnix::InternalCallSite<NativeBool(int32_t, int32_t, uint8_t*)> s_Disconnect(TRELM_NT "Disconnect(System.Int32,System.Int32,System.Byte&)");
Tarnix::InternalCallSite<int32_t(int32_t, int32_t, uint8_t*)> s_GetCurrentRTT(TRELM_NT "GetCurrentRTT(System.Int32,System.Int32,System.Byte&)");
Tarnix::InternalCallSite<Tarnix::String*(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*)> s_GetConnectionInfo(
    TRELM_NT "GetConnectionInfo(System.Int32,System.Int32,System.Int32&,System.UInt64&,System.UInt16&,System.Byte&)");
// The internal method is named SendWrapper although the script method is Send, so a search for the
// script name alone does not find the native half.
Tarnix::InternalCallSite<NativeBool(int32_t, int32_t, int32_t, Bytes*, int32_t, uint8_t*)> s_Send(
    TRELM_NT "SendWrapper(System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,System.Byte&)");
// The host id is an output here, because the transport picks the host that has an event. In the
// site below it is an input passed by value.
Tarnix::InternalCallSite<int32_t(int32_t*, int32_t*, int32_t*, Bytes*, int32_t, int32_t*, uint8_t*)> s_PopData(
    TRELM_NT "PopData(System.Int32&,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)");
Tarnix::InternalCallSite<int32_t(int32_t, int32_t*, int32_t*, Bytes*, int32_t, int32_t*, uint8_t*)> s_PopDataFromHost(
    TRELM_NT "PopDataFromHost(System.Int32,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)");
Tarnix::InternalCallSite<void(int32_t, int32_t, int32_t, int32_t)> s_SetPacketStat(TRELM_NT "SetPacketStat(System.Int32,System.Int32,System.Int32,System.Int32)");
Tarnix::InternalCallSite<void(int32_t, Tarnix::String*, int32_t, uint64_t, uint64_t, uint16_t, uint8_t*)> s_ConnectAsNetworkHost(
    TRELM_NT "ConnectAsNetworkHostInternal(System.Int32,System.String,System.Int32,System.UInt64,System.UInt64,System.UInt16,System.Byte&)");
Tarnix::InternalCallSite<int32_t(int32_t, uint8_t*)> s_ReceiveRelayEvent(TRELM_NT "ReceiveRelayEventFromHostInternal(System.Int32,System.Byte&)");
// Network and source ids travel as 64-bit integers and the node id as a 16-bit one; the wrapper
// types used by the script API do not reach the internal call.
Tarnix::InternalCallSite<int32_t(int32_t, Tarnix::String*, int32_t, int32_t, int32_t, uint64_t, uint64_t, uint16_t, int32_t, float, uint8_t*)>
    s_ConnectToNetworkPeer(TRELM_NT "ConnectToNetworkPeerInternal(System.Int32,System.String,System.Int32,System.Int32,System.Int32,System.UInt64,"
                                    "System.UInt64,System.UInt16,System.Int32,System.Single,System.Byte&)");
// StartBroadcastDiscovery uses two internal methods. This one takes the buffer and its size
// between the subversion and the timeout; the next one has neither.
Tarnix::InternalCallSite<NativeBool(int32_t, int32_t, int32_t, int32_t, int32_t, Bytes*, int32_t, int32_t, uint8_t*)> s_StartWithData(
    TRELM_NT "StartBroadcastDiscoveryWithData(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,"
             "System.Int32,System.Byte&)");
Tarnix::InternalCallSite<NativeBool(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*)> s_StartWithoutData(
    TRELM_NT "StartBroadcastDiscoveryWithoutData(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Byte&)");
Tarnix::InternalCallSite<void()> s_StopBroadcastDiscovery(TRELM_NT "StopBroadcastDiscovery()");
Tarnix::InternalCallSite<void(int32_t, int32_t, int32_t, int32_t, uint8_t*)> s_SetBroadcastCredentials(
    TRELM_NT "SetBroadcastCredentials(System.Int32,System.Int32,System.Int32,System.Int32,System.Byte&)");
Tarnix::InternalCallSite<Tarnix::String*(int32_t, int32_t*, uint8_t*)> s_GetBroadcastConnectionInfo(
    TRELM_NT "GetBroadcastConnectionInfo(System.Int32,System.Int32&,System.Byte&)");
Tarnix::InternalCallSite<void(int32_t, Bytes*, int32_t, int32_t*, uint8_t*)> s_GetBroadcastConnectionMessage(
    TRELM_NT "GetBroadcastConnectionMessageInternal(System.Int32,System.Byte[],System.Int32,System.Int32&,System.Byte&)");
Tarnix::InternalCallSite<void(NativeBool)> s_SetMulticastLock(TRELM_NT "SetMulticastLock(System.Boolean)");
#undef TRELM_NT

// The limit passed to each port probe. AddWebsocketHost with a nonzero port waits for its probe
// before doing anything else, so raising this can delay its caller for longer.
constexpr int32_t kProbeMilliseconds = 500;




// The namespace and name joined by a dot, as in TrelmEngine.Networking.NetworkTransport, or the
// bare name when the namespace is empty, which avoids a leading dot. It describes the object's
// runtime class, not the declared pointer type. The object must not be null.
std::string FullNameOf(Tarnix::Object* object)
{
    const Tarnix::Class* klass = object->GetClass();
    const std::string nameSpace = klass->GetNamespace();
    return nameSpace.empty() ? std::string(klass->GetName()) : nameSpace + "." + klass->GetName();
}

// The ready native topology of a script one: null raises, the packet sizes are checked.
HostTopologyInternal* NativeTopologyOf(HostTopology* topology)
{
    // This has to come first because CheckTopology reads the default configuration through the
    // pointer. The code relies on the raise not returning.
    if (topology == nullptr)
        RaiseNullReference(Texts::kNullTopology);
    // Checking before the conversion means that an oversized topology raises before any native
    // record is built for it.
    NetworkTransport::CheckTopology(topology);
    return HostTopologyInternal::New(topology);
}
} // namespace

// Starts the transport without a configuration record and leaves both callbacks alone.
void NetworkTransport::Init()
{
    s_InitializeClass();
}

// The configuration is read once, during this call: its delegates are handed over and the rest is
// converted to a native record. A delegate must therefore be in its field before Init is called.
void NetworkTransport::Init(GlobalConfig* config)
{
    if (config == nullptr)
        RaiseNullReference(Texts::kNullConfig);
    // Both callbacks are set before the transport is initialized, so they are in place when it
    // starts. A null delegate skips the setter, which means that this method does not clear a
    // callback set earlier.
    if (config->m_NetworkEventAvailable != nullptr)
        s_SetEventCallback(config->m_NetworkEventAvailable);
    if (config->m_ConnectionReadyForSend != nullptr)
        s_SetReadyCallback(config->m_ConnectionReadyForSend);
    s_InitializeClassWithConfig(GlobalConfigInternal::New(config));
}

void NetworkTransport::Shutdown()
{
    s_Cleanup();
}

bool NetworkTransport::GetIsStarted()
{
    return s_IsStarted() != 0;
}

// Both AddHost and the shorter overload end here, so the null check and the packet-size check
// apply to all three.
int32_t NetworkTransport::AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port, Tarnix::String* ip)
{
    HostTopologyInternal* native = NativeTopologyOf(topology);
    // The arguments are reordered for the internal call: ip and port move ahead of the two
    // timeouts.
    return s_AddHost(native, ip, port, minTimeout, maxTimeout);
}

// Passes a null ip on to the internal call; no address is filled in here.
int32_t NetworkTransport::AddHostWithSimulator(HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    return AddHostWithSimulator(topology, minTimeout, maxTimeout, port, nullptr);
}

// An ordinary host is a simulator host with both timeouts 0.
int32_t NetworkTransport::AddHost(HostTopology* topology, int32_t port, Tarnix::String* ip)
{
    return AddHostWithSimulator(topology, 0, 0, port, ip);
}

int32_t NetworkTransport::AddWebsocketHost(HostTopology* topology, int32_t port, Tarnix::String* ip)
{
    // The probe runs before the topology is looked at. With a null topology and an occupied port
    // the caller therefore gets the port exception, and with port 0 the null exception.
    if (port != 0 && IsPortInUse(ip, port))
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(),
                         (Texts::kWebSocketPortStart + std::to_string(port) + Texts::kWebSocketPortEnd).c_str());
    HostTopologyInternal* native = NativeTopologyOf(topology);
    return s_AddWsHost(native, ip, port);
}

bool NetworkTransport::RemoveHost(int32_t hostId)
{
    return s_RemoveHost(hostId) != 0;
}

// Raises at the first configuration whose packet size is above the limit, the default one before
// the special ones. A size equal to the limit passes: with a limit of 1000, 1000 is accepted and
// 1001 raises. The topology must not be null; NativeTopologyOf makes sure of that for the host
// methods.
void NetworkTransport::CheckTopology(HostTopology* topology)
{
    // Read once, so that all configurations are measured against the same value and the message
    // names the limit that was applied.
    const int32_t max = GetMaxPacketSize();
    if (topology->m_DefConfig->m_PacketSize > max)
        RaiseOutOfRange(Texts::kDefaultPacketSize + std::to_string(max));
    // The loop counts from 0 but special ids start at 1, hence i + 1 in the lookup. The message
    // carries i itself: for the first special configuration the lookup uses 1 and the text says 0.
    for (int32_t i = 0; i < topology->GetSpecialConnectionConfigsCount(); ++i)
        if (topology->GetSpecialConnectionConfig(i + 1)->m_PacketSize > max)
            RaiseOutOfRange(Texts::kSpecialPacketSizeStart + std::to_string(i) + Texts::kSpecialPacketSizeEnd + std::to_string(max));
}

int32_t NetworkTransport::GetMaxPacketSize()
{
    return s_GetMaxPacketSize();
}

// Address and port are not checked here; a transport failure shows in the returned id and the
// error byte.
int32_t NetworkTransport::Connect(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error)
{
    return s_Connect(hostId, address, port, exceptionConnectionId, &error);
}

int32_t NetworkTransport::ConnectWithSimulator(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                               ConnectionSimulatorConfig* conf)
{
    // A new native record is made from conf for each call, so later changes to conf do not alter
    // the record already passed.
    return s_ConnectWithSimulator(hostId, address, port, exceptionConnectionId, &error, ConnectionSimulatorConfigInternal::New(conf));
}

// Accepts an end point only after its type and then its serialized bytes pass a chain of checks,
// each of which relies on the ones before it. All the refusals raise before the internal call, so
// they work even when the transport is not running.
int32_t NetworkTransport::ConnectEndPoint(int32_t hostId, TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t& error)
{
    // Cleared first, so a caller that catches one of the exceptions below does not read an old
    // error value.
    error = 0;
    if (endPoint == nullptr)
        RaiseNullReference(Texts::kNullEndPoint);
    // The comparison uses the exact class name, so a derived class with another name is refused
    // even if its base class is accepted.
    const std::string typeName = FullNameOf(endPoint);
    // The native kind carries a pointer in its bytes; no script value may name native memory,
    // so it is refused before anything reaches the transport.
    if (typeName == kNativeEndPointTypeName)
        RaiseArgument(Texts::kEndPointNativeRefused);
    // Serialize is called only on the two accepted types. The message ends with the full name of
    // the refused type.
    if (typeName != kPlatformEndPointTypeName && typeName != kIPv4EndPointTypeName)
        RaiseArgument(Texts::kEndPointType + typeName);
    // The array length is checked before any byte is read, which keeps the indexes 0 and 1 below
    // in range. A null result gets the same message as a wrong length.
    Bytes* bytes = endPoint->Serialize();
    if (bytes == nullptr || bytes->GetLength() != 16)
        RaiseArgument(Texts::kEndPointSize);
    // The first byte must repeat the array length. An array of 16 bytes that starts with 15 passes
    // the check above and is refused here.
    if (bytes->Data()[0] != 16)
        RaiseArgument(Texts::kEndPointLength);
    // The second byte is the address family, and only the value 2 goes on to the transport.
    if (bytes->Data()[1] != 2)
        RaiseArgument(Texts::kEndPointFamily);
    // The constant 16 is exact here, because any other array length has already raised.
    return s_ConnectEndPoint(hostId, bytes, 16, exceptionConnectionId, &error);
}

// Answers a question about the end point without raising for an unsuitable one: null, another
// type, a null serialization or a short array all give false.
bool NetworkTransport::UsesPlatformProtocols(TransportEndPoint* endPoint)
{
    // The null test must stay on the left, since FullNameOf reads the class through the pointer.
    if (endPoint == nullptr || FullNameOf(endPoint) != kPlatformEndPointTypeName)
        return false;
    Bytes* bytes = endPoint->Serialize();
    // A length above 9 makes index 9 valid. Either byte being nonzero is enough: 0 and 1 in bytes
    // 8 and 9 give true, 0 and 0 give false.
    return bytes != nullptr && bytes->GetLength() > 9 && (bytes->Data()[8] != 0 || bytes->Data()[9] != 0);
}

bool NetworkTransport::Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error)
{
    return s_Disconnect(hostId, connectionId, &error) != 0;
}

int32_t NetworkTransport::GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t& error)
{
    return s_GetCurrentRTT(hostId, connectionId, &error);
}

// The outputs are written whatever the error byte says, so a caller should look at error before
// using them.
void NetworkTransport::GetConnectionInfo(int32_t hostId, int32_t connectionId, Tarnix::String*& address, int32_t& port, NetworkId& network,
                                         NodeId& dstNode, uint8_t& error)
{
    // The internal call fills plain integers, which are wrapped into the id types afterwards.
    // Starting from 0 keeps both ids defined if the call leaves them untouched. The port goes
    // straight to the caller's variable and is not reset here.
    uint64_t networkValue = 0;
    uint16_t nodeValue = 0;
    Tarnix::String* text = s_GetConnectionInfo(hostId, connectionId, &port, &networkValue, &nodeValue, &error);
    // The address is a reference to a collected object, so it is stored through the collector and
    // not by plain assignment.
    Tarnix::Collector::StoreReference(&address, text);
    network = NetworkId(networkValue);
    dstNode = NodeId(nodeValue);
}

bool NetworkTransport::Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error)
{
    // Only null is refused here; size is passed on without being compared with the buffer's
    // length.
    if (buffer == nullptr)
        RaiseNullReference(Texts::kNullBuffer);
    return s_Send(hostId, connectionId, channelId, buffer, size, &error) != 0;
}

// Takes the next event from whichever host has one and reports that host in hostId. Unlike Send,
// it passes a null buffer on.
TransportEventType NetworkTransport::Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                             int32_t& receivedSize, uint8_t& error)
{
    return TransportEventType(s_PopData(&hostId, &connectionId, &channelId, buffer, bufferSize, &receivedSize, &error));
}

// Polls one given host, so hostId is an input here.
TransportEventType NetworkTransport::ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                                     int32_t& receivedSize, uint8_t& error)
{
    return TransportEventType(s_PopDataFromHost(hostId, &connectionId, &channelId, buffer, bufferSize, &receivedSize, &error));
}

void NetworkTransport::SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes)
{
    s_SetPacketStat(direction, packetStatId, numMsgs, numBytes);
}

// There is no result; the error byte is the only report of a failure.
void NetworkTransport::ConnectAsNetworkHost(int32_t hostId, Tarnix::String* address, int32_t port, NetworkId network, SourceId source, NodeId node,
                                            uint8_t& error)
{
    s_ConnectAsNetworkHost(hostId, address, port, uint64_t(network), uint64_t(source), uint16_t(node), &error);
}

TransportEventType NetworkTransport::ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error)
{
    return TransportEventType(s_ReceiveRelayEvent(hostId, &error));
}

int32_t NetworkTransport::ConnectToNetworkPeer(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                               NetworkId network, SourceId source, NodeId node, int32_t bytesPerSecond, float bucketSizeFactor,
                                               uint8_t& error)
{
    return s_ConnectToNetworkPeer(hostId, address, port, exceptionConnectionId, relaySlotId, uint64_t(network), uint64_t(source), uint16_t(node),
                                  bytesPerSecond, bucketSizeFactor, &error);
}

// Uses 0 for both bytesPerSecond and bucketSizeFactor.
int32_t NetworkTransport::ConnectToNetworkPeer(int32_t hostId, Tarnix::String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                               NetworkId network, SourceId source, NodeId node, uint8_t& error)
{
    return ConnectToNetworkPeer(hostId, address, port, exceptionConnectionId, relaySlotId, network, source, node, 0, 0.0f, error);
}

// The buffer decides which internal call is used: null selects the one without data, where size is
// ignored, and otherwise size must fit the buffer and not be 0.
bool NetworkTransport::StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer,
                                               int32_t size, int32_t timeout, uint8_t& error)
{
    if (buffer == nullptr)
        return s_StartWithoutData(hostId, broadcastPort, key, version, subversion, timeout, &error) != 0;
    // With a buffer of 10 bytes, size 11 raises and the message names 11 and 10, while size 10
    // passes. An empty buffer with size 0 also passes this test and is caught by the next one.
    if (buffer->GetLength() < size)
        RaiseOutOfRange(Texts::kDiscoverySizeStart + std::to_string(size) + Texts::kDiscoverySizeEnd + std::to_string(buffer->GetLength()));
    if (size == 0)
        RaiseOutOfRange(Texts::kDiscoverySizeZero);
    return s_StartWithData(hostId, broadcastPort, key, version, subversion, buffer, size, timeout, &error) != 0;
}

void NetworkTransport::StopBroadcastDiscovery()
{
    s_StopBroadcastDiscovery();
}

void NetworkTransport::SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t& error)
{
    s_SetBroadcastCredentials(hostId, key, version, subversion, &error);
}

void NetworkTransport::GetBroadcastConnectionInfo(int32_t hostId, Tarnix::String*& address, int32_t& port, uint8_t& error)
{
    Tarnix::String* text = s_GetBroadcastConnectionInfo(hostId, &port, &error);
    // Stored through the collector for the same reason as in GetConnectionInfo, and also when the
    // call reports an error.
    Tarnix::Collector::StoreReference(&address, text);
}

void NetworkTransport::GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t& error)
{
    s_GetBroadcastConnectionMessage(hostId, buffer, bufferSize, &receivedSize, &error);
}

void NetworkTransport::SetMulticastLock(bool enabled)
{
    s_SetMulticastLock(enabled ? 1 : 0);
}

// Does not call the transport, so it can be used before Init.
bool NetworkTransport::IsPortInUse(Tarnix::String* ip, int32_t port)
{
    // The address is copied into a std::string that outlives the probe, which keeps the c_str
    // pointer valid during the call.
    const std::string address = ip != nullptr ? Tarnix::Utf8Of(ip) : std::string(Texts::kDefaultProbeAddress);
    return ProbeTcpPort(address.c_str(), port, kProbeMilliseconds);
}

void RegisterNetworkTransport(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkTransport N;
    typedef Tarnix::String S;
    // Overloaded methods need Static with the full signature to select one function, because their
    // address alone is ambiguous. A changed parameter list must be repeated here for them.
    // CheckTopology is public in C++ but registered as private, and GetIsStarted is exposed as a
    // property getter.
    ClassBuilder<N>(image, "TrelmEngine.Networking", "NetworkTransport", kStaticClass)
        .Method("Init", Static<void()>(&N::Init))
        .Method("Init", Static<void(GlobalConfig*)>(&N::Init))
        .Method("Shutdown", &N::Shutdown)
        .Method("get_IsStarted", &N::GetIsStarted, kAccessor)
        .Method("AddHostWithSimulator", Static<int32_t(HostTopology*, int32_t, int32_t, int32_t, S*)>(&N::AddHostWithSimulator))
        .Method("AddHostWithSimulator", Static<int32_t(HostTopology*, int32_t, int32_t, int32_t)>(&N::AddHostWithSimulator))
        .Method("AddHost", &N::AddHost)
        .Method("AddWebsocketHost", &N::AddWebsocketHost)
        .Method("RemoveHost", &N::RemoveHost)
        .Method("CheckTopology", &N::CheckTopology, MethodAttributes::Private)
        .Method("GetMaxPacketSize", &N::GetMaxPacketSize)
        .Method("Connect", &N::Connect)
        .Method("ConnectWithSimulator", &N::ConnectWithSimulator)
        .Method("ConnectEndPoint", &N::ConnectEndPoint)
        .Method("UsesPlatformProtocols", &N::UsesPlatformProtocols)
        .Method("Disconnect", &N::Disconnect)
        .Method("GetCurrentRTT", &N::GetCurrentRTT)
        .Method("GetConnectionInfo", &N::GetConnectionInfo)
        .Method("Send", &N::Send)
        .Method("Receive", &N::Receive)
        .Method("ReceiveFromHost", &N::ReceiveFromHost)
        .Method("SetPacketStat", &N::SetPacketStat)
        .Method("ConnectAsNetworkHost", &N::ConnectAsNetworkHost)
        .Method("ReceiveRelayEventFromHost", &N::ReceiveRelayEventFromHost)
        .Method("ConnectToNetworkPeer", Static<int32_t(int32_t, S*, int32_t, int32_t, int32_t, NetworkId, SourceId, NodeId, int32_t, float, uint8_t&)>(
                                            &N::ConnectToNetworkPeer))
        .Method("ConnectToNetworkPeer", Static<int32_t(int32_t, S*, int32_t, int32_t, int32_t, NetworkId, SourceId, NodeId, uint8_t&)>(&N::ConnectToNetworkPeer))
        .Method("StartBroadcastDiscovery", &N::StartBroadcastDiscovery)
        .Method("StopBroadcastDiscovery", &N::StopBroadcastDiscovery)
        .Method("SetBroadcastCredentials", &N::SetBroadcastCredentials)
        .Method("GetBroadcastConnectionInfo", &N::GetBroadcastConnectionInfo)
        .Method("GetBroadcastConnectionMessage", &N::GetBroadcastConnectionMessage)
        .Method("SetMulticastLock", &N::SetMulticastLock)
        .Method("IsPortInUse", &N::IsPortInUse);
}
} // namespace Networking
} // namespace TrelmEngine
