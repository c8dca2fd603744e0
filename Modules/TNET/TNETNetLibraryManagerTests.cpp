#include "Modules/TNET/TNETNetLibraryManager.h"

#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Network/LossyUdpRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TNET;
using namespace TestNetwork;

namespace
{
    struct Popped
    {
        int type = kEventNothing;
        int host = -1;
        int connection = 0;
        int channel = 0;
        uint8_t error = 0;
        std::string data;
    };

    // A library with hosts on 127.0.0.1; events are popped here with a deadline (the watchdog
    // of each test ends a hang).
    class Transport : public ::testing::Test
    {
    protected:
        void Start(const GlobalConfig& global = GlobalConfig())
        {
            library = std::make_unique<NetLibraryManager>(global);
        }

        void TearDown() override { library.reset(); }

        int AddHost(const ConnectionConfig& config, uint16_t connections = 8)
        {
            HostTopology topology(config, connections);
            return library->AddHost(&topology, "127.0.0.1", 0);
        }

        // The next event other than "nothing", waiting up to seconds.
        Popped Next(double seconds = 10.0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            Popped popped;
            uint8_t buffer[70000];
            while (std::chrono::steady_clock::now() < deadline)
            {
                int received = 0;
                popped.error = 0;
                popped.type = library->PopData(&popped.host, &popped.connection, &popped.channel, buffer, int(sizeof(buffer)), &received, &popped.error);
                if (popped.type != kEventNothing)
                {
                    popped.data.assign(reinterpret_cast<const char*>(buffer), size_t(received));
                    return popped;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            popped.type = kEventNothing;
            return popped;
        }

        // Connects client to server; returns {client's connection id, server's}.
        std::pair<int, int> Connect(int client, int server, uint16_t port = 0)
        {
            uint8_t error = 0;
            const int id = library->Connect(client, "127.0.0.1", port != 0 ? port : library->GetHostPort(server), 0, &error);
            EXPECT_NE(id, 0);
            EXPECT_EQ(error, 0);
            int clientSide = 0;
            int serverSide = 0;
            for (int i = 0; i < 2; ++i)
            {
                const Popped event = Next();
                EXPECT_EQ(event.type, kEventConnect);
                (event.host == client ? clientSide : serverSide) = event.connection;
            }
            EXPECT_EQ(clientSide, id);
            EXPECT_NE(serverSide, 0);
            return {clientSide, serverSide};
        }

        std::unique_ptr<NetLibraryManager> library;
    };

    ConnectionConfig EveryQos()
    {
        ConnectionConfig config;
        for (uint8_t type = 0; type <= kMaxQosType; ++type)
            config.AddChannel(type);
        return config;
    }
}

TEST_F(Transport, PopWithoutHostsGivesNothing)
{
    TestWatchdog watchdog("Transport.PopWithoutHostsGivesNothing");
    Start();
    int host = -1, connection = 0, channel = 0, received = 0;
    uint8_t error = 0;
    uint8_t buffer[16];
    EXPECT_EQ(library->PopData(&host, &connection, &channel, buffer, 16, &received, &error), kEventNothing);
    EXPECT_EQ(error, 0);
}

TEST_F(Transport, ConnectAndCarryDataOnEveryQos)
{
    TestWatchdog watchdog("Transport.ConnectAndCarryDataOnEveryQos");
    Start();
    const int server = AddHost(EveryQos());
    const int client = AddHost(EveryQos());
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    const auto [clientSide, serverSide] = Connect(client, server);
    std::map<int, std::string> sent;
    for (int channel = 0; channel <= kMaxQosType; ++channel)
    {
        const std::string message = "message on channel " + std::to_string(channel);
        uint8_t error = 0;
        ASSERT_TRUE(library->Send(client, clientSide, channel, message.data(), int(message.size()), &error)) << channel << " error " << int(error);
        sent[channel] = message;
    }
    std::map<int, std::string> arrived;
    // Unreliable channels on loopback do not lose: every message comes.
    while (arrived.size() < sent.size())
    {
        const Popped event = Next();
        ASSERT_EQ(event.type, kEventData);
        EXPECT_EQ(event.host, server);
        EXPECT_EQ(event.connection, serverSide);
        arrived[event.channel] = event.data;
    }
    EXPECT_EQ(arrived, sent);

    // And back.
    uint8_t error = 0;
    ASSERT_TRUE(library->Send(server, serverSide, 3, "reply", 5, &error));
    const Popped reply = Next();
    EXPECT_EQ(reply.type, kEventData);
    EXPECT_EQ(reply.host, client);
    EXPECT_EQ(reply.data, "reply");
}

TEST_F(Transport, AFragmentedMessageArrivesWhole)
{
    TestWatchdog watchdog("Transport.AFragmentedMessageArrivesWhole");
    Start();
    ConnectionConfig config;
    config.AddChannel(4);
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    std::string message(500 * 100 + 17, '\0');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = char(i * 31 + 7);
    uint8_t error = 0;
    ASSERT_TRUE(library->Send(client, clientSide, 0, message.data(), int(message.size()), &error)) << int(error);
    const Popped event = Next();
    ASSERT_EQ(event.type, kEventData);
    EXPECT_EQ(event.connection, serverSide);
    EXPECT_EQ(event.data, message);
}

TEST_F(Transport, DisconnectReachesBothSides)
{
    TestWatchdog watchdog("Transport.DisconnectReachesBothSides");
    Start();
    ConnectionConfig config;
    config.AddChannel(3);
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    uint8_t error = 0;
    ASSERT_TRUE(library->Disconnect(client, clientSide, &error));
    std::map<int, Popped> events;
    for (int i = 0; i < 2; ++i)
    {
        const Popped event = Next();
        events[event.host] = event;
    }
    EXPECT_EQ(events[client].type, kEventDisconnect);
    EXPECT_EQ(events[client].connection, clientSide);
    EXPECT_EQ(events[client].error, 0);
    EXPECT_EQ(events[server].type, kEventDisconnect);
    EXPECT_EQ(events[server].connection, serverSide);
    // Not connected any more.
    EXPECT_FALSE(library->Disconnect(client, clientSide, &error));
    EXPECT_EQ(error, 2);
}

TEST_F(Transport, AHostRemovedRightAfterADisconnectStillSendsIt)
{
    TestWatchdog watchdog("Transport.AHostRemovedRightAfterADisconnectStillSendsIt");
    // Long passes leave the disconnect command queued when the host goes; a short silence limit
    // keeps the time-out the peer would see instead well inside the wait.
    GlobalConfig global;
    global.m_ThreadAwakeTimeout = 100;
    Start(global);
    ConnectionConfig config;
    config.AddChannel(3);
    config.m_ProtocolRequired.m_DisconnectTimeout = 1000;
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    uint8_t error = 0;
    ASSERT_TRUE(library->Disconnect(client, clientSide, &error));
    ASSERT_TRUE(library->RemoveHost(client));
    const Popped event = Next();
    EXPECT_EQ(event.type, kEventDisconnect);
    EXPECT_EQ(event.host, server);
    EXPECT_EQ(event.connection, serverSide);
    EXPECT_EQ(event.error, 0) << "the peer timed out instead of hearing the disconnect";
    // The removal completed: the id is gone.
    TestLogCapture log;
    EXPECT_FALSE(library->RemoveHost(client));
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(Transport, NineConnectAttemptsThenATimeout)
{
    TestWatchdog watchdog("Transport.NineConnectAttemptsThenATimeout");
    Start();
    // A plain socket that only listens counts the requests.
    const int listener = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolRequired.m_ConnectTimeout = 30;
    const int client = AddHost(config);
    uint8_t error = 0;
    const int id = library->Connect(client, "127.0.0.1", ntohs(address.sin_port), 0, &error);
    ASSERT_NE(id, 0);
    const Popped event = Next();
    EXPECT_EQ(event.type, kEventDisconnect);
    EXPECT_EQ(event.connection, id);
    EXPECT_EQ(event.error, 6);
    int requests = 0;
    char bytes[64];
    while (recv(listener, bytes, sizeof(bytes), MSG_DONTWAIT) > 0)
    {
        EXPECT_EQ(bytes[2], kPacketConnect);
        ++requests;
    }
    close(listener);
    EXPECT_EQ(requests, 9);
}

TEST_F(Transport, WithoutANetworkThreadARemovedHostFreesItsSlot)
{
    TestWatchdog watchdog("Transport.WithoutANetworkThreadARemovedHostFreesItsSlot");
    GlobalConfig global;
    global.m_ReactorModel = 2;
    global.m_MaxHosts = 2;
    Start(global);
    ConnectionConfig config;
    config.AddChannel(0);
    // More removals than slots: each add must find the slot the last removal gave back.
    for (int round = 0; round < 5; ++round)
    {
        const int host = AddHost(config);
        ASSERT_GE(host, 0) << "round " << round;
        ASSERT_TRUE(library->RemoveHost(host));
        TestLogCapture log;
        EXPECT_FALSE(library->RemoveHost(host));
        EXPECT_EQ(log.Count(), 1u);
    }
    const int first = AddHost(config);
    const int second = AddHost(config);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
}

TEST_F(Transport, ASilentPeerTimesOut)
{
    TestWatchdog watchdog("Transport.ASilentPeerTimesOut");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolRequired.m_DisconnectTimeout = 300;
    config.m_ProtocolRequired.m_PingTimeout = 50;
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    (void)serverSide;
    ASSERT_TRUE(library->RemoveHost(server));
    const Popped event = Next();
    EXPECT_EQ(event.type, kEventDisconnect);
    EXPECT_EQ(event.host, client);
    EXPECT_EQ(event.connection, clientSide);
    EXPECT_EQ(event.error, 6);
    TestLogCapture log;
    EXPECT_FALSE(library->RemoveHost(server));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "host id {0} out of bound or host has been already removed");
}

TEST_F(Transport, SendSizeRules)
{
    TestWatchdog watchdog("Transport.SendSizeRules");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    (void)serverSide;
    const std::string largest(1500 - 38, 'x');
    uint8_t error = 0;
    EXPECT_TRUE(library->Send(client, clientSide, 0, largest.data(), int(largest.size()), &error));
    TestLogCapture log;
    const std::string tooLarge(1500 - 37, 'x');
    EXPECT_FALSE(library->Send(client, clientSide, 0, tooLarge.data(), int(tooLarge.size()), &error));
    EXPECT_EQ(error, 7);
    std::vector<uint8_t> huge(65528);
    EXPECT_FALSE(library->Send(client, clientSide, 0, huge.data(), 65528, &error));
    EXPECT_EQ(error, 7);
    EXPECT_FALSE(library->Send(client, clientSide, 0, huge.data(), 0, &error));
    EXPECT_EQ(error, 5);
    EXPECT_FALSE(library->Send(client, clientSide, 1, "x", 1, &error));
    EXPECT_EQ(error, 3);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], "Max message size cannot be greater than 65527");
    EXPECT_EQ(messages[2], "Cannot send message of 0 bytes length");
    EXPECT_EQ(messages[3], "Wrong channelId {1} for connectionId {1}");
}

