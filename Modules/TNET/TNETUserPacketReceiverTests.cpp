/*
 * Feeds hand-built datagrams to ReceiveUserPacket and checks the outcome, the console text, the
 * counters and the messages that reach a sink. Open prepares a packet bus and the connection
 * state, and has to run before Receive, which writes a header, appends the items and runs the
 * receiver once. The sink keeps the text of queued events and gives event and packet back at once.
 * TearDown then requires both buses to be empty, so a packet or event left behind fails the test
 * that took it.
 */
#include "Modules/TNET/TNETUserPacketReceiver.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETUtility.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TNET;

namespace
{
    class TextSink : public ChannelSink
    {
    public:
        void Queue(NetEvent* event) override
        {
            // The text is copied before Drop, since the event's data may lie inside the packet
            // that Drop releases.
            queued.emplace_back(reinterpret_cast<const char*>(event->data), event->length);
            Drop(event);
        }
        void Drop(NetEvent* event) override
        {
            // ReleasePacket leaves a null pointer behind, so an event that went through it is
            // returned here without a second release.
            if (event->packet != nullptr)
                PacketBus::Release(event->packet);
            EventBus::Return(event);
        }
        void* AllocateBlock(size_t) override { return nullptr; }
        void ReleasePacket(NetEvent* event) override
        {
            PacketBus::Release(event->packet);
            event->packet = nullptr;
        }
        void QueueNewestMarker(const NetEvent&) override {}

        std::vector<std::string> queued;
    };

    void ReleaseNothing(void*, void*) {}

    // A connection with id 3 whose channels are 0 unreliable, 1 reliable, 2 reliable fragmented.
    class Receiving : public ::testing::Test
    {
    protected:
        // With acks of 0 the packets carry no ack field, so neither ack window is set up. The bus
        // pointer is empty until this runs, and both Receive and TearDown dereference it.
        void Open(uint8_t acks, uint32_t busCapacity = 64)
        {
            ConnectionConfig config;
            for (uint8_t type : {0, 3, 4})
                config.AddChannel(type);
            bus = std::make_unique<PacketBus>("ReceivedMessagesBus", 2000, busCapacity);
            connection.connectionId = 3;
            connection.acksType = acks;
            connection.highestChannel = 2;
            // The sequences in the tests count from this 99: a packet numbered 100 is one step
            // ahead, 99 + 600 is 600 steps ahead.
            connection.duplicates.Initialise(99);
            if (acks != 0)
            {
                connection.received.Reset(acks);
                sent.Reset(acks);
            }
            connection.sent = &sent;
            connection.channels = &channels;
            channels.Reset(config, acks, sink);
            context = ReceiveContext{bus.get(), &events, &sink, 1500, &overflow, ReleaseNothing, nullptr, 0, 1, 0x4242};
        }

        void TearDown() override
        {
            channels.Clear(sink);
            EXPECT_EQ(bus->GetRecords().GetInUse(), 0u);
            EXPECT_EQ(events.GetRecords().GetInUse(), 0u);
        }

        // A user packet: the header (with the ack field of the connection's size), then items.
        ReceiveResult Receive(uint16_t sequence, const std::vector<uint8_t>& items, uint16_t ackBase = 32, size_t cut = 0)
        {
            PacketBuffer* packet = bus->Take();
            uint8_t* p = packet->Bytes();
            WriteBigEndian16(p, 3);
            WriteBigEndian16(p + 2, sequence);
            // Must equal the session given to the context in Open, and goes out in host order
            // because ReadUserHeader reads it that way.
            WriteHostOrder16(p + 4, 0x4242);
            size_t length = 6;
            if (connection.acksType != 0)
            {
                WriteBigEndian16(p + 6, ackBase);
                // Four bytes of ack bits per acks step, all clear, so with acksType 1 the header
                // is 8 + 4 = 12 bytes.
                std::memset(p + 8, 0, 4u * connection.acksType);
                length = GetUserHeaderSize(connection.acksType);
            }
            if (!items.empty())
                std::memcpy(p + length, items.data(), items.size());
            // A cut shortens only the stated length, while the bytes stay in the buffer. With
            // acksType 1, no items and a cut of 3 the packet claims 9 bytes, less than its 12-byte
            // header.
            packet->length = uint16_t(length + items.size() - cut);
            const ReceiveResult result = ReceiveUserPacket(connection, packet, context, 1000);
            // Gives up the packet taken above whatever the outcome was; otherwise TearDown would
            // find a record in use.
            PacketBus::Release(packet);
            return result;
        }

        std::unique_ptr<PacketBus> bus;
        EventBus events{"ReceivedEventBus", 64};
        TextSink sink;
        ReliableSendWindow sent;
        ReceiveChannels channels;
        ReceivingConnection connection;
        ReceiveContext context{};
        uint32_t overflow = 0;
    };
}

TEST_F(Receiving, AHeaderAloneIsAValidEmptyPacket)
{
    Open(0);
    EXPECT_EQ(Receive(100, {}).outcome, ReceiveOutcome::kProcessed);
    EXPECT_TRUE(sink.queued.empty());
    EXPECT_EQ(connection.receivedPackets, 1u);
    EXPECT_EQ(connection.lastReceiveTime, 1000u);
}

