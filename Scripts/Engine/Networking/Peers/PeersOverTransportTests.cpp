// A connection server and a client peer in two processes over the real transport on 127.0.0.1:
// the test spawns its own program as the client. 1,000 numbered messages on both channels, 100
// of them large enough to be split and reassembled, reach the server: the reliable channel's
// each once and in order, intact. Through LossyUdpRelay (a fixed seed, 20 % loss both ways, some
// datagrams swapped) the reliable channel still delivers every message once and in order.
// Threads: the transport's; every wait has a watchdog. Ports come from the system.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ConnectionServer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Network/LossyUdpRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PeersOverTransportTest
{
using namespace TrelmEngine::Networking;
using NetworkingTest::PeerProbe;
using NetworkingTest::ProbeHandler;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

const char* const kPortVariable = "TRELM_PEERS_SERVER_PORT";
const char* const kCountVariable = "TRELM_PEERS_MESSAGES";
constexpr int16_t kNumbered = 45;
constexpr int16_t kDone = 46;
constexpr int32_t kLargeSize = 3000;

// Channel 0 reliable sequenced (splits large messages), channel 1 unreliable; timeouts that
// ride out a loaded machine and a lossy relay.
HostTopology* Topology()
{
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::ReliableSequenced);
    config->AddChannel(QosType::Unreliable);
    config->m_DisconnectTimeout = 30000;
    config->m_ResendTimeout = 200;
    config->m_AckDelay = 4;
    config->m_SendDelay = 1;
    return HostTopology::New(config, 4);
}

// Message i: channel 1 for every fourth of the first 1,200 numbers' share (all = false: only
// the reliable channel), large for every seventh reliable one, up to 100 of them.
struct Plan
{
    int32_t channel;
    int32_t length;
};
std::vector<Plan> Messages(int32_t count, bool bothChannels)
{
    std::vector<Plan> plan;
    int32_t large = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t channel = bothChannels && i % 4 == 3 ? 1 : 0;
        const bool isLarge = channel == 0 && i % 7 == 0 && large < count / 10;
        large += isLarge ? 1 : 0;
        plan.push_back(Plan{channel, isLarge ? kLargeSize : 8 + i % 40});
    }
    return plan;
}

// The test program loads no time manager: the package's clock reads a steady clock instead.
float SteadySeconds()
{
    static const auto s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - s_Start).count();
}

struct SteadyClockScope
{
    SteadyClockScope() { NetClock::Use(&SteadySeconds); }
    ~SteadyClockScope() { NetClock::Use(nullptr); }
};

Bytes* Payload(int32_t number, int32_t length)
{
    Bytes* bytes = Bytes::New(4 + length);
    // A frame: length, kind, then the number and bytes that follow it.
    bytes->Data()[0] = static_cast<uint8_t>(length);
    bytes->Data()[1] = static_cast<uint8_t>(length >> 8);
    bytes->Data()[2] = static_cast<uint8_t>(kNumbered);
    bytes->Data()[3] = 0;
    for (int i = 0; i < 4; ++i)
        bytes->Data()[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * i));
    for (int32_t i = 4; i < length; ++i)
        bytes->Data()[4 + i] = static_cast<uint8_t>(number + i);
    return bytes;
}