// Reliable sequenced messages through a relay that loses a fifth of the datagrams, duplicates
// a tenth and swaps pairs: each arrives once, in order.
TEST_F(Transport, ReliableSequencedThroughLoss)
{
    TestWatchdog watchdog("Transport.ReliableSequencedThroughLoss", std::chrono::seconds(120));
    Start();
    ConnectionConfig config;
    config.AddChannel(5);
    config.m_ProtocolOptional.m_AckDelay = 10;
    config.m_ProtocolRequired.m_ResendTimeout = 100;
    config.m_ProtocolRequired.m_ConnectTimeout = 100;
    config.m_ProtocolRequired.m_DisconnectTimeout = 20000;
    const int server = AddHost(config);
    const int client = AddHost(config);
    RelaySchedule lossy;
    lossy.dropPercent = 20;
    lossy.duplicatePercent = 10;
    lossy.swapPercent = 10;
    LossyUdpRelay relay(library->GetHostPort(server), lossy, lossy, 2027);
    const auto [clientSide, serverSide] = Connect(client, server, relay.GetPort());
    constexpr int kMessages = 300;
    int sent = 0;
    int received = 0;
    while (received < kMessages)
    {
        uint8_t error = 0;
        while (sent < kMessages)
        {
            const std::string message = "reliable " + std::to_string(sent);
            if (!library->Send(client, clientSide, 0, message.data(), int(message.size()), &error))
                break;
            ++sent;
        }
        const Popped event = Next(0.05);
        if (event.type == kEventNothing)
            continue;
        ASSERT_EQ(event.type, kEventData) << "error " << int(event.error);
        ASSERT_EQ(event.connection, serverSide);
        ASSERT_EQ(event.data, "reliable " + std::to_string(received));
        ++received;
    }
    EXPECT_GT(relay.Count(RelayDirection::kToServer, RelayFate::kDropped), 0u);
}

