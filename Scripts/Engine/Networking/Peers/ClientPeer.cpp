/*
 * Drives a client's link to a server through a dial state that Tick advances. Dial and Redial open
 * a transport host and settle the server address, by lookup if needed, and a later Tick connects;
 * relay and platform end-point dials connect at once. From Dialing on, Tick polls the host, hands
 * data to the PeerConnection and turns transport errors into LinkFault messages for the handler
 * table. A host id of -1 means no host and stops the polling. Clients share a static list, walked
 * by TickAll and StopAll, and a running flag that starts and stops the transport layer.
 */
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"

#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Peers/AddressLookup.h"
#include "Scripts/Engine/Networking/Peers/PeerTexts.h"
#include "Scripts/Engine/Networking/Peers/PeerWorldHooks.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/SocketErrorCompat.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/PeerMessages.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace TrelmEngine
{
namespace Networking
{
namespace
{




// The lookups in flight, by client (a client is listed, so alive, until it stops).
std::unordered_map<const ClientPeer*, std::shared_ptr<AddressLookup>>& Lookups()
{
    // The key is a raw pointer, so Stop must erase the entry: a client created later at the same
    // address would otherwise find a request that is not its own.
    static std::unordered_map<const ClientPeer*, std::shared_ptr<AddressLookup>> s_Lookups;
    return s_Lookups;
}

bool TextIs(Tarnix::String* text, const char* literal)
{
    return text != nullptr && Tarnix::Utf8Of(text) == literal;
}

// Namespace A.B and class C give A.B.C. The end-point type name constants must have this form to
// match.
std::string FullClassNameOf(Tarnix::Object* object)
{
    Tarnix::Class* klass = object->GetClass();
    return std::string(klass->GetNamespace()) + "." + klass->GetName();
}
} // namespace

// Sets up a client without host or connection; Tick returns at once until a host id replaces the
// -1. Enlist puts the client in the list that TickAll walks, and it stays there until Stop, so a
// client dropped without Stop is still ticked.
void ClientPeer::Ctor()
{
    connectionType = PeerConnection::StaticClass();
    Tarnix::Collector::Store(&serverAddress, Tarnix::String::Empty());
    Tarnix::Collector::Store(&lookupName, Tarnix::String::Empty());
    transportHostId = -1;
    transportConnectionId = -1;
    Tarnix::Collector::Store(&handlerTable, HandlerTable::New());
    TRELM_NETLOG_VERBOSE(PeerTexts::kClientVersion + std::to_string(kProtocolVersion));
    Tarnix::Collector::Store(&receiveBuffer, NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(kReceiveBufferSize)));
    Tarnix::Collector::Store(&receiveReader, PackedIntReader::New(receiveBuffer));
    Enlist(this);
    NetworkIdentity::EnsureTicker();
}

// Wraps a connection that already exists, so the state goes to Online without a dial. No host is
// opened: transportHostId keeps the -1 from the plain Ctor, and Tick polls nothing for such a
// client.
void ClientPeer::Ctor(PeerConnection* connection)
{
    Ctor();
    SetRunning(true);
    Tarnix::Collector::Store(&peerConnection, connection);
    SetDialState(DialState::Online);
    connection->UseHandlerTable(handlerTable);
    InstallBuiltInHandlers(false);
}

ClientPeer* ClientPeer::New()
{
    ClientPeer* client = WireObjects::NewOf<ClientPeer>();
    client->Ctor();
    return client;
}

// The field is a plain int32_t, so atomic_ref supplies the atomicity; it needs a non-const
// reference, hence the const_cast. The acquire load pairs with the release store in SetDialState:
// a thread that reads LookedUp also sees the serverAddress stored before it. Store such data
// first, then set the state.
DialState ClientPeer::GetDialState() const
{
    return static_cast<DialState>(std::atomic_ref<int32_t>(const_cast<int32_t&>(dialState)).load(std::memory_order_acquire));
}

void ClientPeer::SetDialState(DialState state)
{
    std::atomic_ref<int32_t>(dialState).store(static_cast<int32_t>(state), std::memory_order_release);
}

// Accepts 0 to 65535 and raises before storing, so -1 or 65536 leaves the old port in place. The
// value is used when OpenHost or RedialStart adds a host; one already open is not touched.
void ClientPeer::SetLocalPort(int32_t port)
{
    if (port < 0 || port > 65535)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), PeerTexts::kLocalPort, "value");
    localPort = port;
}

int32_t ClientPeer::GetChannelCount()
{
    return topology != nullptr ? topology->m_DefConfig->GetChannelCount() : 0;
}

// The topology is handed over when a host is added, so set it before dialing. If it is still null
// then, OpenHost builds a default with two channels.
bool ClientPeer::SetTopology(ConnectionConfig* config, int32_t maxConnections)
{
    Tarnix::Collector::Store(&topology, HostTopology::New(config, maxConnections));
    return true;
}

