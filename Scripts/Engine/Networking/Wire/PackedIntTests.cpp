// The writer's encodings read back by the reader: the packed boundaries, the frame, fixed-width
// values, texts at their limits, byte arrays, decimals, the value types, object references
// that resolve to nothing, and the reader's own rules (a bool is 1 only, the 32-bit packed read
// of a 64-bit form, a text count of 32,768 refused before its bytes).
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetDecimal.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/HostileBytesTestSupport.h"
#include "Scripts/Engine/Networking/Wire/WireTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace PackedIntTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::ArrayOf;
using NetworkingTest::BytesOf;
using NetworkingTest::Hex;
using NetworkingTest::ReaderOver;
using NetworkingTest::Written;
using ScriptKitTest::Raised;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// Restores the log level a test changes.
struct LogLevelScope
{
    // Member initialisation runs before the constructor body, so saved holds the old level by the
    // time the new one is set.
    explicit LogLevelScope(int32_t level) : saved(LogFilter::GetCurrentLogLevel()) { LogFilter::SetCurrentLogLevel(level); }
    // Runs on early returns too, so a failed ASSERT cannot leak the level into later tests. Nested
    // scopes unwind in reverse: with level 1 set outside and 2 inside, the inner one restores 1
    // first.
    ~LogLevelScope() { LogFilter::SetCurrentLogLevel(saved); }
    int32_t saved;
};

// The rows sit on both sides of the limits where the encoding changes length (240, 2287, 67823 and
// 0xFFFFFF), because an off-by-one in a range check shows up there first.
TEST(PackedInt, BoundariesEncodeAsTheTableSaysAndReadBackWithBothReads)
{
    struct Row
    {
        uint32_t value;
        const char* bytes;
    };
    // Worked rows: 300 - 240 = 60, so F1 3C; 1000 - 240 = 760 = 2 * 256 + 248, so 241 + 2 = F3 and
    // then F8. 67823 - 2288 = 65535 fills both bytes after F9, and 67824 is 0x0108F0, sent low
    // byte first after FA.
    const Row rows[] = {
        {0, "00"},
        {240, "F0"},
        {241, "F1 01"},
        {300, "F1 3C"},
        {1000, "F3 F8"},
        {2287, "F8 FF"},
        {2288, "F9 00 00"},
        {67823, "F9 FF FF"},
        {67824, "FA F0 08 01"},
        {0xFFFFFF, "FA FF FF FF"},
        {0x1000000, "FB 00 00 00 01"},
        {0xFFFFFFFF, "FB FF FF FF FF"},
    };
    for (const Row& row : rows)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WritePackedUInt32(row.value);
        EXPECT_EQ(row.bytes, Hex(Written(writer))) << row.value;
        // Both writes must give identical bytes, since a reader cannot tell which width the sender
        // used.
        PackedIntWriter* wide = PackedIntWriter::New();
        wide->WritePackedUInt64(row.value);
        EXPECT_EQ(row.bytes, Hex(Written(wide))) << row.value;
        PackedIntReader* reader = ReaderOver(Written(writer));
        EXPECT_EQ(row.value, reader->ReadPackedUInt32());
        EXPECT_EQ(0u, reader->GetRemaining());
        // A fresh reader is needed here: the one above has already consumed its bytes.
        EXPECT_EQ(row.value, ReaderOver(Written(writer))->ReadPackedUInt64());
    }
}

// The first byte minus 247 is the number of value bytes that follow, so the whole form is that
// number plus one. 2^40 - 1 fits five bytes (252, length 6), and 2^40 needs a sixth (253, length
// 7).
TEST(PackedInt, SixtyFourBitFormsTakeUpToNineBytes)
{
    struct Row
    {
        uint64_t value;
        size_t length;
        uint8_t first;
    };
    const Row rows[] = {
        {(1ull << 40) - 1, 6, 252}, {1ull << 40, 7, 253}, {(1ull << 48) - 1, 7, 253}, {1ull << 48, 8, 254}, {1ull << 56, 9, 255}, {~0ull, 9, 255},
    };
    for (const Row& row : rows)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        writer->WritePackedUInt64(row.value);
        const std::vector<uint8_t> bytes = Written(writer);
        // ASSERT rather than EXPECT: a wrong length ends the test before bytes[0] is indexed.
        ASSERT_EQ(row.length, bytes.size()) << row.value;
        EXPECT_EQ(row.first, bytes[0]) << row.value;
        PackedIntReader* reader = ReaderOver(bytes);
        EXPECT_EQ(row.value, reader->ReadPackedUInt64());
        EXPECT_EQ(0u, reader->GetRemaining());
    }
}

