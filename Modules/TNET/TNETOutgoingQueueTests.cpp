/*
 * Runs an OutgoingQueue against real pools and a real configuration and checks its return codes,
 * log lines and the records that come out. The fixture opens a queue over five channels, Send
 * passes bytes through Queue with a fresh context, and Drain pops the records, copies their bytes
 * out and gives them back. Queue and pools are shared by these helpers, so what a test sends stays
 * in the pools until it is drained, taken or cleared. TearDown destroys the queue first and then
 * expects both pools to have nothing in use, which makes every test a leak check too.
 */
#include "Modules/TNET/TNETOutgoingQueue.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETSendChannels.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TNET;

namespace
{
    // Copied out of a record by Drain, since the record itself is back in its pool before a test
    // looks at the values.
    struct FragmentFields
    {
        uint8_t messageId;
        uint8_t fragmentIndex;
        uint8_t fragmentCount;
    };

    class Outgoing : public ::testing::Test
    {
    protected:
        // Channels 0 unreliable, 1 reliable fragmented, 2 state update, 3 reliable and 4
        // unreliable sharing order.
        void SetUp() override { Open(1024, 1024); }

        // Rebuilds the configuration, pools and queue from nothing, so a test can call it again
        // for pools of another size.
        void Open(uint32_t messageCapacity, uint32_t eventCapacity)
        {
            // The queue goes first because its records belong to the pools that are replaced
            // below.
            queue.reset();
            config = ConnectionConfig();
            for (uint8_t type : {0, 4, 6, 3, 0})
                config.AddChannel(type);
            const uint8_t group[] = {3, 4};
            config.MakeChannelsSharedOrder(group, 2);
            // The copy takes the original's place before anything reads it, so the send channels
            // and the queue's channel count come from the same settings.
            config = CopyForTopology(config);
            channels.Reset(config);
            messages = std::make_unique<PacketBus>("SentMessagesBus", 2000, messageCapacity);
            events = std::make_unique<EventBus>("SentEventBus", eventCapacity);
            queue = std::make_unique<OutgoingQueue>(config.GetChannelCount());
        }

        void TearDown() override
        {
            // Whatever the queue still holds has to be gone before the pools are counted.
            queue.reset();
            EXPECT_EQ(messages->GetRecords().GetInUse(), 0u);
            EXPECT_EQ(events->GetRecords().GetInUse(), 0u);
        }

        // Built anew for each Send, so a test may change config between sends. The connection id
        // is 3, the number the log lines show in braces.
        QueueContext Context(bool connected = true)
        {
            return QueueContext{&config, &channels, messages.get(), events.get(), 3, 0x1234, 0, 1, connected};
        }

        uint8_t Send(uint8_t channel, const std::string& bytes, bool connected = true)
        {
            return queue->Queue(Context(connected), channel, bytes.data(), uint32_t(bytes.size()));
        }

        // The records queued so far, released.
        std::vector<std::string> Drain(std::vector<FragmentFields>* records = nullptr)
        {
            std::vector<std::string> out;
            while (NetEvent* event = queue->Pop())
            {
                if (records != nullptr)
                    records->push_back(FragmentFields{event->messageId, event->fragmentIndex, event->fragmentCount});
                // A placeholder has no packet and so no bytes to read. For the others the copy
                // must be made before ReleaseOutgoing hands the buffer back.
                out.push_back(event->packet != nullptr ? std::string(reinterpret_cast<const char*>(event->data), event->length) : "<placeholder>");
                ReleaseOutgoing(event);
            }
            return out;
        }

        ConnectionConfig config;
        SendChannels channels;
        std::unique_ptr<PacketBus> messages;
        std::unique_ptr<EventBus> events;
        std::unique_ptr<OutgoingQueue> queue;
    };
}

TEST_F(Outgoing, OnlyConnectedConnectionsSend)
{
    TestLogCapture log;
    // The channel and size are fine here, so the missing connection alone gives code 2.
    EXPECT_EQ(Send(0, "x", false), 2);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Modes()[0], LogMode::kWarning);
    EXPECT_EQ(log.Messages()[0], "Attempt to send to not connected connection {3}");
    EXPECT_EQ(log.Files()[0], "Modules/TNET/TNETVirtualUserHost");
}

TEST_F(Outgoing, UnfragmentedChannelsTakeUpToPacketSizeLess38)
{
    // 1500 - 38 = 1462 bytes is the last size that goes through; one byte more answers 7.
    EXPECT_EQ(Send(0, std::string(1462, 'a')), 0);
    TestLogCapture log;
    EXPECT_EQ(Send(0, std::string(1463, 'a')), 7);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Channel {0} for connection {3} does not support fragmented messages; MTU: {1500}, message length: {1463}, max length {1462} ");
    // A group member's header is inside the message: three bytes less for an unreliable one.
    EXPECT_EQ(Send(4, std::string(1460, 'u')), 7);
    // 1459 bytes and the 3 header bytes make exactly 1462, while 1460 would make 1463.
    EXPECT_EQ(Send(4, std::string(1459, 'u')), 0);
    std::vector<std::string> queued = Drain();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1].size(), 1462u);
    // The explicit length of 3 is needed because the header starts with zero bytes, where a plain
    // literal would end.
    EXPECT_EQ(queued[1].substr(0, 3), std::string("\0\0\1", 3));
}