bool ClientPeer::SetTopology(HostTopology* value)
{
    Tarnix::Collector::Store(&topology, value);
    return true;
}

// SetRunning comes first because it initialises the transport layer used below. platformProtocols
// counts only when the default topology is built here: one already stored, including the default
// from an earlier dial, is used unchanged.
void ClientPeer::OpenHost(bool platformProtocols)
{
    SetRunning(true);
    InstallBuiltInHandlers(false);
    if (topology == nullptr)
    {
        ConnectionConfig* config = ConnectionConfig::New();
        config->AddChannel(QosType::ReliableSequenced);
        config->AddChannel(QosType::Unreliable);
        config->m_UsePlatformSpecificProtocols = platformProtocols;
        Tarnix::Collector::Store(&topology, HostTopology::New(config, 8));
    }
    // A second open (a dial after an end point's, say) replaces the host rather than leaking it.
    if (transportHostId != -1)
        TransportLayerSlot::Get()->RemoveHost(transportHostId);
    if (useSimulator)
    {
        // The range runs from a third of the latency less one, but at least 1, to three times the
        // latency. A latency of 200 gives 65 to 600, and 3 gives 1 to 9; without the floor, small
        // latencies would give 0 or less.
        const int32_t third = simulatedLatency / 3;
        const int32_t minimum = third - 1 > 1 ? third - 1 : 1;
        const int32_t maximum = simulatedLatency * 3;
        TRELM_NETLOG_DEBUG(PeerTexts::kSimulatorHost + std::to_string(minimum) + PeerTexts::kAnd + std::to_string(maximum));
        transportHostId = TransportLayerSlot::Get()->AddHostWithSimulator(topology, minimum, maximum, localPort);
    }
    else
        transportHostId = TransportLayerSlot::Get()->AddHost(topology, localPort, nullptr);
}

bool ClientPeer::LooksLikeIpv6(Tarnix::String* text)
{
    for (int32_t i = 0; i < text->GetLength(); ++i)
    {
        const char16_t c = text->GetChars()[i];
        if (!((c >= 48 && c <= 58) || (c >= 65 && c <= 70) || (c >= 97 && c <= 102)))
            return false;
    }
    return true;
}

// Assigning to the map replaces an earlier request of this client. The old worker still runs to
// its end, because it holds its own reference, but its result is never read.
void ClientPeer::StartLookup(Tarnix::String* name)
{
    SetDialState(DialState::LookingUp);
    Lookups()[this] = AddressLookup::Start(Tarnix::Utf8Of(name));
}

void ClientPeer::TakeLookupResult()
{
    auto found = Lookups().find(this);
    if (found == Lookups().end())
        return;
    // A copy, not a reference: it keeps the request alive once the erase below drops the map's
    // share.
    const std::shared_ptr<AddressLookup> lookup = found->second;
    // This load has to come before any read of address, errorCode or errorText, which the worker
    // fills without a lock.
    const int state = lookup->state.load(std::memory_order_acquire);
    if (state == AddressLookup::Pending)
        return;
    Lookups().erase(found);
    if (state == AddressLookup::Failed)
    {
        Tarnix::SocketException* failure = Tarnix::SocketException::New(AddressLookup::SocketErrorOf(lookup->errorCode), lookup->errorText.c_str());
        NetLog::Error(PeerTexts::kLookupFailed + (failure != nullptr ? Tarnix::Utf8Of(SocketErrorCompat::ErrorCodeText(failure)) : "-1"));
        TRELM_NETLOG_DEBUG(PeerTexts::kLookupFailed + lookup->errorText);
        SetDialState(DialState::Unreachable);
        return;
    }
    if (state == AddressLookup::NotFound)
    {
        NetLog::Error(PeerTexts::kLookupEmpty + Tarnix::Utf8Of(lookupName));
        SetDialState(DialState::Unreachable);
        return;
    }
    Tarnix::Collector::Store(&serverAddress, Tarnix::String::New(lookup->address.c_str()));
    SetDialState(DialState::LookedUp);
    TRELM_NETLOG_DEBUG(PeerTexts::kLookedUp + lookup->address + PeerTexts::kLookedUpFor + Tarnix::Utf8Of(lookupName) + " " + lookup->address);
}

void ClientPeer::Dial(Tarnix::String* address, int32_t port)
{
    OpenHost(false);
    TRELM_NETLOG_DEBUG(PeerTexts::kDialing + Tarnix::Utf8Of(address) + PeerTexts::kPortSeparator + std::to_string(port));
    serverPort = port;
    Tarnix::String* literal = nullptr;
    if (Application::GetPlatform() == 17 || TextIs(address, kLoopbackAddress))
        literal = address;
    else if (TextIs(address, kLocalHostName))
        literal = Tarnix::String::New(kLoopbackAddress);
    else if (address != nullptr && Tarnix::Utf8Of(address).find(':') != std::string::npos && LooksLikeIpv6(address))
        literal = address;
    if (literal != nullptr)
    {
        Tarnix::Collector::Store(&serverAddress, literal);
        SetDialState(DialState::LookedUp);
        return;
    }
    TRELM_NETLOG_DEBUG(PeerTexts::kLookingUp + Tarnix::Utf8Of(address));
    Tarnix::Collector::Store(&lookupName, address != nullptr ? address : Tarnix::String::Empty());
    StartLookup(lookupName);
}

