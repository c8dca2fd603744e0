/*
 * Pins the byte layouts of the packets and the arithmetic of the rate limiter. The packet tests
 * write into a zeroed buffer, compare fixed bytes or sizes, read the result back and mostly offer
 * a wrong length too, so writer and reader are held to one format. The item tests feed hand-made
 * bytes, good and malformed, to ItemReader. The limiter tests pass the time in as an argument, so
 * they need no waiting, and later steps build on the tokens and the rate that earlier ones left.
 */
#include "Modules/TNET/TNETUtility.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace TNET;

// A length up to 127 takes one byte. From 128 on, the top bit of the first byte announces a second
// one and the other 15 bits hold the value, high part first, so 32767 is the largest that fits.
TEST(TNETUtilityTests, LengthsTakeOneOrTwoBytes)
{
    struct Case
    {
        uint16_t length;
        std::vector<uint8_t> bytes;
    };
    // The cases sit on both sides of the change of size and at the upper end. 300 is 0x012C: its
    // high part 0x01 gets the mark and becomes 0x81, then 0x2C follows.
    const Case cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x80}}, {300, {0x81, 0x2C}}, {32767, {0xFF, 0xFF}}};
    for (const Case& c : cases)
    {
        uint8_t out[2] = {};
        ASSERT_EQ(WriteLength(out, c.length), c.bytes.size()) << c.length;
        EXPECT_EQ(GetLengthSize(c.length), c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes);
        // ReadLength moves the cursor it is given and has to leave it right behind the length,
        // where the message begins.
        const uint8_t* cursor = c.bytes.data();
        uint16_t read = 0;
        ASSERT_TRUE(ReadLength(cursor, c.bytes.data() + c.bytes.size(), &read));
        EXPECT_EQ(read, c.length);
        EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size());
    }
    // A two-byte length cut after its first byte, and nothing at all.
    const uint8_t cut[] = {0x80};
    const uint8_t* cursor = cut;
    uint16_t read = 0;
    EXPECT_FALSE(ReadLength(cursor, cut + 1, &read));
    EXPECT_FALSE(ReadLength(cursor, cut, &read));
}

TEST(TNETUtilityTests, VersionInEitherByteOrder)
{
    // 0x01000300 is 0x00030001 with its four bytes reversed, so a version is recognised in
    // whichever order the sender wrote it.
    EXPECT_TRUE(IsProtocolVersion(0x00030001));
    EXPECT_TRUE(IsProtocolVersion(0x01000300));
    EXPECT_FALSE(IsProtocolVersion(0x00030002));
    EXPECT_FALSE(IsProtocolVersion(0));
}

TEST(TNETUtilityTests, ConnectCarriesItsVersionInHostOrderAndDisconnectInNetworkOrder)
{
    ConnectPacket connect;
    connect.header.type = kPacketConnect;
    connect.header.sequence = 0x1234;
    connect.header.senderSession = 0xBEEF;
    connect.header.senderConnection = 7;
    connect.header.version = kProtocolVersion;
    const uint8_t checksum[4] = {0xDB, 0x79, 0x56, 0xAD};
    std::memcpy(connect.checksum, checksum, 4);
    uint8_t bytes[64] = {};
    ASSERT_EQ(WriteConnect(bytes, connect), kConnectSize);
    // The sequence and the two connection ids go out high byte first. The session (0xEF, 0xBE) and
    // the version (1, 0, 3, 0) go out in host order, so this array holds for a little-endian
    // machine.
    const uint8_t expected[] = {0, 0, 1, 0x12, 0x34, 0xEF, 0xBE, 0, 7, 0, 0, 0x01, 0x00, 0x03, 0x00, 0xDB, 0x79, 0x56, 0xAD};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);
    ConnectPacket read;
    ASSERT_TRUE(ReadConnect(bytes, kConnectSize, &read));
    EXPECT_EQ(read.header.senderSession, 0xBEEF);
    EXPECT_EQ(read.header.senderConnection, 7);
    EXPECT_TRUE(IsProtocolVersion(read.header.version));
    EXPECT_FALSE(ReadConnect(bytes, kConnectSize - 1, &read));

    connect.header.type = kPacketConnectThroughRelay;
    connect.relayIdA = 3;
    connect.relayIdB = 9;
    connect.networkId = 0x1122334455667788ull;
    ASSERT_EQ(WriteConnect(bytes, connect), kConnectThroughRelaySize);
    ASSERT_TRUE(ReadConnect(bytes, kConnectThroughRelaySize, &read));
    EXPECT_EQ(read.relayIdA, 3);
    EXPECT_EQ(read.relayIdB, 9);
    EXPECT_EQ(read.networkId, 0x1122334455667788ull);
    // The type byte in the buffer now names the relay form, so the length that was enough for a
    // plain connect is too short.
    EXPECT_FALSE(ReadConnect(bytes, kConnectSize, &read));

    SystemHeader header;
    header.senderConnection = 0;
    header.receiverConnection = 5;
    header.version = kProtocolVersion;
    ASSERT_EQ(WriteDisconnect(bytes, header, kReasonVersionMismatch), kDisconnectSize);
    // The version stands high byte first here (0, 3, 0, 1), unlike in the connect packet. The test
    // sets no type, yet the third byte has to be 3.
    const uint8_t disconnect[] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0x03, 0x00, 0x01, 9};
    EXPECT_EQ(std::memcmp(bytes, disconnect, sizeof(disconnect)), 0);
    uint8_t reason = 0;
    ASSERT_TRUE(ReadDisconnect(bytes, kDisconnectSize, &header, &reason));
    EXPECT_EQ(reason, 9);
}

