// The channel send buffers over the fake transport layer and a settable clock: the packet room,
// splitting into kind-17 pieces and their reassembly, the refusals, the pending queue with its
// overflow log and its order when the transport refuses, the options, and the timed flush.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace ChannelSendBufferTest
{
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::Fake;
using NetworkingTest::Frame;
using NetworkingTest::ReaderOver;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// Each test builds its own connection through Connection() and then drives one channel buffer
// directly, so nothing the connection does around its channels takes part. What reaches the wire
// is read from Fake().sent, and refusals are planned through Fake().sendAnswers.
class ChannelSendBuffers : public NetworkingTest::PeersTest
{
protected:
    // Channel 0 reliable sequenced (splits), 1 reliable (does not split), 2 unreliable.
    PeerConnection* Connection(int32_t packetSize = 1500)
    {
        PeerConnection* connection = PeerConnection::New();
        // Host 0 and connection 1 are the ids seen later in the fake's call text, as in
        // "Disconnect 0 1". The default packetSize of 1500 gives the buffers a maxPacketSize of
        // 1400.
        connection->SetUp(Tarnix::String::New("peer"), 0, 1, Topology({5, 3, 0}, packetSize));
        return connection;
    }
    static ChannelSendBuffer* Channel(PeerConnection* connection, int32_t channel) { return (*connection->channelBuffers)[channel]; }
    // A message of `count` bytes whose bytes count up from `first`.
    static Bytes* Message(int32_t count, uint8_t first = 0)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        // The cast wraps at 256, so in Message(3000) byte 255 is 255 and byte 256 is 0 again. Byte
        // 0 equals `first`, which lets a test tell sent packets apart by their first byte.
        for (int32_t i = 0; i < count; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
        return ArrayOf(bytes);
    }
};

// The frames of one sent packet: (kind, payload).
std::vector<std::pair<int16_t, std::vector<uint8_t>>> FramesOf(const std::vector<uint8_t>& packet)
{
    // A frame is a 16-bit payload length, a 16-bit kind and the payload. The length leaves out the
    // 4 header bytes, so a payload of 5 takes 9 bytes of packet. This suits only packets made of
    // framed pieces; the plain bytes from Message carry no such header.
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> frames;
    PackedIntReader* reader = ReaderOver(packet);
    while (reader->GetRemaining() > 0)
    {
        const uint16_t length = reader->ReadUInt16();
        const int16_t kind = reader->ReadInt16();
        frames.push_back({kind, NetworkingTest::BytesOf(reader->ReadRaw(length))});
    }
    return frames;
}

TEST_F(ChannelSendBuffers, PacketRoomAndSplitting)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    EXPECT_EQ(1400, reliable->maxPacketSize);
    EXPECT_TRUE(reliable->splitsLargeMessages);
    EXPECT_FALSE(Channel(connection, 1)->splitsLargeMessages);
    // A message of exactly the packet room is taken whole and only buffered; 1400 bytes still need
    // the Flush below to leave.
    EXPECT_TRUE(reliable->SubmitBytes(Message(1400), 1400));
    EXPECT_EQ(1400, reliable->currentPacket.filled);
    EXPECT_TRUE(Fake().sent.empty());
    reliable->Flush();
    ASSERT_EQ(1u, Fake().sent.size());
    EXPECT_EQ(1400u, Fake().sent[0].bytes.size());

    TestLogCapture log;
    // One byte over the room is refused on both channels, because neither splits, and each refusal
    // logs one error.
    EXPECT_FALSE(Channel(connection, 1)->SubmitBytes(Message(1401), 1401));
    EXPECT_FALSE(Channel(connection, 2)->SubmitBytes(Message(1401), 1401));
    EXPECT_EQ(2u, ScriptKitTest::Errors(log).size());
    // 65,535 bytes are refused before any splitting; nothing is sent.
    Fake().sent.clear();
    EXPECT_FALSE(reliable->SubmitBytes(Message(65535), 65535));
    EXPECT_EQ(3u, ScriptKitTest::Errors(log).size());
    // The size argument decides, not the array: one byte is there, but a size of 0 is refused.
    EXPECT_FALSE(reliable->SubmitBytes(Message(1), 0));
    // The flush shows that the refused calls left nothing behind in the packet.
    reliable->Flush();
    EXPECT_TRUE(Fake().sent.empty());
}

