/*
 * Tests reading stored bytes through the type tree stored beside them, so that a class can ask for
 * fields its stored layout holds in another order, under another name, as another type or not at
 * all. A test mostly fills a sample structure, calls Store to get bytes and tree, sometimes
 * damages or replaces the bytes, then reads them back through CheckedRead or ReadConverted. Both
 * helpers start the reader on the tree's root, open the root field, and close it before End.
 * Default values in the structures double as markers: a field the reader leaves alone keeps its
 * default, and the expectations look for that.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TransferTestTypes.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct SafeReadResult
    {
        // Position returned by End; a read that consumed the whole buffer gives the stored byte
        // count.
        uint64_t end;
        bool failed;
    };

    // Reads value from stored the way a whole object is read: the root is opened under T's own
    // type string, T's Transfer asks for its fields, and the root is closed again. The source must
    // outlive the reader, so it is declared first and destroyed last.
    template<class T>
    SafeReadResult CheckedRead(Stored& stored, T& value, uint32_t flags = 0, const char* rootName = "Base")
    {
        MemoryCacheReader source(stored.bytes);
        SafeBinaryRead reader;
        // Tree offset 0 and the full byte range: the root's data starts at the first stored byte
        // and may reach to the last.
        reader.Start(stored.tree.Root(), 0, stored.bytes.size(), flags, kMemDefault).InitRead(source, 0, stored.bytes.size());
        reader.OpenField(rootName, T::GetTypeString(), nullptr, true);
        value.Transfer(reader);
        reader.CloseField();
        // Taken while the walk is still open; End comes after it and supplies the position.
        const bool failed = reader.GetCachedReader().HasFailed();
        return SafeReadResult { reader.End(), failed };
    }

    typedef EveryValueType<Element> SafeReadEverything;

    // A non-null conversion to preload, so that a test can tell a cleared pointer from one that
    // was never written.
    int Dummy(void*, SafeBinaryRead&) { return 1; }

    // The stored field name read as requested type T through its conversion.
    template<class T>
    T ReadConverted(Stored& stored, const char* name, const char* requestedType, T initial)
    {
        // Opens the root as "Numbers", so only bytes stored from that structure fit this helper.
        MemoryCacheReader source(stored.bytes);
        SafeBinaryRead reader;
        reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
        reader.OpenField("Base", "Numbers", nullptr, true);
        T value = initial;
        SafeBinaryRead::ConversionFunction conversion = nullptr;
        // A result of -1 means that the field was found with a type other than the requested one.
        // The conversion pointer then tells whether the value can be translated; it may still be
        // null.
        const int result = reader.OpenField(name, requestedType, &conversion, false);
        EXPECT_EQ(result, -1) << name << " as " << requestedType;
        if (result == -1)
        {
            EXPECT_NE(conversion, nullptr) << name << " as " << requestedType;
            // The conversion reads at the field just opened, so it has to run before CloseField.
            // Without one, value keeps initial and the test's own comparison shows it.
            if (conversion != nullptr)
                conversion(&value, reader);
            reader.CloseField();
        }
        reader.CloseField();
        reader.End();
        return value;
    }

    // Source values for the conversion test: a negative number for sign extension, a wide bit
    // pattern for truncation, a class ID for the type lookup, and a zero for the false case.
    struct Numbers
    {
        int32_t negative = -2;
        uint32_t large = 0x12345678u;
        int32_t classID = 90201;
        uint8_t zero = 0;
        static const char* GetTypeString() { return "Numbers"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(negative, "m_Negative");
            transfer.Transfer(large, "m_Large");
            transfer.Transfer(classID, "m_Type");
            transfer.Transfer(zero, "m_Zero");
        }
    };

    // The int after the streaming info shows whether a reader stopped at the right byte: it reads
    // correctly only if the path and its padding were consumed exactly.
    struct WithStreamingInfo
    {
        StreamingInfo info;
        int32_t after = 0;
        static const char* GetTypeString() { return "WithStreamingInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferStreamingInfo("m_StreamData", info);
            transfer.Transfer(after, "m_After");
        }
    };

    // Asks for m_Mesh under a type name other than "Layout", so a rename registered for "Layout"
    // must not reach it.
    struct Other
    {
        int32_t mesh = -1;
        static const char* GetTypeString() { return "OtherLayout"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(mesh, "m_Mesh"); }
    };

    struct Holder
    {
        int32_t plain = 5;
        dynamic_array<Element> list;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(plain, "m_Plain");
            transfer.Transfer(list, "m_List");
        }
    };

    // Mixes 4-byte and 2-byte values with an array count, so that swapping has to follow the width
    // of the value being read. With two shorts the array ends at byte 12 and Align adds no
    // padding.
    struct Swapped
    {
        int32_t value = 0;
        dynamic_array<uint16_t> shorts;
        float f = 0;
        static const char* GetTypeString() { return "Swapped"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value, "m_Value");
            transfer.Transfer(shorts, "m_Shorts");
            transfer.Align();
            transfer.Transfer(f, "m_Float");
        }
    };

    // Shares the type name "Layout" with OldLayout but asks only for m_Removed, so the reader has
    // to step over m_A and then really read the array that NewLayout leaves out.
    struct Strings
    {
        dynamic_array<core::string> removed;
        static const char* GetTypeString() { return "Layout"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(removed, "m_Removed"); }
    };

    // --- Layouts of one class across versions ---------------------------------------------------

    // Old: a, a removed variable field, a flag with alignment, b, renamed, wide, narrow.
    struct OldLayout
    {
        int32_t a = 11;
        dynamic_array<core::string> removed;
        bool flag = true;
        int32_t b = 22;
        int32_t lodMesh = 33;    // renamed to m_Mesh
        int32_t count = 44;      // now a float
        uint8_t small = 7;       // now a bool
        int64_t big = 55;        // now an int: no conversion
        double precise = 1.25;   // now a float
        static const char* GetTypeString() { return "Layout"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "m_A");
            transfer.Transfer(removed, "m_Removed");
            transfer.Transfer(flag, "m_Flag");
            // Pads the one-byte flag to a multiple of 4. NewLayout has no Align call of its own,
            // so the padding can be found only through the stored tree.
            transfer.Align();
            transfer.Transfer(b, "m_B");
            transfer.Transfer(lodMesh, "m_LodMesh");
            transfer.Transfer(count, "m_Count");
            transfer.Transfer(small, "m_Small");
            transfer.Transfer(big, "m_Big");
            transfer.Transfer(precise, "m_Precise");
        }
    };

    // New: fields asked in another order, one added, types changed.
    struct NewLayout
    {
        // The defaults differ from the stored values, so a field still holding -1 or 99 after a
        // read was not written by it.
        int32_t b = -1;
        int32_t a = -1;
        bool flag = false;
        int32_t mesh = -1;
        float count = -1;
        bool small = false;
        int32_t big = -1;
        float precise = -1;
        int32_t added = 99;
        static const char* GetTypeString() { return "Layout"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(b, "m_B");
            transfer.Transfer(a, "m_A");
            transfer.Transfer(flag, "m_Flag");
            transfer.Transfer(mesh, "m_Mesh");
            transfer.Transfer(count, "m_Count");
            transfer.Transfer(small, "m_Small");
            transfer.Transfer(big, "m_Big");
            transfer.Transfer(precise, "m_Precise");
            transfer.Transfer(added, "m_Added");
        }
    };
}

TEST(SafeBinaryReadTests, EveryValueTypeSurvivesWriteThenCheckedRead)
{
    SafeReadEverything written;
    SetSampleScalars(written);
    written.text = "a text longer than fifteen bytes";
    // Gives -7, 993, 1993, 2993 and 3993; the last one is checked below.
    for (int32_t i = 0; i < 5; ++i)
        written.numbers.push_back(i * 1000 - 7);
    // Lengths 1, 14 and 0 take different padding and include the empty string, so a wrong step in
    // one element would shift those after it.
    for (const char* label : { "x", "a longer label", "" })
    {
        Element& e = written.items.emplace_back();
        e.weight = float(strlen(label));
        e.label = label;
    }
    // A negative ID shows that the sign of a reference survives storing and reading.
    written.reference = PPtr<Object>(-1234);
    Stored stored = Store(written);

    SafeReadEverything read;
    const SafeReadResult result = CheckedRead(stored, read);
    EXPECT_FALSE(result.failed);
    ExpectSameScalars(read, written);
    EXPECT_STREQ(read.text.c_str(), written.text.c_str());
    ASSERT_EQ(read.numbers.size(), 5u);
    EXPECT_EQ(read.numbers[4], 3993);
    ASSERT_EQ(read.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.items[i].weight, written.items[i].weight) << i;
        EXPECT_STREQ(read.items[i].label.c_str(), written.items[i].label.c_str()) << i;
    }
    EXPECT_EQ(read.reference.GetInstanceID(), -1234);
}

TEST(SafeBinaryReadTests, LayoutChangesSkipKeepRenameAndConvert)
{
    // Lets a request for m_Mesh in type "Layout" find the stored m_LodMesh. It has to be
    // registered before the read, as the name is looked up while the fields are opened.
    RegisterAllowNameConversion("Layout", "m_LodMesh", "m_Mesh");
    OldLayout old;
    // Strings of 4 and 21 characters make the skipped array variable in size. They take 4 + 4 and
    // 4 + 21 + 3 bytes, so with m_A and the array's count before them m_Flag lies at byte 44 and,
    // after its padding, m_B at byte 48.
    old.removed.push_back(core::string("gone"));
    old.removed.push_back(core::string("also gone, and longer"));
    Stored stored = Store(old);

    NewLayout current;
    const SafeReadResult result = CheckedRead(stored, current);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(current.a, 11);
    EXPECT_EQ(current.b, 22) << "found past the skipped array and the aligned bool";
    EXPECT_TRUE(current.flag);
    EXPECT_EQ(current.mesh, 33) << "the old name, allowed for this type";
    EXPECT_EQ(current.count, 44.0f) << "int to float";
    EXPECT_TRUE(current.small) << "UInt8 7 to bool";
    EXPECT_EQ(current.big, -1) << "SInt64 has no conversion: the value stays";
    EXPECT_EQ(current.precise, 1.25f) << "double to float";
    EXPECT_EQ(current.added, 99) << "not stored: the value stays";
}

TEST(SafeBinaryReadTests, RenamesApplyOnlyToTheirType)
{
    // Registered here as well, so that the test does not depend on another one having run; without
    // it the unchanged -1 below would prove nothing.
    RegisterAllowNameConversion("Layout", "m_LodMesh", "m_Mesh");
    OldLayout old;
    Stored stored = Store(old);
    Other other;
    CheckedRead(stored, other);
    EXPECT_EQ(other.mesh, -1);
}

// Drives OpenField and OpenArray by hand to pin their results: 2 for the stored basic type, 1 for
// a matching structure or array, -1 for a differing type, and 0 for a field that is not there.
TEST(SafeBinaryReadTests, OpenFieldResultsAndArrayElements)
{
    Holder holder;
    for (int i = 0; i < 3; ++i)
    {
        Element& e = holder.list.emplace_back();
        e.weight = float(i);
        // Labels of 1, 8 and 15 characters: "a", eight times "b" and fifteen times "c". Elements
        // of unequal size cannot be reached by multiplying an index.
        const std::string text(size_t(i) * 7 + 1, char('a' + i));
        e.label = core::string(text.c_str());
    }
    Stored stored = Store(holder);
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
    TestLogCapture log;
    // The root is stored under another name. That is logged but does not stop the read, as the
    // type matches.
    EXPECT_EQ(reader.OpenField("Renamed", "Holder", nullptr, true), 1);
    EXPECT_EQ(log.Count(), 1u);
    if (log.Count() == 1)
    {
        EXPECT_EQ(log.Messages()[0], "name != m_OldBaseType.Name()");
    }
    // Preloaded with a non-null function: a match must clear the pointer, or a caller could run a
    // conversion left over from an earlier field.
    SafeBinaryRead::ConversionFunction conversion = &Dummy;
    EXPECT_EQ(reader.OpenField("m_Plain", "int", &conversion, false), 2);
    EXPECT_EQ(conversion, nullptr);
    reader.CloseField();
    EXPECT_EQ(reader.OpenField("m_Plain", "SInt64", &conversion, false), -1);
    ASSERT_NE(conversion, nullptr) << "stored int to requested SInt64";
    int64_t widened = 0;
    EXPECT_EQ(conversion(&widened, reader), 1);
    EXPECT_EQ(widened, 5);
    reader.CloseField();
    // An int cannot become a vector, so the result is still -1 but the conversion is null. The
    // field counts as opened all the same and needs its CloseField.
    EXPECT_EQ(reader.OpenField("m_Plain", "Vector3f", &conversion, false), -1);
    EXPECT_EQ(conversion, nullptr);
    reader.CloseField();
    // Nothing was opened, so no CloseField follows; an extra one would close the root instead.
    EXPECT_EQ(reader.OpenField("m_Missing", "int", &conversion, false), 0);

    EXPECT_EQ(reader.OpenField("m_List", "vector", nullptr, true), 1);
    int32_t count = 0;
    ASSERT_EQ(reader.OpenArray("Array", "Array", &count), 1);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i)
    {
        // The same name is opened once per element, and each opening must land on the next one.
        // The label sizes would show a repeated or misplaced element.
        EXPECT_EQ(reader.OpenField("data", "Element", nullptr, true), 1);
        core::string label;
        // m_Weight is never asked for, so the label is found only if the reader steps over the 4
        // stored bytes before it.
        reader.Transfer(label, "m_Label");
        EXPECT_EQ(label.size(), size_t(i) * 7 + 1) << i;
        reader.CloseField();
    }
    // Closes from the inside out: the array, then m_List, then the root.
    reader.CloseArray();
    reader.CloseField();
    reader.CloseField();
    reader.End();
}

TEST(SafeBinaryReadTests, OtherByteOrderIsSwapped)
{
    Swapped shape;
    // The zeros only give the array its two elements, so that the tree and the stored size fit the
    // bytes copied in below: 4 for the value, 4 for the count, 4 for the shorts and 4 for the
    // float.
    shape.shorts.push_back(0);
    shape.shorts.push_back(0);
    Stored stored = Store(shape);
    // The same data as written by a machine of the other byte order.
    const uint8_t bigEndian[] = { 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0xAB, 0xCD, 0x12, 0x34, 0x3F, 0xC0, 0, 0 };
    // The copy below writes exactly this many bytes, so a differing size has to stop the test
    // first.
    ASSERT_EQ(stored.bytes.size(), sizeof(bigEndian));
    memcpy(stored.bytes.data(), bigEndian, sizeof(bigEndian));
    Swapped read;
    EXPECT_FALSE(CheckedRead(stored, read, kSwapEndianess).failed);
    EXPECT_EQ(read.value, 0x01020304);
    ASSERT_EQ(read.shorts.size(), 2u);
    EXPECT_EQ(read.shorts[0], 0xABCD);
    EXPECT_EQ(read.shorts[1], 0x1234);
    EXPECT_EQ(read.f, 1.5f);
}

TEST(SafeBinaryReadTests, DamagedCountsNeitherAllocateNorLoop)
{
    // A removed array of variable elements whose stored count is huge, then a field after it.
    OldLayout old;
    old.removed.push_back(core::string("gone"));
    Stored stored = Store(old);
    const uint32_t huge = 0x7FFFFFF0u;
    // m_A fills bytes 0 to 3, so byte 4 is where the count of m_Removed starts. The real count is
    // 1; the new one claims over two billion strings in a buffer of a few dozen bytes.
    memcpy(stored.bytes.data() + 4, &huge, 4);
    NewLayout current;
    TestLogCapture log;
    const SafeReadResult skipped = CheckedRead(stored, current);
    // m_A is stored before the damage and is still read correctly.
    EXPECT_EQ(current.a, 11);
    EXPECT_TRUE(skipped.failed) << "the fields after the damage lie past the data";
    EXPECT_GE(log.Count(), 1u);

    // The same count in an array that is read.
    Element element;
    Strings strings;
    // Stored afresh and damaged in the same place; this time the array itself is requested, so the
    // count would decide how many strings are made.
    Stored again = Store(old);
    memcpy(again.bytes.data() + 4, &huge, 4);
    const SafeReadResult read = CheckedRead(again, strings);
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(strings.removed.empty());
    (void)element;
}

TEST(SafeBinaryReadTests, StreamingInfoInEveryKind)
{
    WithStreamingInfo written;
    written.info.offset = 4096;
    written.info.size = 123;
    written.info.path = "archive:/CAB-data/resS";
    written.after = 8;
    Stored stored = Store(written);
    // Pins the tree of the builder as well. Alignment marks the string's array with 4000, and 8000
    // climbs from path through StreamingInfo to the root. m_After is opened under a root that
    // already has 8000 yet shows 0, because that bit is not inherited. The 1 on size and data does
    // come down from the array.
    EXPECT_EQ(DescribeTypeTree(stored.tree),
              "WithStreamingInfo Base -1 #0 v1 meta=8000\n"
              "  StreamingInfo m_StreamData -1 #1 v1 meta=8000\n"
              "    unsigned int offset 4 #2 v1 meta=0\n"
              "    unsigned int size 4 #3 v1 meta=0\n"
              "    string path -1 #4 v1 meta=8000\n"
              "      Array Array -1 #5 v1 array meta=4001\n"
              "        int size 4 #6 v1 meta=1\n"
              "        char data 1 #7 v1 meta=1\n"
              "  int m_After 4 #8 v1 meta=0\n");
    // offset, size, the path (count, 22 bytes, 2 of padding), then the int.
    EXPECT_EQ(stored.bytes.size(), 4u + 4u + 4u + 24u + 4u);

    // This reader gets no tree and relies on the fields being asked for in the order they were
    // written, so the same Transfer must fit both kinds of reader.
    WithStreamingInfo streamed;
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    streamed.Transfer(reader);
    EXPECT_EQ(reader.GetCachedReader().End(), stored.bytes.size());
    EXPECT_EQ(streamed.info.offset, 4096u);
    EXPECT_STREQ(streamed.info.path.c_str(), "archive:/CAB-data/resS");
    EXPECT_EQ(streamed.after, 8);

    WithStreamingInfo checked;
    EXPECT_FALSE(CheckedRead(stored, checked).failed);
    EXPECT_EQ(checked.info.size, 123u);
    EXPECT_STREQ(checked.info.path.c_str(), "archive:/CAB-data/resS");
    EXPECT_EQ(checked.after, 8);
}

TEST(SafeBinaryReadTests, ConversionsKeepLowBitsWidenWithSignAndFindTypes)
{
    Numbers numbers;
    Stored stored = Store(numbers);
    EXPECT_EQ(ReadConverted<int64_t>(stored, "m_Negative", "SInt64", 0), -2);
    // The stored 32-bit -2 is widened with its sign before being taken as unsigned; widening it as
    // unsigned would give 0x00000000FFFFFFFE.
    EXPECT_EQ(ReadConverted<uint64_t>(stored, "m_Negative", "UInt64", 0), 0xFFFFFFFFFFFFFFFEull);
    // Narrowing keeps the low bits and does not clamp: 0x12345678 becomes 0x5678 in 16 bits and
    // 0x78 in 8.
    EXPECT_EQ(ReadConverted<uint16_t>(stored, "m_Large", "UInt16", 0), 0x5678);
    EXPECT_EQ(ReadConverted<int8_t>(stored, "m_Large", "SInt8", 0), int8_t(0x78));
    EXPECT_EQ(ReadConverted<float>(stored, "m_Negative", "float", 0), -2.0f);
    EXPECT_TRUE(ReadConverted<bool>(stored, "m_Large", "bool", false));
    // Starts from true, so false can only come from the conversion having written it.
    EXPECT_FALSE(ReadConverted<bool>(stored, "m_Zero", "bool", true));
    // The stored number is a class ID, and the conversion turns it into the record of the
    // registered type.
    const TypeRecord* type = ReadConverted<const TypeRecord*>(stored, "m_Type", "Type*", nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->className, "TestReferencingObject");
}

// A stored bool is a byte of any value: a field and an array's elements read as 0 or 1.
TEST(SafeBinaryReadTests, StoredBoolBytesReadAsZeroOrOne)
{
    StoredFlags written;
    written.flag = true;
    written.flags.resize_initialized(2, true);
    Stored stored = Store(written);
    // One byte of flag, 3 of padding, 4 of count and 2 elements. This fixes the positions patched
    // below: byte 0 is the field, bytes 8 and 9 are the elements.
    ASSERT_EQ(10u, stored.bytes.size());
    for (const uint8_t value : { uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(101), uint8_t(255) })
    {
        stored.bytes[0] = value;
        stored.bytes[8] = value;
        // Flipping the lowest bit pairs 0 with 1, and 2 with 3: the second element is the opposite
        // bool for 0 and 1, and another non-zero byte for the larger values.
        stored.bytes[9] = uint8_t(value ^ 1);
        StoredFlags back;
        EXPECT_FALSE(CheckedRead(stored, back).failed);
        ExpectFlagsHeldAsBools(back, value);
    }
}

namespace
{
    // The stored record count, then payload zero bytes.
    void SetCountThenZeros(Stored& stored, uint32_t count, size_t payload)
    {
        // Emptied before growing, so that no byte of the previous contents remains in the payload.
        stored.bytes.clear();
        stored.bytes.resize_zeroed(4 + payload);
        memcpy(stored.bytes.data(), &count, 4);
    }

    // Stores an array of records, reads it back through the stored tree, and expects the copy to
    // store the same bytes.
    template<class T>
    void ExpectRecordsCheckedRoundTrip(const char* what, void (*fill)(T& record, int i))
    {
        RecordArray<T> written;
        written.records.resize_initialized(5);
        for (int i = 0; i < 5; ++i)
            fill(written.records[size_t(i)], i);
        Stored stored = Store(written);
        RecordArray<T> read;
        const SafeReadResult result = CheckedRead(stored, read);
        // Ending at the stored size shows that the read neither stopped short nor ran past the
        // records.
        EXPECT_EQ(stored.bytes.size(), result.end) << what;
        EXPECT_FALSE(result.failed) << what;
        EXPECT_EQ(5u, read.records.size()) << what;
        // Comparing stored bytes works for any record type without asking it for an equality
        // operator. The sizes are compared first, so memcmp stays within both buffers.
        const Stored again = Store(read);
        EXPECT_TRUE(again.bytes.size() == stored.bytes.size()
                    && memcmp(again.bytes.data(), stored.bytes.data(), stored.bytes.size()) == 0) << what;
    }
}

// The stored tree gives the record's least stored size (16 bytes here, 4 KiB in memory): a count
// the bytes left cannot hold is refused before the array is sized.
TEST(SafeBinaryReadTests, RecordCountsBeyondWhatTheBytesHoldAllocateNothing)
{
    // One record is stored just to obtain the tree; the bytes are replaced for every case.
    RecordArray<WideRecord> shape;
    shape.records.resize_initialized(1);
    Stored stored = Store(shape);
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    ASSERT_NE(nullptr, heap);
    for (const auto& c : kOverclaimedRecordCounts)
    {
        SetCountThenZeros(stored, c.count, c.payload);
        RecordArray<WideRecord> value;
        // Starts with one record, so an empty array afterwards shows that the refused read cleared
        // it and did not merely leave it alone.
        value.records.resize_initialized(1);
        // The peak covers the heap's whole past, so the limit is the earlier peak or 1 MiB above
        // current use, whichever is higher.
        const size_t peak = std::max(heap->GetPeakAllocatedMemorySize(), heap->GetAllocatedMemorySize() + (1u << 20));
        TestLogCapture log;
        const SafeReadResult result = CheckedRead(stored, value);
        EXPECT_TRUE(result.failed) << c.what;
        EXPECT_TRUE(value.records.empty()) << c.what;
        EXPECT_LE(heap->GetPeakAllocatedMemorySize(), peak) << c.what << ": no block beyond 1 MiB";
    }

    // The exact fit must be accepted: 1024 records of 16 bytes need 16384 bytes, and 4 more for
    // the count make 16388. In memory the same records take 4 MiB.
    SetCountThenZeros(stored, 1024, 1024 * 16);
    RecordArray<WideRecord> exact;
    const SafeReadResult result = CheckedRead(stored, exact);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(4u + 1024 * 16, result.end);
    EXPECT_EQ(1024u, exact.records.size());
}

TEST(SafeBinaryReadTests, ArraysOfRecordsOfEverySizeStillRead)
{
    // The shape argument serves only to carry the record type; its nested type picks the template
    // instance, and fill gives the records their contents.
    ForEachRecordShape([](auto shape, const char* what, auto fill) { ExpectRecordsCheckedRoundTrip<typename decltype(shape)::type>(what, fill); });
}
