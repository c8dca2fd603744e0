/*
 * Checks that BinaryStreamRead takes back what BinaryStreamWrite stores, and that it refuses
 * damaged data without large allocations. Write and Read run a value's own Transfer against bytes
 * in memory, so a test can edit, cut or make up the bytes in between. Round trips compare the
 * final read position with the number of bytes written, which shows that both sides agree on
 * padding. The refusal tests also capture the log, since a refused count has to be reported as
 * well as fail the reader.
 */
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TransferTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Runs value's Transfer with a writer over a memory sink and returns a copy of the bytes. The
    // flags are 0, so a reference is stored as its bare instance ID.
    template<class T>
    std::vector<uint8_t> Write(T& value)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        value.Transfer(writer);
        // The bytes are taken only after FinishWriting, which ends the cached write.
        EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Reads value from bytes; answers the final position.
    template<class T>
    uint64_t Read(T& value, const std::vector<uint8_t>& stored, bool* failed = nullptr)
    {
        dynamic_array<uint8_t> bytes;
        bytes.resize_uninitialized(stored.size());
        // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
        if (!stored.empty())
            memcpy(bytes.data(), stored.data(), stored.size());
        MemoryCacheReader source(bytes);
        // The flags match those in Write: with bit 0x1 set on one side only, a reference would be
        // taken for the other form.
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        value.Transfer(reader);
        if (failed != nullptr)
            *failed = reader.GetCachedReader().HasFailed();
        return reader.GetCachedReader().End();
    }

    // Every value type, texts as the array's items, then a nested structure.
    struct Everything : EveryValueType<core::string>
    {
        BoolAlignInt nested;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The base has to be named: this Transfer hides the inherited one, so an unqualified
            // call would recurse.
            EveryValueType::Transfer(transfer);
            transfer.Transfer(nested, "nested");
        }
    };

    // One string and nothing else, so the bytes a test makes up begin with the string's length.
    struct Text
    {
        core::string text;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(text, "text"); }
    };

    struct IntegerList
    {
        dynamic_array<int32_t> numbers;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(numbers, "numbers"); }
    };

    Everything MakeEverything()
    {
        Everything e;
        SetSampleScalars(e);
        // The three texts have 32, 3 and 5 bytes, so the round trip covers a string without
        // padding and strings with 1 and 3 bytes of it.
        e.text = "a text longer than fifteen bytes";
        e.numbers.push_back(7);
        e.numbers.push_back(-8);
        e.items.push_back(core::string("one"));
        e.items.push_back(core::string("three"));
        // No object has to exist for this ID, because with flags 0 it is stored and read back as a
        // plain number.
        e.reference = PPtr<Object>(-1234);
        e.nested.flag = true;
        e.nested.value = 77;
        return e;
    }
}

TEST(BinaryStreamTests, BoolAlignIntIsEightBytes)
{
    BoolAlignInt value;
    value.flag = true;
    value.value = 0x01020304;
    const std::vector<uint8_t> bytes = Write(value);
    // The bool takes one byte and three of padding, then the int follows with its low byte first:
    // 0x01020304 becomes 4, 3, 2, 1.
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 1, 0, 0, 0, 4, 3, 2, 1 }));
    BoolAlignInt back;
    EXPECT_EQ(Read(back, bytes), 8u);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.value, 0x01020304);
}

TEST(BinaryStreamTests, EveryValueTypeSurvivesWriteThenRead)
{
    Everything written = MakeEverything();
    const std::vector<uint8_t> bytes = Write(written);
    // 1+1+1+1+2+2+4+4+8+8+4+8 plain bytes, the text (4 + 32), the numbers (4 + 8), the items
    // (4 + 4+3+1 + 4+5+3), the reference (4 + 8), the nested structure (8).
    EXPECT_EQ(bytes.size(), 44u + 36u + 12u + 24u + 12u + 8u);
    Everything read;
    EXPECT_EQ(Read(read, bytes), bytes.size());
    ExpectSameScalars(read, written);
    EXPECT_STREQ(read.text.c_str(), written.text.c_str());
    ASSERT_EQ(read.numbers.size(), 2u);
    EXPECT_EQ(read.numbers[1], -8);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_STREQ(read.items[1].c_str(), "three");
    EXPECT_EQ(read.reference.GetInstanceID(), -1234);
    EXPECT_TRUE(read.nested.flag);
    EXPECT_EQ(read.nested.value, 77);
}