// Must run after the transport connect, because SetUp is given the transport connection id. The
// connection gets this client's handler table, so handlers added before the dial are in it, and a
// redial hands the same table to the next connection.
void ClientPeer::MakeConnection(Tarnix::String* address)
{
    PeerConnection* connection = PeerConnection::NewOfType(connectionType);
    Tarnix::Collector::Store(&peerConnection, connection);
    connection->UseHandlerTable(handlerTable);
    connection->SetUp(address, transportHostId, transportConnectionId, topology);
}

void ClientPeer::CompleteDial()
{
    uint8_t error = 0;
    if (useSimulator)
    {
        TRELM_NETLOG_DEBUG(PeerTexts::kSimulatedDial + std::to_string(simulatedLatency / 3) + PeerTexts::kAnd + std::to_string(simulatedLatency));
        // A third of the latency, raised to 1 below 3, where the integer division would give 0:
        // 200 gives 66, 2 gives 1.
        const int32_t m = simulatedLatency < 3 ? 1 : simulatedLatency / 3;
        ConnectionSimulatorConfig* simulator = ConnectionSimulatorConfig::New(m, simulatedLatency, m, simulatedLatency, simulatedLoss);
        transportConnectionId = TransportLayerSlot::Get()->ConnectWithSimulator(transportHostId, serverAddress, serverPort, 0, error, simulator);
    }
    else
        transportConnectionId = TransportLayerSlot::Get()->Connect(transportHostId, serverAddress, serverPort, 0, error);
    MakeConnection(serverAddress);
}

// Dials on the host the caller has opened. An IPv4 end point becomes text and goes through Dial,
// the platform and native kinds connect at once, and the rest are refused. A refusal also sets
// Unreachable, so the next Tick raises a connect failure. redial matters on the IPv4 path alone,
// where the result then depends on the state Dial left behind.
bool ClientPeer::DialEndPointChecked(TransportEndPoint* endPoint, bool redial)
{
    if (endPoint == nullptr)
    {
        NetLog::Error(PeerTexts::kNoEndPoint);
        SetDialState(DialState::Unreachable);
        return false;
    }
    const int32_t family = endPoint->GetAddressFamily();
    if (family != 2 && family != 23)
    {
        NetLog::Error(PeerTexts::kBadFamily);
        SetDialState(DialState::Unreachable);
        return false;
    }
    // The exact class name is compared, so a derived class does not match. The static_cast below
    // rests on this check.
    const std::string className = FullClassNameOf(endPoint);
    if (className == kIPv4EndPointTypeName)
    {
        auto* ip = static_cast<IPv4EndPoint*>(endPoint);
        // In network order the bytes in memory are already in reading order on any CPU: 192, 168,
        // 1, 7 gives 192.168.1.7. Shifting the integer instead would depend on the machine's byte
        // order.
        const uint32_t a = ip->m_Address; // network order
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&a);
        const std::string text = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        // Dial replaces the host opened by the caller, and the connect itself waits for a later
        // Tick.
        Dial(Tarnix::String::New(text.c_str()), ip->m_Port);
        return !redial || GetDialState() != DialState::Unreachable;
    }
    if (className != kPlatformEndPointTypeName && className != kNativeEndPointTypeName)
    {
        NetLog::Error(PeerTexts::kBadEndPoint);
        SetDialState(DialState::Unreachable);
        return false;
    }
    Tarnix::Collector::Store(&targetEndPoint, endPoint);
    SetDialState(DialState::Dialing);
    uint8_t error = 0;
    // A managed exception from the transport becomes an ordinary failed dial instead of reaching
    // the caller.
    try
    {
        transportConnectionId = TransportLayerSlot::Get()->ConnectEndPoint(transportHostId, endPoint, 0, error);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        NetLog::Error(PeerTexts::kEndPointFailed + Tarnix::Utf8Of(failure.GetException()->GetMessage()));
        SetDialState(DialState::Unreachable);
        return false;
    }
    // Id 0 counts as failure. The id is already in the field because MakeConnection reads it from
    // there.
    if (transportConnectionId != 0)
    {
        MakeConnection(serverAddress);
        return true;
    }
    NetLog::Error(PeerTexts::kEndPointError + std::to_string(error));
    SetDialState(DialState::Unreachable);
    return false;
}

