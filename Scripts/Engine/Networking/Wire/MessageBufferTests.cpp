// The message buffer: growth by 1.5 with its one spare byte, rewinding over old bytes, the
// absolute put with its wrapping room check, reads at the end, the length stamp, and FloatBits.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/NetDecimal.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace MessageBufferTest
{
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::BytesOf;
using ScriptKitTest::Raised;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

TEST(MessageBuffer, GrowsByHalfWhenAWriteWouldFillTheArray)
{
    MessageBuffer* buffer = MessageBuffer::New();
    EXPECT_EQ(64, buffer->GetCapacity());
    EXPECT_EQ(0u, buffer->GetCursor());
    for (int i = 0; i < 63; ++i)
        buffer->PutByte(static_cast<uint8_t>(i));
    EXPECT_EQ(64, buffer->GetCapacity());
    buffer->PutByte(63);
    EXPECT_EQ(96, buffer->GetCapacity());
    // The whole old array is carried over.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(i, (*buffer->GetBytes())[i]);
    const int32_t expected[] = {144, 216, 324};
    for (int32_t capacity : expected)
    {
        while (buffer->GetCapacity() < capacity)
            buffer->PutByte(1);
        EXPECT_EQ(capacity, buffer->GetCapacity());
    }

    // 100 bytes at once into a fresh buffer try 96, then allocate once at 144.
    MessageBuffer* fresh = MessageBuffer::New();
    fresh->PutBytes(Bytes::New(100), 100);
    EXPECT_EQ(144, fresh->GetCapacity());
    EXPECT_EQ(100u, fresh->GetCursor());
}

TEST(MessageBuffer, AnEmptyArrayGrowsFromTheInitialSize)
{
    MessageBuffer* buffer = MessageBuffer::New(Bytes::New(0));
    buffer->PutBytes4(1, 2, 3, 4);
    EXPECT_EQ(64, buffer->GetCapacity());
    EXPECT_EQ(4u, buffer->GetCursor());
}

TEST(MessageBuffer, RewindKeepsOldBytesBeyondTheCursor)
{
    MessageBuffer* buffer = MessageBuffer::New();
    buffer->PutBytes4(1, 2, 3, 4);
    buffer->Rewind();
    buffer->PutBytes2(9, 8);
    const ByteSegment used = buffer->UsedSegment();
    EXPECT_EQ(buffer->GetBytes(), used.array);
    EXPECT_EQ(0, used.offset);
    EXPECT_EQ(2, used.count);
    const std::vector<uint8_t> start(buffer->GetBytes()->Data(), buffer->GetBytes()->Data() + 4);
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 3, 4}), start);
}

TEST(MessageBuffer, PutBytesAtMovesTheCursorOnlyPastIt)
{
    MessageBuffer* buffer = MessageBuffer::New();
    for (int i = 0; i < 10; ++i)
        buffer->PutByte(0xEE);
    buffer->PutBytesAt(ArrayOf({1, 2, 3, 4}), 0, 4);
    EXPECT_EQ(10u, buffer->GetCursor());
    EXPECT_EQ(1, (*buffer->GetBytes())[0]);
    EXPECT_EQ(0xEE, (*buffer->GetBytes())[4]);
    buffer->PutBytesAt(ArrayOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 0, 12);
    EXPECT_EQ(12u, buffer->GetCursor());
    EXPECT_EQ(12, (*buffer->GetBytes())[11]);
}

TEST(MessageBuffer, PutBytesAtWhoseRoomCheckWrapsFailsInsideTheArray)
{
    // (65,530 + 10) mod 65,536 = 4 bytes asked for: no growth, so the target is short.
    MessageBuffer* buffer = MessageBuffer::New();
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.",
              Raised([&] { buffer->PutBytesAt(ArrayOf(std::vector<uint8_t>(10, 7)), 65530, 10); }));
    EXPECT_EQ(64, buffer->GetCapacity());
    EXPECT_EQ(0u, buffer->GetCursor());
    for (uint8_t b : BytesOf(buffer->GetBytes()))
        EXPECT_EQ(0, b);
}

TEST(MessageBuffer, CopiesPastTheSourceFailAtTheFirstMissingByte)
{
    MessageBuffer* buffer = MessageBuffer::New();
    EXPECT_NE("", Raised([&] { buffer->PutBytes(ArrayOf({5, 6}), 3); }));
    EXPECT_EQ(0u, buffer->GetCursor());
    EXPECT_EQ(5, (*buffer->GetBytes())[0]);
    EXPECT_EQ(6, (*buffer->GetBytes())[1]);
}

