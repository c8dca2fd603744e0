/*
 * Sends messages through a PacketBuilder and reads the packets back with the receiving classes, so
 * the written bytes are checked by what they deliver. Link holds both ends: a test calls Open,
 * fills and finishes a packet, and passes it to Receive, which parses the items, delivers them to
 * ParsingSink and feeds the acknowledgement back into the sending window. A test that leaves out
 * Receive plays a lost packet. Messages only point at their text, so the strings must live until
 * Finish.
 */
#include "Modules/TNET/TNETPacketBuilder.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETChannels.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETSendChannels.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace TNET;

namespace
{
    // What reached the script, per channel, combined items split into their parts.
    class ParsingSink : public ChannelSink
    {
    public:
        // Blocks handed out by AllocateBlock are freed together here, so the fixture clears the
        // channels before the sink goes.
        ~ParsingSink() override
        {
            for (void* block : m_Blocks)
                std::free(block);
        }
        // The text is copied and the record returned at once, because the data may point into a
        // packet array the test writes again.
        void Queue(NetEvent* event) override
        {
            if (event->combined != 0)
            {
                const uint8_t* cursor = event->data;
                const uint8_t* end = event->data + event->length;
                uint16_t length = 0;
                // Each part is a length and its bytes. The loop ends at the item's end, at an
                // unreadable length or at a part longer than what is left.
                while (cursor < end && ReadLength(cursor, end, &length) && length <= end - cursor)
                {
                    received[event->channelId].emplace_back(reinterpret_cast<const char*>(cursor), length);
                    cursor += length;
                }
                ++combined;
            }
            else
            {
                received[event->channelId].emplace_back(reinterpret_cast<const char*>(event->data), event->length);
            }
            EventBus::Return(event);
        }
        // A dropped message is not noted, so it shows up as missing when a test compares received
        // with what it sent.
        void Drop(NetEvent* event) override { EventBus::Return(event); }
        void* AllocateBlock(size_t size) override
        {
            m_Blocks.push_back(std::malloc(size));
            return m_Blocks.back();
        }
        // The bytes lie in the test's own array, so there is no buffer to give back and clearing
        // the pointer is enough.
        void ReleasePacket(NetEvent* event) override { event->packet = nullptr; }
        void QueueNewestMarker(const NetEvent& message) override { markers.push_back(message.channelId); }

        std::map<int, std::vector<std::string>> received;
        std::vector<int> markers;
        int combined = 0;

    private:
        std::vector<void*> m_Blocks;
    };

    // What Keep collects: how many reliable items were kept and where each lies in its packet, as
    // offset and length.
    struct Kept
    {
        int count = 0;
        std::vector<std::pair<size_t, size_t>> spans;
    };

    // Returns 1, 2, 3 and so on as made-up record pointers. They must not be null, which would
    // mean "not kept", and nobody may read through them.
    void* Keep(void* context, size_t offset, size_t length, uint16_t, bool)
    {
        Kept* kept = static_cast<Kept*>(context);
        kept->spans.emplace_back(offset, length);
        return reinterpret_cast<void*>(uintptr_t(++kept->count));
    }

    // The records Keep makes up own nothing, so there is nothing to free when one is acknowledged.
    void Forget(void*, void*) {}

    // One end sending through a PacketBuilder, the other parsing and delivering what arrives.
    class Link : public ::testing::Test
    {
    protected:
        // Channels are added to config and not cleared, so a test opens the link once. Both
        // windows get the same acks value, which also decides the header size.
        void Open(std::vector<uint8_t> types, std::vector<std::vector<uint8_t>> groups = {}, uint8_t acks = 1)
        {
            for (uint8_t type : types)
                config.AddChannel(type);
            for (const auto& group : groups)
                config.MakeChannelsSharedOrder(group.data(), group.size());
            m_Acks = acks;
            sendChannels.Reset(config);
            sendWindow.Reset(acks);
            receiveWindow.Reset(acks);
            channels.Reset(config, acks, sink);
        }

        size_t HeaderSize() const { return GetUserHeaderSize(m_Acks); }

