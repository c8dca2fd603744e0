#pragma once
// The connection tests' script classes in "Game.dll": a handler target that records each message
// (its connection id, kind, channel and payload bytes) and can throw, close its connection or
// make its client leave; a connection server that records its virtual calls; and the fixture
// that puts the fake transport layer and a settable clock in for a test.
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"
#include "Scripts/Engine/Networking/TestSupport/FakeTransportTestSupport.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrelmEngine::Networking
{
class ClientPeer;
class HostTopology;
class PeerConnection;
}

namespace NetworkingTest
{
class PeerProbe : public Tarnix::Object
{
    TARNIX_CLASS(PeerProbe, Tarnix::Object)
public:
    static PeerProbe* New();
    // "kind <k> connection <id> channel <c> payload <hex>" (the payload as the reader has it).
    void Record(TrelmEngine::Networking::ReceivedMessage* message);
    void Throw(TrelmEngine::Networking::ReceivedMessage* message);
    void CloseConnection(TrelmEngine::Networking::ReceivedMessage* message);
    void LeaveClient(TrelmEngine::Networking::ReceivedMessage* message);
    void StopClient(TrelmEngine::Networking::ReceivedMessage* message);
    // Closes and disposes the message's connection.
    void DisposeConnection(TrelmEngine::Networking::ReceivedMessage* message);
    // Records the fault code of a kind-34 message.
    void RecordFault(TrelmEngine::Networking::ReceivedMessage* message);
    // A numbered message: its channel, its number (the payload's first four bytes) and its
    // payload length into Tallies().
    void Tally(TrelmEngine::Networking::ReceivedMessage* message);
    void Done(TrelmEngine::Networking::ReceivedMessage* message);

    struct TallyEntry
    {
        int32_t channel;
        int32_t number;
        int32_t length;
        bool intact; // every payload byte after the number is (number + index) mod 256
    };
    static std::vector<TallyEntry>& Tallies();
    static inline bool s_Done = false;

    TrelmEngine::Networking::ClientPeer* client;
    static std::vector<std::string>& Records();
    static std::vector<std::string> Take();
};

// A handler of the probe's method ("Record", "Throw", ...).
TrelmEngine::Networking::NetMessageHandler* ProbeHandler(PeerProbe* probe, const char* method);

class RecordingServer : public TrelmEngine::Networking::ConnectionServer
{
    TARNIX_CLASS(RecordingServer, TrelmEngine::Networking::ConnectionServer)
public:
    static RecordingServer* New();
    void ConnectFailed(int32_t connectionId, int32_t error) override;
    void DataFailed(TrelmEngine::Networking::PeerConnection* connection, int32_t error) override;
    void DisconnectFailed(TrelmEngine::Networking::PeerConnection* connection, int32_t error) override;
    void ConnectionOpened(TrelmEngine::Networking::PeerConnection* connection) override;
    void ConnectionClosed(TrelmEngine::Networking::PeerConnection* connection) override;
};

// The fake transport layer and a clock the test sets; put back afterwards. Every client and
// server a test starts must be stopped by its end.
class PeersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    static float Now();
    static inline float s_Now = 100.0f;
    // A topology of the channels' quality kinds, the packet size and the fragment size.
    static TrelmEngine::Networking::HostTopology* Topology(std::initializer_list<int32_t> channels, int32_t packetSize = 1500, int32_t fragmentSize = 500);
};

// A framed message: u16 length, i16 kind, payload.
std::vector<uint8_t> Frame(int16_t kind, const std::vector<uint8_t>& payload);

void RegisterPeerTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
