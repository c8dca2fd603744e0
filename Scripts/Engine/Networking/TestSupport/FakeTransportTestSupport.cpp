#include "Scripts/Engine/Networking/TestSupport/FakeTransportTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"

#include <algorithm>
#include <cstring>

namespace NetworkingTest
{
using namespace TrelmEngine::Networking;
typedef Tarnix::String String;

namespace
{
std::string FakeText(String* text)
{
    return text != nullptr ? Tarnix::Utf8Of(text) : std::string("null");
}

std::string FakeCall(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

std::string FakeNumber(int64_t value)
{
    return std::to_string(value);
}

int32_t NewFakeHost()
{
    FakeTransport& fake = Fake();
    if (fake.refuseHosts)
        return -1;
    const int32_t id = fake.nextHost++;
    fake.liveHosts.push_back(id);
    return id;
}
} // namespace

FakeTransport& Fake()
{
    static FakeTransport s_Fake;
    return s_Fake;
}

void FakeTransport::PushData(int32_t hostId, int32_t connectionId, int32_t channel, std::vector<uint8_t> bytes, uint8_t error)
{
    Push(hostId, FakeEvent{TransportEventType::DataEvent, connectionId, channel, std::move(bytes), error});
}

std::vector<std::string> FakeTransport::Calls(const std::string& prefix) const
{
    std::vector<std::string> matching;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            matching.push_back(call);
    return matching;
}

FakeTransportLayer* FakeTransportLayer::New()
{
    return static_cast<FakeTransportLayer*>(StaticClass()->NewObject());
}

void FakeTransportLayer::Init()
{
    Fake().calls.push_back("Init");
}

void FakeTransportLayer::InitWithConfig(GlobalConfig*)
{
    Fake().calls.push_back("InitWithConfig");
}

void FakeTransportLayer::Shutdown()
{
    Fake().calls.push_back("Shutdown");
}

int32_t FakeTransportLayer::AddHost(HostTopology* topology, int32_t port, String* ip)
{
    const int32_t id = NewFakeHost();
    Fake().calls.push_back(FakeCall({"AddHost", FakeNumber(topology != nullptr ? topology->m_MaxDefConnections : -1), FakeNumber(port), FakeText(ip), "->", FakeNumber(id)}));
    return id;
}

int32_t FakeTransportLayer::AddWebSocketHost(HostTopology*, int32_t port, String* ip)
{
    const int32_t id = NewFakeHost();
    Fake().calls.push_back(FakeCall({"AddWebSocketHost", FakeNumber(port), FakeText(ip), "->", FakeNumber(id)}));
    return id;
}

int32_t FakeTransportLayer::ConnectWithSimulator(int32_t hostId, String* address, int32_t port, int32_t, uint8_t& error, ConnectionSimulatorConfig* conf)
{
    error = Fake().connectError;
    Fake().calls.push_back(FakeCall({"ConnectWithSimulator", FakeNumber(hostId), FakeText(address), FakeNumber(port), FakeNumber(conf->m_OutMinDelay), FakeNumber(conf->m_OutAvgDelay),
                                 FakeNumber(conf->m_InMinDelay), FakeNumber(conf->m_InAvgDelay)}));
    return Fake().nextConnection++;
}

int32_t FakeTransportLayer::Connect(int32_t hostId, String* address, int32_t port, int32_t, uint8_t& error)
{
    error = Fake().connectError;
    Fake().calls.push_back(FakeCall({"Connect", FakeNumber(hostId), FakeText(address), FakeNumber(port)}));
    return Fake().nextConnection++;
}

void FakeTransportLayer::ConnectAsNetworkHost(int32_t hostId, String* address, int32_t port, NetworkId, SourceId, NodeId, uint8_t& error)
{
    error = 0;
    Fake().calls.push_back(FakeCall({"ConnectAsNetworkHost", FakeNumber(hostId), FakeText(address), FakeNumber(port)}));
}

int32_t FakeTransportLayer::ConnectToNetworkPeer(int32_t hostId, String* address, int32_t port, int32_t, int32_t, NetworkId network, SourceId, NodeId node,
                                                 uint8_t& error)
{
    error = Fake().connectError;
    Fake().calls.push_back(FakeCall({"ConnectToNetworkPeer", FakeNumber(hostId), FakeText(address), FakeNumber(port), FakeNumber(static_cast<int64_t>(network)), FakeNumber(static_cast<int64_t>(node))}));
    return Fake().nextConnection++;
}

int32_t FakeTransportLayer::ConnectEndPoint(int32_t hostId, TransportEndPoint*, int32_t, uint8_t& error)
{
    error = Fake().connectError;
    Fake().calls.push_back(FakeCall({"ConnectEndPoint", FakeNumber(hostId)}));
    return error == 0 ? Fake().nextConnection++ : 0;
}

bool FakeTransportLayer::EndPointUsesPlatformProtocols(TransportEndPoint*)
{
    Fake().calls.push_back("EndPointUsesPlatformProtocols");
    return false;
}

int32_t FakeTransportLayer::AddHostWithSimulator(HostTopology*, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    const int32_t id = NewFakeHost();
    Fake().calls.push_back(FakeCall({"AddHostWithSimulator", FakeNumber(minTimeout), FakeNumber(maxTimeout), FakeNumber(port), "->", FakeNumber(id)}));
    return id;
}

bool FakeTransportLayer::RemoveHost(int32_t hostId)
{
    FakeTransport& fake = Fake();
    fake.calls.push_back(FakeCall({"RemoveHost", FakeNumber(hostId)}));
    const auto live = std::find(fake.liveHosts.begin(), fake.liveHosts.end(), hostId);
    if (live == fake.liveHosts.end())
        return false;
    fake.liveHosts.erase(live);
    return true;
}

bool FakeTransportLayer::Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error)
{
    FakeTransport& fake = Fake();
    fake.calls.push_back(FakeCall({"Send", FakeNumber(hostId), FakeNumber(connectionId), FakeNumber(channelId), FakeNumber(size)}));
    if (!fake.sendAnswers.empty())
    {
        const std::pair<bool, uint8_t> answer = fake.sendAnswers.front();
        fake.sendAnswers.pop_front();
        error = answer.second;
        if (!answer.first)
            return false;
    }
    else
        error = 0;
    std::vector<uint8_t> bytes(buffer->Data(), buffer->Data() + size);
    fake.sent.push_back(FakeSend{hostId, connectionId, channelId, bytes});
    const auto link = fake.links.find({hostId, connectionId});
    if (link != fake.links.end())
        fake.PushData(link->second.first, link->second.second, channelId, bytes);
    return true;
}

TransportEventType FakeTransportLayer::Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                               int32_t& receivedSize, uint8_t& error)
{
    hostId = 0;
    return ReceiveFromHost(0, connectionId, channelId, buffer, bufferSize, receivedSize, error);
}