// The end point is asked about platform protocols before the host opens, since OpenHost may build
// its default topology from the answer. A null end point skips the question and is refused by
// DialEndPointChecked. The caller learns of a failure through the state and the next Tick.
void ClientPeer::DialEndPoint(TransportEndPoint* endPoint)
{
    const bool platformProtocols = endPoint != nullptr && TransportLayerSlot::Get()->EndPointUsesPlatformProtocols(endPoint);
    OpenHost(platformProtocols);
    TRELM_NETLOG_DEBUG(PeerTexts::kDialEndPoint);
    DialEndPointChecked(endPoint, false);
}

// The simulator values must be stored before Dial, whose OpenHost call already chooses the
// simulated host by them. CompleteDial reads them again for the connection. The flag stays set
// after this dial.
void ClientPeer::DialSimulated(Tarnix::String* address, int32_t port, int32_t latency, float loss)
{
    useSimulator = true;
    simulatedLatency = latency;
    simulatedLoss = loss;
    Dial(address, port);
}

void ClientPeer::DialRoom(Match::JoinedMatch* room)
{
    OpenHost(false);
    DialThroughRelay(room);
}

void ClientPeer::DialThroughRelay(Match::JoinedMatch* room)
{
    // Dialing has to be set before the Tick call: in Idle or Offline, Tick would return without
    // polling. The call handles events already waiting on the host before the new connect is made.
    SetDialState(DialState::Dialing);
    Tick();
    uint8_t error = 0;
    transportConnectionId = TransportLayerSlot::Get()->ConnectToNetworkPeer(transportHostId, room->m_Address, room->m_Port, 0, 0, room->m_NetworkId,
                                                                           Match::MatchTokenRegistry::GetSourceId(), room->m_NodeId, error);
    // The connection is made even when error is set, so the LinkFault message that Tick raises
    // later can carry it.
    MakeConnection(room->m_Address);
    if (error != 0)
    {
        // The dial failed: Unreachable, so the next Tick reports failure 11 as kind 34 rather
        // than leaving the client dialing for ever.
        Debug::LogError(Tarnix::String::New((PeerTexts::kRelayDialError + std::to_string(error)).c_str()));
        SetDialState(DialState::Unreachable);
    }
}

// The shared first half of both redials: drops the current connection and gives the client a fresh
// host. It refuses, changing nothing, when the running flag is off or there is no connection to
// replace. A null address merely shortens the log line.
bool ClientPeer::RedialStart(const char* infoText, Tarnix::String* address, int32_t port)
{
    if (!s_Running)
    {
        NetLog::Error(PeerTexts::kRedialNotRunning);
        return false;
    }
    if (peerConnection == nullptr)
    {
        NetLog::Error(PeerTexts::kRedialNoConnection);
        return false;
    }
    if (address != nullptr)
        NetLog::Info(infoText + Tarnix::Utf8Of(address) + PeerTexts::kPortSeparator + std::to_string(port));
    else
        NetLog::Info(infoText);
    // The hook gets the connection before Close, while the field still points at it.
    PeerWorldHooks::Get().connectionLost(peerConnection);
    PeerWorldHooks::Get().clearLocalPlayerSlots();
    peerConnection->Close();
    Tarnix::Collector::Store(&peerConnection, static_cast<PeerConnection*>(nullptr));
    // The previous host goes first: a host per redial would leak its socket.
    if (transportHostId != -1)
        TransportLayerSlot::Get()->RemoveHost(transportHostId);
    transportHostId = TransportLayerSlot::Get()->AddHost(topology, localPort, nullptr);
    return true;
}

// Keeps the topology, handler table and local port, and like Dial leaves the connecting to Tick.
// True means that the redial has started, not that the server has answered.
bool ClientPeer::Redial(Tarnix::String* address, int32_t port)
{
    if (!RedialStart(PeerTexts::kRedialing, address, port))
        return false;
    serverPort = port;
    if (Application::GetPlatform() == 17 || TextIs(address, kLoopbackAddress))
    {
        Tarnix::Collector::Store(&serverAddress, address);
        SetDialState(DialState::LookedUp);
    }
    else if (TextIs(address, kLocalHostName))
    {
        Tarnix::Collector::Store(&serverAddress, Tarnix::String::New(kLoopbackAddress));
        SetDialState(DialState::LookedUp);
    }
    else
    {
        TRELM_NETLOG_DEBUG(PeerTexts::kLookingUp + Tarnix::Utf8Of(address));
        StartLookup(address != nullptr ? address : Tarnix::String::Empty());
    }
    return true;
}

bool ClientPeer::RedialEndPoint(TransportEndPoint* endPoint)
{
    if (!RedialStart(PeerTexts::kRedialingEndPoint, nullptr, 0))
        return false;
    return DialEndPointChecked(endPoint, true);
}

