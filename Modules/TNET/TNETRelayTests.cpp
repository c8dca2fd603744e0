/*
 * Tests a host's registration with a relay, and a connection carried through it, against a fake
 * relay server on 127.0.0.1. A test starts a registration with ConnectAsNetworkHost and learns its
 * outcome by polling PopRelayHostData, which gives 1 once registered, 2 on failure or end, and 3
 * while there is nothing to report. The tests only poll and sleep, so the library has to make
 * progress by itself between polls. What went over the wire is checked through the fake relay's
 * own records of requests, keep-alives and forwarded datagrams.
 */
#include "Modules/TNET/TNETNetLibraryManager.h"

#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Network/FakeRelayServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace TNET;
using namespace TestNetwork;

namespace
{
    // Registrations, the peer connection and the disconnects share this id, so a forged disconnect
    // differs from the relay's own only in its source.
    constexpr uint64_t kNetwork = 0x0123456789ABCDEFull;

    // Googletest builds a new fixture for each test, so no registration or host id carries over
    // from one test to the next.
    class Relay : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            library = std::make_unique<NetLibraryManager>(GlobalConfig());
            ConnectionConfig config;
            config.AddChannel(0);
            // The request count expected in ASilentRelayEndsTheRegistrationOnce follows from this
            // limit; change both together.
            config.m_ProtocolOptional.m_MaxConnectionAttempt = 3;
            config.m_RelayConnectTimeout = 20;
            config.m_RelayKeepAliveTimeout = 20;
            HostTopology topology(config, 2);
            // Port 0 lets the system pick a free port; SendFromElsewhere asks GetHostPort for the
            // result.
            host = library->AddHost(&topology, "127.0.0.1", 0);
        }

        // The fake relay is a local of the test body and is already gone here, so the library must
        // cope with shutting down after its relay.
        void TearDown() override { library.reset(); }

        // PopRelayHostData until it answers something else than 3, within 10 s.
        int NextRelayEvent()
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline)
            {
                uint8_t error = 0;
                const int type = library->PopRelayHostData(host, &error);
                if (type != 3)
                    return type;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Running out of time gives the same 3 as "nothing yet", so a caller expecting 1 or 2
            // fails instead of hanging.
            return 3;
        }

        // A datagram from a socket of its own, another port than the relay's.
        void SendFromElsewhere(const uint8_t* bytes, size_t length)
        {
            // Left unbound, the socket gets a free port from the system on the first send. The
            // source IP is still loopback, so the host can tell this sender from the relay by port
            // alone.
            const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(library->GetHostPort(host));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(socket, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            close(socket);
        }

        std::unique_ptr<NetLibraryManager> library;
        int host = -1;
    };
}