TransportEventType FakeTransportLayer::ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                                       int32_t& receivedSize, uint8_t& error)
{
    std::deque<FakeEvent>& queue = Fake().events[hostId];
    if (queue.empty())
    {
        error = 0;
        return TransportEventType::Nothing;
    }
    const FakeEvent event = queue.front();
    queue.pop_front();
    connectionId = event.connectionId;
    channelId = event.channel;
    error = event.error;
    receivedSize = static_cast<int32_t>(std::min<size_t>(event.bytes.size(), static_cast<size_t>(bufferSize)));
    if (receivedSize > 0)
        std::memcpy(buffer->Data(), event.bytes.data(), static_cast<size_t>(receivedSize));
    return event.type;
}

TransportEventType FakeTransportLayer::ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error)
{
    error = 0;
    Fake().calls.push_back(FakeCall({"ReceiveRelayEventFromHost", FakeNumber(hostId)}));
    return TransportEventType::Nothing;
}

int32_t FakeTransportLayer::GetCurrentRTT(int32_t, int32_t, uint8_t& error)
{
    error = 0;
    return 0;
}

void FakeTransportLayer::GetConnectionInfo(int32_t hostId, int32_t connectionId, String*& address, int32_t& port, NetworkId& network, NodeId& dstNode,
                                           uint8_t& error)
{
    Fake().calls.push_back(FakeCall({"GetConnectionInfo", FakeNumber(hostId), FakeNumber(connectionId)}));
    address = String::New(Fake().peerAddress.c_str());
    port = 4000;
    network = NetworkId(0);
    dstNode = NodeId(0);
    error = 0;
}

bool FakeTransportLayer::Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error)
{
    error = 0;
    Fake().calls.push_back(FakeCall({"Disconnect", FakeNumber(hostId), FakeNumber(connectionId)}));
    return true;
}

void FakeTransportLayer::SetBroadcastCredentials(int32_t, int32_t, int32_t, int32_t, uint8_t& error)
{
    error = 0;
    Fake().calls.push_back("SetBroadcastCredentials");
}

bool FakeTransportLayer::StartBroadcastDiscovery(int32_t, int32_t, int32_t, int32_t, int32_t, Bytes*, int32_t, int32_t, uint8_t& error)
{
    error = 0;
    Fake().calls.push_back("StartBroadcastDiscovery");
    return false;
}

void FakeTransportLayer::GetBroadcastConnectionInfo(int32_t, String*& address, int32_t& port, uint8_t& error)
{
    address = nullptr;
    port = 0;
    error = 0;
}

void FakeTransportLayer::GetBroadcastConnectionMessage(int32_t, Bytes*, int32_t, int32_t& receivedSize, uint8_t& error)
{
    receivedSize = 0;
    error = 0;
}

void FakeTransportLayer::StopBroadcastDiscovery()
{
    Fake().calls.push_back("StopBroadcastDiscovery");
}

void FakeTransportLayer::SetPacketStat(int32_t, int32_t, int32_t, int32_t) {}

void RegisterFakeTransportTestSupport(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<FakeTransportLayer>(game, "", "FakeTransportLayer");
}
} // namespace NetworkingTest
