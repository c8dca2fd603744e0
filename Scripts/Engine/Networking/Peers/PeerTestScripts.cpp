/*
 * Supplies message handlers and a server that write what happens to them as text lines, which
 * tests then compare as whole lists. ProbeHandler turns a probe method's name into a handler
 * delegate, which works only for methods registered in RegisterPeerTestScripts. The probe's
 * handlers and the recording server append to one static list, so the order of events across both
 * can be checked; Take hands the list over and empties it. PeersTest clears that list, resets the
 * fake transport and installs a clock that stands still until a test moves it, and its teardown
 * undoes the installs.
 */
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"

namespace NetworkingTest
{
using namespace TrelmEngine::Networking;

// Sets no fields, so a test has to assign client before a message reaches LeaveClient or
// StopClient, which use it unchecked.
PeerProbe* PeerProbe::New()
{
    return static_cast<PeerProbe*>(StaticClass()->NewObject());
}

std::vector<std::string>& PeerProbe::Records()
{
    static std::vector<std::string> s_Records;
    return s_Records;
}

// Swaps the contents out, so each call returns only what was recorded since the one before.
std::vector<std::string> PeerProbe::Take()
{
    std::vector<std::string> taken;
    taken.swap(Records());
    return taken;
}

// Reads the payload to its end, so nothing is left for a handler that would read the same message
// afterwards. A message without a reader is recorded with an empty payload, and one without a
// connection shows id -9.
void PeerProbe::Record(ReceivedMessage* message)
{
    std::vector<uint8_t> payload;
    if (message->reader != nullptr)
        while (message->reader->GetRemaining() > 0)
            payload.push_back(message->reader->ReadByte());
    auto* connection = static_cast<PeerConnection*>(message->connection);
    Records().push_back("kind " + std::to_string(message->kind) + " connection " + std::to_string(connection != nullptr ? connection->transportConnectionId : -9) +
                        " channel " + std::to_string(message->channel) + " payload " + Hex(payload));
}

void PeerProbe::Throw(ReceivedMessage* message)
{
    Record(message);
    // Raised after recording, so a test can tell a handler that failed from one that never ran.
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the handler failed");
}

void PeerProbe::CloseConnection(ReceivedMessage* message)
{
    Record(message);
    static_cast<PeerConnection*>(message->connection)->Close();
}

void PeerProbe::LeaveClient(ReceivedMessage* message)
{
    Record(message);
    client->Leave();
}

void PeerProbe::StopClient(ReceivedMessage* message)
{
    Record(message);
    client->Stop();
}

void PeerProbe::DisposeConnection(ReceivedMessage* message)
{
    Record(message);
    auto* connection = static_cast<PeerConnection*>(message->connection);
    connection->Close();
    connection->Dispose();
}

// Reads just the two-byte code and leaves the rest; unlike Record it needs a reader to be present.
void PeerProbe::RecordFault(ReceivedMessage* message)
{
    Records().push_back("fault " + std::to_string(message->reader->ReadUInt16()) + " kind " + std::to_string(message->kind));
}

// Kept apart from Records, so Take leaves the tallies alone.
std::vector<PeerProbe::TallyEntry>& PeerProbe::Tallies()
{
    static std::vector<TallyEntry> s_Tallies;
    return s_Tallies;
}

void PeerProbe::Tally(ReceivedMessage* message)
{
    PackedIntReader* reader = message->reader;
    // Must be taken before the number is read, since reading lowers what remains; the length
    // counts the number's own 4 bytes too.
    const int32_t length = static_cast<int32_t>(reader->GetRemaining());
    const int32_t number = reader->ReadInt32();
    bool intact = true;
    // Starts at 4, just past the number. For number 300 the byte at index 4 must be 304 mod 256 =
    // 48. After the first mismatch the && skips the read, so the remaining bytes stay unread.
    for (int32_t i = 4; i < length; ++i)
        intact = intact && reader->ReadByte() == static_cast<uint8_t>(number + i);
    Tallies().push_back(TallyEntry{message->channel, number, length, intact});
}

void PeerProbe::Done(ReceivedMessage*)
{
    s_Done = true;
}

// The 1 is the parameter count: the lookup wants a method of this name that takes just the
// message.
NetMessageHandler* ProbeHandler(PeerProbe* probe, const char* method)
{
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), probe, PeerProbe::StaticClass()->FindOwnMethod(method, 1)));
}