TEST_F(ChannelSendBuffers, ALargeMessageLeavesInPiecesAndAnEndMarker)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    EXPECT_TRUE(reliable->SubmitBytes(Message(3000), 3000));
    reliable->Flush();
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> frames;
    // Frames are gathered across all packets, since the test fixes only the size limit of a packet
    // and not which frames share one.
    for (const NetworkingTest::FakeSend& packet : Fake().sent)
    {
        EXPECT_LE(packet.bytes.size(), 1400u);
        for (auto& frame : FramesOf(packet.bytes))
            frames.push_back(frame);
    }
    ASSERT_EQ(4u, frames.size());
    // A full piece carries the 1400-byte room less 32, so 1368; 3000 - 2 * 1368 leaves 264 for the
    // last.
    const size_t pieces[] = {1368, 1368, 264};
    std::vector<uint8_t> joined;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(17, frames[i].first);
        // A piece's payload opens with 3 bytes: a 0 marker, then the data length with its low byte
        // first. For 1368 (0x0558) those two bytes are 0x58 and 0x05.
        ASSERT_EQ(pieces[i] + 3, frames[i].second.size());
        EXPECT_EQ(0, frames[i].second[0]);
        EXPECT_EQ(pieces[i], size_t(frames[i].second[1] | frames[i].second[2] << 8));
        joined.insert(joined.end(), frames[i].second.begin() + 3, frames[i].second.end());
    }
    // The end marker is a single byte 1 with neither length nor data, so the total length is never
    // sent and the receiver learns it by adding up the pieces.
    EXPECT_EQ((std::pair<int16_t, std::vector<uint8_t>>{17, {1}}), frames[3]);
    EXPECT_EQ(NetworkingTest::BytesOf(Message(3000)), joined);

    // The receiving side's reassembly of the same pieces.
    ChannelSendBuffer* receiving = Channel(Connection(), 0);
    // AcceptPart answers false while pieces are still coming and true only when the end marker
    // completes the message.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(receiving->AcceptPart(ReaderOver(frames[i].second)));
    EXPECT_TRUE(receiving->AcceptPart(ReaderOver(frames[3].second)));
    // The message is copied by its known length of 3000, and the cursor check below confirms that
    // the buffer counts the same.
    const std::vector<uint8_t> reassembled(receiving->GetReassembly()->GetBytes()->Data(), receiving->GetReassembly()->GetBytes()->Data() + 3000);
    EXPECT_EQ(3000u, receiving->GetReassembly()->GetCursor());
    EXPECT_EQ(joined, reassembled);
    // An end marker alone completes again with what the last message left.
    EXPECT_TRUE(receiving->AcceptPart(ReaderOver({1})));
    EXPECT_EQ(3000u, receiving->GetReassembly()->GetCursor());
}

TEST_F(ChannelSendBuffers, AReassemblyPast65535BytesIsDroppedAndClosesTheConnection)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* receiving = Channel(connection, 0);
    PackedIntWriter* piece = PackedIntWriter::New();
    // Built by hand in the layout of the split test: marker 0, then a sized array. No end marker
    // is ever written, so the reassembly can only grow.
    piece->WriteByte(0);
    piece->WriteSizedArray(Message(1000));
    const std::vector<uint8_t> pieceBytes = NetworkingTest::Written(piece);
    TestLogCapture log;
    int accepted = 0;
    // The count goes up after the closing call too, so it includes the piece that was refused. The
    // bound of 70 ends the loop should the connection stay open.
    for (; accepted < 70 && !connection->isClosed; ++accepted)
        EXPECT_FALSE(receiving->AcceptPart(ReaderOver(pieceBytes)));
    // 65 pieces fit in 65,535 bytes; the 66th would pass it.
    EXPECT_EQ(66, accepted);
    EXPECT_TRUE(connection->isClosed);
    EXPECT_EQ((std::vector<std::string>{"Disconnect 0 1"}), Fake().Calls("Disconnect"));
    ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
    // The dropped message leaves no bytes and no open reassembly behind.
    EXPECT_EQ(0u, receiving->GetReassembly()->GetCursor());
    EXPECT_FALSE(receiving->reassembling);
}