TEST_F(Outgoing, AFragmentedMessageOfUpTo128Fragments)
{
    std::string message(500 * 128, '\0');
    // The values repeat after 256 bytes and fragments are 500 long, so neighbouring fragments
    // differ and a swapped pair would show in the joined bytes.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = char(i * 7);
    ASSERT_EQ(Send(1, message), 0);
    std::vector<FragmentFields> records;
    const std::vector<std::string> fragments = Drain(&records);
    ASSERT_EQ(fragments.size(), 128u);
    std::string joined;
    for (size_t i = 0; i < fragments.size(); ++i)
    {
        EXPECT_EQ(records[i].messageId, 1);
        EXPECT_EQ(records[i].fragmentIndex, i);
        EXPECT_EQ(records[i].fragmentCount, 128);
        joined += fragments[i];
    }
    EXPECT_EQ(joined, message);

    TestLogCapture log;
    // 64,001 bytes need a 129th fragment. The whole message is refused, so no part of it reaches
    // the queue.
    EXPECT_EQ(Send(1, message + "!"), 4);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Modes()[0], LogMode::kLog);
    EXPECT_EQ(log.Messages()[0], "no free events for long message in the pool");
    // The next message takes the next id.
    ASSERT_EQ(Send(1, "short"), 0);
    // Drain appends, so back() is the short message's entry behind the 128 earlier ones. Id 2
    // shows that the refused message used up none.
    Drain(&records);
    EXPECT_EQ(records.back().messageId, 2);
}

TEST_F(Outgoing, FragmentCountsBeyondTheQueue)
{
    config.m_ProtocolOptional.m_MaxSentMessageQueueSize = 100;
    TestLogCapture log;
    // 50,001 bytes make 101 fragments, more than the queue may ever hold, so the answer is 7 even
    // though it is empty.
    EXPECT_EQ(Send(1, std::string(500 * 100 + 1, 'f')), 7);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Number of fragments {101} is greater than maximum allowed {100}");
    // Room for 100 with 60 queued: 41 fragments do not fit.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(Send(0, "m"), 0);
    // 60 + 41 = 101 is over the limit only because of what is waiting, hence 4 instead of 7. With
    // 40 fragments the total is exactly 100.
    EXPECT_EQ(Send(1, std::string(500 * 41, 'f')), 4);
    EXPECT_EQ(Send(1, std::string(500 * 40, 'f')), 0);
    EXPECT_EQ(Drain().size(), 100u);
}

TEST_F(Outgoing, FragmentsFitThePacket)
{
    // A fragment size above the packet's limit is cut to 1462, so 3000 bytes split into 1462, 1462
    // and 76.
    config.m_ProtocolRequired.m_FragmentSize = 4000;
    ASSERT_EQ(Send(1, std::string(3000, 'b')), 0);
    const std::vector<std::string> fragments = Drain();
    ASSERT_EQ(fragments.size(), 3u);
    EXPECT_EQ(fragments[0].size(), 1462u);
    EXPECT_EQ(fragments[2].size(), 3000u - 2 * 1462u);
}

TEST_F(Outgoing, StateUpdatesKeepOneNewest)
{
    ASSERT_EQ(Send(2, "first"), 0);
    ASSERT_EQ(Send(2, "second"), 0);
    // The placeholder holds no buffer and the first message's buffer went back when the second
    // replaced it, which leaves one.
    EXPECT_EQ(messages->GetRecords().GetInUse(), 1u);
    NetEvent* newest = queue->TakeNewest(2);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(newest->data), newest->length), "second");
    ReleaseOutgoing(newest);
    EXPECT_EQ(Drain(), std::vector<std::string>{"<placeholder>"});
    // The newest was taken, so this message counts as a first one again and leaves a new
    // placeholder.
    ASSERT_EQ(Send(2, "third"), 0);
    EXPECT_EQ(Drain(), std::vector<std::string>{"<placeholder>"});
    // Drain removed the placeholder only; the pending message still holds its buffer until Clear.
    queue->Clear();
}

TEST_F(Outgoing, EmptyPoolsRefuseWithTheirMessages)
{
    // One buffer but two records, so the second message fails on the buffer.
    Open(1, 2);
    ASSERT_EQ(Send(0, "one"), 0);
    {
        TestLogCapture log;
        EXPECT_EQ(Send(0, "two"), 4);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Modes()[0], LogMode::kError);
        EXPECT_EQ(log.Messages()[0], "No memory to allocate message with len {3} ");
    }
    Drain();
    // Now buffers are plenty and the single record is what runs out, which gives the other log
    // line.
    Open(4, 1);
    ASSERT_EQ(Send(0, "one"), 0);
    TestLogCapture log;
    EXPECT_EQ(Send(0, "two"), 4);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "no free events for message in the pool");
    Drain();
}