RecordingServer* RecordingServer::New()
{
    auto* server = static_cast<RecordingServer*>(StaticClass()->NewObject());
    // NewObject alone does not run the constructor, and the server base class needs its set-up, so
    // it is called here.
    server->Ctor();
    return server;
}

// The three failure overrides record and stop there; the base class's own handling does not run.
void RecordingServer::ConnectFailed(int32_t connectionId, int32_t error)
{
    PeerProbe::Records().push_back("ConnectFailed " + std::to_string(connectionId) + " " + std::to_string(error));
}

void RecordingServer::DataFailed(PeerConnection* connection, int32_t error)
{
    PeerProbe::Records().push_back("DataFailed " + std::to_string(connection->transportConnectionId) + " " + std::to_string(error));
}

void RecordingServer::DisconnectFailed(PeerConnection* connection, int32_t error)
{
    PeerProbe::Records().push_back("DisconnectFailed " + std::to_string(connection->transportConnectionId) + " " + std::to_string(error));
}

// Records first and then lets the base class do its work, so this line comes before anything
// recorded while the base runs. ConnectionClosed does the same.
void RecordingServer::ConnectionOpened(PeerConnection* connection)
{
    PeerProbe::Records().push_back("ConnectionOpened " + std::to_string(connection->transportConnectionId));
    ConnectionServer::ConnectionOpened(connection);
}

void RecordingServer::ConnectionClosed(PeerConnection* connection)
{
    PeerProbe::Records().push_back("ConnectionClosed " + std::to_string(connection->transportConnectionId));
    ConnectionServer::ConnectionClosed(connection);
}

void PeersTest::SetUp()
{
    Fake().Reset();
    PeerProbe::Records().clear();
    s_Now = 100.0f;
    NetClock::Use(&Now);
    // Comes after the fake is reset. The replacement is refused while a client or server still
    // runs, so a leftover from an earlier test shows up here.
    ASSERT_TRUE(TransportLayerSlot::Replace(FakeTransportLayer::New())) << "a client or server of an earlier test still runs";
}

// Clients are stopped first, so anything still started at the check is a server that the test left
// listening. Only then are the transport and the clock handed back.
void PeersTest::TearDown()
{
    ClientPeer::StopAll();
    EXPECT_FALSE(TransportLayerSlot::AnythingStarted()) << "a server still listens";
    TransportLayerSlot::Replace(nullptr);
    NetClock::Use(nullptr);
}

float PeersTest::Now()
{
    return s_Now;
}

HostTopology* PeersTest::Topology(std::initializer_list<int32_t> channels, int32_t packetSize, int32_t fragmentSize)
{
    ConnectionConfig* config = ConnectionConfig::New();
    // A channel's id is its position in the list, so the order given by the test matters.
    for (int32_t qos : channels)
        config->AddChannel(static_cast<QosType>(qos));
    config->m_PacketSize = static_cast<uint16_t>(packetSize);
    config->m_FragmentSize = static_cast<uint16_t>(fragmentSize);
    return HostTopology::New(config, 8);
}

std::vector<uint8_t> Frame(int16_t kind, const std::vector<uint8_t>& payload)
{
    // Both header fields go low byte first, and the length leaves out the 4 header bytes: a
    // 300-byte payload of kind 40 starts 2C 01 28 00. The length field holds at most 65535.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(kind),
                                  static_cast<uint8_t>(static_cast<uint16_t>(kind) >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

void RegisterPeerTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    // ProbeHandler finds methods by these names, so a new probe method needs a line here before it
    // can serve as a handler.
    ClassBuilder<PeerProbe>(game, "", "PeerProbe")
        .Field("client", &PeerProbe::client)
        .Method("Record", &PeerProbe::Record)
        .Method("Throw", &PeerProbe::Throw)
        .Method("CloseConnection", &PeerProbe::CloseConnection)
        .Method("LeaveClient", &PeerProbe::LeaveClient)
        .Method("StopClient", &PeerProbe::StopClient)
        .Method("DisposeConnection", &PeerProbe::DisposeConnection)
        .Method("RecordFault", &PeerProbe::RecordFault)
        .Method("Tally", &PeerProbe::Tally)
        .Method("Done", &PeerProbe::Done);
    // Lists no methods, because its overrides are reached as C++ virtual calls and not by name.
    ClassBuilder<RecordingServer>(game, "", "RecordingServer");
    RegisterFakeTransportTestSupport(game);
}
} // namespace NetworkingTest