// Drops the link but keeps the client listed, so it can dial again; Stop is what delists it.
// Offline is set first so that code run by the hook or by Close already sees it. The hook is
// called before the null check and so has to accept a null connection.
void ClientPeer::Leave()
{
    SetDialState(DialState::Offline);
    PeerWorldHooks::Get().connectionLost(peerConnection);
    if (peerConnection == nullptr)
        return;
    PeerConnection* connection = peerConnection;
    connection->Close();
    connection->Dispose();
    Tarnix::Collector::Store(&peerConnection, static_cast<PeerConnection*>(nullptr));
    if (transportHostId != -1)
    {
        TransportLayerSlot::Get()->RemoveHost(transportHostId);
        transportHostId = -1;
    }
}

// Ends the client's part in the shared list. The running flag is cleared after the host has been
// removed, and then only if no other client is listed. With the host id at -1, a later Tick on
// this client returns at once.
void ClientPeer::Stop()
{
    TRELM_NETLOG_DEBUG(PeerTexts::kStopping + std::to_string(transportHostId));
    if (transportHostId != -1)
    {
        TransportLayerSlot::Get()->RemoveHost(transportHostId);
        transportHostId = -1;
    }
    Lookups().erase(this);
    Delist(this);
    if (Instances()->Count() == 0)
        SetRunning(false);
}

void ClientPeer::ReportSendRefused(const char* operation)
{
    NetLog::Error((peerConnection != nullptr ? PeerTexts::kNotOnline : PeerTexts::kNoConnection) + std::string(operation));
}

// The five transmit methods share this pattern: forward to the connection if there is one and the
// client is online, otherwise log the refusal and return false. A refused message is not queued,
// so callers should wait for LinkUp, which Tick raises after setting Online.
bool ClientPeer::Transmit(int16_t kind, MessageBody* body)
{
    if (peerConnection != nullptr && IsOnline())
        return peerConnection->Transmit(kind, body);
    ReportSendRefused("Transmit");
    return false;
}

bool ClientPeer::TransmitUnreliable(int16_t kind, MessageBody* body)
{
    if (peerConnection != nullptr && IsOnline())
        return peerConnection->TransmitUnreliable(kind, body);
    ReportSendRefused("TransmitUnreliable");
    return false;
}

bool ClientPeer::TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel)
{
    if (peerConnection != nullptr && IsOnline())
        return peerConnection->TransmitOnChannel(kind, body, channel);
    ReportSendRefused("TransmitOnChannel");
    return false;
}

bool ClientPeer::TransmitBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel)
{
    if (peerConnection != nullptr && IsOnline())
        return peerConnection->TransmitBytes(bytes, count, channel);
    ReportSendRefused("TransmitBytes");
    return false;
}

bool ClientPeer::TransmitWriter(PackedIntWriter* writer, int32_t channel)
{
    if (peerConnection != nullptr && IsOnline())
        return peerConnection->TransmitWriter(writer, channel);
    ReportSendRefused("TransmitWriter");
    return false;
}

// The delay goes to the current connection and is not remembered here. Without a connection it is
// dropped, and one made by a later dial needs the call again.
void ClientPeer::SetFlushDelay(float seconds)
{
    if (peerConnection != nullptr)
        return peerConnection->SetFlushDelay(seconds);
    if (LogFilter::ShowsWarnings())
        Debug::LogWarning(Tarnix::String::New(PeerTexts::kNoConnectionDelay));
}

void ClientPeer::ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    messages = bufferedMessages = bytes = bufferedLastSecond = 0;
    if (peerConnection != nullptr)
        peerConnection->ReadOutgoingTotals(messages, bufferedMessages, bytes, bufferedLastSecond);
}

void ClientPeer::ReadIncomingTotals(int32_t& messages, int32_t& bytes)
{
    messages = bytes = 0;
    if (peerConnection != nullptr)
        peerConnection->ReadIncomingTotals(messages, bytes);
}

// This is the connection's own table, not a copy, so changes made through it reach the
// connection's figures.
PeerConnection::KindStatistics* ClientPeer::GetKindStatistics()
{
    return peerConnection != nullptr ? peerConnection->kindStatistics : nullptr;
}

// A result of 0 can also mean that no host is open.
int32_t ClientPeer::GetRoundTripTime()
{
    if (transportHostId == -1)
        return 0;
    uint8_t error = 0;
    return TransportLayerSlot::Get()->GetCurrentRTT(transportHostId, transportConnectionId, error);
}

// Runs at each OpenHost, so repeated calls on one client are normal, hence the IfAbsent form.
void ClientPeer::InstallBuiltInHandlers(bool local)
{
    PeerWorldHooks::Get().installObjectHandlers(this, local);
    // The target is found by its text name and a parameter count of 1, so this string, the method
    // and its entry in RegisterClientPeer have to be renamed together.
    AddHandlerIfAbsent(NetMessageKind::ScriptChannels,
                       static_cast<NetMessageHandler*>(Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), this,
                                                                                StaticClass()->FindOwnMethod("OnScriptChannelsMessage", 1))));
    AddHandlerIfAbsent(NetMessageKind::PacketPart, PeerConnection::FragmentHandler());
}