TEST_F(ChannelSendBuffers, AFullPendingQueueRefusesAndLogsOnceUntilItDrains)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    // More refusals than the test can use up, so every push during the filling fails with error 4.
    for (int i = 0; i < 64; ++i)
        Fake().sendAnswers.push_back({false, 4});
    TestLogCapture log;
    // The first fills the packet; each further one pushes (refused, error 4), parks, then queues.
    for (int i = 0; i < 17; ++i)
        EXPECT_TRUE(reliable->SubmitBytes(Message(1400, static_cast<uint8_t>(i)), 1400)) << i;
    // 17 messages make 16 parked packets, because the last one accepted sits in the current
    // packet.
    EXPECT_EQ(16, reliable->PendingCount());
    EXPECT_FALSE(reliable->SubmitBytes(Message(1400), 1400));
    EXPECT_FALSE(reliable->SubmitBytes(Message(1400), 1400));
    // Two messages were refused but one error was logged; queueOverflowed stays set between them
    // and keeps the second quiet.
    EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_TRUE(reliable->queueOverflowed);

    // Drained below 8: one warning and the flag clears; the packets left in their order.
    Fake().sendAnswers.clear();
    EXPECT_TRUE(reliable->Flush());
    EXPECT_EQ(0, reliable->PendingCount());
    EXPECT_FALSE(reliable->queueOverflowed);
    // One flush sends the 16 parked packets, first bytes 0 to 15. The seventeenth message is not
    // among them.
    ASSERT_EQ(16u, Fake().sent.size());
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<uint8_t>(i), Fake().sent[i].bytes[0]) << i;
    // Entries that are not errors number exactly one, the warning about the drained queue.
    EXPECT_EQ(1u, log.Count() - ScriptKitTest::Errors(log).size());
}

TEST_F(ChannelSendBuffers, APacketTheTransportRefusesStaysFirst)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    Fake().sendAnswers = {{false, 4}, {false, 4}};
    for (uint8_t first : {10, 20, 30})
        reliable->SubmitBytes(Message(1400, first), 1400);
    // 10 and 20 are parked by now, and 30 is in the current packet.
    ASSERT_EQ(2, reliable->PendingCount());
    // Refused twice (once by the submit above, once here), then taken: 10 leaves before 20.
    Fake().sendAnswers = {{false, 4}};
    reliable->Flush();
    EXPECT_TRUE(Fake().sent.empty());
    // Two flushes are enough for the two parked packets and the current one. Had the refused
    // packet gone back to the end of the queue, 20 would leave before 10.
    reliable->Flush();
    reliable->Flush();
    ASSERT_EQ(3u, Fake().sent.size());
    EXPECT_EQ(10, Fake().sent[0].bytes[0]);
    EXPECT_EQ(20, Fake().sent[1].bytes[0]);
    EXPECT_EQ(30, Fake().sent[2].bytes[0]);
}

TEST_F(ChannelSendBuffers, OtherPushFailuresDropTheBytes)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* unreliable = Channel(connection, 2);
    // 1000 bytes fit the 1400-byte room, but a second 1000 would make 2000, so the next submit has
    // to push this packet first and meets the planned refusal.
    unreliable->SubmitBytes(Message(1000), 1000);
    Fake().sendAnswers = {{false, 4}};
    TestLogCapture log;
    // An unreliable packet refused even with error 4 drops its bytes; the new message too.
    EXPECT_FALSE(unreliable->SubmitBytes(Message(1000), 1000));
    EXPECT_TRUE(unreliable->currentPacket.IsClear());
    // One submit logs two errors here, where a reliable channel would have parked the packet.
    EXPECT_EQ(2u, ScriptKitTest::Errors(log).size());
}

