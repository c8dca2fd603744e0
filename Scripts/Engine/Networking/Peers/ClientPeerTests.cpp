// Client peers over the fake transport layer: the default topology, dialing by literal, by
// lookup, simulated, by end point and through a relay, the poll cap, leaving from a handler,
// redials, the class-wide list and running flag, and a failing packet on one client while
// another is ticked in the same frame.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/AddressLookup.h"
#include "Scripts/Engine/Networking/Peers/NetworkTicker.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <thread>

namespace ClientPeerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::Frame;
using NetworkingTest::PeerProbe;
using NetworkingTest::ProbeHandler;
using ScriptKitTest::Raised;

// Gives the tests clients whose handlers report to a recording probe. `probe` belongs to the
// client made last, so a test with two clients must save the first probe before it makes the
// second. PeerProbe::Take is static: it hands back what the probes of all clients recorded, in
// order, and empties the record.
class ClientPeers : public NetworkingTest::PeersTest
{
protected:
    // Kinds 32, 33 and 34 are the ones the client raises itself, for a connect, a disconnect and a
    // failure; 40 is the tests' own data kind. A test that needs another reaction adds its handler
    // afterwards, and for a kind listed here that replaces the recording one.
    ClientPeer* Client()
    {
        ClientPeer* client = ClientPeer::New();
        probe = PeerProbe::New();
        probe->client = client;
        client->AddHandler(32, ProbeHandler(probe, "Record"));
        client->AddHandler(33, ProbeHandler(probe, "Record"));
        client->AddHandler(34, ProbeHandler(probe, "RecordFault"));
        client->AddHandler(40, ProbeHandler(probe, "Record"));
        return client;
    }
    // Dialed and connected: online with its connection.
    ClientPeer* OnlineClient()
    {
        // Two ticks are needed. The first turns the dial into a connect call and so yields the
        // connection id that the pushed event must carry; the second polls that event and goes
        // online. The final Take throws away the kind 32 record, so a test starts with an empty
        // one.
        ClientPeer* client = Client();
        client->Dial(Tarnix::String::New("127.0.0.1"), 7777);
        client->Tick();
        Fake().Push(client->transportHostId, FakeEvent{TransportEventType::ConnectEvent, client->transportConnectionId, 0, {}, 0});
        client->Tick();
        PeerProbe::Take();
        return client;
    }
    PeerProbe* probe = nullptr;
};

// Follows one dial through its states: Dial opens the host and stops at LookedUp, the next tick
// asks the transport to connect, and only the connect event makes the client online.
TEST_F(ClientPeers, DialsALiteralWithTheDefaultTopology)
{
    ClientPeer* client = Client();
    EXPECT_FALSE(ClientPeer::IsRunning());
    client->Dial(Tarnix::String::New("localhost"), 7777);
    EXPECT_TRUE(ClientPeer::IsRunning());
    EXPECT_EQ(DialState::LookedUp, client->GetDialState());
    EXPECT_EQ("127.0.0.1", Tarnix::Utf8Of(client->serverAddress));
    // The number after the arrow is the id of the new host, which the connect call below then
    // names first.
    EXPECT_EQ((std::vector<std::string>{"AddHost 8 0 null -> 0"}), Fake().Calls("AddHost"));
    client->Tick();
    EXPECT_EQ(DialState::Dialing, client->GetDialState());
    EXPECT_EQ((std::vector<std::string>{"Connect 0 127.0.0.1 7777"}), Fake().Calls("Connect"));
    PeerConnection* connection = client->peerConnection;
    ASSERT_NE(nullptr, connection);
    // With no topology set, the client makes two channels. The reliable one may split a large
    // message over several packets, the unreliable one may not.
    ASSERT_EQ(2, connection->channelBuffers->GetLength());
    ChannelSendBuffer* first = (*connection->channelBuffers)[0];
    ChannelSendBuffer* second = (*connection->channelBuffers)[1];
    EXPECT_EQ(1340, first->maxPacketSize);
    EXPECT_TRUE(first->isReliable);
    EXPECT_TRUE(first->splitsLargeMessages);
    EXPECT_EQ(1340, second->maxPacketSize);
    EXPECT_FALSE(second->isReliable);
    EXPECT_FALSE(second->splitsLargeMessages);
    EXPECT_EQ(2, client->GetChannelCount());

    // The event has to carry the id that the connect call gave out. Taking it raises kind 32 with
    // an empty payload, which is why the expected text ends right after the word payload.
    Fake().Push(0, FakeEvent{TransportEventType::ConnectEvent, connection->transportConnectionId, 0, {}, 0});
    client->Tick();
    EXPECT_TRUE(client->IsOnline());
    EXPECT_EQ((std::vector<std::string>{"kind 32 connection 1 channel 0 payload "}), PeerProbe::Take());
}