TEST(PackedInt, ReadsOfHandMadeForms)
{
    // 241 followed by 0 means 240 + 0 * 256 + 0 = 240. The writer sends 240 as the single byte F0,
    // so this longer form can only be made by hand, and the reader accepts it.
    EXPECT_EQ(240u, ReaderOver({241, 0})->ReadPackedUInt32());
    EXPECT_EQ(2288u, ReaderOver({249, 0, 0})->ReadPackedUInt32());
    // The top of the two-byte range: 240 + (248 - 241) * 256 + 255 = 2287.
    EXPECT_EQ(2287u, ReaderOver({248, 255})->ReadPackedUInt32());
    // The 32-bit read of 2^32 in its 64-bit form (252, five bytes) takes four of them.
    PackedIntWriter* writer = PackedIntWriter::New();
    // 2^32 goes out as FC 00 00 00 00 01: the marker, then five value bytes with the lowest first.
    writer->WritePackedUInt64(1ull << 32);
    PackedIntReader* reader = ReaderOver(Written(writer));
    EXPECT_EQ(0u, reader->ReadPackedUInt32());
    // The byte left over is the 01 that carried the value's top bits, so a following read would
    // start in the middle of this form.
    EXPECT_EQ(1u, reader->GetRemaining());
    // A form cut short fails with the read-past-end failure.
    EXPECT_NE(std::string::npos, Raised([] { ReaderOver({251, 1, 2})->ReadPackedUInt32(); }).find("Read past the end"));
}

TEST(PackedInt, MessagesAreFramedWithLengthAndKind)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(32);
    writer->EndMessage();
    // The length is 0 because it counts the payload alone, without the four header bytes. Kind 32
    // is 0x20, low byte first.
    EXPECT_EQ("00 00 20 00", Hex(Written(writer)));
    EXPECT_EQ(4, writer->CopyUsedBytes()->GetLength());
    // The same writer is used again without a Rewind: BeginMessage goes back to the start, so the
    // second message replaces the first instead of following it.
    writer->BeginMessage(32);
    writer->WriteByte(5);
    writer->EndMessage();
    EXPECT_EQ("01 00 20 00 05", Hex(Written(writer)));
    EXPECT_EQ("01 00 20 00 05", Hex(BytesOf(writer->CopyUsedBytes())));
    // A reader made from a writer reads its whole backing array.
    PackedIntReader* reader = PackedIntReader::New(writer);
    // The capacity is the size of the array a default writer starts with, not the five bytes
    // written, so GetRemaining on such a reader would also count the spare bytes.
    EXPECT_EQ(64, reader->GetCapacity());
    EXPECT_EQ(1, reader->ReadUInt16());
    EXPECT_EQ(32, reader->ReadInt16());
    EXPECT_EQ(5, reader->ReadByte());
}