TEST_F(Transport, AnotherChannelConfigurationIsRefusedWithReason10)
{
    TestWatchdog watchdog("Transport.AnotherChannelConfigurationIsRefusedWithReason10");
    Start();
    ConnectionConfig serverConfig;
    serverConfig.AddChannel(3);
    ConnectionConfig clientConfig;
    clientConfig.AddChannel(0);
    const int server = AddHost(serverConfig);
    const int client = AddHost(clientConfig);
    uint8_t error = 0;
    const int id = library->Connect(client, "127.0.0.1", library->GetHostPort(server), 0, &error);
    ASSERT_NE(id, 0);
    const Popped event = Next();
    EXPECT_EQ(event.type, kEventDisconnect);
    EXPECT_EQ(event.host, client);
    EXPECT_EQ(event.error, 10);
}

namespace
{
    // A connect request as a peer that never answers sends it.
    void SendConnectRequest(int socket, uint16_t port, const uint8_t checksum[4], uint16_t senderConnection, uint16_t sequence)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ConnectPacket request;
        request.header.type = kPacketConnect;
        request.header.sequence = sequence;
        request.header.senderSession = 0x0101;
        request.header.senderConnection = senderConnection;
        request.header.version = kProtocolVersion;
        std::memcpy(request.checksum, checksum, 4);
        uint8_t bytes[kConnectThroughRelaySize];
        const size_t length = WriteConnect(bytes, request);
        sendto(socket, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
}

// Each request takes a slot of its own; a slot whose requester never answers is given back
// after the connect timeout without an event (the script never heard of it).
TEST_F(Transport, RequestsFromOnePeerTakeASlotEachAndAreFreedAfterTheConnectTimeout)
{
    TestWatchdog watchdog("Transport.RequestsFromOnePeerTakeASlotEachAndAreFreedAfterTheConnectTimeout");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolRequired.m_DisconnectTimeout = 200;
    config.m_ProtocolRequired.m_ConnectTimeout = 200;
    const int server = AddHost(config);
    const HostTopology copy(config, 8);
    uint8_t checksum[4];
    WriteBigEndian32(checksum, ComputeConfigurationChecksum(copy.GetDefaultConfig()));
    uint8_t swapped[4] = {checksum[3], checksum[2], checksum[1], checksum[0]};
    // A peer that sends two requests and never answers; the second's checksum byte-swapped.
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    SendConnectRequest(peer, library->GetHostPort(server), checksum, 5, 10);
    SendConnectRequest(peer, library->GetHostPort(server), swapped, 5, 11);
    // Each accepted request answers with a ping from its own slot.
    std::vector<int> slots;
    while (slots.size() < 2)
    {
        pollfd readable{peer, POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 10000), 1);
        uint8_t bytes[64];
        const ssize_t received = recv(peer, bytes, sizeof(bytes), 0);
        ASSERT_EQ(received, ssize_t(kPingSize));
        PingPacket ping;
        ASSERT_TRUE(ReadPing(bytes, size_t(received), &ping));
        if (std::find(slots.begin(), slots.end(), ping.header.senderConnection) == slots.end())
            slots.push_back(ping.header.senderConnection);
    }
    close(peer);
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_EQ(Next(1.0).type, kEventNothing);
}