// One static body is made at the first message and filled again for each later one. The hook must
// therefore not count on its contents beyond the next such message.
void ClientPeer::OnScriptChannelsMessage(ReceivedMessage* message)
{
    if (s_ScriptChannelsBody == nullptr)
        Tarnix::Collector::Store(&s_ScriptChannelsBody, WireObjects::NewOf<ScriptChannelsMessage>());
    message->ReadBodyInto(s_ScriptChannelsBody);
    PeerWorldHooks::Get().compareScriptChannels(s_ScriptChannelsBody, GetChannelCount());
}

void ClientPeer::RaiseConnectFailure(int32_t code)
{
    NetLog::Error(PeerTexts::kClientFailure + std::to_string(code));
    RaiseFailure(code);
}

void ClientPeer::RaiseDataFailure(int32_t code)
{
    NetLog::Error(PeerTexts::kClientFailure + std::to_string(code));
    RaiseFailure(code);
}

void ClientPeer::RaiseDisconnectFailure(int32_t code)
{
    NetLog::Error(PeerTexts::kClientFailure + std::to_string(code));
    RaiseFailure(code);
}

// Delivers a local fault in the form of a received message: the code is written into a byte array
// and a reader is placed over the same array, so a handler reads it like any other body. Without a
// LinkFault handler nothing is built.
void ClientPeer::RaiseFailure(int32_t code)
{
    NetMessageHandler* handler = handlerTable->Lookup(NetMessageKind::LinkFault);
    if (handler == nullptr)
        return;
    auto* bytes = NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(200));
    PackedIntWriter* writer = PackedIntWriter::New(bytes);
    FaultCodeMessage::New(code)->WriteTo(writer);
    ReceivedMessage* message = ReceivedMessage::New();
    message->kind = NetMessageKind::LinkFault;
    // This is null when a dial became Unreachable before a connection was made, so a handler has
    // to allow for that.
    Tarnix::Collector::Store(&message->connection, static_cast<Tarnix::Object*>(peerConnection));
    Tarnix::Collector::Store(&message->reader, PackedIntReader::New(bytes));
    message->channel = 0;
    handler->Invoke(message);
}