// The 27 bytes are 11 of header, three times of 4 bytes, two percentages of 1 byte and a session
// of 2. Unlike connect and disconnect, a ping carries no version.
TEST(TNETUtilityTests, PingIsExactly27Bytes)
{
    PingPacket ping;
    ping.header.sequence = 40;
    ping.header.senderSession = 0x0102;
    ping.header.senderConnection = 1;
    ping.header.receiverConnection = 2;
    ping.sentTime = 100000;
    ping.echoedTime = 99000;
    ping.echoDelay = 12;
    ping.overflowDropPercent = 3;
    ping.lossPercent = 4;
    ping.receiverSession = 0xA0B0;
    uint8_t bytes[32] = {};
    ASSERT_EQ(WritePing(bytes, ping), kPingSize);
    EXPECT_EQ(bytes[2], kPacketPing);
    EXPECT_EQ(ReadBigEndian32(bytes + 11), 100000u);
    EXPECT_EQ(bytes[25], 0xA0);
    PingPacket read;
    ASSERT_TRUE(ReadPing(bytes, kPingSize, &read));
    EXPECT_EQ(read.sentTime, 100000u);
    EXPECT_EQ(read.echoedTime, 99000u);
    EXPECT_EQ(read.echoDelay, 12u);
    EXPECT_EQ(read.overflowDropPercent, 3);
    EXPECT_EQ(read.lossPercent, 4);
    EXPECT_EQ(read.receiverSession, 0xA0B0);
    EXPECT_EQ(read.header.senderSession, 0x0102);
    // The size has to match exactly: one byte less and one byte more are both refused.
    EXPECT_FALSE(ReadPing(bytes, kPingSize - 1, &read));
    EXPECT_FALSE(ReadPing(bytes, kPingSize + 1, &read));
}