// 64 forged requests against 32 slots (32 accepted, 32 refused), none ever answered: past the
// connect timeout the slots are free again and a real client connects at its first attempt,
// long before the disconnect timeout would have let them go.
TEST_F(Transport, HalfOpenRequestsHoldNoSlotPastTheConnectTimeout)
{
    TestWatchdog watchdog("Transport.HalfOpenRequestsHoldNoSlotPastTheConnectTimeout");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolRequired.m_ConnectTimeout = 300;
    config.m_ProtocolRequired.m_DisconnectTimeout = 60000;
    const int server = AddHost(config, 32);
    const int client = AddHost(config, 2);
    const HostTopology copy(config, 32);
    uint8_t checksum[4];
    WriteBigEndian32(checksum, ComputeConfigurationChecksum(copy.GetDefaultConfig()));
    const int forger = ::socket(AF_INET, SOCK_DGRAM, 0);
    for (int i = 0; i < 64; ++i)
        SendConnectRequest(forger, library->GetHostPort(server), checksum, uint16_t(1 + i), uint16_t(i));
    // Every request answered: a ping from each slot taken, a refusal (no free slot) for the rest.
    int pings = 0;
    int refusals = 0;
    for (int answers = 0; pings < 32 || refusals < 32; ++answers)
    {
        ASSERT_LT(answers, 2000);
        pollfd readable{forger, POLLIN, 0};
        ASSERT_EQ(poll(&readable, 1, 10000), 1);
        uint8_t bytes[64];
        const ssize_t received = recv(forger, bytes, sizeof(bytes), 0);
        ASSERT_GE(received, 3);
        if (bytes[2] == kPacketPing)
            ++pings;
        else if (bytes[2] == kPacketDisconnect)
            ++refusals;
    }
    EXPECT_EQ(pings, 32);
    EXPECT_EQ(refusals, 32);
    // While they hold the slots a real client is turned away.
    uint8_t error = 0;
    ASSERT_NE(library->Connect(client, "127.0.0.1", library->GetHostPort(server), 0, &error), 0);
    Popped refused = Next();
    EXPECT_EQ(refused.type, kEventDisconnect);
    EXPECT_EQ(refused.error, 4);
    // One connect timeout later (and a margin for the timer's tick) every slot is free.
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + 200));
    Connect(client, server);
    EXPECT_EQ(Next(0.3).type, kEventNothing);
    close(forger);
}