TEST(MessageBuffer, ReadsFailAtTheEndWithTheCursorUnmoved)
{
    MessageBuffer* buffer = MessageBuffer::New(ArrayOf({1, 2, 3, 4}));
    buffer->GetByte();
    Bytes* destination = Bytes::New(8);
    buffer->GetBytes(destination, 3);
    EXPECT_EQ(4u, buffer->GetCursor());
    EXPECT_EQ(4, (*destination)[2]);

    buffer->Rewind();
    buffer->GetByte();
    EXPECT_EQ("System.IndexOutOfRangeException: Read of 4 bytes past the end of the message buffer: MessageBuffer length 4 cursor 1",
              Raised([&] { buffer->GetBytes(destination, 4); }));
    EXPECT_EQ(1u, buffer->GetCursor());
    buffer->GetBytes(destination, 3);
    EXPECT_EQ("System.IndexOutOfRangeException: Read past the end of the message buffer: MessageBuffer length 4 cursor 4", Raised([&] { buffer->GetByte(); }));
    EXPECT_EQ(4u, buffer->GetCursor());

    // A destination shorter than the count: the bytes that fit, then the failure.
    buffer->Rewind();
    Bytes* small = Bytes::New(2);
    EXPECT_NE("", Raised([&] { buffer->GetBytes(small, 3); }));
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), BytesOf(small));
    EXPECT_EQ(0u, buffer->GetCursor());
}

TEST(MessageBuffer, BoundedReadsStopAtTheBoundWhileTheArrayIsLonger)
{
    MessageBuffer* buffer = MessageBuffer::New(ArrayOf({1, 2, 3, 4, 5, 6}));
    buffer->BoundReads(3);
    EXPECT_EQ(3u, buffer->GetRemaining());
    buffer->GetBytes(Bytes::New(3), 3);
    EXPECT_NE("", Raised([&] { buffer->GetByte(); }));
    EXPECT_EQ(6, buffer->GetCapacity());
}

TEST(MessageBuffer, StampPayloadLengthWritesCursorLessFour)
{
    struct Row
    {
        uint32_t cursor;
        uint8_t low, high;
    };
    const Row rows[] = {{4, 0, 0}, {300, 0x28, 0x01}, {65539, 0xFF, 0xFF}};
    for (const Row& row : rows)
    {
        MessageBuffer* buffer = MessageBuffer::New();
        for (uint32_t i = 0; i < row.cursor; ++i)
            buffer->PutByte(0xAA);
        buffer->StampPayloadLength();
        EXPECT_EQ(row.low, (*buffer->GetBytes())[0]) << row.cursor;
        EXPECT_EQ(row.high, (*buffer->GetBytes())[1]) << row.cursor;
        EXPECT_EQ(row.cursor, buffer->GetCursor());
    }
    MessageBuffer* tiny = MessageBuffer::New(Bytes::New(1));
    EXPECT_NE("", Raised([&] { tiny->StampPayloadLength(); }));
}

TEST(MessageBuffer, GrowthPastTheLargeSizeWarnsAndGoesOn)
{
    // From 64 bytes to past cursor 134,217,700 in one call: the candidates of the loop that
    // pass 134,217,728 warn (one here: 139,899,424, in single precision).
    MessageBuffer* buffer = MessageBuffer::New();
    buffer->m_Cursor = 134217700;
    TestLogCapture log;
    buffer->PutByte(1);
    EXPECT_EQ(139899424, buffer->GetCapacity());
    EXPECT_EQ(134217701u, buffer->GetCursor());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Message buffer grows to 139899424 bytes")) << log.Messages()[0];
}

TEST(FloatBits, ReinterpretsWordsBothWays)
{
    EXPECT_EQ(1.0f, FloatBits::ToFloat(0x3F800000u));
    EXPECT_EQ(1.0, FloatBits::ToDouble(0x3FF0000000000000ull));
    EXPECT_EQ(0xC0490FDBu, FloatBits::FromFloat(-3.14159274f));
    EXPECT_EQ(0x7FF0000000000000ull, FloatBits::FromDouble(1.0 / 0.0 * 1.0));
    const NetDecimal d = FloatBits::ToDecimal(0x0000000200000001ull, 0x8001000000000003ull);
    EXPECT_EQ((NetDecimal{1, 2, 3, static_cast<int32_t>(0x80010000u)}), d);
    EXPECT_EQ("System.ArgumentException: Decimal flags word holds bits outside the sign and the scale, or a scale above 28",
              Raised([] { FloatBits::ToDecimal(0, 0x001D000000000000ull); }));
}
} // namespace MessageBufferTest