TEST_F(ClientPeers, TextsThatNeedALookup)
{
    EXPECT_TRUE(ClientPeer::LooksLikeIpv6(Tarnix::String::New("fe80::1")));
    // The empty text passes because no character in it fails the test. "a:zz" has a colon but
    // fails on the z, which is no hexadecimal digit, so it is dialed as a name.
    EXPECT_TRUE(ClientPeer::LooksLikeIpv6(Tarnix::String::Empty()));
    EXPECT_FALSE(ClientPeer::LooksLikeIpv6(Tarnix::String::New("a:zz")));
    ClientPeer* ipv6 = Client();
    ipv6->Dial(Tarnix::String::New("::1"), 1);
    EXPECT_EQ(DialState::LookedUp, ipv6->GetDialState());
    ClientPeer* named = Client();
    named->Dial(Tarnix::String::New("a:zz"), 1);
    EXPECT_EQ(DialState::LookingUp, named->GetDialState());
    EXPECT_EQ("a:zz", Tarnix::Utf8Of(named->lookupName));
    // The lookup fails on its worker; the tick that takes it up finds the client Unreachable,
    // reports failure 11 and goes Offline.
    TestWatchdog watchdog("the address lookup", std::chrono::seconds(60));
    TestLogCapture log;
    while (named->GetDialState() == DialState::LookingUp)
    {
        // A finished lookup is taken up in Tick alone, so a loop that only slept would run until
        // the watchdog fires. The sleep leaves the worker time to finish.
        named->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(DialState::Offline, named->GetDialState());
    EXPECT_EQ((std::vector<std::string>{"fault 11 kind 34"}), PeerProbe::Take());
    // The failure comes as a socket failure: its socket error code is the logged text.
    ASSERT_FALSE(ScriptKitTest::Errors(log).empty());
    EXPECT_EQ("The address lookup failed: 11001", ScriptKitTest::Errors(log)[0]);
}

// Needs no fixture, as the mapping is a static function without a client. EAI_NONAME gives the
// 11001 that the failed lookup above puts in its log text; the memory and service failures show
// the -1 given to codes without a counterpart.
TEST(AddressLookups, LookupFailuresMapToSocketErrorCodes)
{
    const struct
    {
        int lookupCode;
        int32_t socketError;
    } rows[] = {{EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003}, {EAI_NODATA, 11004}, {EAI_MEMORY, -1}, {EAI_SERVICE, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(row.socketError, AddressLookup::SocketErrorOf(row.lookupCode)) << gai_strerror(row.lookupCode);
}

TEST_F(ClientPeers, SimulatedDialsSpreadTheLatency)
{
    // The upper bounds are the latency itself for the connection and three times the latency for
    // the host. For 12 the connection gets 4 to 12 and the host 3 to 36. A latency of 2 shows the
    // floor: a third of it would round down to 0, but both lower bounds stay at 1.
    struct Row
    {
        int32_t latency;
        const char* host;
        const char* connect;
    };
    const Row rows[] = {
        {7, "AddHostWithSimulator 1 21 0", "ConnectWithSimulator 0 127.0.0.1 9 2 7 2 7"},
        {12, "AddHostWithSimulator 3 36 0", "ConnectWithSimulator 1 127.0.0.1 9 4 12 4 12"},
        {2, "AddHostWithSimulator 1 6 0", "ConnectWithSimulator 2 127.0.0.1 9 1 2 1 2"},
    };
    for (const Row& row : rows)
    {
        // Clearing the calls leaves each row only its own. The hosts of earlier rows stay open, so
        // the host id at the start of the expected connect text rises from 0 to 2.
        Fake().calls.clear();
        ClientPeer* client = Client();
        client->DialSimulated(Tarnix::String::New("127.0.0.1"), 9, row.latency, 0.5f);
        client->Tick();
        ASSERT_EQ(1u, Fake().Calls("AddHostWithSimulator").size());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: whatever the record holds after the three numbers is not compared.
        EXPECT_EQ(0u, Fake().Calls("AddHostWithSimulator")[0].rfind(row.host, 0)) << Fake().Calls("AddHostWithSimulator")[0];
        EXPECT_EQ((std::vector<std::string>{row.connect}), Fake().Calls("ConnectWithSimulator"));
    }
}

TEST_F(ClientPeers, LocalPortBounds)
{
    ClientPeer* client = Client();
    client->SetLocalPort(65535);
    EXPECT_EQ(65535, client->GetLocalPort());
    // These are the nearest values outside the range on either side. Reading the port again after
    // each raise shows that the setter checks before it stores.
    for (int32_t port : {65536, -1})
    {
        EXPECT_NE(std::string::npos, Raised([&] { client->SetLocalPort(port); }).find("System.ArgumentException")) << port;
        EXPECT_EQ(65535, client->GetLocalPort());
    }
}

TEST_F(ClientPeers, PollingStopsAtFiveHundredEventsAFrame)
{
    ClientPeer* client = OnlineClient();
    // Connection 1 is the first id the fake gives out. The payload byte wraps after 255, which
    // does no harm because only the number of records is checked.
    for (int i = 0; i < 499; ++i)
        Fake().PushData(client->transportHostId, 1, 0, Frame(40, {static_cast<uint8_t>(i)}));
    Fake().PushData(client->transportHostId, 1, 0, Frame(40, {0xEE}));
    // The message about the cap is logged only at a low enough level. The level is shared by the
    // whole process, so it is put back right after the tick, before an expectation can fail.
    const int32_t saved = LogFilter::GetCurrentLogLevel();
    LogFilter::SetCurrentLogLevel(1);
    TestLogCapture log;
    client->Tick();
    LogFilter::SetCurrentLogLevel(saved);
    // All 500 events are data, so the cap is reached before any poll comes back empty.
    EXPECT_EQ(500u, PeerProbe::Take().size());
    bool capped = false;
    for (const std::string& message : log.Messages())
        capped = capped || message.find("Polled the most events of a frame: 500") != std::string::npos;
    EXPECT_TRUE(capped);
    // 499 events and the empty poll make 500 as well: the count includes the poll that finds nothing.
    for (int i = 0; i < 499; ++i)
        Fake().PushData(client->transportHostId, 1, 0, Frame(40, {1}));
    client->Tick();
    EXPECT_EQ(499u, PeerProbe::Take().size());
}

// A handler that leaves closes the host in the middle of the poll loop. The loop must notice this
// before its next receive, so the second packet is never delivered.
TEST_F(ClientPeers, LeavingInsideAHandlerStopsThePolling)
{
    ClientPeer* client = OnlineClient();
    client->AddHandler(41, ProbeHandler(probe, "LeaveClient"));
    Fake().PushData(client->transportHostId, 1, 0, Frame(41, {}));
    Fake().PushData(client->transportHostId, 1, 0, Frame(40, {2}));
    // Leaving sets the client's host id to -1, so the id is kept here to look into the fake's
    // queue afterwards. The one event left there is the kind 40 packet that was not polled.
    const int32_t host = client->transportHostId;
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 41 connection 1 channel 0 payload "}), PeerProbe::Take());
    EXPECT_EQ(-1, client->transportHostId);
    EXPECT_EQ(DialState::Offline, client->GetDialState());
    EXPECT_EQ(nullptr, client->peerConnection);
    EXPECT_EQ(1u, Fake().events[host].size());
}

TEST_F(ClientPeers, HandlersThatStopTheirClient)
{
    // The disconnect's handler stops the client: polling ends, the client is off the list.
    ClientPeer* client = OnlineClient();
    // Replaces the recording handler that Client() added. StopClient still records the message
    // before it stops the client, and unlike leaving, stopping also takes the client off the list.
    client->AddHandler(33, ProbeHandler(probe, "StopClient"));
    Fake().Push(client->transportHostId, FakeEvent{TransportEventType::DisconnectEvent, 1, 0, {}, 0});
    Fake().PushData(client->transportHostId, 1, 0, Frame(40, {1}));
    const int32_t host = client->transportHostId;
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 33 connection 1 channel 0 payload "}), PeerProbe::Take());
    EXPECT_EQ(-1, client->transportHostId);
    EXPECT_FALSE(ClientPeer::Instances()->Contains(client));
    EXPECT_EQ(1u, Fake().events[host].size());
    // A kind-34 handler that stops its client while a failure is raised.
    ClientPeer* failing = Client();
    // The null end point only marks the client Unreachable; its failure is raised in the tick. The
    // handler therefore removes the client from the list while TickAll is walking it, and since it
    // is the last client, the running flag falls too.
    failing->AddHandler(34, ProbeHandler(probe, "StopClient"));
    failing->DialEndPoint(nullptr);
    ClientPeer::TickAll();
    EXPECT_EQ(DialState::Offline, failing->GetDialState());
    EXPECT_EQ(0, ClientPeer::Instances()->Count());
    EXPECT_FALSE(ClientPeer::IsRunning());
}

TEST_F(ClientPeers, DisconnectsAndFailures)
{
    ClientPeer* client = OnlineClient();
    // The last argument is a transport error on the data event. The payload is then dropped, so
    // kind 34 with code 5 is recorded and no kind 40. The connection stays up for the disconnect
    // below.
    Fake().PushData(client->transportHostId, 1, 0, Frame(40, {1}), 5);
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"fault 5 kind 34"}), PeerProbe::Take());
    // A disconnect that carries error 6 still counts as an ordinary one here: kind 33 is raised
    // and no fault is recorded.
    Fake().Push(client->transportHostId, FakeEvent{TransportEventType::DisconnectEvent, 1, 0, {}, 6});
    client->Tick();
    EXPECT_EQ(DialState::Offline, client->GetDialState());
    EXPECT_EQ((std::vector<std::string>{"kind 33 connection 1 channel 0 payload "}), PeerProbe::Take());
    TestLogCapture log;
    // A client that lost its link and one that never dialed both refuse to send. Their error texts
    // must differ, so that the log tells the two cases apart.
    EXPECT_FALSE(client->Transmit(40, nullptr));
    ClientPeer* bare = Client();
    EXPECT_FALSE(bare->Transmit(40, nullptr));
    ASSERT_EQ(2u, ScriptKitTest::Errors(log).size());
    EXPECT_NE(ScriptKitTest::Errors(log)[0], ScriptKitTest::Errors(log)[1]);
}