TEST(PackedInt, FixedWidthValuesAreLittleEndianAndRoundTrip)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->WriteFloat(1.0f);
    writer->WriteDouble(1.0);
    // 1.0f has the bits 0x3F800000 and 1.0 has 0x3FF0000000000000; both appear here with the least
    // significant byte first.
    EXPECT_EQ("00 00 80 3F 00 00 00 00 00 00 F0 3F", Hex(Written(writer)));

    writer->Rewind();
    writer->WriteSByte(-2);
    writer->WriteInt16(-2);
    writer->WriteUInt16(0xBEEF);
    // The values are too wide for the next smaller type: -70000 does not fit 16 bits and
    // -5000000000 does not fit 32, so a narrowed write or read would change them.
    writer->WriteInt32(-70000);
    writer->WriteUInt32(0xDEADBEEF);
    writer->WriteInt64(-5000000000ll);
    // Eight different bytes, so two of them swapped on the way would be noticed.
    writer->WriteUInt64(0x0123456789ABCDEFull);
    writer->WriteChar(u'\u0141'); // only its low 8 bits travel
    writer->WriteBool(true);
    writer->WriteFloat(-0.0f);
    writer->WriteDouble(std::nan(""));
    PackedIntReader* reader = ReaderOver(Written(writer));
    EXPECT_EQ(-2, reader->ReadSByte());
    EXPECT_EQ(-2, reader->ReadInt16());
    EXPECT_EQ(0xBEEF, reader->ReadUInt16());
    EXPECT_EQ(-70000, reader->ReadInt32());
    EXPECT_EQ(0xDEADBEEFu, reader->ReadUInt32());
    EXPECT_EQ(-5000000000ll, reader->ReadInt64());
    EXPECT_EQ(0x0123456789ABCDEFull, reader->ReadUInt64());
    // 0x0141 & 0xFF is 0x41, so the character sent comes back as a plain 'A'.
    EXPECT_EQ(u'\u0041', reader->ReadChar());
    EXPECT_TRUE(reader->ReadBool());
    // -0.0f compares equal to 0.0f, so an ordinary comparison would miss a lost sign. NaN, checked
    // next, is unequal even to itself and needs isnan.
    EXPECT_TRUE(std::signbit(reader->ReadFloat()));
    EXPECT_TRUE(std::isnan(reader->ReadDouble()));
    EXPECT_EQ(0u, reader->GetRemaining());
    // Only the byte 1 is true.
    EXPECT_FALSE(ReaderOver({2})->ReadBool());
    EXPECT_FALSE(ReaderOver({0})->ReadBool());
}

TEST(PackedInt, TextsCountTheirUtf8BytesUpTo32767)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->WriteText(Tarnix::String::New("abc"));
    EXPECT_EQ("03 00 61 62 63", Hex(Written(writer)));
    // Null and the empty text share one form, so the difference is lost on the wire: both read
    // back as a non-null text of length 0.
    for (Tarnix::String* none : {static_cast<Tarnix::String*>(nullptr), Tarnix::String::Empty()})
    {
        writer->Rewind();
        writer->WriteText(none);
        EXPECT_EQ("00 00", Hex(Written(writer)));
        Tarnix::String* read = ReaderOver(Written(writer))->ReadText();
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0, read->GetLength());
    }

    struct Row
    {
        std::string text;
        bool fits;
    };
    std::string accents;
    // 16,383 two-byte characters make 32,766 bytes. One more 'a' gives 32,767, which fits; one
    // more é gives 32,768, which does not, although the text has just 16,384 characters.
    for (int i = 0; i < 16383; ++i)
        accents += "\xC3\xA9"; // é: two bytes
    const Row rows[] = {
        {std::string(32767, 'a'), true},
        {std::string(32768, 'a'), false},
        {accents + "a", true},
        {accents + "\xC3\xA9", false},
    };
    for (const Row& row : rows)
    {
        Tarnix::String* text = Tarnix::String::New(row.text.c_str());
        writer->Rewind();
        // A byte ahead of the text shows what a refused write leaves behind: the count must stay
        // at 1, with neither a length nor part of the text after it.
        writer->WriteByte(7);
        const std::string raised = Raised([&] { writer->WriteText(text); });
        if (!row.fits)
        {
            // The limit is measured in UTF-8 bytes, but the message reports characters: 16384 for
            // the accented row and 32768 for the plain one.
            EXPECT_EQ("System.IndexOutOfRangeException: Text too long for a message, characters: " + std::to_string(text->GetLength()), raised);
            EXPECT_EQ(1u, writer->GetWrittenCount());
            continue;
        }
        ASSERT_EQ("", raised);
        PackedIntReader* reader = ReaderOver(Written(writer));
        reader->ReadByte();
        EXPECT_EQ(row.text, Tarnix::Utf8Of(reader->ReadText()));
        EXPECT_EQ(0u, reader->GetRemaining());
    }
    // The writer's cursor is signed 16-bit.
    writer->Rewind();
    writer->WriteText(Tarnix::String::New(std::string(32767, 'a').c_str()));
    // Two count bytes and 32,767 text bytes make 32,769, and 32,769 - 65,536 = -32,767.
    EXPECT_EQ(-32767, writer->GetCursor());
}