TEST(TNETUtilityTests, RelayPacketsHaveTheirSizes)
{
    uint8_t bytes[32] = {};
    RelayRequest request{0xAABBCCDDEEFF0011ull, 42, 7, 3};
    ASSERT_EQ(WriteRelayRequest(bytes, request), kRelayRequestSize);
    EXPECT_EQ(bytes[2], 5);
    EXPECT_EQ(bytes[4], 1);
    RelayRequest readRequest;
    ASSERT_TRUE(ReadRelayRequest(bytes, kRelayRequestSize, &readRequest));
    EXPECT_EQ(readRequest.networkId, request.networkId);
    EXPECT_EQ(readRequest.connectionId, 3);

    RelayResponse response{0, 3, 11, 12};
    ASSERT_EQ(WriteRelayResponse(bytes, response), kRelayResponseSize);
    RelayResponse readResponse;
    ASSERT_TRUE(ReadRelayResponse(bytes, kRelayResponseSize, &readResponse));
    EXPECT_EQ(readResponse.idX, 11);
    EXPECT_EQ(readResponse.idY, 12);
    EXPECT_FALSE(ReadRelayResponse(bytes, kRelayResponseSize - 1, &readResponse));
    EXPECT_FALSE(ReadRelayResponse(bytes, kRelayResponseSize + 1, &readResponse));

    ASSERT_EQ(WriteRelayDisconnect(bytes, 77), kRelayDisconnectSize);
    uint64_t networkId = 0;
    ASSERT_TRUE(ReadRelayDisconnect(bytes, kRelayDisconnectSize, &networkId));
    EXPECT_EQ(networkId, 77u);
    EXPECT_FALSE(ReadRelayDisconnect(bytes, kRelayDisconnectSize - 1, &networkId));

    ASSERT_EQ(WriteRelayKeepAlive(bytes, 513), kRelayKeepAliveSize);
    uint16_t nodeId = 0;
    ASSERT_TRUE(ReadRelayKeepAlive(bytes, kRelayKeepAliveSize, &nodeId));
    // 513 is 0x0201, so a writer and a reader that disagreed on the byte order would give 258
    // here.
    EXPECT_EQ(nodeId, 513);
}

TEST(TNETUtilityTests, DiscoveryMatchesKeyVersionAndSubversion)
{
    DiscoveryCredentials mine;
    mine.Set(1000, 2, 3);
    uint8_t bytes[64] = {};
    // A null payload of length 0 is allowed and gives a packet that is the header alone.
    ASSERT_EQ(WriteDiscovery(bytes, 7777, mine, nullptr, 0), kDiscoveryHeaderSize);
    DiscoveryPacket packet;
    ASSERT_TRUE(ReadDiscovery(bytes, kDiscoveryHeaderSize, &packet));
    EXPECT_EQ(packet.port, 7777);
    EXPECT_EQ(packet.dataLength, 0u);
    EXPECT_TRUE(MatchesCredentials(bytes, mine));
    EXPECT_FALSE(ReadDiscovery(bytes, kDiscoveryHeaderSize - 1, &packet));

    // Key and subversion are the same as in the packet, so a different version is enough for a
    // refusal.
    DiscoveryCredentials otherVersion;
    otherVersion.Set(1000, 5, 3);
    EXPECT_FALSE(MatchesCredentials(bytes, otherVersion));
    DiscoveryCredentials unset;
    EXPECT_FALSE(MatchesCredentials(bytes, unset));

    const char data[] = "hello";
    // Length 5 leaves out the terminating zero. ReadDiscovery is told only the packet's length,
    // and from it dataLength has to come out as 5.
    ASSERT_EQ(WriteDiscovery(bytes, 7777, mine, data, 5), kDiscoveryHeaderSize + 5);
    ASSERT_TRUE(ReadDiscovery(bytes, kDiscoveryHeaderSize + 5, &packet));
    EXPECT_EQ(packet.dataLength, 5u);
    EXPECT_EQ(std::memcmp(packet.data, "hello", 5), 0);
}

TEST(TNETUtilityTests, UserHeaderWithAndWithoutAcks)
{
    // The id and the sequence are read high byte first, the session low byte first: 0x34, 0x12
    // gives 0x1234.
    const uint8_t six[] = {0, 3, 0, 9, 0x34, 0x12};
    UserHeader header;
    ASSERT_TRUE(ReadUserHeader(six, sizeof(six), 0, &header));
    EXPECT_EQ(header.connectionId, 3);
    EXPECT_EQ(header.sequence, 9);
    EXPECT_EQ(header.session, 0x1234);
    EXPECT_EQ(header.headerSize, 6u);
    // The header alone is a valid packet that carries nothing.
    ItemReader reader(six + 6, six + sizeof(six), 0);
    PacketItem item;
    EXPECT_EQ(reader.Next(&item), ItemStatus::kEnd);
    // With acks the header needs its ack field.
    EXPECT_FALSE(ReadUserHeader(six, sizeof(six), 1, &header));
    for (uint8_t acks = 1; acks <= 4; ++acks)
        EXPECT_EQ(GetUserHeaderSize(acks), 8u + 4u * acks);
}

