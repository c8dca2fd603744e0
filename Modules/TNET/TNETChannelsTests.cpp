/*
 * Feeds hand-built messages to ReceiveChannels and checks what is queued, in which order, what is
 * kept back and what is dropped. A test calls Open with its channel types, then Send for each
 * message. Send wraps the header and payload bytes in an event from the bus and passes it to
 * Deliver, together with the receive window and the recording sink. The sink returns the events it
 * is given to the bus, so TearDown can demand that none is still in use once the channels are
 * cleared.
 */
#include "Modules/TNET/TNETChannels.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace TNET;

namespace
{
    // Keeps what the channels queue as text and counts what they drop. Messages point into
    // byte strings the fixture owns.
    class RecordingSink : public ChannelSink
    {
    public:
        ~RecordingSink() override
        {
            // Blocks live until the sink dies, because a queued event's data may point into one
            // and nothing else here frees them.
            for (void* block : m_Blocks)
                std::free(block);
        }

        void Queue(NetEvent* event) override
        {
            // The text is copied out before Return, since the event belongs to the bus again
            // afterwards.
            queued.emplace_back(reinterpret_cast<const char*>(event->data), event->length);
            queuedChannels.push_back(event->channelId);
            Return(event);
        }
        void Drop(NetEvent* event) override
        {
            ++dropped;
            Return(event);
        }
        void* AllocateBlock(size_t size) override
        {
            if (refuseBlocks)
                return nullptr;
            // malloc(0) may give null, which would look like a refusal, so at least one byte is
            // requested.
            void* block = std::malloc(size == 0 ? 1 : size);
            m_Blocks.push_back(block);
            return block;
        }
        void ReleasePacket(NetEvent* event) override
        {
            ++packetsReleased;
            event->packet = nullptr;
        }
        void QueueNewestMarker(const NetEvent& message) override { markers.push_back(message.channelId); }

        std::vector<std::string> queued;
        std::vector<int> queuedChannels;
        std::vector<int> markers;
        int dropped = 0;
        int packetsReleased = 0;
        bool refuseBlocks = false;

    private:
        static void Return(NetEvent* event) { EventBus::Return(event); }

        std::vector<void*> m_Blocks;
    };

    class Channels : public ::testing::Test
    {
    protected:
        // Channels of the given types; groups of channel ids share order.
        void Open(std::vector<uint8_t> types, uint8_t acks = 1, std::vector<std::vector<uint8_t>> groups = {})
        {
            // Channel ids follow the order of types: Open({3, 0}) makes channel 0 reliable and
            // channel 1 unreliable.
            ConnectionConfig config;
            for (uint8_t type : types)
                config.AddChannel(type);
            for (const auto& group : groups)
                ASSERT_TRUE(config.MakeChannelsSharedOrder(group.data(), group.size()));
            // The window and the channels are reset with the same ack type, because both take part
            // in each Deliver call.
            window.Reset(acks);
            channels.Reset(config, acks, sink);
        }

        // A message of channel: the channel header bytes, then the payload text.
        DeliveryResult Send(uint8_t channel, std::vector<uint8_t> header, const std::string& payload, bool combined = false)
        {
            std::vector<uint8_t> bytes = std::move(header);
            bytes.insert(bytes.end(), payload.begin(), payload.end());
            // The bytes are stored before the event points at them and stay for the whole test, as
            // a fragment or an early message may be kept over many later calls.
            m_Messages.push_back(std::move(bytes));
            const std::vector<uint8_t>& stored = m_Messages.back();
            NetEvent* event = bus.Take();
            event->channelId = channel;
            event->data = stored.data();
            event->length = uint16_t(stored.size());
            event->combined = combined ? 1 : 0;
            bool reliable = false;
            const DeliveryResult result = channels.Deliver(event, window, sink, &reliable);
            lastReliable = reliable;
            // After a violation the event still belongs to the caller, so it is dropped here. With
            // other results the channels have queued, kept or dropped it themselves.
            if (result == DeliveryResult::kViolation)
                sink.Drop(event);
            return result;
        }

        void TearDown() override
        {
            // Kept messages go back through the sink first; only then does an in-use count of 0
            // show that no event was lost.
            channels.Clear(sink);
            EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
        }

        EventBus bus{"ReceivedEventBus", 4096};
        RecordingSink sink;
        ReliableReceiveWindow window;
        ReceiveChannels channels;
        bool lastReliable = false;

    private:
        std::vector<std::vector<uint8_t>> m_Messages;   // moving them keeps their bytes in place
    };

    std::vector<uint8_t> Fragment(uint8_t id, uint8_t index, uint8_t count) { return {id, index, count}; }
    std::vector<uint8_t> Number(uint16_t reliable) { return {uint8_t(reliable >> 8), uint8_t(reliable)}; }
}