TEST(PackedInt, TextReadsRefuseCountsOf32768BeforeAnyTextByte)
{
    // 00 80 is the little-endian count 0x8000 = 32,768. All those bytes are really present, so the
    // failure can come from the count rule alone and not from a lack of data.
    std::vector<uint8_t> bytes = {0x00, 0x80};
    bytes.resize(2 + 32768, 'a');
    PackedIntReader* reader = ReaderOver(bytes);
    EXPECT_EQ("System.IndexOutOfRangeException: Text too long to read, bytes: 32768", Raised([&] { reader->ReadText(); }));
    // The two count bytes are consumed before the refusal; the text bytes are not.
    EXPECT_EQ(2u, reader->GetCursor());
    // Ill-formed UTF-8 reads as replacement characters.
    Tarnix::String* replaced = ReaderOver({0x02, 0x00, 0xFF, 0x41})->ReadText();
    // The byte 0xFF never occurs in valid UTF-8. It is replaced by itself, and the 'A' after it
    // survives as the second character.
    EXPECT_EQ(u'\uFFFD', replaced->GetChars()[0]);
    EXPECT_EQ(u'A', replaced->GetChars()[1]);
    // A count past the bytes left fails without reading.
    EXPECT_NE(std::string::npos, Raised([] { ReaderOver({0x05, 0x00, 0x41})->ReadText(); }).find("Read of 5 bytes past the end"));
}

TEST(PackedInt, ByteArraysWithTheirCountsAndLimits)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    // Each of the three calls writes a zero count and nothing else: a null array overrides the
    // count of 5, a count of 0 overrides the array, and WriteSizedArray treats null as length 0.
    writer->WriteSizedBytes(nullptr, 5);
    writer->WriteSizedBytes(ArrayOf({1, 2}), 0);
    writer->WriteSizedArray(nullptr);
    EXPECT_EQ("00 00 00 00 00 00", Hex(Written(writer)));
    Bytes* empty = ReaderOver(Written(writer))->ReadSizedBytes();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetLength());

    writer->Rewind();
    // The count decides, not the array's length: the third byte stays behind.
    writer->WriteSizedBytes(ArrayOf({1, 2, 3}), 2);
    writer->WriteSizedArray(ArrayOf({9}));
    // Raw bytes carry no count, so the reader below has to be told to take 3.
    writer->WriteRaw(ArrayOf({4, 5, 6}), 3);
    EXPECT_EQ("02 00 01 02 01 00 09 04 05 06", Hex(Written(writer)));
    PackedIntReader* reader = ReaderOver(Written(writer));
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), BytesOf(reader->ReadSizedBytes()));
    EXPECT_EQ((std::vector<uint8_t>{9}), BytesOf(reader->ReadSizedBytes()));
    EXPECT_EQ((std::vector<uint8_t>{4, 5, 6}), BytesOf(reader->ReadRaw(3)));

    // 65,536 bytes or more: nothing written, one error.
    writer->Rewind();
    // 65,536 is the smallest count that a u16 cannot hold.
    Bytes* large = Bytes::New(65536);
    {
        TestLogCapture log;
        writer->WriteSizedBytes(large, 65536);
        writer->WriteSizedArray(large);
        writer->WriteRaw(large, 65536);
        writer->WriteRawAt(large, 0, 65536);
        EXPECT_EQ(0u, writer->GetWrittenCount());
        // Four calls and four errors, so each refusal is logged once; the ASSERT protects the
        // index below.
        ASSERT_EQ(4u, ScriptKitTest::Errors(log).size());
        EXPECT_NE(std::string::npos, ScriptKitTest::Errors(log)[0].find("65536"));
    }
    // WriteRawAt writes at an absolute offset.
    writer->WriteUInt32(0);
    // Offset 1 with two bytes replaces the middle of the four zeros. The write ends at 3, below
    // the cursor at 4, so the cursor stays and all four bytes still count as written.
    writer->WriteRawAt(ArrayOf({7, 8}), 1, 2);
    EXPECT_EQ("00 07 08 00", Hex(Written(writer)));

    EXPECT_EQ("System.IndexOutOfRangeException: Negative byte count: -1", Raised([] { ReaderOver({1, 2})->ReadRaw(-1); }));
    EXPECT_NE(std::string::npos, Raised([] { ReaderOver({0xFF, 0xFF, 1})->ReadSizedBytes(); }).find("Read of 65535 bytes past the end"));
}