// A connection hears only its peer: a ping from another address that answers the connect
// request (its session read from the request) does not take the connection over.
TEST_F(Transport, AConnectionIgnoresPacketsFromAnotherAddress)
{
    TestWatchdog watchdog("Transport.AConnectionIgnoresPacketsFromAnotherAddress");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    const int client = AddHost(config);
    const auto bound = [] (int socket) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    };
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int intruder = ::socket(AF_INET, SOCK_DGRAM, 0);
    const uint16_t peerPort = bound(peer);
    bound(intruder);
    uint8_t error = 0;
    const int id = library->Connect(client, "127.0.0.1", peerPort, 0, &error);
    ASSERT_NE(id, 0);
    pollfd readable{peer, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 10000), 1);
    uint8_t bytes[128];
    const ssize_t received = recv(peer, bytes, sizeof(bytes), 0);
    ConnectPacket request;
    ASSERT_TRUE(ReadConnect(bytes, size_t(received), &request));

    PingPacket ping;
    ping.header.type = kPacketPing;
    ping.header.sequence = 1;
    ping.header.senderSession = 0x0303;
    ping.header.senderConnection = 1;
    ping.header.receiverConnection = request.header.senderConnection;
    ping.receiverSession = request.header.senderSession;
    uint8_t pingBytes[64];
    const size_t pingLength = WritePing(pingBytes, ping);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(library->GetHostPort(client));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(intruder, pingBytes, pingLength, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    EXPECT_EQ(Next(0.3).type, kEventNothing);
    // The same ping from the peer connects.
    sendto(peer, pingBytes, pingLength, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    const Popped event = Next();
    EXPECT_EQ(event.type, kEventConnect);
    EXPECT_EQ(event.connection, id);
    close(peer);
    close(intruder);
}

TEST_F(Transport, StateUpdatesSentTogetherKeepTheLast)
{
    TestWatchdog watchdog("Transport.StateUpdatesSentTogetherKeepTheLast");
    Start();
    ConnectionConfig config;
    config.AddChannel(6);
    config.AddChannel(3);
    config.m_ProtocolOptional.m_SendDelay = 100;
    const int server = AddHost(config);
    const int client = AddHost(config);
    const auto [clientSide, serverSide] = Connect(client, server);
    (void)serverSide;
    uint8_t error = 0;
    ASSERT_TRUE(library->Send(client, clientSide, 0, "state 1", 7, &error));
    ASSERT_TRUE(library->Send(client, clientSide, 0, "state 2", 7, &error));
    ASSERT_TRUE(library->Send(client, clientSide, 1, "after", 5, &error));
    std::vector<std::string> arrived;
    while (arrived.empty() || arrived.back() != "after")
    {
        const Popped event = Next();
        ASSERT_EQ(event.type, kEventData);
        arrived.push_back(event.data);
    }
    EXPECT_EQ(arrived, (std::vector<std::string>{"state 2", "after"}));
}

TEST_F(Transport, AHostWhoseSocketFailedIsRemovedByTheNextCall)
{
    TestWatchdog watchdog("Transport.AHostWhoseSocketFailedIsRemovedByTheNextCall");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    const int host = AddHost(config);
    const uint16_t port = library->GetHostPort(host);
    // The host's descriptor becomes /dev/null: its next read fails with ENOTSOCK.
    int descriptor = -1;
    for (int candidate = 3; candidate < 1024 && descriptor < 0; ++candidate)
    {
        sockaddr_storage bound{};
        socklen_t length = sizeof(bound);
        if (getsockname(candidate, reinterpret_cast<sockaddr*>(&bound), &length) == 0 && bound.ss_family == AF_INET &&
            ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port) == port)
            descriptor = candidate;
    }
    ASSERT_GE(descriptor, 0);
    const int null = open("/dev/null", O_RDONLY);
    ASSERT_EQ(dup2(null, descriptor), descriptor);
    close(null);
    // The reactor finds it readable, reads, fails and marks the host; the next call naming the
    // host removes it, and the one after finds it gone.
    TestLogCapture log;
    uint8_t error = 0;
    do
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        library->GetCurrentRTT(host, 1, &error);
    } while (error != 1);
    library->GetCurrentRTT(host, 1, &error);
    EXPECT_EQ(error, 1);
    std::vector<std::string> messages;
    for (const TestLogCapture::Record& record : log.Records())
        if ((record.mode & LogMode::kError) != 0)
            messages.push_back(record.message);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "host id {0} invoked wrong io operation and will be deleted");
    EXPECT_EQ(messages.back(), "host id {0} has been already deleted");
}