        // Delivers a packet the builder made; acknowledges it back.
        void Receive(const uint8_t* packet, size_t length)
        {
            // The last argument is the highest channel id in use, so an item for a channel beyond
            // it is reported and not delivered.
            ItemReader reader(packet + HeaderSize(), packet + length, uint8_t(config.GetChannelCount() - 1));
            PacketItem item;
            for (;;)
            {
                const ItemStatus status = reader.Next(&item);
                if (status == ItemStatus::kEnd)
                    break;
                // These assertions leave only Receive when they fail, not the calling test, though
                // the test is still marked failed.
                ASSERT_NE(status, ItemStatus::kNotWellFormed);
                ASSERT_NE(status, ItemStatus::kTooShortForMessage);
                ASSERT_NE(status, ItemStatus::kNoSuchChannel);
                if (status == ItemStatus::kReliableBlock)
                {
                    // The number is judged once for the whole block. A refused block is skipped
                    // with everything in it; an accepted one is simply read on, and its items come
                    // out of the next calls.
                    if (!receiveWindow.Accept(item.reliableSequence))
                        reader.SkipBlock(item);
                    continue;
                }
                NetEvent* event = bus.Take();
                event->channelId = item.channel;
                // No copy is made, so the packet must stay untouched while a record with its data
                // is held, as with a newest state update until it is taken.
                event->data = item.data;
                event->length = item.length;
                event->combined = item.combined ? 1 : 0;
                bool reliable = false;
                ASSERT_EQ(channels.Deliver(event, receiveWindow, sink, &reliable), DeliveryResult::kDone);
            }
            uint8_t field[2 + 16];
            receiveWindow.WriteAckField(field);
            // Acknowledging right after each packet frees its numbers, which lets a test send far
            // more reliable packets than the window holds.
            sendWindow.ApplyAckField(ReadBigEndian16(field), field + 2, Forget, nullptr);
        }

        // Records still held by the channels go back through the sink while both the sink and the
        // bus exist.
        void TearDown() override { channels.Clear(sink); }

        ConnectionConfig config;
        SendChannels sendChannels;
        ReliableSendWindow sendWindow;
        ReliableReceiveWindow receiveWindow;
        EventBus bus{"ReceivedEventBus", 100000};
        ParsingSink sink;
        ReceiveChannels channels;
        Kept kept;

    private:
        uint8_t m_Acks = 1;
    };

    // A message over a literal's bytes (they outlive the packet).
    OutgoingMessage On(uint8_t channel, const char* literal)
    {
        OutgoingMessage message;
        message.channel = channel;
        message.payload = reinterpret_cast<const uint8_t*>(literal);
        message.length = uint16_t(std::strlen(literal));
        return message;
    }

    // A message over a string the test keeps.
    OutgoingMessage On(uint8_t channel, const std::string& text)
    {
        // Only the pointer is stored and Finish reads it later, so a temporary string passed here
        // would be gone by then.
        OutgoingMessage message;
        message.channel = channel;
        message.payload = reinterpret_cast<const uint8_t*>(text.data());
        message.length = uint16_t(text.size());
        return message;
    }
}