TEST_F(Channels, PlainChannelsQueueAtOnce)
{
    // Outside a shared-order group types 0 and 3 put nothing before the payload, hence the empty
    // headers.
    Open({0, 3});
    Send(0, {}, "a");
    Send(1, {}, "b");
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Channels, UnreliableSequencedDropsWhatIsOlderThanDelivered)
{
    Open({2});
    // After 5 is delivered, 3 is older and the second 5 is equal; both are dropped, which gives
    // the count of 2.
    for (uint8_t s : {1, 2, 5, 3, 5, 6})
        Send(0, {s}, std::to_string(s));
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"1", "2", "5", "6"}));
    EXPECT_EQ(sink.dropped, 2);
}

TEST_F(Channels, ReliableSequencedDeliversInOrderAcrossTheWrap)
{
    Open({5}, 1); // a window of 34
    std::mt19937 random(5);
    // 600 messages, each shuffled only within blocks of 30 so that all stay in the window.
    std::vector<int> order(600);
    for (int i = 0; i < 600; ++i)
        order[i] = i;
    // When a block starts, all earlier ones are complete, so a message is at most 29 ahead of the
    // oldest missing one, inside the window of 34.
    for (int block = 0; block < 600; block += 30)
        std::shuffle(order.begin() + block, order.begin() + block + 30, random);
    for (int n : order)
    {
        // The id is one byte and starts at 1, so message 255 carries id 0 and the 600 messages
        // pass the wrap twice.
        Send(0, {uint8_t(n + 1)}, std::to_string(n));
        // About a quarter of the messages are repeated with another text, so a duplicate that got
        // through would show in the comparison below.
        if (random() % 4 == 0)
            Send(0, {uint8_t(n + 1)}, "duplicate");
    }
    ASSERT_EQ(sink.queued.size(), 600u);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(sink.queued[i], std::to_string(i));
    // Beyond the window: dropped, not kept.
    Send(0, {uint8_t(601 + 40)}, "far");
    EXPECT_EQ(channels.CountKept(0), 0u);
}

TEST_F(Channels, StateUpdateKeepsOnlyTheNewest)
{
    Open({6});
    Send(0, {1}, "first");
    EXPECT_EQ(sink.markers, std::vector<int>{0});
    // The first marker has not been used yet, so the second message replaces the first without a
    // new marker, and the replaced one is dropped.
    Send(0, {2}, "second");
    EXPECT_EQ(sink.markers.size(), 1u);
    EXPECT_EQ(sink.dropped, 1);
    Send(0, {1}, "stale");
    EXPECT_EQ(sink.dropped, 2);
    // TakeNewest hands the event over to the caller, who must return it. The channel is then
    // empty, so the next message queues a marker again.
    NetEvent* newest = channels.TakeNewest(0);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(newest->data), newest->length), "second");
    sink.Drop(newest);
    EXPECT_EQ(channels.TakeNewest(0), nullptr);
    Send(0, {3}, "third");
    EXPECT_EQ(sink.markers.size(), 2u);
}

TEST_F(Channels, FragmentsAreReassembledInIndexOrder)
{
    Open({4});
    // The last fragment comes first, so the right text can only come from the index, not from the
    // order of arrival.
    Send(0, Fragment(1, 2, 3), "ccc");
    Send(0, Fragment(1, 0, 3), "a");
    EXPECT_TRUE(sink.queued.empty());
    EXPECT_EQ(channels.CountKept(0), 2u);
    Send(0, Fragment(1, 0, 3), "a"); // a duplicate fragment
    Send(0, Fragment(1, 1, 3), "bb");
    EXPECT_EQ(sink.queued, std::vector<std::string>{"abbccc"});
    // The packet is released once for the finished message, not once per fragment.
    EXPECT_EQ(sink.packetsReleased, 1);
    // A combined item is a one-fragment message with its id alone.
    Send(0, {2}, "whole", true);
    EXPECT_EQ(sink.queued.back(), "whole");
    EXPECT_EQ(channels.CountKept(0), 0u);
}

TEST_F(Channels, FragmentsThatBreakTheirMessageCloseTheConnection)
{
    Open({4});
    // Message 1 stays open with one fragment of three. Each case must leave it as it is, so the
    // kept count remains 1.
    Send(0, Fragment(1, 0, 3), "a");
    struct Case
    {
        std::vector<uint8_t> header;
        const char* payload;
        const char* what;
    };
    const Case cases[] = {
        {Fragment(2, 3, 3), "x", "index at the count"},
        {Fragment(2, 0, 200), "x", "count above 128"},
        {Fragment(2, 0, 0), "x", "count 0"},
        {Fragment(1, 1, 4), "x", "another count for one message"},
        {Fragment(0, 0, 1), "x", "message id 0, which no sender uses"},
        {{1, 0}, "", "header cut short"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Send(0, c.header, c.payload), DeliveryResult::kViolation) << c.what;
        EXPECT_EQ(channels.CountKept(0), 1u) << c.what;
    }
    EXPECT_TRUE(sink.queued.empty());
}