// Settles the dial state first, then polls events, then flushes outgoing data. The switch reads
// the state again after TakeLookupResult, so a finished lookup is dialed in the same tick, while
// polling for the new connection starts in the next.
void ClientPeer::Tick()
{
    if (transportHostId == -1)
        return;
    if (GetDialState() == DialState::LookingUp)
        TakeLookupResult();
    switch (GetDialState())
    {
    case DialState::Idle:
    case DialState::LookingUp:
    case DialState::Offline:
        return;
    case DialState::LookedUp:
        // Set before the connect, so the next tick polls instead of dialing again.
        SetDialState(DialState::Dialing);
        CompleteDial();
        return;
    case DialState::Unreachable:
        RaiseConnectFailure(kUnreachableFailure);
        // Leaving Unreachable after the report keeps the failure from being raised again at the
        // next tick.
        SetDialState(DialState::Offline);
        return;
    case DialState::Dialing:
    case DialState::Online:
        break;
    }
    if (peerConnection != nullptr)
    {
        const int32_t second = static_cast<int32_t>(std::trunc(NetClock::Now()));
        if (second != statSecond)
            statSecond = second;
    }
    ITransportLayer* layer = TransportLayerSlot::Get();
    // Ends at Nothing, at the poll cap or when a handler has removed the host. The cap keeps a
    // flood of packets from holding up the frame.
    for (int32_t polls = 0;;)
    {
        int32_t connectionId = 0, channel = 0, receivedSize = 0;
        uint8_t error = 0;
        const TransportEventType event = layer->ReceiveFromHost(transportHostId, connectionId, channel, receiveBuffer, kReceiveBufferSize, receivedSize, error);
        if (peerConnection != nullptr)
            peerConnection->transportError = error;
        if (event != TransportEventType::Nothing)
        {
            TRELM_NETLOG_VERBOSE(PeerTexts::kClientEvent + std::to_string(transportHostId) + PeerTexts::kEventCode + std::to_string(static_cast<int32_t>(event)) +
                                                 PeerTexts::kEventError + std::to_string(error));
            switch (event)
            {
            case TransportEventType::DataEvent:
                // A receive error ends the whole tick, so FlushAll is not reached either.
                if (error != 0)
                {
                    RaiseDataFailure(error);
                    return;
                }
                receiveReader->Rewind();
                if (peerConnection != nullptr)
                {
                    // The local pointer remembers which connection received the packet, since a
                    // handler may leave or redial during the call. The check before Leave then
                    // spares a link that has already replaced the failing one.
                    PeerConnection* connection = peerConnection;
                    // A malformed packet or a failing handler ends this client's link, not the
                    // frame's networking for every client.
                    try
                    {
                        connection->TransportReceive(receiveBuffer, receivedSize, channel);
                    }
                    catch (const Tarnix::ManagedException& failure)
                    {
                        if (LogFilter::ShowsErrors())
                            Debug::LogError(Tarnix::String::New((PeerTexts::kReceiveFailed + std::to_string(connection->transportConnectionId) +
                                                                 PeerTexts::kReceiveFailedTail + Tarnix::Utf8Of(failure.GetException()->GetMessage()))
                                                                    .c_str()));
                        if (peerConnection == connection)
                            Leave();
                    }
                }
                break;
            case TransportEventType::ConnectEvent:
                TRELM_NETLOG_DEBUG(PeerTexts::kClientConnected);
                if (error != 0)
                {
                    RaiseConnectFailure(error);
                    return;
                }
                // Online comes before LinkUp because the transmit methods refuse while the client
                // is not online, and a LinkUp handler may want to send.
                SetDialState(DialState::Online);
                if (peerConnection != nullptr)
                    peerConnection->RaiseKind(NetMessageKind::LinkUp);
                break;
            case TransportEventType::DisconnectEvent:
                TRELM_NETLOG_DEBUG(PeerTexts::kClientDisconnected);
                SetDialState(DialState::Offline);
                // A timeout raises LinkDown alone; other errors raise LinkFault first and then
                // LinkDown. The host stays open here until Leave, Stop or a new dial removes it.
                if (error != 0 && error != static_cast<uint8_t>(TransportError::Timeout))
                    RaiseDisconnectFailure(error);
                PeerWorldHooks::Get().connectionLost(peerConnection);
                if (peerConnection != nullptr)
                    peerConnection->RaiseKind(NetMessageKind::LinkDown);
                break;
            default:
                NetLog::Error(PeerTexts::kUnknownEvent + std::to_string(static_cast<int32_t>(event)));
                break;
            }
        }
        if (++polls >= kMaxPollsPerTick)
        {
            TRELM_NETLOG_DEBUG(PeerTexts::kPollCap + std::to_string(kMaxPollsPerTick));
            break;
        }
        // The id is tested again because a handler may have called Leave or Stop, and there is
        // then no host to poll.
        if (event == TransportEventType::Nothing || transportHostId == -1)
            break;
    }
    if (peerConnection != nullptr && IsOnline())
        peerConnection->FlushAll();
}

// Creates the list on first use, so callers need no null check.
Tarnix::List<ClientPeer*>* ClientPeer::Instances()
{
    if (s_Instances == nullptr)
        Tarnix::Collector::Store(&s_Instances, NetLog::Made(Tarnix::List<ClientPeer*>::New()));
    return s_Instances;
}

void ClientPeer::Enlist(ClientPeer* client)
{
    Instances()->Add(client);
}

void ClientPeer::Delist(ClientPeer* client)
{
    Instances()->Remove(client);
}

// The count is read again at each step because a tick can shorten the list. A null entry is
// removed without moving i, since the next client slides into its place.
void ClientPeer::TickAll()
{
    // By position: a tick may stop (delist) its own client or others.
    for (int32_t i = 0; i < Instances()->Count();)
    {
        ClientPeer* client = (*Instances())[i];
        if (client == nullptr)
        {
            Instances()->RemoveAt(i);
            continue;
        }
        client->Tick();
        ++i;
    }
}

// Stop delists its client, so taking the first entry each time empties the list. A null entry has
// nothing to stop and is removed by hand, or the loop would not end.
void ClientPeer::StopAll()
{
    while (Instances()->Count() > 0)
    {
        ClientPeer* first = (*Instances())[0];
        if (first == nullptr)
        {
            Instances()->RemoveAt(0);
            continue;
        }
        first->Stop();
    }
    Tarnix::Collector::Store(&s_Instances, NetLog::Made(Tarnix::List<ClientPeer*>::New()));
    // Has no effect if the last Stop has already cleared the flag; it matters when the list was
    // empty but the flag still set.
    SetRunning(false);
    PeerWorldHooks::Get().resetClientWorld();
}

// Acts on changes alone, so a second client dialing while the first is running does not call Init
// again.
void ClientPeer::SetRunning(bool state)
{
    if (!s_Running && state)
    {
        TransportLayerSlot::Get()->Init();
        TransportLayerSlot::NoteStarted();
    }
    else if (s_Running && !state)
        TransportLayerSlot::NoteStopped();
    s_Running = state;
}

