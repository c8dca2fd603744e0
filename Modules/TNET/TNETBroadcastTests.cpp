/*
 * Runs broadcast discovery between two hosts of one library manager: one sends, the other reports
 * what it hears as broadcast events. The fixture injects the broadcast address before the hosts
 * exist and takes it back after the manager is gone. NextBroadcast polls the listener for an
 * event's sender and message, and SendRaw bypasses the sending host to send packets with chosen
 * credentials and length. The refusal tests match error codes with the log text.
 */
#include "Modules/TNET/TNETNetLibraryManager.h"

#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Network/Sockets.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace TNET;

namespace
{
    // Discovery on the loopback interface: the broadcast list is 127.0.0.1, where the hosts of
    // these tests listen.
    class Discovery : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const uint32_t loopback = htonl(INADDR_LOOPBACK);
            InjectBroadcastAddresses(&loopback, 1);
            library = std::make_unique<NetLibraryManager>(GlobalConfig());
            ConnectionConfig config;
            config.AddChannel(0);
            HostTopology topology(config, 2);
            // Port 0 leaves the choice to the system, so the tests ask GetHostPort for the real
            // one.
            listener = library->AddHost(&topology, "127.0.0.1", 0);
            broadcaster = library->AddHost(&topology, "127.0.0.1", 0);
            uint8_t error = 0;
            // The three numbers are the key, version and subversion a packet must match to be
            // reported.
            ASSERT_TRUE(library->SetBroadcastCredentials(listener, 1000, 2, 3, &error));
        }

        void TearDown() override
        {
            // The manager goes first, so it is gone before the address list is restored.
            library.reset();
            InjectBroadcastAddresses(nullptr, -1);
        }

        // The listener's next broadcast event within 10 s: its data, or "<none>".
        std::string NextBroadcast(int* port = nullptr)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline)
            {
                int connection = -1, channel = -1, received = 0;
                uint8_t error = 0;
                uint8_t buffer[64];
                // For a broadcast this pop only reports the event; sender and message are fetched
                // by the two calls below, which must come before the next pop drops them.
                const int type = library->PopDataFromHost(listener, &connection, &channel, buffer, int(sizeof(buffer)), &received, &error);
                if (type == kEventBroadcast)
                {
                    EXPECT_EQ(connection, 0);
                    int sender = 0;
                    const core::string host = library->GetBroadcastConnectionInfo(listener, &sender, &error);
                    EXPECT_EQ(std::string(host.c_str()), "127.0.0.1");
                    if (port != nullptr)
                        *port = sender;
                    uint8_t message[64];
                    library->GetBroadcastConnectionMessage(listener, message, int(sizeof(message)), &received, &error);
                    EXPECT_EQ(error, 0);
                    return std::string(reinterpret_cast<const char*>(message), size_t(received));
                }
                EXPECT_EQ(type, kEventNothing);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return "<none>";
        }

        // A hand-built discovery packet from a plain socket.
        void SendRaw(uint32_t key, uint32_t version, uint32_t subversion, const std::string& data, size_t cut = 0)
        {
            DiscoveryCredentials credentials;
            credentials.Set(key, version, subversion);
            uint8_t bytes[256];
            // Writes 4321 as the host port inside the packet, apart from this socket's own port,
            // so a test can tell which one is reported. The cut takes bytes off the end: the 49 of
            // empty data become 48 with a cut of 1.
            const size_t length = WriteDiscovery(bytes, 4321, credentials, data.data(), data.size()) - cut;
            const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(library->GetHostPort(listener));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(socket, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            close(socket);
        }

        std::unique_ptr<NetLibraryManager> library;
        int listener = -1;
        int broadcaster = -1;
    };
}

TEST_F(Discovery, AHostFindsAnotherOnTheLoopback)
{
    TestWatchdog watchdog("Discovery.AHostFindsAnotherOnTheLoopback");
    uint8_t error = 0;
    ASSERT_TRUE(library->StartBroadcastDiscovery(broadcaster, library->GetHostPort(listener), 1000, 2, 3, "hello", 5, 20, &error));
    int port = 0;
    EXPECT_EQ(NextBroadcast(&port), "hello");
    // Reported where the broadcasting host listens, not the sender socket's port.
    EXPECT_EQ(port, library->GetHostPort(broadcaster));
    // A second start while it runs is refused.
    TestLogCapture log;
    EXPECT_FALSE(library->StartBroadcastDiscovery(broadcaster, library->GetHostPort(listener), 1000, 2, 3, "again", 5, 20, &error));
    EXPECT_EQ(error, 8);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Broadcast discovery has been already running. Stop discovery first before repeat this call");
}