TEST_F(Channels, HundredTwentyEightFragmentsMakeOneMessage)
{
    Open({4});
    std::string expected;
    // Sent from last to first, so index 0 completes the message. Neighbouring fragments carry
    // different letters, which makes a swapped pair visible.
    for (int i = 127; i >= 0; --i)
        Send(0, Fragment(1, uint8_t(i), 128), std::string(1, char('A' + i % 26)));
    for (int i = 0; i < 128; ++i)
        expected += char('A' + i % 26);
    EXPECT_EQ(sink.queued, std::vector<std::string>{expected});
}

TEST_F(Channels, SequencedFragmentedMessagesGoInIdOrder)
{
    Open({10});
    // Message 2 is complete first but has to wait for message 1; the fragment that finishes 1
    // releases both.
    Send(0, Fragment(2, 0, 2), "c");
    Send(0, Fragment(2, 1, 2), "d");
    EXPECT_TRUE(sink.queued.empty());
    Send(0, Fragment(1, 1, 2), "b");
    Send(0, Fragment(1, 0, 2), "a");
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"ab", "cd"}));
    // A one-fragment message whose slot already holds fragments is dropped.
    Send(0, Fragment(3, 0, 2), "e");
    const int dropped = sink.dropped;
    Send(0, Fragment(3, 0, 1), "f");
    EXPECT_EQ(sink.dropped, dropped + 1);
    EXPECT_EQ(channels.CountKept(0), 1u);
}

TEST_F(Channels, UnreliableFragmentsLetOlderMessagesGoForANewOne)
{
    Open({1}, 1); // a window of 34 message ids
    Send(0, Fragment(1, 0, 2), "a");
    // Id 40 lies beyond the 34 ids that start at 1, so the unfinished message 1 is given up to
    // make room.
    Send(0, Fragment(40, 0, 2), "x");
    EXPECT_EQ(sink.dropped, 1);
    EXPECT_EQ(channels.CountKept(0), 1u);
    Send(0, Fragment(40, 1, 2), "y");
    EXPECT_EQ(sink.queued, std::vector<std::string>{"xy"});
    // An id 128 or more ahead of the oldest expected is taken for an old one.
    const int dropped = sink.dropped;
    Send(0, Fragment(uint8_t(41 + 128), 0, 1), "old");
    EXPECT_EQ(sink.dropped, dropped + 1);
    EXPECT_EQ(sink.queued.size(), 1u);
}

TEST_F(Channels, NoBlockForAReassemblyLosesOnlyThatMessage)
{
    Open({4});
    sink.refuseBlocks = true;
    Send(0, Fragment(1, 0, 2), "a");
    Send(0, Fragment(1, 1, 2), "b");
    EXPECT_EQ(sink.dropped, 2);
    // Message 1 counts as done although it was lost: its fragment is dropped again and does not
    // start a new reassembly.
    Send(0, Fragment(1, 0, 2), "a");
    EXPECT_EQ(sink.dropped, 3);
    sink.refuseBlocks = false;
    Send(0, Fragment(2, 0, 1), "next");
    EXPECT_EQ(sink.queued, std::vector<std::string>{"next"});
}

TEST_F(Channels, SharedOrderGroupKeepsReliableOrderAndDropsStaleUnreliable)
{
    Open({3, 0}, 1, {{0, 1}});
    // In a group a reliable message carries its 16-bit reliable number, then its order byte. An
    // unreliable one carries the order of the reliable message it follows, then a 16-bit counter.
    auto reliable = [](uint16_t number, uint8_t order) {
        std::vector<uint8_t> h = Number(number);
        h.push_back(order);
        return h;
    };
    auto unreliable = [](uint8_t order, uint16_t counter) { return std::vector<uint8_t>{order, uint8_t(counter >> 8), uint8_t(counter)}; };
    Send(1, unreliable(0, 1), "u1");
    Send(0, reliable(1, 1), "r1");
    EXPECT_TRUE(lastReliable);
    Send(1, unreliable(0, 2), "late");      // sent before r1 was delivered
    // The counter is compared only within one order, so 1 is accepted here although 2 was used
    // under order 0.
    Send(1, unreliable(1, 1), "u2");
    // Order 3 is kept until order 2 arrives, and then both are queued, r2 first.
    Send(0, reliable(3, 3), "r3");
    Send(0, reliable(3, 3), "r3 again");    // its reliable number is a duplicate
    Send(0, reliable(2, 2), "r2");
    Send(1, unreliable(3, 0), "u3");
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"u1", "r1", "u2", "r2", "r3", "u3"}));
    EXPECT_EQ(sink.dropped, 2);
}

TEST_F(Channels, AllCostMessagesAreNumbered)
{
    Open({8});
    Send(0, Number(1), "a");
    EXPECT_TRUE(lastReliable);
    // A repeated number is neither queued nor reported as reliable.
    Send(0, Number(1), "again");
    EXPECT_FALSE(lastReliable);
    Send(0, Number(2), "b");
    EXPECT_EQ(sink.queued, (std::vector<std::string>{"a", "b"}));
    // One byte cannot hold the two-byte number.
    EXPECT_EQ(Send(0, {0}, ""), DeliveryResult::kViolation);
}