namespace
{
    std::atomic<int> s_EventsByHost[4];

    void CountHostEvent(int hostId)
    {
        if (hostId >= 0 && hostId < 4)
            s_EventsByHost[hostId].fetch_add(1);
    }
}

TEST_F(Transport, PopDataVisitsTheHostsInTurn)
{
    TestWatchdog watchdog("Transport.PopDataVisitsTheHostsInTurn");
    for (std::atomic<int>& count : s_EventsByHost)
        count.store(0);
    GlobalConfig global;
    global.m_NetworkEventCallback = CountHostEvent;
    Start(global);
    ConnectionConfig config;
    config.AddChannel(0);
    int hosts[4];
    for (int& host : hosts)
        host = AddHost(config);
    uint8_t error = 0;
    ASSERT_NE(library->Connect(hosts[1], "127.0.0.1", library->GetHostPort(hosts[0]), 0, &error), 0);
    ASSERT_NE(library->Connect(hosts[3], "127.0.0.1", library->GetHostPort(hosts[2]), 0, &error), 0);
    // Every host has its connect event waiting: the pops take them host by host.
    for (std::atomic<int>& count : s_EventsByHost)
        while (count.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int expected = 0; expected < 4; ++expected)
    {
        int host = -1, connection = 0, channel = 0, received = 0;
        uint8_t buffer[8];
        ASSERT_EQ(library->PopData(&host, &connection, &channel, buffer, 8, &received, &error), kEventConnect);
        EXPECT_EQ(host, hosts[expected]);
    }
}