TEST_F(Relay, ARegistrationAtATime)
{
    FakeRelayServer relay(42);
    // Silenced before the first call, so that registration is still waiting for its answer when
    // the second call comes.
    relay.SetSilent(true);
    uint8_t error = 0;
    ASSERT_TRUE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    // Capture begins after the first call, so the single message counted below belongs to the
    // refused one.
    TestLogCapture log;
    EXPECT_FALSE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    EXPECT_EQ(error, 4);
    // An assertion, because the lines below index the first entry.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Network host has been already existed state={4}");
    EXPECT_EQ(log.Modes()[0], LogMode::kWarning);
    // The fixture adds one host, and 7 is not its id. Polling such an id gives 2 with error 1, so
    // a loop waiting for something other than 3 still ends.
    EXPECT_FALSE(library->ConnectAsNetworkHost(7, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    EXPECT_EQ(error, 1);
    EXPECT_EQ(library->PopRelayHostData(7, &error), 2);
    EXPECT_EQ(error, 1);
}

TEST_F(Relay, ASilentRelayEndsTheRegistrationOnce)
{
    TestWatchdog watchdog("Relay.ASilentRelayEndsTheRegistrationOnce");
    FakeRelayServer relay(42);
    relay.SetSilent(true);
    uint8_t error = 0;
    TestLogCapture log; // the IPv4-mapped form cannot leave an IPv4 socket: the socket layer says so
    ASSERT_TRUE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    EXPECT_EQ(NextRelayEvent(), 2);
    // The end was taken by the poll before; a second 2 here would mean it is reported twice.
    EXPECT_EQ(library->PopRelayHostData(host, &error), 3);
    // Two of the three attempts send a request; the second round goes to the mapped form.
    EXPECT_EQ(relay.GetRequestCount(), 2u);
}

TEST_F(Relay, TheRelayAssignsTheNodeAndHearsKeepAlives)
{
    TestWatchdog watchdog("Relay.TheRelayAssignsTheNodeAndHearsKeepAlives");
    FakeRelayServer relay(42);
    uint8_t error = 0;
    ASSERT_TRUE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    EXPECT_EQ(NextRelayEvent(), 1);
    EXPECT_EQ(library->PopRelayHostData(host, &error), 3);
    // Waiting for three shows that keep-alives repeat and are not a single message after
    // registering.
    while (relay.GetKeepAlives().size() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (uint16_t node : relay.GetKeepAlives())
        EXPECT_EQ(node, 42);
    ASSERT_TRUE(relay.SendDisconnect(kNetwork));
    EXPECT_EQ(NextRelayEvent(), 2);
    // Idle again: a new registration may start.
    EXPECT_TRUE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
}

TEST_F(Relay, AnswersFromAnotherAddressAreIgnored)
{
    TestWatchdog watchdog("Relay.AnswersFromAnotherAddressAreIgnored");
    FakeRelayServer relay(42);
    relay.SetSilent(true);
    uint8_t error = 0;
    ASSERT_TRUE(library->ConnectAsNetworkHost(host, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    // The forged response has to arrive while a request is outstanding, otherwise it would prove
    // nothing.
    while (relay.GetRequestCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A response assigning node 7, from a port that is not the relay's.
    uint8_t response[kRelayResponseSize];
    WriteRelayResponse(response, RelayResponse{0, 0, 7, 7});
    SendFromElsewhere(response, sizeof(response));
    // The forged response is already sent by now, so a host taking whichever answer comes first
    // would end up with node 7.
    relay.SetSilent(false);
    EXPECT_EQ(NextRelayEvent(), 1);
    // The relay's own answer gave the node: the keep-alives carry 42.
    while (relay.GetKeepAlives().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(relay.GetKeepAlives()[0], 42);
    // A disconnect from elsewhere does not end it; the relay's does.
    uint8_t disconnect[kRelayDisconnectSize];
    WriteRelayDisconnect(disconnect, kNetwork);
    SendFromElsewhere(disconnect, sizeof(disconnect));
    // Further keep-alives show the registration outliving the forged disconnect: with 2 heard so
    // far, the loop waits for 5. Only then does the poll for 3 mean that it was ignored.
    const size_t heard = relay.GetKeepAlives().size();
    while (relay.GetKeepAlives().size() < heard + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(library->PopRelayHostData(host, &error), 3);
    ASSERT_TRUE(relay.SendDisconnect(kNetwork));
    EXPECT_EQ(NextRelayEvent(), 2);
}

// A server registered with the relay as node 42, and a client that reaches it through the relay.
TEST_F(Relay, AConnectionThroughTheRelayCarriesData)
{
    TestWatchdog watchdog("Relay.AConnectionThroughTheRelayCarriesData");
    FakeRelayServer relay(42);
    uint8_t error = 0;
    ConnectionConfig config;
    config.AddChannel(3);
    config.m_ProtocolOptional.m_MaxConnectionAttempt = 3;
    config.m_RelayConnectTimeout = 20;
    config.m_ProtocolRequired.m_ConnectTimeout = 50;
    HostTopology topology(config, 2);
    // Both ends are built from one topology, so their channels match; the fixture's own host, with
    // another channel type, stays out of this test.
    const int server = library->AddHost(&topology, "127.0.0.1", 0);
    ASSERT_TRUE(library->ConnectAsNetworkHost(server, "127.0.0.1", relay.GetPort(), kNetwork, 1, 2, &error));
    // The client addresses the server as node 42, so the relay must have assigned that node before
    // the client connects.
    while (library->PopRelayHostData(server, &error) != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int client = library->AddHost(&topology, "127.0.0.1", 0);
    const int id = library->ConnectToNetworkPeer(client, "127.0.0.1", relay.GetPort(), 0, 42, kNetwork, 7, 8, 0, 0.0f, &error);
    ASSERT_NE(id, 0) << int(error);
    // Both ends connect; the data goes through the relay both ways.
    int connected = 0;
    // The server's id for the connection is its own and need not equal the client's, so it is kept
    // from the server's connect event.
    int serverSide = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (connected < 2 && std::chrono::steady_clock::now() < deadline)
    {
        int from = -1, connection = 0, channel = 0, received = 0;
        uint8_t buffer[64];
        error = 0;
        // One queue serves both hosts. Events other than connects are dropped here, which loses no
        // data because nothing is sent until both ends are up.
        if (library->PopData(&from, &connection, &channel, buffer, 64, &received, &error) == kEventConnect)
        {
            ++connected;
            if (from == server)
                serverSide = connection;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(connected, 2);
    // Seven bytes, without the terminating zero; the check below therefore builds its string from
    // the received length.
    ASSERT_TRUE(library->Send(client, id, 0, "through", 7, &error));
    int from = -1, connection = 0, channel = 0, received = 0;
    uint8_t buffer[64];
    int type = kEventNothing;
    while (type == kEventNothing)
    {
        error = 0;
        type = library->PopData(&from, &connection, &channel, buffer, 64, &received, &error);
    }
    EXPECT_EQ(type, kEventData);
    EXPECT_EQ(from, server);
    EXPECT_EQ(connection, serverSide);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(received)), "through");
    // Delivery alone would not rule out a direct path between the two hosts; the forwarded count
    // does show traffic through the relay.
    EXPECT_GT(relay.GetForwardedCount(), 0u);
    int port = 0;
    uint64_t networkId = 0;
    uint16_t nodeId = 0;
    library->GetConnectionInfo(client, id, &port, &networkId, &nodeId, &error);
    EXPECT_EQ(networkId, kNetwork);
    EXPECT_EQ(nodeId, 42);
}