// Sums the tallies of the listed clients by message kind. If one client has 3 messages and 40
// bytes of a kind and another has 2 and 10, the entry shows 5 and 50. Clients without a connection
// are skipped.
PeerConnection::KindStatistics* ClientPeer::CollectKindStatistics()
{
    auto* totals = NetLog::Made(PeerConnection::KindStatistics::New());
    for (int32_t i = 0; i < Instances()->Count(); ++i)
    {
        ClientPeer* client = (*Instances())[i];
        if (client == nullptr || client->peerConnection == nullptr)
            continue;
        for (auto& entry : *client->peerConnection->kindStatistics)
        {
            PeerConnection::KindTally* tally = nullptr;
            if (totals->TryGetValue(entry.m_Key, tally))
            {
                tally->messages += entry.m_Value->messages;
                tally->bytes += entry.m_Value->bytes;
                continue;
            }
            // A kind seen for the first time needs its own tally: storing the client's object
            // would make later additions change that client's figures.
            auto* copy = WireObjects::NewOf<PeerConnection::KindTally>();
            copy->Ctor(entry.m_Value);
            totals->Add(entry.m_Key, copy);
        }
    }
    return totals;
}

// Registers the class with its fields and methods under text names. InstallBuiltInHandlers looks
// up OnScriptChannelsMessage by such a name. The second Ctor goes through Member with its
// signature, because the bare name is ambiguous between the two overloads.
void RegisterClientPeer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<DialState>(image, ns, "DialState");
    typedef ClientPeer C;
    ClassBuilder<C>(image, ns, "ClientPeer")
        .ClassAttribute(WireObjects::Deprecated{})
        .ClassField(&C::connectionType)
        .Field("topology", &C::topology, FieldAttributes::Private)
        .Field("localPort", &C::localPort, FieldAttributes::Private)
        .Field("useSimulator", &C::useSimulator, FieldAttributes::Private)
        .Field("simulatedLatency", &C::simulatedLatency, FieldAttributes::Private)
        .Field("simulatedLoss", &C::simulatedLoss, FieldAttributes::Private)
        .Field("serverAddress", &C::serverAddress, FieldAttributes::Private)
        .Field("serverPort", &C::serverPort, FieldAttributes::Private)
        .Field("transportHostId", &C::transportHostId, FieldAttributes::Private)
        .Field("transportConnectionId", &C::transportConnectionId, FieldAttributes::Private)
        .Field("statSecond", &C::statSecond, FieldAttributes::Private)
        .Field("targetEndPoint", &C::targetEndPoint, FieldAttributes::Private)
        .Field("handlerTable", &C::handlerTable, FieldAttributes::Private)
        .Field("peerConnection", &C::peerConnection, FieldAttributes::Private)
        .Field("receiveBuffer", &C::receiveBuffer, FieldAttributes::Private)
        .Field("receiveReader", &C::receiveReader, FieldAttributes::Private)
        .Field("dialState", &C::dialState, FieldAttributes::Private)
        .Field("lookupName", &C::lookupName, FieldAttributes::Private)
        .StaticField("instances", &C::s_Instances, kPrivateStatic)
        .StaticField("running", &C::s_Running, kPrivateStatic)
        .StaticField("scriptChannelsBody", &C::s_ScriptChannelsBody, kPrivateStatic)
        .Constructor<&C::Ctor>()
        .Method(".ctor", Member<C, void(PeerConnection*)>(&C::Ctor), kConstructor)
        .Method("Leave", &C::Leave, kOverride)
        .Method("Tick", &C::Tick, kOverride)
        .Method("Dial", &C::Dial)
        .Method("DialEndPoint", &C::DialEndPoint)
        .Method("DialSimulated", &C::DialSimulated)
        .Method("Redial", &C::Redial)
        .Method("LooksLikeIpv6", &C::LooksLikeIpv6)
        .Method("Stop", &C::Stop)
        .Method("Transmit", &C::Transmit)
        .Method("TransmitUnreliable", &C::TransmitUnreliable)
        .Method("TransmitOnChannel", &C::TransmitOnChannel)
        .Method("TransmitBytes", &C::TransmitBytes)
        .Method("TransmitWriter", &C::TransmitWriter)
        .Method("SetFlushDelay", &C::SetFlushDelay)
        .Method("GetRoundTripTime", &C::GetRoundTripTime)
        .Method("AddHandler", &C::AddHandler)
        .Method("AddHandlerIfAbsent", &C::AddHandlerIfAbsent)
        .Method("RemoveHandler", &C::RemoveHandler)
        .Method("OnScriptChannelsMessage", &C::OnScriptChannelsMessage)
        .Method("RaiseFailure", &C::RaiseFailure)
        .Method("get_localPort", &C::GetLocalPort, kAccessor)
        .Method("set_localPort", &C::SetLocalPort, kAccessor)
        .Method("get_isOnline", &C::IsOnline, kAccessor)
        .Method("TickAll", &C::TickAll)
        .Method("StopAll", &C::StopAll);
}
} // namespace Networking
} // namespace TrelmEngine