TEST(PackedInt, DecimalsTravelAsFourWordsWithTheirFlagsChecked)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    const NetDecimal value{1, 2, 3, static_cast<int32_t>(0x801C0000u)}; // scale 28, negative
    writer->WriteDecimal(value);
    EXPECT_EQ("01 00 00 00 02 00 00 00 03 00 00 00 00 00 1C 80", Hex(Written(writer)));
    EXPECT_EQ(value, ReaderOver(Written(writer))->ReadDecimal());
    // Three ways to break the flags word: a scale of 29 (0x1D) when 28 is the most allowed, a bit
    // below the scale, and a bit between the scale and the sign.
    const uint32_t refused[] = {0x001D0000u, 0x00000001u, 0x40000000u};
    for (uint32_t flags : refused)
    {
        writer->Rewind();
        // The writer sends the flags as they are; the refusal comes from the read.
        writer->WriteDecimal(NetDecimal{1, 0, 0, static_cast<int32_t>(flags)});
        EXPECT_NE(std::string::npos, Raised([&] { ReaderOver(Written(writer))->ReadDecimal(); }).find("System.ArgumentException")) << flags;
    }
}

TEST(PackedInt, ValueTypesRoundTrip)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    const Vector2 v2{1.5f, -2.0f};
    const Vector3 v3{1, 2, 3};
    const Vector4 v4{4, 5, 6, 7};
    const Color color{0.25f, 0.5f, 0.75f, 1};
    const Color32 color32{1, 2, 3, 4};
    const Quaternion q{0.1f, 0.2f, 0.3f, 0.9f};
    const Rect rect{1, 2, 30, 40};
    Matrix4x4 m{};
    // Treats the matrix as 16 floats in a row and fills them with 1 to 16, so no two cells are
    // equal and a swapped pair would show.
    float* cells = &m.m00;
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<float>(i + 1);
    AssetHash128 hash{};
    // Different values in the first and last byte reveal a hash that travels in reverse.
    hash.i0 = 0xAB;
    hash.i15 = 0x01;
    writer->WriteVector2(v2);
    writer->WriteVector3(v3);
    writer->WriteVector4(v4);
    writer->WriteColor(color);
    writer->WriteColor32(color32);
    writer->WriteQuaternion(q);
    writer->WriteRect(rect);
    // The normal has length 2 on purpose: the read below expects y = 1, so it is normalised before
    // it is sent, while the distance stays 5. The ray's direction of length 4 works the same way.
    writer->WritePlane(Plane::FromNormalAndDistance(Vector3{0, 2, 0}, 5));
    writer->WriteRay(Ray::Make(Vector3{1, 1, 1}, Vector3{0, 0, 4}));
    writer->WriteMatrix4x4(m);
    writer->WriteAssetHash(hash);
    // The sum is 208 bytes, well over the 64 a default writer starts with, so this also makes the
    // buffer grow.
    EXPECT_EQ(8u + 12 + 16 + 16 + 4 + 16 + 16 + 16 + 24 + 64 + 16, writer->GetWrittenCount());

    PackedIntReader* reader = ReaderOver(Written(writer));
    const Vector2 r2 = reader->ReadVector2();
    EXPECT_EQ(v2.x, r2.x);
    EXPECT_EQ(v2.y, r2.y);
    // Every field in its place: the reads run in the order of the fields.
    const auto same = [](const auto& sent, const auto& read) { return std::memcmp(&sent, &read, sizeof sent) == 0; };
    const Vector3 r3 = reader->ReadVector3();
    EXPECT_EQ(3.0f, r3.z);
    EXPECT_TRUE(same(v3, r3));
    EXPECT_TRUE(same(v4, reader->ReadVector4()));
    EXPECT_TRUE(same(color, reader->ReadColor()));
    const Color32 r32 = reader->ReadColor32();
    EXPECT_EQ(4, r32.a);
    EXPECT_TRUE(same(color32, r32));
    EXPECT_TRUE(same(q, reader->ReadQuaternion()));
    EXPECT_TRUE(same(rect, reader->ReadRect()));
    const Plane plane = reader->ReadPlane();
    EXPECT_EQ(1.0f, plane.m_Normal.y);
    EXPECT_EQ(5.0f, plane.m_Distance);
    const Ray ray = reader->ReadRay();
    EXPECT_EQ(1.0f, ray.m_Origin.x);
    EXPECT_EQ(1.0f, ray.m_Direction.z);
    const Matrix4x4 rm = reader->ReadMatrix4x4();
    EXPECT_EQ(0, std::memcmp(&m, &rm, sizeof m));
    EXPECT_TRUE(hash == reader->ReadAssetHash());
    EXPECT_EQ(0u, reader->GetRemaining());

    // The matrix travels row by row: m01 is the second float.
    writer->Rewind();
    writer->WriteMatrix4x4(m);
    // m01 is compared by name, so the check holds however the struct arranges its cells in memory.
    PackedIntReader* floats = ReaderOver(Written(writer));
    floats->ReadFloat();
    EXPECT_EQ(m.m01, floats->ReadFloat());
}