class PeersOverTransport : public ::testing::Test
{
protected:
    // Runs the server against a client process that sends `count` messages (through a relay with
    // the schedule when one is given); answers the tallies.
    std::vector<PeerProbe::TallyEntry> Run(int32_t count, bool bothChannels, const TestNetwork::RelaySchedule* lossy)
    {
        PeerProbe::Tallies().clear();
        SteadyClockScope clock;
        ConnectionServer* server = ConnectionServer::New();
        PeerProbe* probe = PeerProbe::New();
        server->SetHandler(kNumbered, ProbeHandler(probe, "Tally"));
        server->AddHandlerIfAbsent(17, PeerConnection::FragmentHandler());
        // Both ends' settings must match (the transport compares their checksums).
        server->SetTopology(Topology());
        EXPECT_TRUE(server->BeginListening(Tarnix::String::New("127.0.0.1"), 0));
        const uint16_t serverPort = static_cast<uint16_t>(TNETManager::Get()->GetHostPort(server->hostId));
        std::unique_ptr<TestNetwork::LossyUdpRelay> relay;
        if (lossy != nullptr)
            relay = std::make_unique<TestNetwork::LossyUdpRelay>(serverPort, *lossy, *lossy, 20270101u);
        const uint16_t dialPort = relay ? relay->GetPort() : serverPort;

        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        EXPECT_GT(length, 0);
        self[length > 0 ? length : 0] = '\0';
        std::vector<std::string> variables = {std::string(kPortVariable) + "=" + std::to_string(dialPort),
                                              std::string(kCountVariable) + "=" + std::to_string(count)};
        if (bothChannels)
            variables.push_back("TRELM_PEERS_BOTH_CHANNELS=1");
        std::vector<char*> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.push_back(*entry);
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        char filter[] = "--gtest_filter=PeersOverTransport.Client";
        char brief[] = "--gtest_brief=1";
        char* arguments[] = {self, filter, brief, nullptr};
        pid_t child = 0;
        EXPECT_EQ(0, posix_spawn(&child, self, nullptr, nullptr, arguments, environment.data()));

        const std::vector<Plan> plan = Messages(count, bothChannels);
        size_t reliable = 0, unreliable = 0;
        for (const Plan& message : plan)
            (message.channel == 0 ? reliable : unreliable) += 1;
        // Everything reliable, then the unreliable ones for at most two seconds more (a lost
        // datagram fails the count below rather than hanging the test).
        auto reliableIn = [&] {
            size_t in = 0;
            for (const PeerProbe::TallyEntry& entry : PeerProbe::Tallies())
                in += entry.channel == 0 ? 1 : 0;
            return in;
        };
        int status = 0;
        pid_t ended = 0;
        // A client that ended early (its checks failed) ends the wait too.
        while (reliableIn() < reliable && (ended = waitpid(child, &status, WNOHANG)) == 0)
        {
            server->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (PeerProbe::Tallies().size() < reliable + unreliable && std::chrono::steady_clock::now() < patience)
        {
            server->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        PeerConnection* connection = nullptr;
        for (int32_t i = 0; i < server->connectionList->Count() && connection == nullptr; ++i)
            connection = (*server->connectionList)[i];
        EXPECT_NE(nullptr, connection);
        if (connection != nullptr)
        {
            Bytes* done = Bytes::New(4);
            done->Data()[2] = static_cast<uint8_t>(kDone);
            connection->TransmitBytes(done, 4, 0);
        }
        while (ended == 0 && (ended = waitpid(child, &status, WNOHANG)) == 0)
        {
            server->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(child, ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client's checks failed";
        server->DropAllConnections();
        server->StopListening();
        if (relay)
        {
            // The relay did lose and reorder datagrams both ways.
            EXPECT_GT(relay->Count(TestNetwork::RelayDirection::kToServer, TestNetwork::RelayFate::kDropped), 0u);
            EXPECT_GT(relay->Count(TestNetwork::RelayDirection::kToClient, TestNetwork::RelayFate::kDropped), 0u);
            EXPECT_GT(relay->Count(TestNetwork::RelayDirection::kToServer, TestNetwork::RelayFate::kSwapped), 0u);
        }
        relay.reset();
        TransportLayerSlot::Get()->Shutdown();
        return PeerProbe::Tallies();
    }
};

// The client: dials, sends the planned messages as the channels take them, then waits for the
// server's word that all came.
TEST_F(PeersOverTransport, Client)
{
    const char* port = std::getenv(kPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "the client's half of the two-process tests";
    TestWatchdog watchdog("PeersOverTransport.Client", std::chrono::seconds(240));
    SteadyClockScope clock;
    TestLogCapture quiet;
    const int32_t count = std::atoi(std::getenv(kCountVariable));
    const std::vector<Plan> plan = Messages(count, std::getenv("TRELM_PEERS_BOTH_CHANNELS") != nullptr);
    try
    {
        ClientPeer* client = ClientPeer::New();
        client->SetTopology(Topology());
        PeerProbe* probe = PeerProbe::New();
        client->AddHandler(kDone, ProbeHandler(probe, "Done"));
        client->Dial(Tarnix::String::New("127.0.0.1"), std::atoi(port));
        size_t next = 0;
        while (!PeerProbe::s_Done)
        {
            ClientPeer::TickAll();
            // A few a frame on the unreliable channel, so its datagrams are not lost to a full
            // socket buffer; the reliable channel refuses when its queue is full, and is retried.
            for (int sent = 0; client->IsOnline() && next < plan.size() && sent < 8; ++sent)
            {
                const Plan& message = plan[next];
                Bytes* bytes = Payload(static_cast<int32_t>(next), message.length);
                if (!client->TransmitBytes(bytes, bytes->GetLength(), message.channel))
                    break;
                ++next;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(plan.size(), next);
        client->Leave();
        client->Stop();
    }
    catch (const Tarnix::ManagedException& failure)
    {
        ADD_FAILURE() << "the client failed: " << Tarnix::Utf8Of(failure.GetException()->GetMessage());
    }
    TransportLayerSlot::Get()->Shutdown();
}

TEST_F(PeersOverTransport, AThousandMessagesOnBothChannels)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the server's half";
    TestWatchdog watchdog("PeersOverTransport.AThousandMessagesOnBothChannels", std::chrono::seconds(240));
    const std::vector<Plan> plan = Messages(1000, true);
    const std::vector<PeerProbe::TallyEntry> tallies = Run(1000, true, nullptr);
    int32_t expectedReliable = 0;
    std::vector<int32_t> unreliable;
    int32_t large = 0;
    for (const PeerProbe::TallyEntry& entry : tallies)
    {
        ASSERT_LT(entry.number, 1000);
        EXPECT_TRUE(entry.intact) << entry.number;
        EXPECT_EQ(plan[static_cast<size_t>(entry.number)].length, entry.length) << entry.number;
        EXPECT_EQ(plan[static_cast<size_t>(entry.number)].channel, entry.channel) << entry.number;
        if (entry.channel == 1)
        {
            unreliable.push_back(entry.number);
            continue;
        }
        // The reliable channel: each once, in order.
        while (plan[static_cast<size_t>(expectedReliable)].channel != 0)
            ++expectedReliable;
        EXPECT_EQ(expectedReliable, entry.number);
        large += entry.length == kLargeSize ? 1 : 0;
        ++expectedReliable;
    }
    EXPECT_EQ(100, large);
    EXPECT_EQ(250u, unreliable.size());
    for (size_t i = 1; i < unreliable.size(); ++i)
        EXPECT_NE(unreliable[i - 1], unreliable[i]);
}

TEST_F(PeersOverTransport, TheReliableChannelThroughALossyRelay)
{
    if (std::getenv(kPortVariable) != nullptr)
        GTEST_SKIP() << "the server's half";
    TestWatchdog watchdog("PeersOverTransport.TheReliableChannelThroughALossyRelay", std::chrono::seconds(240));
    TestNetwork::RelaySchedule lossy;
    lossy.dropPercent = 20;
    lossy.swapPercent = 5;
    const std::vector<PeerProbe::TallyEntry> tallies = Run(300, false, &lossy);
    ASSERT_EQ(300u, tallies.size());
    for (size_t i = 0; i < tallies.size(); ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(i), tallies[i].number);
        EXPECT_TRUE(tallies[i].intact) << i;
    }
}
} // namespace PeersOverTransportTest