TEST_F(ClientPeers, EndPointDials)
{
    ClientPeer* client = Client();
    TestLogCapture log;
    // The dial logs its error at once but leaves the kind 34 report to the next tick. The topology
    // read below already exists, although the dial had no end point to use.
    client->DialEndPoint(nullptr);
    EXPECT_EQ(DialState::Unreachable, client->GetDialState());
    EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_FALSE(client->topology->m_DefConfig->m_UsePlatformSpecificProtocols);
    client->Tick();
    EXPECT_EQ(DialState::Offline, client->GetDialState());
    EXPECT_EQ((std::vector<std::string>{"fault 11 kind 34"}), PeerProbe::Take());

    // A plain IP end point dials its address and port; the host its dial opens replaces the one
    // the end point's dial opened.
    ClientPeer* plain = Client();
    plain->DialEndPoint(IPv4EndPoint::New(Tarnix::String::New("127.0.0.1"), 4567));
    EXPECT_EQ(DialState::LookedUp, plain->GetDialState());
    plain->Tick();
    // Host 0 belongs to the first client, which still holds it after its failed dial. The end
    // point's dial opened host 1, which was removed when the address dial opened host 2, so 0 and
    // 2 remain live.
    EXPECT_EQ((std::vector<std::string>{"Connect 2 127.0.0.1 4567"}), Fake().Calls("Connect 2"));
    EXPECT_EQ((std::vector<int32_t>{0, 2}), Fake().liveHosts);
}