TEST_F(Discovery, StoppingAndStartingAgainSendsTheNewData)
{
    TestWatchdog watchdog("Discovery.StoppingAndStartingAgainSendsTheNewData");
    uint8_t error = 0;
    ASSERT_TRUE(library->StartBroadcastDiscovery(broadcaster, library->GetHostPort(listener), 1000, 2, 3, "old", 3, 10, &error));
    EXPECT_EQ(NextBroadcast(), "old");
    library->StopBroadcastDiscovery();
    // Restarting may have to wait for the thread to see the stop.
    while (!library->StartBroadcastDiscovery(broadcaster, library->GetHostPort(listener), 1000, 2, 3, "new", 3, 10, &error))
    {
        // Error 8 means the old run is still ending; any other error leaves the test, as the loop
        // might otherwise never finish.
        ASSERT_EQ(error, 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string data;
    do
        data = NextBroadcast();
    while (data == "old");
    EXPECT_EQ(data, "new");
}

TEST_F(Discovery, OnlyMatchingPacketsOfFullLengthAreReported)
{
    TestWatchdog watchdog("Discovery.OnlyMatchingPacketsOfFullLengthAreReported");
    // Sent in this order from one socket: the loopback keeps it, so the first event tells.
    SendRaw(1000, 5, 3, "other version");
    SendRaw(7, 2, 3, "other key");
    SendRaw(1000, 2, 3, "", 1); // 48 bytes
    SendRaw(1000, 2, 3, "");    // exactly 49
    int port = 0;
    EXPECT_EQ(NextBroadcast(&port), "");
    EXPECT_EQ(port, 4321);
    SendRaw(1000, 2, 3, "data");
    EXPECT_EQ(NextBroadcast(), "data");
    // After the next pop the last broadcast is gone.
    int connection = 0, channel = 0, received = 0;
    uint8_t error = 0;
    uint8_t buffer[8];
    EXPECT_EQ(library->PopDataFromHost(listener, &connection, &channel, buffer, 8, &received, &error), kEventNothing);
    TestLogCapture log;
    library->GetBroadcastConnectionInfo(listener, &received, &error);
    EXPECT_EQ(error, 8);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "No diecovery message received");
}

TEST_F(Discovery, StartAndStopRefusals)
{
    uint8_t error = 0;
    TestLogCapture log;
    // Nothing has been started, so this stop only logs, which gives messages[0].
    library->StopBroadcastDiscovery();
    EXPECT_FALSE(library->StartBroadcastDiscovery(broadcaster, 0, 1, 1, 1, nullptr, 0, 10, &error));
    EXPECT_EQ(error, 8);
    // The port is in range now and the key of -1 is what is refused, with the same message as port
    // 0.
    EXPECT_FALSE(library->StartBroadcastDiscovery(broadcaster, 5000, -1, 1, 1, nullptr, 0, 10, &error));
    EXPECT_EQ(error, 8);
    // 1952 bytes: with the 49 of an empty packet that makes 2001, one over the 2000 allowed.
    std::string large(2000 - 49 + 1, 'x');
    EXPECT_FALSE(library->StartBroadcastDiscovery(broadcaster, 5000, 1, 1, 1, large.data(), int(large.size()), 10, &error));
    EXPECT_EQ(error, 7);
    // An injected list of no addresses, unlike the count of -1 with which TearDown ends the
    // injection.
    InjectBroadcastAddresses(nullptr, 0);
    EXPECT_FALSE(library->StartBroadcastDiscovery(broadcaster, 5000, 1, 1, 1, nullptr, 0, 10, &error));
    EXPECT_EQ(error, 8);
    const std::vector<std::string> messages = log.Messages();
    // One message from the stop and one from each of the four refused starts. The ASSERT guards
    // the indexing below.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0], "Broadcasting socket doesn't exist");
    EXPECT_EQ(messages[1], "check parameters, all parameters should be > 0 and broadcastPort < 0xFFFF, key, version, subversion < 0xFFFFFFFF");
    EXPECT_EQ(messages[2], messages[1]);
    EXPECT_EQ(messages[3], "Broadcast message is too long to be sent");
    EXPECT_EQ(messages[4], "By some reason host doesn't have broadcast addreses");
}