TEST(PackedInt, ReferencesWithoutNetworkedObjectsAreNone)
{
    // Level 1 lets the reader's messages about unknown ids through; the end of the test raises the
    // level to show them stop.
    LogLevelScope debug(1);
    PackedIntWriter* writer = PackedIntWriter::New();
    GameObject* plain = GameObject::New(Tarnix::String::New("Plain"));
    {
        TestLogCapture log;
        writer->WriteGameObjectRef(plain);
        writer->WriteTransformRef(plain->GetTransform());
        writer->WriteGameObjectRef(nullptr);
        writer->WriteTransformRef(nullptr);
        writer->WriteIdentityRef(nullptr);
        // One byte for each of the five calls: a reference that cannot be sent still writes the id
        // 0, so the fields after it keep their places.
        EXPECT_EQ("00 00 00 00 00", Hex(Written(writer)));
        // The two objects without a NetworkIdentity warn; the missing references do not.
        ASSERT_EQ(2u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("Plain"));
    }
    TrelmEngine::Object::DestroyImmediate(plain);
    {
        TestLogCapture log;
        // Three ids of 0, which mean no object and read silently, then 7, 8 and 9, which name
        // objects that do not exist and log one message each.
        PackedIntReader* reader = ReaderOver({0, 0, 0, 7, 8, 9});
        EXPECT_EQ(nullptr, reader->ReadGameObjectRef());
        EXPECT_EQ(nullptr, reader->ReadTransformRef());
        EXPECT_EQ(nullptr, reader->ReadIdentityRef());
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(nullptr, reader->ReadGameObjectRef());
        EXPECT_EQ(nullptr, reader->ReadTransformRef());
        EXPECT_EQ(nullptr, reader->ReadIdentityRef());
        ASSERT_EQ(3u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("No networked object with id 7"));
    }
    // Below the debug level nothing is logged.
    LogLevelScope info(2);
    TestLogCapture quiet;
    ReaderOver({5})->ReadGameObjectRef();
    EXPECT_EQ(0u, quiet.Count());
}
} // namespace PackedIntTest

namespace PackedIntTest
{
// Hostile bytes for every body and for runs of reader operations: only the runtime's own
// failures may come out (the sanitizers watch every access). Fixed seeds: repeatable.
TEST(PackedInt, HostileBytesFailOnlyWithTheRuntimesFailures)
{
    uint32_t state = 0x2545F491u;
    // A xorshift generator: the state must not start at 0, because shifts and xors would keep it
    // there.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    TestLogCapture quiet;
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 20000; ++round)
    {
        // Between 1 and 96 bytes: never empty, so bytes[0] below exists, and often too short for
        // what the contents announce.
        bytes.resize(1 + next() % 96);
        // About one byte in five is forced to 0xFF, which makes extreme forms common: 255 opens
        // the nine-byte packed integer, and FF FF is a count of 65,535.
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(next() % 5 == 0 ? 0xFF : next());
        // Replaces the random first byte with a value that runs in turn from 0 to kBodyKinds, so
        // the choice of what to read does not depend on chance.
        bytes[0] = static_cast<uint8_t>(round % (HostileBytes::kBodyKinds + 1));
        HostileBytes::ReadHostileBytes(bytes.data(), bytes.size());
    }
}
} // namespace PackedIntTest