TEST_F(ChannelSendBuffers, Options)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    ChannelSendBuffer* unreliable = Channel(connection, 2);
    {
        // This log has its own scope so that its counts do not mix with those of the packet size
        // checks further down.
        TestLogCapture log;
        // The limit may run from 0 to 511, so 512 and -1 lie just outside both ends.
        EXPECT_FALSE(reliable->Configure(ChannelSetting::PendingPacketLimit, 512));
        EXPECT_FALSE(reliable->Configure(ChannelSetting::PendingPacketLimit, -1));
        EXPECT_EQ(2u, ScriptKitTest::Errors(log).size());
        EXPECT_TRUE(reliable->Configure(ChannelSetting::PendingPacketLimit, 511));
        EXPECT_EQ(511, reliable->maxPendingPackets);
        EXPECT_FALSE(unreliable->Configure(ChannelSetting::PendingPacketLimit, 4));
        // Count takes in every entry, so its staying at 2 shows that the unreliable channel turned
        // the setting down without a log line.
        EXPECT_EQ(2u, log.Count());
    }
    // Splitting is a switch of its own: a channel that starts without it can have it turned on.
    EXPECT_TRUE(unreliable->Configure(ChannelSetting::SplitLargeMessages, 1));
    EXPECT_TRUE(unreliable->splitsLargeMessages);
    EXPECT_FALSE(reliable->Configure(static_cast<ChannelSetting>(9), 1));

    TestLogCapture log;
    // With 10 bytes buffered even a valid size is refused; the flush below empties the packet and
    // lifts that bar.
    reliable->SubmitBytes(Message(10), 10);
    EXPECT_FALSE(reliable->Configure(ChannelSetting::PacketSizeLimit, 500));
    reliable->Flush();
    EXPECT_FALSE(reliable->Configure(ChannelSetting::PacketSizeLimit, 1401));
    EXPECT_FALSE(reliable->Configure(ChannelSetting::PacketSizeLimit, 0));
    // One error each for the busy packet, for 1401 above the present 1400, and for 0.
    EXPECT_EQ(3u, ScriptKitTest::Errors(log).size());
    EXPECT_TRUE(reliable->Configure(ChannelSetting::PacketSizeLimit, 500));
    EXPECT_EQ(500, reliable->maxPacketSize);
    // The packet's array is now as long as the new limit, not merely used up to it.
    EXPECT_EQ(500, reliable->currentPacket.bytes->GetLength());
    // Pieces need more than 32 bytes of packet.
    EXPECT_TRUE(reliable->Configure(ChannelSetting::PacketSizeLimit, 32));
    // Splitting is on, yet a 32-byte packet less the 32 set aside leaves no room for data, so 40
    // bytes cannot go out even in pieces.
    EXPECT_FALSE(reliable->SubmitBytes(Message(40), 40));
}

TEST_F(ChannelSendBuffers, TickFlushesAfterTheDelayAndNeverAnEmptyPacket)
{
    PeerConnection* connection = Connection();
    ChannelSendBuffer* reliable = Channel(connection, 0);
    s_Now = 101.0f;
    reliable->Tick();
    EXPECT_TRUE(Fake().Calls("Send").empty());
    reliable->SubmitBytes(Message(5), 5);
    // Set by hand so that the wait is measured from a known time. At 101.005 only 5 ms have passed
    // and nothing leaves; at 101.02 it is 20 ms, so the default delay lies between the two.
    reliable->lastFlushTime = 101.0f;
    s_Now = 101.005f;
    reliable->Tick();
    EXPECT_TRUE(Fake().sent.empty());
    s_Now = 101.02f;
    reliable->Tick();
    ASSERT_EQ(1u, Fake().sent.size());
    EXPECT_EQ(101.02f, reliable->lastFlushTime);
    // A flush delay of 0 sends at once.
    reliable->flushDelay = 0.0f;
    // No Tick follows: with no delay the submit itself sends the packet.
    reliable->SubmitBytes(Message(5), 5);
    EXPECT_EQ(2u, Fake().sent.size());
    // The per-second tally turns over after a second.
    reliable->perSecondTally = 7;
    // Nearly two seconds after the last tick, so the running tally moves to lastSecondTally and
    // starts again from 0.
    s_Now = 103.0f;
    reliable->Tick();
    EXPECT_EQ(7, reliable->lastSecondTally);
    EXPECT_EQ(0, reliable->perSecondTally);
}
} // namespace ChannelSendBufferTest