TEST_F(ClientPeers, ARelayDialWithAnErrorFailsOnTheNextTick)
{
    ClientPeer* client = Client();
    auto* room = static_cast<Match::JoinedMatch*>(Match::JoinedMatch::StaticClass()->NewObject());
    Tarnix::Collector::Store(&room->m_Address, Tarnix::String::New("198.51.100.4"));
    room->m_Port = 9999;
    // Set before the dial, because a relay dial calls the transport at once instead of waiting for
    // a tick. The reported failure is the client's own code 11, not this 4.
    Fake().connectError = 4;
    client->DialRoom(room);
    EXPECT_EQ(1u, Fake().Calls("ConnectToNetworkPeer").size());
    EXPECT_EQ(DialState::Unreachable, client->GetDialState());
    client->Tick();
    EXPECT_EQ(DialState::Offline, client->GetDialState());
    EXPECT_EQ((std::vector<std::string>{"fault 11 kind 34"}), PeerProbe::Take());
}

TEST_F(ClientPeers, RedialsLeaveOneHost)
{
    ClientPeer* client = OnlineClient();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(client->Redial(Tarnix::String::New("127.0.0.1"), 8000 + i));
        EXPECT_EQ(DialState::LookedUp, client->GetDialState());
        client->Tick();
    }
    EXPECT_EQ(1u, Fake().liveHosts.size());
    EXPECT_EQ(client->transportHostId, Fake().liveHosts[0]);
    // One connect comes from OnlineClient and three from the redials. The space after the word
    // keeps out calls whose names merely begin with Connect. A single live host at the end means
    // that each redial gave up the one before it.
    EXPECT_EQ(4u, Fake().Calls("Connect ").size());
}