// Each row a QoS through a relay with its own seed: what the channel promises holds.
TEST_F(Transport, ChannelsKeepTheirPromisesThroughLoss)
{
    TestWatchdog watchdog("Transport.ChannelsKeepTheirPromisesThroughLoss", std::chrono::seconds(150));
    struct Row
    {
        uint8_t qos;
        int dropPercent;
        bool everyMessage;      // each arrives exactly once
        bool inOrder;           // never one older than one already delivered
        size_t size;            // bytes of each message
    };
    const Row rows[] = {
        {3, 20, true, false, 40},      // reliable
        {2, 20, false, true, 40},      // unreliable sequenced
        {6, 20, false, true, 40},      // state update
        {4, 30, true, false, 2500},    // reliable fragmented
        {8, 20, true, false, 40},      // all-cost
    };
    uint32_t seed = 41;
    for (const Row& row : rows)
    {
        SCOPED_TRACE("qos " + std::to_string(row.qos));
        Start();
        ConnectionConfig config;
        config.AddChannel(row.qos);
        config.m_ProtocolOptional.m_AckDelay = 10;
        config.m_ProtocolRequired.m_ResendTimeout = 100;
        config.m_ProtocolRequired.m_ConnectTimeout = 50;
        config.m_ProtocolRequired.m_DisconnectTimeout = 30000;
        const int server = AddHost(config);
        const int client = AddHost(config);
        RelaySchedule lossy;
        lossy.dropPercent = row.dropPercent;
        lossy.duplicatePercent = 10;
        lossy.swapPercent = 10;
        LossyUdpRelay relay(library->GetHostPort(server), lossy, lossy, ++seed);
        const auto [clientSide, serverSide] = Connect(client, server, relay.GetPort());
        (void)serverSide;
        constexpr int kMessages = 120;
        std::vector<int> arrived;
        int sent = 0;
        auto body = [&](int n) {
            std::string message = std::to_string(n) + ":";
            message.resize(row.size, char('a' + n % 26));
            return message;
        };
        auto take = [&](double seconds) {
            const Popped event = Next(seconds);
            if (event.type != kEventData)
                return false;
            const int n = std::stoi(event.data.substr(0, event.data.find(':')));
            EXPECT_EQ(event.data, body(n));
            arrived.push_back(n);
            return true;
        };
        while (sent < kMessages)
        {
            uint8_t error = 0;
            const std::string message = body(sent);
            if (library->Send(client, clientSide, 0, message.data(), int(message.size()), &error))
                ++sent;
            take(0.002);
        }
        if (row.everyMessage)
        {
            while (int(arrived.size()) < kMessages)
                ASSERT_TRUE(take(20.0)) << arrived.size() << " of " << kMessages;
            std::vector<int> sorted = arrived;
            std::sort(sorted.begin(), sorted.end());
            for (int n = 0; n < kMessages; ++n)
                ASSERT_EQ(sorted[size_t(n)], n);
        }
        else
        {
            while (take(0.5))
            {
            }
            EXPECT_FALSE(arrived.empty());
        }
        if (row.inOrder)
        {
            for (size_t i = 1; i < arrived.size(); ++i)
            {
                EXPECT_LT(arrived[i - 1], arrived[i]);
            }
        }
        library.reset();
    }
}