TEST(BinaryStreamTests, CountsBeyondTheRemainingBytesAreRefused)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // The first length is 2^31 - 1 with 2 bytes left, the second is -1, and the third asks for 5
    // bytes where 4 remain.
    const Case cases[] = {
        { "huge string", { 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b' } },
        { "negative string", { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "one byte short", { 5, 0, 0, 0, 'a', 'b', 'c', 'd' } },
    };
    for (const Case& c : cases)
    {
        Text value;
        // The old text has to go: ReadCount answers 0 for a refused length, and the string is then
        // read as an empty one.
        value.text = "kept?";
        TestLogCapture log;
        bool failed = false;
        Read(value, c.bytes, &failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_TRUE(value.text.empty()) << c.what;
        EXPECT_GE(log.Count(), 1u) << c.what;
    }
    IntegerList numbers;
    TestLogCapture log;
    // 11 bytes follow the count and 11 / 4 = 2 is below 3, so no element is read, not even the two
    // that are whole.
    Read(numbers, { 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0 }); // three ints need 12 bytes
    EXPECT_TRUE(numbers.numbers.empty());
}

TEST(BinaryStreamTests, ObjectsRoundTripThroughBytes)
{
    TestReferencingObject* source = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* target = CreateObjectFromCode<TestReferencingObject>();
    source->SetName("Referencing");
    // The two reference fields name different objects, so a mix-up between them would show.
    source->m_Strong = PPtr<Object>(target);
    source->m_List.push_back(PPtr<Object>(source));
    source->m_Count = 3;

    dynamic_array<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    DeserializeObjectFromBytes(*target, bytes, 0);
    EXPECT_STREQ(target->GetName(), "Referencing");
    // The target now refers to itself, because the stored instance ID is taken as it is and not
    // redirected to the object being filled.
    EXPECT_EQ(target->m_Strong.GetInstanceID(), target->GetInstanceID());
    ASSERT_EQ(target->m_List.size(), 1u);
    EXPECT_EQ(target->m_List[0].GetInstanceID(), source->GetInstanceID());
    EXPECT_EQ(target->m_Count, 3);

    TestLogCapture log;
    // The data now ends 2 bytes short of what the fields need. Other messages may come before the
    // error, so only the last one is compared.
    bytes.resize_uninitialized(bytes.size() - 2);
    DeserializeObjectFromBytes(*target, bytes, 0);
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(log.Messages().back(), "Error while reading serialized data.");
    Object::DestroyObject(source);
    Object::DestroyObject(target);
}

TEST(BinaryStreamTests, CopyObjectDataRefusesOtherClasses)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* b = CreateObjectFromCode<TestReferencingObject>();
    TestNamedObject* named = CreateObjectFromCode<TestNamedObject>();
    a->SetName("Source");
    a->m_Count = 9;
    named->SetName("Unchanged");
    CopyObjectData(*a, *b);
    EXPECT_STREQ(b->GetName(), "Source");
    EXPECT_EQ(b->m_Count, 9);

    // From here the classes differ: one error is expected and no field may be copied, so the name
    // has to stay.
    TestLogCapture log;
    CopyObjectData(*a, *named);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Source and Destination Types do not match");
    EXPECT_STREQ(named->GetName(), "Unchanged");
    for (Object* object : std::initializer_list<Object*> { a, b, named })
        Object::DestroyObject(object);
}

// A stored bool is a byte of any value: a field and an array's elements read as 0 or 1.
TEST(BinaryStreamTests, StoredBoolBytesReadAsZeroOrOne)
{
    StoredFlags written;
    written.flag = true;
    written.flags.resize_initialized(2, true);
    std::vector<uint8_t> bytes = Write(written);
    // One byte for the flag, 3 of padding, 4 for the count and 2 elements make 10, so the loop
    // overwrites the flag at 0 and the elements at 8 and 9.
    ASSERT_EQ(10u, bytes.size());
    for (const uint8_t stored : { uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(101), uint8_t(255) })
    {
        bytes[0] = stored;
        bytes[8] = stored;
        // The second element gets the byte with its lowest bit flipped: 0 and 1 swap, while the
        // others stay nonzero, such as 2 becoming 3 and 255 becoming 254.
        bytes[9] = uint8_t(stored ^ 1);
        StoredFlags back;
        EXPECT_EQ(10u, Read(back, bytes));
        ExpectFlagsHeldAsBools(back, stored);
    }
}

namespace
{
    // A stored record count and payload zero bytes after it.
    std::vector<uint8_t> CountThenZeros(uint32_t count, size_t payload)
    {
        std::vector<uint8_t> bytes(4 + payload, 0);
        memcpy(bytes.data(), &count, 4);
        return bytes;
    }

    // Writes an array of records, reads it back, and expects the same bytes from the copy.
    template<class T>
    void ExpectRecordsRoundTrip(const char* what, void (*fill)(T& record, int i))
    {
        RecordArray<T> written;
        written.records.resize_initialized(5);
        for (int i = 0; i < 5; ++i)
            fill(written.records[size_t(i)], i);
        const std::vector<uint8_t> bytes = Write(written);
        RecordArray<T> read;
        // Starts as true, so the check below also fails if Read never sets it.
        bool failed = true;
        EXPECT_EQ(bytes.size(), Read(read, bytes, &failed)) << what;
        EXPECT_FALSE(failed) << what;
        EXPECT_EQ(5u, read.records.size()) << what;
        // Comparing a second write with the first covers the stored fields without asking T for an
        // operator==.
        EXPECT_EQ(bytes, Write(read)) << what;
    }
}

// Records far larger in memory than stored: a count is bounded by the records the bytes left can
// hold, not by one byte per record, so a short stream cannot size the array to gigabytes.
TEST(BinaryStreamTests, RecordCountsBeyondWhatTheBytesHoldAllocateNothing)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    ASSERT_NE(nullptr, heap);
    for (const auto& c : kOverclaimedRecordCounts)
    {
        RecordArray<WideRecord> value;
        // One record is there beforehand, so the check for an empty array shows that the refused
        // read cleared it.
        value.records.resize_initialized(1);
        // An earlier peak may already lie above the current use plus 1 MiB, so the larger of the
        // two is the limit the read must not pass.
        const size_t peak = std::max(heap->GetPeakAllocatedMemorySize(), heap->GetAllocatedMemorySize() + (1u << 20));
        TestLogCapture log;
        bool failed = false;
        Read(value, CountThenZeros(c.count, c.payload), &failed);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_TRUE(value.records.empty()) << c.what;
        EXPECT_GE(log.Count(), 1u) << c.what;
        EXPECT_LE(heap->GetPeakAllocatedMemorySize(), peak) << c.what << ": no block beyond 1 MiB";
    }

    // The largest count that fits is still admitted: 1024 records of 16 stored bytes take 16384,
    // and the read ends at 4 + 16384 = 16388.
    RecordArray<WideRecord> exact;
    bool failed = true;
    EXPECT_EQ(4u + 1024 * 16, Read(exact, CountThenZeros(1024, 1024 * 16), &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(1024u, exact.records.size());
}

TEST(BinaryStreamTests, ArraysOfRecordsOfEverySizeStillRead)
{
    // shape is only a tag: its type member names the record, and decltype picks the matching
    // instance of the template.
    ForEachRecordShape([](auto shape, const char* what, auto fill) { ExpectRecordsRoundTrip<typename decltype(shape)::type>(what, fill); });
}

namespace
{
    // The array in front moves the name through the stream, so its length decides where the name
    // lies relative to the end of a block.
    struct Named
    {
        dynamic_array<uint8_t> padding;
        ConstantString name;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(padding, "padding");
            transfer.Transfer(name, "name");
        }
    };
}

// A name is read in place when its bytes lie in one block and through a copy when they cross
// into the next (the memory source's blocks are 256 bytes): the same text either way, common
// names pointing into the common block, and the reader ends where the writer did.
TEST(BinaryStreamTests, NamesReadAlikeInsideABlockAndAcrossBlocks)
{
    for (const char* text : { "a name of some twenty", "Base", "" })
    {
        // With 220 the 21-byte text starts at 4 + 220 + 4 = 228 and ends at 249, inside the first
        // block; with 259 the name starts beyond 256. The lengths between carry it across the
        // boundary.
        for (size_t pad = 220; pad < 260; ++pad)
        {
            Named written;
            written.padding.resize_initialized(pad, 7);
            written.name.Assign(text, kMemDefault);
            const std::vector<uint8_t> bytes = Write(written);
            Named read;
            bool failed = true;
            EXPECT_EQ(bytes.size(), Read(read, bytes, &failed)) << text << " " << pad;
            EXPECT_FALSE(failed);
            // Holds for the empty name too, which has to read back as a string and not as null.
            ASSERT_NE(nullptr, read.name.c_str());
            EXPECT_STREQ(text, read.name.c_str()) << pad;
            // A name that went through the temporary string must end in the same kind of storage
            // as one assigned directly.
            EXPECT_EQ(written.name.IsHeapCopy(), read.name.IsHeapCopy()) << text;
        }
    }
}