TEST_F(Link, MessagesOfOneChannelAreCombined)
{
    Open({0, 3});
    uint8_t packet[1500];
    PacketBuilder builder(sendChannels);
    builder.Begin(packet, sizeof(packet), HeaderSize());
    const std::string texts[] = {"one", "two", "three", "r1", "r2"};
    void* replaced = nullptr;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(builder.Add(On(0, texts[i]), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    ASSERT_EQ(builder.Add(On(1, texts[3]), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    ASSERT_EQ(builder.Add(On(1, texts[4]), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    // Taken before Finish to check that the planned size is the size really written.
    const size_t expected = builder.GetSize();
    const size_t length = builder.Finish(sendWindow, Keep, &kept);
    EXPECT_EQ(length, expected);
    // 254 0 L, then the parts; 255 L number, then 254 1 L and its parts.
    const size_t h = HeaderSize();
    EXPECT_EQ(packet[h], kCombinedMarker);
    EXPECT_EQ(packet[h + 1], 0);
    EXPECT_EQ(packet[h + 2], 14); // 1+3, 1+3, 1+5
    // Two bytes for marker and channel, one for the length and 14 of content put the block at h +
    // 17.
    EXPECT_EQ(packet[h + 17], kReliableBlockMarker);
    // Two reliable messages, but one number and one kept item for the block around them.
    EXPECT_EQ(kept.count, 1);
    Receive(packet, length);
    EXPECT_EQ(sink.received[0], (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(sink.received[1], (std::vector<std::string>{"r1", "r2"}));
    // One combined item stands outside the block and one inside it.
    EXPECT_EQ(sink.combined, 2);
}

TEST_F(Link, PacketsNeverGrowPastTheirCapacity)
{
    Open({0, 3, 2, 8});
    // The fixed seed gives the same lengths in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i)
        texts.push_back(std::string(1 + random() % 300, char('a' + i % 26)));
    std::map<int, std::vector<std::string>> sent;
    uint8_t packet[600];
    PacketBuilder builder(sendChannels);
    size_t next = 0;
    int packets = 0;
    while (next < texts.size())
    {
        builder.Begin(packet, sizeof(packet), HeaderSize());
        for (;;)
        {
            if (next == texts.size())
                break;
            // The channel follows from the message's index, so a refused message is offered again
            // on the same channel and each channel's order holds.
            const uint8_t channel = uint8_t(next % 4);
            void* replaced = nullptr;
            const PacketBuilder::AddResult result = builder.Add(On(channel, texts[next]), sendWindow, &replaced);
            if (result != PacketBuilder::AddResult::kAdded)
            {
                // Neither other refusal can be right here: 300 bytes fit an empty packet of 600,
                // and every packet is acknowledged before the next is begun.
                ASSERT_EQ(result, PacketBuilder::AddResult::kFull);
                ASSERT_FALSE(builder.IsEmpty());
                break;
            }
            sent[channel].push_back(texts[next]);
            ++next;
        }
        const size_t length = builder.Finish(sendWindow, Keep, &kept);
        ASSERT_LE(length, sizeof(packet));
        ASSERT_EQ(length, builder.GetSize());
        Receive(packet, length);
        ++packets;
    }
    // The texts average about 150 bytes, so 2000 of them are some 300,000 bytes and need about 500
    // packets of 600. The bound sits well below that.
    EXPECT_GT(packets, 300);
    // No packet is lost on the way, so even the unreliable channels must deliver everything in
    // order.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(sink.received[channel], sent[channel]) << channel;
}

TEST_F(Link, TheLargestUnreliableMessageFitsAnEmptyPacket)
{
    Open({0}, {}, 4);
    const size_t packetSize = 1500;
    std::vector<uint8_t> packet(packetSize);
    PacketBuilder builder(sendChannels);
    // The header with the largest ack field and the relay prefix in front.
    builder.Begin(packet.data(), packetSize - kRelayPrefixSize, HeaderSize());
    // 1462 bytes, the same limit the outgoing queue applies to a 1500-byte packet, so what the
    // queue accepts here also fits the builder.
    const std::string largest(packetSize - 38, 'x');
    void* replaced = nullptr;
    EXPECT_EQ(builder.Add(On(0, largest), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    // Beginning again drops the message added above. Nothing but the header is in the packet, so
    // the refusal is kTooLarge and not kFull.
    builder.Begin(packet.data(), 100, HeaderSize());
    EXPECT_EQ(builder.Add(On(0, largest), sendWindow, &replaced), PacketBuilder::AddResult::kTooLarge);
}

TEST_F(Link, StateUpdatesKeepTheNewestInAPacket)
{
    Open({6, 7});
    uint8_t packet[1500];
    PacketBuilder builder(sendChannels);
    builder.Begin(packet, sizeof(packet), HeaderSize());
    OutgoingMessage first = On(0, "old");
    // Only the two addresses matter; they stand for the caller's records.
    int owners[2] = {};
    first.owner = &owners[0];
    OutgoingMessage second = On(0, "new");
    second.owner = &owners[1];
    void* replaced = nullptr;
    ASSERT_EQ(builder.Add(first, sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    EXPECT_EQ(replaced, nullptr);
    ASSERT_EQ(builder.Add(second, sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    // The older message's owner comes back, because the caller has to release it now that it will
    // not be written.
    EXPECT_EQ(replaced, &owners[0]);
    ASSERT_EQ(builder.Add(On(1, "reliable state"), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    Receive(packet, builder.Finish(sendWindow, Keep, &kept));
    // Channel 0 got two messages but only one was written, so each channel leaves one marker.
    EXPECT_EQ(sink.markers, (std::vector<int>{0, 1}));
    NetEvent* newest = channels.TakeNewest(0);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(newest->data), newest->length), "new");
    // TakeNewest hands the record over, so the test returns it to the bus itself.
    EventBus::Return(newest);
    newest = channels.TakeNewest(1);
    ASSERT_NE(newest, nullptr);
    EventBus::Return(newest);
}

TEST_F(Link, NumberedItemsAndSharedOrderGroups)
{
    Open({8, 3, 0}, {{1, 2}});
    uint8_t packet[1500];
    PacketBuilder builder(sendChannels);
    builder.Begin(packet, sizeof(packet), HeaderSize());
    std::vector<std::string> texts;
    // The packet's messages point into these strings, and short text can lie inside the string
    // object. Without the reserve a growing vector would move them before Finish reads them.
    texts.reserve(16);
    void* replaced = nullptr;
    ASSERT_EQ(builder.Add(On(0, "all-cost"), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    // Group members carry the group header in front of their payload.
    auto member = [&](uint8_t channel, const std::string& text) {
        uint8_t header[3];
        // The header's size depends on the channel, so the returned count is used and not the
        // array's 3 bytes.
        const size_t size = sendChannels.WriteGroupHeader(channel, header);
        texts.push_back(std::string(reinterpret_cast<const char*>(header), size) + text);
        return builder.Add(On(channel, texts.back()), sendWindow, &replaced);
    };
    ASSERT_EQ(member(2, "u1"), PacketBuilder::AddResult::kAdded);
    ASSERT_EQ(member(1, "r1"), PacketBuilder::AddResult::kAdded);
    ASSERT_EQ(member(2, "u2"), PacketBuilder::AddResult::kAdded);
    ASSERT_EQ(member(1, "r2"), PacketBuilder::AddResult::kAdded);
    Receive(packet, builder.Finish(sendWindow, Keep, &kept));
    // Three numbered items, kept each on its own; nothing went into a block.
    EXPECT_EQ(kept.count, 3);
    EXPECT_EQ(sink.received[0], std::vector<std::string>{"all-cost"});
    EXPECT_EQ(sink.received[1], (std::vector<std::string>{"r1", "r2"}));
    // u2 was sent after r1: its order id is r1's, which arrived, so it is delivered.
    EXPECT_EQ(sink.received[2], (std::vector<std::string>{"u1", "u2"}));
}

TEST_F(Link, ReliableRoomRunsOut)
{
    Open({3, 8});
    uint8_t packet[1500];
    PacketBuilder builder(sendChannels);
    void* replaced = nullptr;
    // 32 packets with a block each use every number; no acknowledgement comes back.
    for (int i = 0; i < 32; ++i)
    {
        builder.Begin(packet, sizeof(packet), HeaderSize());
        ASSERT_EQ(builder.Add(On(0, "r"), sendWindow, &replaced), PacketBuilder::AddResult::kAdded) << i;
        // Finish without Receive: the block's number is used and nothing comes back to free it.
        builder.Finish(sendWindow, Keep, &kept);
    }
    builder.Begin(packet, sizeof(packet), HeaderSize());
    EXPECT_EQ(builder.Add(On(0, "r"), sendWindow, &replaced), PacketBuilder::AddResult::kNoReliableRoom);
    // An all-cost item needs room for its own number and a spare one, so it is refused as well.
    EXPECT_EQ(builder.Add(On(1, "a"), sendWindow, &replaced), PacketBuilder::AddResult::kNoReliableRoom);
    // Refused messages leave no trace in the size, so the packet could still take unreliable ones.
    EXPECT_TRUE(builder.IsEmpty());
}

TEST_F(Link, ResendsGoAsFirstWritten)
{
    Open({3});
    uint8_t packet[1500];
    PacketBuilder builder(sendChannels);
    void* replaced = nullptr;
    builder.Begin(packet, sizeof(packet), HeaderSize());
    ASSERT_EQ(builder.Add(On(0, "lost once"), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    builder.Finish(sendWindow, Keep, &kept);
    ASSERT_EQ(kept.spans.size(), 1u);
    // A copy of the kept span, as a sender needs it: the packet's array does not have to last
    // until the resend.
    const std::vector<uint8_t> block(packet + kept.spans[0].first, packet + kept.spans[0].first + kept.spans[0].second);
    // The first packet is lost; the next one carries the block again before its own items.
    uint8_t second[1500];
    builder.Begin(second, sizeof(second), HeaderSize());
    ASSERT_EQ(builder.Add(On(0, "fresh"), sendWindow, &replaced), PacketBuilder::AddResult::kAdded);
    // Appended after the fresh message on purpose. That one is not written yet, so the resend
    // still gets the place right behind the header.
    ASSERT_TRUE(builder.AppendResend(block.data(), block.size()));
    const size_t length = builder.Finish(sendWindow, Keep, &kept);
    EXPECT_EQ(std::memcmp(second + HeaderSize(), block.data(), block.size()), 0);
    Receive(second, length);
    // The old block comes first with the lower number and the fresh one after it, so the messages
    // arrive in the order they were sent.
    EXPECT_EQ(sink.received[0], (std::vector<std::string>{"lost once", "fresh"}));
}