namespace
{
    // A peer on 127.0.0.1 that answers the first `refusals` connect requests with a disconnect of
    // reason 9 carrying version (then stays silent), and counts the requests.
    struct RefusingPeer
    {
        RefusingPeer(int refusals, uint32_t version)
        {
            descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            socklen_t length = sizeof(address);
            getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
            thread = std::thread([this, refusals, version] {
                while (!stop.load())
                {
                    pollfd readable{descriptor, POLLIN, 0};
                    if (poll(&readable, 1, 10) != 1)
                        continue;
                    uint8_t bytes[64];
                    sockaddr_storage from{};
                    socklen_t fromLength = sizeof(from);
                    const ssize_t received = recvfrom(descriptor, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                    ConnectPacket request;
                    if (received <= 0 || !ReadConnect(bytes, size_t(received), &request))
                        continue;
                    if (requests.fetch_add(1) >= refusals)
                        continue;
                    SystemHeader header;
                    header.receiverConnection = request.header.senderConnection;
                    header.version = version;
                    uint8_t answer[kDisconnectSize];
                    WriteDisconnect(answer, header, kReasonVersionMismatch);
                    sendto(descriptor, answer, sizeof(answer), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
                }
            });
        }
        ~RefusingPeer()
        {
            stop.store(true);
            thread.join();
            close(descriptor);
        }

        int descriptor = -1;
        uint16_t port = 0;
        std::atomic<int> requests{0};
        std::atomic<bool> stop{false};
        std::thread thread;
    };
}

TEST_F(Transport, AVersionRefusalOfThisVersionKeepsTheAttemptsGoing)
{
    TestWatchdog watchdog("Transport.AVersionRefusalOfThisVersionKeepsTheAttemptsGoing");
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    config.m_ProtocolRequired.m_ConnectTimeout = 20;
    const int client = AddHost(config);
    {
        // Three refusals that speak this version: each refills the attempts, so 3 + 9 requests.
        RefusingPeer peer(3, kProtocolVersion);
        uint8_t error = 0;
        ASSERT_NE(library->Connect(client, "127.0.0.1", peer.port, 0, &error), 0);
        const Popped event = Next();
        EXPECT_EQ(event.type, kEventDisconnect);
        EXPECT_EQ(event.error, 6);
        EXPECT_EQ(peer.requests.load(), 12);
    }
    {
        // Another version ends it at once with error 9.
        RefusingPeer peer(1, 0x20001);
        uint8_t error = 0;
        ASSERT_NE(library->Connect(client, "127.0.0.1", peer.port, 0, &error), 0);
        const Popped event = Next();
        EXPECT_EQ(event.type, kEventDisconnect);
        EXPECT_EQ(event.error, 9);
        EXPECT_EQ(peer.requests.load(), 1);
    }
}

TEST_F(Transport, HostsRefuseTopologiesTheirIdsCannotNumber)
{
    Start();
    ConnectionConfig config;
    config.AddChannel(0);
    TestLogCapture log;
    HostTopology none(config, 0);
    EXPECT_EQ(library->AddHost(&none, "127.0.0.1", 0), -1);
    // 65,535 default connections, one special and the host's own slot: one more than 16 bits.
    HostTopology tooMany(config, 65535);
    tooMany.AddSpecialConnectionConfig(config);
    EXPECT_EQ(library->AddHost(&tooMany, "127.0.0.1", 0), -1);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Messages()[0], "maximum hosts connections cannot be 0");
    EXPECT_EQ(log.Messages()[1], "maximum hosts connections cannot exceed 65535");
}