TEST(TNETUtilityTests, ItemsOfAPacket)
{
    // A message on channel 1, a combined message on 0 holding two parts, and a reliable block
    // numbered 0x0102 holding a message on channel 2.
    const uint8_t items[] = {1, 3, 'a', 'b', 'c', 254, 0, 5, 2, 'x', 'y', 1, 'z', 255, 6, 1, 2, 2, 2, 'p', 'q'};
    // The last argument is the highest channel allowed: 2 passes here, and 3 is refused in the
    // test of malformed items.
    ItemReader reader(items, items + sizeof(items), 2);
    PacketItem item;
    ASSERT_EQ(reader.Next(&item), ItemStatus::kMessage);
    EXPECT_EQ(item.channel, 1);
    EXPECT_FALSE(item.combined);
    EXPECT_EQ(item.length, 3);
    EXPECT_EQ(std::memcmp(item.data, "abc", 3), 0);
    ASSERT_EQ(reader.Next(&item), ItemStatus::kMessage);
    EXPECT_EQ(item.channel, 0);
    EXPECT_TRUE(item.combined);
    // The 5 bytes include the parts' own length prefixes: 2, x, y, 1, z. The reader hands a
    // combined message out whole; TNETVirtualUserHost::PopEvent splits it.
    EXPECT_EQ(item.length, 5);
    // The block's length of 6 covers its two-byte number and the 4 bytes of the message inside,
    // which the next call returns.
    ASSERT_EQ(reader.Next(&item), ItemStatus::kReliableBlock);
    EXPECT_EQ(item.reliableSequence, 0x0102);
    ASSERT_EQ(reader.Next(&item), ItemStatus::kMessage);
    EXPECT_EQ(item.channel, 2);
    EXPECT_EQ(std::memcmp(item.data, "pq", 2), 0);
    EXPECT_EQ(reader.Next(&item), ItemStatus::kEnd);

    // A refused block is skipped whole.
    ItemReader skipping(items + 13, items + sizeof(items), 2);
    // The block starts at offset 13, behind 5 bytes of the first message and 8 of the combined
    // one.
    ASSERT_EQ(skipping.Next(&item), ItemStatus::kReliableBlock);
    skipping.SkipBlock(item);
    EXPECT_EQ(skipping.Next(&item), ItemStatus::kEnd);
}

TEST(TNETUtilityTests, MalformedItems)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        ItemStatus status;
    };
    // Lengths are held against what is left: {255, 5, 0, 1, 1} claims 5 bytes where 3 follow, and
    // {255, 1, 0} claims 1 where the block's number alone takes 2.
    const Case cases[] = {
        {{1}, ItemStatus::kNotWellFormed},                       // a lone byte
        {{254, 1}, ItemStatus::kTooShortForMessage},              // combined: channel without length
        {{3, 0}, ItemStatus::kNoSuchChannel},
        {{254, 9, 0}, ItemStatus::kNoSuchChannel},
        {{1, 4, 'a', 'b'}, ItemStatus::kNotWellFormed},           // length past the end
        {{1, 0x80}, ItemStatus::kNotWellFormed},                  // two-byte length cut
        {{255, 0x80}, ItemStatus::kNotWellFormed},
        {{255, 1, 0}, ItemStatus::kNotWellFormed},                // a block too short for its number
        {{255, 5, 0, 1, 1}, ItemStatus::kNotWellFormed},          // a block past the end
    };
    for (const Case& c : cases)
    {
        ItemReader reader(c.bytes.data(), c.bytes.data() + c.bytes.size(), 2);
        PacketItem item;
        EXPECT_EQ(reader.Next(&item), c.status) << int(c.bytes[0]) << " " << c.bytes.size();
    }
}