TEST_F(ClientPeers, TheListAndTheRunningFlag)
{
    ClientPeer* a = Client();
    ClientPeer* b = Client();
    a->OpenHost();
    EXPECT_TRUE(ClientPeer::IsRunning());
    // Puts an empty entry between the two clients. Running a frame has to step over it and remove
    // it, which takes the count from 3 back to 2 with both clients kept.
    ClientPeer::Instances()->Insert(1, nullptr);
    ASSERT_EQ(3, ClientPeer::Instances()->Count());
    NetworkIdentity::RunFrame();
    EXPECT_EQ(2, ClientPeer::Instances()->Count());
    // The flag stays up while any client is listed, even one like `b` that never opened a host.
    // The last Stop clears it, yet the transport layer receives no Shutdown call.
    a->Stop();
    EXPECT_TRUE(ClientPeer::IsRunning());
    b->Stop();
    EXPECT_FALSE(ClientPeer::IsRunning());
    EXPECT_EQ(0, ClientPeer::Instances()->Count());
    EXPECT_TRUE(Fake().Calls("Shutdown").empty());
    EXPECT_EQ(0, ClientPeer::CollectKindStatistics()->Count());
}

TEST_F(ClientPeers, AFailingPacketEndsOnlyItsClientsLink)
{
    ClientPeer* first = OnlineClient();
    // Saved because the next OnlineClient call points `probe` at the second client's probe.
    PeerProbe* firstProbe = probe;
    first->AddHandler(44, ProbeHandler(firstProbe, "Throw"));
    ClientPeer* second = OnlineClient();
    Fake().PushData(first->transportHostId, 1, 0, Frame(44, {}));
    Fake().PushData(first->transportHostId, 1, 0, Frame(40, {1}));
    Fake().PushData(second->transportHostId, 2, 0, Frame(40, {2}));
    TestLogCapture log;
    ClientPeer::TickAll();
    // The throwing handler records its message first. The first client's queued kind 40 packet is
    // missing because its link ended with the failure, and no kind 33 is recorded for that end.
    // The second client's packet still arrives in the same TickAll.
    EXPECT_EQ((std::vector<std::string>{"kind 44 connection 1 channel 0 payload ", "kind 40 connection 2 channel 0 payload 02"}), PeerProbe::Take());
    EXPECT_EQ(DialState::Offline, first->GetDialState());
    EXPECT_EQ(nullptr, first->peerConnection);
    EXPECT_TRUE(second->IsOnline());
    ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("the handler failed"));
}
} // namespace ClientPeerTest