TEST_F(Receiving, SequencesFarAheadCloseAndDuplicatesAreDropped)
{
    Open(0);
    {
        // The inner scope ends this capture before the later one starts, so each text is compared
        // on its own.
        ConsoleCapture console;
        EXPECT_EQ(Receive(99 + 600, {}).outcome, ReceiveOutcome::kClose);
        EXPECT_EQ(console.Text(), "Warning: lost enormous amount of packet, connection {3} will be closed\n");
    }
    // The steps are 512 each, 99 to 611 and then 611 to 1123, which the receiver still accepts,
    // unlike the jump of 600 above.
    EXPECT_EQ(Receive(99 + 512, {}).outcome, ReceiveOutcome::kProcessed);
    EXPECT_EQ(Receive(99 + 1024, {}).outcome, ReceiveOutcome::kProcessed);
    EXPECT_EQ(connection.lostPackets, 511u);
    // The received count takes in the 511 packets counted as lost, besides the two that were
    // processed.
    EXPECT_EQ(connection.receivedPackets, 2u + 511u);
    ConsoleCapture console;
    EXPECT_EQ(Receive(99 + 1024, {}).outcome, ReceiveOutcome::kDropped);
    EXPECT_EQ(console.Text(), "Log: Packet has been already received, connection {3}\n");
}

TEST_F(Receiving, MessagesAndReliableBlocks)
{
    Open(1);
    // Channel 0 with 2 bytes "hi", then a reliable block of 5 bytes: the number 0, 1 (that is 1)
    // and one inner item, channel 1 with the single byte 'r'.
    const std::vector<uint8_t> items = {0, 2, 'h', 'i', 255, 5, 0, 1, 1, 1, 'r'};
    ReceiveResult result = Receive(100, items);
    EXPECT_EQ(result.outcome, ReceiveOutcome::kProcessed);
    EXPECT_TRUE(result.reliableSeen);
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"hi", "r"}));
    // The block again, in a new packet: its number is known, so only the ack must go out.
    result = Receive(101, {255, 5, 0, 1, 1, 1, 'r'});
    EXPECT_TRUE(result.reliableSeen);
    EXPECT_EQ(sink.queued.size(), 2u);
}

TEST_F(Receiving, MalformedItemsResetTheConnection)
{
    struct Case
    {
        std::vector<uint8_t> items;
        const char* line;
    };
    // In order: a lone byte after a good message, a combined marker with one byte behind it, a
    // channel above the highest (2), and a length of 5 with one byte left. The second takes a
    // different path in ItemReader than the first, which is why its line has no space before the
    // newline.
    const Case cases[] = {
        {{0, 1, 'a', 7}, "Warning: this packet is not well formed. Possible hack attack, connection will be closed. \n"},
        {{254, 0}, "Warning: this packet is not well formed. Possible hack attack, connection will be closed.\n"},
        {{9, 1, 'a'}, "Warning: Received packet contains message for non-existing channel {9}. Possible hack attack, connection will be closed.\n"},
        {{0, 5, 'a'}, "Warning: this packet is not well formed. Possible hack attack, connection will be closed. \n"},
        {{2, 4, 1, 5, 3, 'x'}, ""}, // a fragment index past its count: no line, the connection goes
    };
    uint16_t sequence = 100;
    for (const Case& c : cases)
    {
        Open(0);
        ConsoleCapture console;
        EXPECT_EQ(Receive(sequence++, c.items).outcome, ReceiveOutcome::kReset) << c.line;
        EXPECT_EQ(console.Text(), c.line);
        // The next Open replaces the bus, so whatever the channels still hold has to go back
        // before that.
        channels.Clear(sink);
    }
    // Only the first case has a valid message before its bad item, and that message is delivered
    // before the reset.
    EXPECT_EQ(sink.queued, std::vector<std::string>{"a"});
}

TEST_F(Receiving, OversizedPacketsAndBadAckFieldsClose)
{
    Open(1);
    {
        ConsoleCapture console;
        // The header takes 12 bytes, so the packet is 12 + 1495 = 1507 bytes long, one more than
        // 1500 + 6.
        EXPECT_EQ(Receive(100, std::vector<uint8_t>(1500 + 6 - 12 + 1, 0)).outcome, ReceiveOutcome::kClose);
        EXPECT_EQ(console.Text(), "Warning: received not well-formed packet, connection {3} will be closed\n");
    }
    ConsoleCapture console;
    // A base the sender's window never reached, and a packet cut inside its ack field.
    EXPECT_EQ(Receive(101, {}, 40).outcome, ReceiveOutcome::kClose);
    EXPECT_EQ(Receive(102, {}, 32, 3).outcome, ReceiveOutcome::kClose);
    EXPECT_EQ(console.Lines().size(), 2u);
    // The two closed packets leave the fixture usable: a well-formed one with base 32 is still
    // processed.
    EXPECT_EQ(Receive(103, {}, 32).outcome, ReceiveOutcome::kProcessed);
}

TEST_F(Receiving, AFullReceiveBusDropsThePacket)
{
    // The bus has a capacity of 1, and Receive takes that packet for the datagram itself, so the
    // bus is exhausted while the message is being handled.
    Open(0, 1);
    EXPECT_EQ(Receive(100, {0, 1, 'x'}).outcome, ReceiveOutcome::kDropped);
    EXPECT_EQ(overflow, 1u);
    EXPECT_TRUE(sink.queued.empty());
}