TEST(TNETUtilityTests, RateLimiterBucket)
{
    RateLimiter limiter;
    limiter.Reset(150000, 2.0f, 1000, true);
    // The bucket is the rate times the peak factor, 150,000 * 2, and a new connection starts with
    // it full.
    EXPECT_EQ(limiter.GetRate(), 150000u);
    EXPECT_EQ(limiter.GetBucketSize(), 300000u);
    EXPECT_EQ(limiter.GetTokens(), 300000u);
    // Take answers 0 when it took the bytes, otherwise the milliseconds to wait.
    EXPECT_EQ(limiter.Take(299000, 1000), 0u);
    // 1,000 left; 2,500 more need 2,500 bytes at 150 bytes per millisecond.
    EXPECT_EQ(limiter.Take(3500, 1000), 17u);
    // 17 ms bring 2,550 bytes, which with the 1,000 left cover 3,500; 16 ms would give only 3,400.
    // It passes only because the refused call before it took nothing.
    EXPECT_EQ(limiter.Take(3500, 1017), 0u);
    // Refilling stops at the bucket.
    limiter.Take(0, 1000000);
    EXPECT_EQ(limiter.GetTokens(), 300000u);

    // Again with another bandwidth: tokens kept up to the new rate.
    limiter.Reset(1000, 2.0f, 1000000, false);
    // The 300,000 tokens are cut to the rate of 1,000, not to the bucket of 2,000.
    EXPECT_EQ(limiter.GetTokens(), 1000u);
    EXPECT_EQ(limiter.GetBucketSize(), 2000u);

    // Speeding up is capped by the maximum; slowing down can reach zero.
    EXPECT_TRUE(limiter.AdjustFromPing(0, 5));
    EXPECT_EQ(limiter.GetRate(), 1000u);
    EXPECT_TRUE(limiter.AdjustFromPing(5, 5));
    // A drop percentage equal to the threshold already slows the rate, by an eighth: 1000 - 125.
    // Speeding up adds an eighth, rounded down: 875 + 109 = 984.
    EXPECT_EQ(limiter.GetRate(), 875u);
    EXPECT_TRUE(limiter.AdjustFromPing(0, 5));
    EXPECT_EQ(limiter.GetRate(), 984u);
    limiter.Reset(7, 1.0f, 0, false);
    EXPECT_TRUE(limiter.AdjustFromPing(9, 5));
    // An eighth of 7 rounds down to 0, so a step down has to be at least 1 or the rate would stay
    // at 7 for good.
    EXPECT_EQ(limiter.GetRate(), 6u);
    for (int i = 0; i < 20 && limiter.GetRate() != 0; ++i)
        limiter.AdjustFromPing(9, 5);
    EXPECT_EQ(limiter.GetRate(), 0u);
    // False says that no bandwidth is left; TNETVirtualUserHost::HandlePing closes the connection
    // on it.
    EXPECT_FALSE(limiter.AdjustFromPing(9, 5));
    // A rate of zero never gives the bytes.
    limiter.Adjust(-100000);
    EXPECT_EQ(limiter.Take(10, 5000), 0xFFFFFFFFu);
}

TEST(TNETUtilityTests, TooHighBandwidthIsLoweredWithAWarningForNewConnections)
{
    RateLimiter limiter;
    {
        TestLogCapture log;
        // 0x30000000 is 805,306,368, above the limit of 268,435,455 when the peak factor is 1.
        limiter.Reset(0x30000000u, 1.0f, 0, true);
        ASSERT_EQ(log.Count(), 1u);
        // The text is compared character by character, so the message and this line have to change
        // together.
        EXPECT_EQ(log.Messages()[0], "initial bandwidth is to high {805306368} and will be set to 0xFFFFFFF bytes per sec");
        EXPECT_EQ(log.Files()[0], "Modules/TNET/TNETUtility");
    }
    EXPECT_EQ(limiter.GetRate(), 0xFFFFFFFu);
    TestLogCapture log;
    limiter.Reset(0x30000000u, 1.0f, 0, false);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(limiter.GetRate(), 0xFFFFFFFu);
    // A bandwidth the peak factor divides below the limit stays.
    limiter.Reset(0x30000000u, 4.0f, 0, true);
    // Divided by 4 the bandwidth is 201,326,592, below the limit. The bucket of 3,221,225,472
    // still fits 32 bits.
    EXPECT_EQ(limiter.GetRate(), 0x30000000u);
    EXPECT_EQ(limiter.GetBucketSize(), 0xC0000000u);
}
