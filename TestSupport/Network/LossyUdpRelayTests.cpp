/*
 * Checks the relay's forwarding, its scheduled faults and its repeatability with real loopback
 * sockets. Endpoint stands for a client or server, and Through pushes a numbered batch from one to
 * the other and collects what arrives until the line goes quiet. The tests then compare the
 * arrivals with the relay's own records. Endpoints are created before the relay, which needs the
 * server's port and is destroyed ahead of them.
 */
#include "TestSupport/Network/LossyUdpRelay.h"

#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace TestNetwork;

namespace
{
    // A UDP socket on 127.0.0.1 with a port of the system's choosing.
    struct Endpoint
    {
        Endpoint()
        {
            descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            socklen_t length = sizeof(address);
            getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
        }
        // The endpoint owns its descriptor, so pass it by reference: a copy would close the same
        // descriptor again.
        ~Endpoint() { close(descriptor); }

        void SendTo(uint16_t to, const std::string& bytes) const
        {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(to);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(descriptor, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }

        // The next datagram and its sender's port, or nothing within waitMilliseconds.
        bool Receive(std::string* bytes, uint16_t* from, int waitMilliseconds = 5000) const
        {
            // An empty datagram still counts as received and gives an empty string. False means
            // that the wait ran out or the read failed, and then the outputs are left as they
            // were.
            pollfd readable{descriptor, POLLIN, 0};
            if (poll(&readable, 1, waitMilliseconds) != 1)
                return false;
            char buffer[2048];
            sockaddr_in source{};
            socklen_t length = sizeof(source);
            const ssize_t received = recvfrom(descriptor, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&source), &length);
            if (received < 0)
                return false;
            bytes->assign(buffer, size_t(received));
            if (from != nullptr)
                *from = ntohs(source.sin_port);
            return true;
        }

        int descriptor;
        uint16_t port;
    };

    std::vector<std::string> Numbered(int count)
    {
        std::vector<std::string> datagrams;
        for (int i = 0; i < count; ++i)
            datagrams.push_back("datagram " + std::to_string(i));
        return datagrams;
    }

    // Sends each datagram and waits for what the other end gets until silence.
    std::vector<std::string> Through(const Endpoint& from, const Endpoint& to, uint16_t port, const std::vector<std::string>& datagrams)
    {
        for (const std::string& datagram : datagrams)
            from.SendTo(port, datagram);
        std::vector<std::string> arrived;
        std::string bytes;
        // The 300 ms of silence ends the batch, so a schedule's delay must stay well below it or
        // late datagrams would be missed. The wait also gives the relay time to finish its records
        // before a test reads them.
        while (to.Receive(&bytes, nullptr, 300))
            arrived.push_back(bytes);
        return arrived;
    }
}

TEST(LossyUdpRelayTests, ForwardsBothWaysWhenNothingIsScheduled)
{
    // Declared first so that it outlives the relay and covers the join in the relay's destructor.
    TestWatchdog watchdog("LossyUdpRelayTests.ForwardsBothWaysWhenNothingIsScheduled");
    Endpoint server;
    Endpoint client;
    LossyUdpRelay relay(server.port, {}, {}, 1);
    client.SendTo(relay.GetPort(), "hello");
    std::string bytes;
    uint16_t from = 0;
    ASSERT_TRUE(server.Receive(&bytes, &from));
    EXPECT_EQ(bytes, "hello");
    // The relay sends from its single socket, so the server sees the relay's port instead of the
    // client's and can answer to it.
    EXPECT_EQ(from, relay.GetPort());
    // The reply has to come after the client's datagram, because that is how the relay learns the
    // client's address.
    server.SendTo(from, "back");
    ASSERT_TRUE(client.Receive(&bytes, &from));
    EXPECT_EQ(bytes, "back");
    EXPECT_EQ(from, relay.GetPort());
    EXPECT_EQ(relay.Count(RelayDirection::kToServer, RelayFate::kPassed), 1u);
    EXPECT_EQ(relay.Count(RelayDirection::kToClient, RelayFate::kPassed), 1u);
}

