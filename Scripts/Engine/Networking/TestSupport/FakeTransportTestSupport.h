/*
 * Splits a scripted network into plain data and a thin script-visible class. A test fills
 * FakeTransport ahead of time with events per host, refusals, send answers and links, runs the
 * networking code against a FakeTransportLayer, then reads back the recorded calls and sends. The
 * data outlives any one layer object, so a test that needs a clean start calls Reset first;
 * calling it later wipes the script along with the record.
 */
#pragma once
// A fake ITransportLayer for the connection tests: in-memory hosts and connections, events a
// test scripts (or packets another in-memory host sent over a link), scripted refusals, and a
// record of every call. Its state is C++ and process-wide (Fake()); the script object only
// forwards to it. Main thread.
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NetworkingTest
{
// The scalars have no default initialisers: brace initialisation with fewer values zeroes the
// rest, but a plain local declaration leaves them indeterminate.
struct FakeEvent
{
    TrelmEngine::Networking::TransportEventType type;
    int32_t connectionId;
    int32_t channel;
    std::vector<uint8_t> bytes;
    uint8_t error;
};

// Holds its bytes in a vector of its own, so a test can still inspect a packet after the sender
// has reused the buffer it passed to Send.
struct FakeSend
{
    int32_t hostId, connectionId, channel;
    std::vector<uint8_t> bytes;
};

struct FakeTransport
{
    // Every call: "<Operation> <arguments>".
    std::vector<std::string> calls;
    std::vector<FakeSend> sent;
    std::map<int32_t, std::deque<FakeEvent>> events; // by host
    std::vector<int32_t> liveHosts;
    int32_t nextHost = 0;
    // Starts at 1 while host ids start at 0, so counting up from here leaves 0 unused among
    // connection ids.
    int32_t nextConnection = 1;
    bool refuseHosts = false;
    uint8_t connectError = 0;
    // Answers for the next sends, first first: (accepted, error); then sends succeed.
    std::deque<std::pair<bool, uint8_t>> sendAnswers;
    // (host, connection) -> (host, connection): what one sends arrives at the other as data.
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> links;
    // Lies in a block reserved for documentation, so it cannot name a real machine.
    std::string peerAddress = "192.0.2.7";

    // Assigns a fresh object, so each member returns to its initialiser, including any added
    // later, and both id counters start over.
    void Reset() { *this = FakeTransport(); }
    // The host need not exist yet: indexing the map creates an empty queue for an unknown id, so
    // events can be scripted before the host is added.
    void Push(int32_t hostId, FakeEvent event) { events[hostId].push_back(std::move(event)); }
    void PushData(int32_t hostId, int32_t connectionId, int32_t channel, std::vector<uint8_t> bytes, uint8_t error = 0);
    // The calls since the last take whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;
};

// Keep the result as a reference. A copy made with plain auto would take later changes without the
// layer seeing them.
FakeTransport& Fake();

// Has no data fields, so two instances work on the same hosts, queues and records.
class FakeTransportLayer : public TrelmEngine::Networking::ITransportLayer
{
    TARNIX_CLASS(FakeTransportLayer, TrelmEngine::Networking::ITransportLayer)
public:
    static FakeTransportLayer* New();

    void Init() override;
    void InitWithConfig(TrelmEngine::Networking::GlobalConfig* config) override;
    // Constant, so it does not follow Init or Shutdown: code that checks it goes ahead even when
    // neither was called.
    bool IsStarted() override { return true; }
    void Shutdown() override;
    int32_t AddHost(TrelmEngine::Networking::HostTopology* topology, int32_t port, String* ip) override;
    int32_t AddWebSocketHost(TrelmEngine::Networking::HostTopology* topology, int32_t port, String* ip) override;
    int32_t ConnectWithSimulator(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error,
                                 TrelmEngine::Networking::ConnectionSimulatorConfig* conf) override;
    int32_t Connect(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, uint8_t& error) override;
    void ConnectAsNetworkHost(int32_t hostId, String* address, int32_t port, TrelmEngine::Networking::NetworkId network,
                              TrelmEngine::Networking::SourceId source, TrelmEngine::Networking::NodeId node, uint8_t& error) override;
    int32_t ConnectToNetworkPeer(int32_t hostId, String* address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                 TrelmEngine::Networking::NetworkId network, TrelmEngine::Networking::SourceId source, TrelmEngine::Networking::NodeId node,
                                 uint8_t& error) override;
    int32_t ConnectEndPoint(int32_t hostId, TrelmEngine::Networking::TransportEndPoint* endPoint, int32_t exceptionConnectionId, uint8_t& error) override;
    bool EndPointUsesPlatformProtocols(TrelmEngine::Networking::TransportEndPoint* endPoint) override;
    int32_t AddHostWithSimulator(TrelmEngine::Networking::HostTopology* topology, int32_t minTimeout, int32_t maxTimeout, int32_t port) override;
    bool RemoveHost(int32_t hostId) override;
    // Acceptance and error are separate results, matching the pairs in sendAnswers. For example
    // (false, 4) makes a reliable channel keep its packet for a retry, while (false, 6) makes it
    // log and drop the bytes.
    bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Bytes* buffer, int32_t size, uint8_t& error) override;
    // Here the host id is a result, whereas ReceiveFromHost takes it as input and serves that one
    // host.
    TrelmEngine::Networking::TransportEventType Receive(int32_t& hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                                        int32_t& receivedSize, uint8_t& error) override;
    TrelmEngine::Networking::TransportEventType ReceiveFromHost(int32_t hostId, int32_t& connectionId, int32_t& channelId, Bytes* buffer, int32_t bufferSize,
                                                                int32_t& receivedSize, uint8_t& error) override;
    TrelmEngine::Networking::TransportEventType ReceiveRelayEventFromHost(int32_t hostId, uint8_t& error) override;
    int32_t GetCurrentRTT(int32_t hostId, int32_t connectionId, uint8_t& error) override;
    void GetConnectionInfo(int32_t hostId, int32_t connectionId, String*& address, int32_t& port, TrelmEngine::Networking::NetworkId& network,
                           TrelmEngine::Networking::NodeId& dstNode, uint8_t& error) override;
    bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t& error) override;
    void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t& error) override;
    bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Bytes* buffer, int32_t size,
                                 int32_t timeout, uint8_t& error) override;
    void GetBroadcastConnectionInfo(int32_t hostId, String*& address, int32_t& port, uint8_t& error) override;
    void GetBroadcastConnectionMessage(int32_t hostId, Bytes* buffer, int32_t bufferSize, int32_t& receivedSize, uint8_t& error) override;
    void StopBroadcastDiscovery() override;
    void SetPacketStat(int32_t direction, int32_t packetStatId, int32_t numMsgs, int32_t numBytes) override;
};

void RegisterFakeTransportTestSupport(Tarnix::Image* game);
} // namespace NetworkingTest