TEST(LossyUdpRelayTests, SchedulesDoWhatTheySay)
{
    TestWatchdog watchdog("LossyUdpRelayTests.SchedulesDoWhatTheySay");
    const std::vector<std::string> sent = Numbered(10);
    Endpoint server;
    Endpoint client;
    {
        RelaySchedule drop;
        drop.dropPercent = 100;
        LossyUdpRelay relay(server.port, drop, {}, 2);
        EXPECT_TRUE(Through(client, server, relay.GetPort(), sent).empty());
        EXPECT_EQ(relay.Count(RelayDirection::kToServer, RelayFate::kDropped), 10u);
    }
    {
        RelaySchedule duplicate;
        duplicate.duplicatePercent = 100;
        LossyUdpRelay relay(server.port, duplicate, {}, 3);
        const std::vector<std::string> arrived = Through(client, server, relay.GetPort(), sent);
        ASSERT_EQ(arrived.size(), 20u);
        // Both copies are sent back to back, so datagram i arrives at positions 2i and 2i + 1.
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(arrived[2 * i], arrived[2 * i + 1]);
    }
    {
        RelaySchedule swap;
        swap.swapPercent = 100;
        LossyUdpRelay relay(server.port, swap, {}, 4);
        const std::vector<std::string> arrived = Through(client, server, relay.GetPort(), sent);
        ASSERT_EQ(arrived.size(), 10u);
        // Held datagrams go out after their successor, so the pairs arrive as 1, 0, 3, 2 and so
        // on. The batch has an even size because a last datagram without a successor would stay
        // held.
        for (size_t i = 0; i < 10; i += 2)
        {
            EXPECT_EQ(arrived[i], sent[i + 1]);
            EXPECT_EQ(arrived[i + 1], sent[i]);
        }
    }
    {
        RelaySchedule damage;
        damage.corruptPercent = 50;
        // About half are corrupted, and the 100 percent truncation takes what is left, so no
        // datagram passes unchanged.
        damage.truncatePercent = 100;
        LossyUdpRelay relay(server.port, damage, {}, 5);
        const std::vector<std::string> arrived = Through(client, server, relay.GetPort(), sent);
        ASSERT_EQ(arrived.size(), 10u);
        const std::vector<RelayEntry> record = relay.GetRecord(RelayDirection::kToServer);
        // Neither fate drops, copies or reorders anything, so record i, arrival i and sent
        // datagram i belong together.
        for (size_t i = 0; i < 10; ++i)
        {
            if (record[i].fate == RelayFate::kCorrupted)
            {
                ASSERT_EQ(arrived[i].size(), sent[i].size());
                int differing = 0;
                for (size_t k = 0; k < sent[i].size(); ++k)
                    differing += arrived[i][k] != sent[i][k] ? 1 : 0;
                // Corruption changes one byte and keeps the length, while truncation below keeps
                // an unchanged prefix that is shorter than the original.
                EXPECT_EQ(differing, 1);
            }
            else
            {
                EXPECT_EQ(record[i].fate, RelayFate::kTruncated);
                EXPECT_LT(arrived[i].size(), sent[i].size());
                EXPECT_EQ(arrived[i], sent[i].substr(0, arrived[i].size()));
            }
        }
    }
    {
        RelaySchedule burst;
        burst.burstAfter = 3;
        burst.burstCount = 5;
        LossyUdpRelay relay(server.port, burst, {}, 6);
        const std::vector<std::string> arrived = Through(client, server, relay.GetPort(), sent);
        // The first three pass, the next five, sent[3] to sent[7], are dropped, and the last two
        // pass.
        EXPECT_EQ(arrived, (std::vector<std::string>{sent[0], sent[1], sent[2], sent[8], sent[9]}));
    }
    {
        RelaySchedule delay;
        delay.delayPercent = 100;
        // 30 ms is far below the 300 ms of silence that Through waits for, so the delayed
        // datagrams still arrive within the batch.
        delay.delayMilliseconds = 30;
        LossyUdpRelay relay(server.port, delay, {}, 7);
        EXPECT_EQ(Through(client, server, relay.GetPort(), sent).size(), 10u);
        EXPECT_EQ(relay.Count(RelayDirection::kToServer, RelayFate::kDelayed), 10u);
    }
}

TEST(LossyUdpRelayTests, ASeedRepeatsItsFates)
{
    TestWatchdog watchdog("LossyUdpRelayTests.ASeedRepeatsItsFates");
    const std::vector<std::string> sent = Numbered(60);
    RelaySchedule lossy;
    lossy.dropPercent = 20;
    lossy.duplicatePercent = 10;
    lossy.corruptPercent = 10;
    std::vector<std::vector<RelayEntry>> records;
    // A new relay per run restarts the random state from the seed. The system chooses new ports
    // too, but these play no part in the draws.
    for (int run = 0; run < 2; ++run)
    {
        Endpoint server;
        Endpoint client;
        LossyUdpRelay relay(server.port, lossy, {}, 41);
        Through(client, server, relay.GetPort(), sent);
        records.push_back(relay.GetRecord(RelayDirection::kToServer));
    }
    // Checked before the loop so that its indexes are valid: a record shorter than the batch would
    // mean that a datagram never reached the relay.
    ASSERT_EQ(records[0].size(), 60u);
    ASSERT_EQ(records[1].size(), 60u);
    int dropped = 0;
    for (size_t i = 0; i < 60; ++i)
    {
        EXPECT_EQ(records[0][i].fate, records[1][i].fate) << i;
        dropped += records[0][i].fate == RelayFate::kDropped ? 1 : 0;
    }
    // 20 percent of 60 is about 12 drops. The wide bounds show that the schedule neither ignores
    // the percentage nor drops nearly everything, without fixing the exact count of this seed.
    EXPECT_GT(dropped, 3);
    EXPECT_LT(dropped, 30);
}
