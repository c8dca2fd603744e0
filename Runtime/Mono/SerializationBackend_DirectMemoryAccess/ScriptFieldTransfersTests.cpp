/*
 * Checks script field transfers at two levels. Whole objects go through StoreScript and both
 * readers and are compared with the source. Single fields go through a command list built for one
 * transfer kind, from which one command is picked and run over a small hand-made buffer, so a test
 * can state the exact bytes. The fixed buffer tests build their command from a hand-made field
 * descriptor and call its function directly. Fill's seeds tell the stored values from those the
 * target held before.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Platform/Tarnix/List.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldRowsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace SerializationTest
{

namespace
{

    // Commands without a name are passed over, as strcmp needs a string. The result points into
    // the list, so it is valid only while the list lives and is not changed.
    const SerializationCommand* FindCommand(const SerializationCommandList& list, const char* name)
    {
        for (const SerializationCommand& command : list.commands)
            if (command.name != nullptr && strcmp(command.name, name) == 0)
                return &command;
        return nullptr;
    }

    // The bytes the binary writer makes of one field of o.
    dynamic_array<uint8_t> WriteOneField(Tarnix::Object* o, const char* name)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializationCommandList list;
        // The same kind is given for the context and its traits; commands emitted for writing have
        // to run with the binary writer below.
        const SerializationBuildContext context { o->GetClass(), 0, kScriptTransferBinaryWrite, GetTransferFunctionTraits(kScriptTransferBinaryWrite) };
        EmitSerializationCommandsForClass(context, list, nullptr, false, nullptr);
        const SerializationCommand* command = FindCommand(list, name);
        EXPECT_NE(nullptr, command) << name;
        // The function returns a value, so a fatal assertion cannot be used in it. The failure is
        // recorded above and the empty buffer ends the work before the null command is used.
        if (command == nullptr)
            return bytes;
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        // The range from command to command + 1 holds just the chosen command, so the fields
        // around it add no bytes.
        SerializationCommandCursor cursor { command, command, command + 1, 1, 1 };
        RunSerializationCommands(cursor, &writer, TransferTarget { true, o, o->GetClass(), -1, nullptr, nullptr, nullptr });
        EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
        return bytes;
    }

}

TEST(ScriptFieldTransfersTests, EveryRowAndArrayComesBackThroughBothReaders)
{
    AllRows* source = NewRows();
    // Seed 7 here and seed 1 in the checked target: a value the reader leaves unread keeps the
    // other seed's content and shows in the comparison.
    Fill(*source, 7);
    StoredScript stored = StoreScript(source);

    AllRows* plain = NewRows();
    ASSERT_TRUE(ReadScript(plain, stored.bytes));
    ExpectSameRows(*source, *plain);

    AllRows* checked = NewRows();
    Fill(*checked, 1); // arrays of other contents, some of equal length
    ASSERT_TRUE(CheckedReadScript(checked, stored));
    ExpectSameRows(*source, *checked);
}

// Reference values: the stream layout of the member table (each row's stored size and the
// 4-byte alignment after 1- and 2-byte values).
TEST(ScriptFieldTransfersTests, StoredNodesCarryTheRowsTypeNamesSizesAndFlags)
{
    TypeTree tree;
    DescribeScript(nullptr, AllRows::StaticClass(), tree);
    // What one stored node must look like. Each member is compared exactly, so an extra flag bit
    // fails as well as a missing one.
    struct Expected
    {
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
        int16_t version;
    };
    // A size of -1 marks data of varying length. m_PropertyName is the exception among the
    // strings, with 4 bytes. The 1- and 2-byte rows carry 0x4000, and so does the vector of 16-bit
    // values: three of them take 6 bytes and need padding, while 12-byte vectors end on a 4-byte
    // boundary.
    const Expected expected[] = {
        { "m_Int", "int", 4, 0, 1 },
        { "m_Bool", "UInt8", 1, 0x100 | 0x4000, 1 },
        { "m_String", "string", -1, 0x8000, 1 },
        { "m_Vector3", "Vector3f", 12, 0x200000, 1 },
        { "m_Vector3Int", "int3_storage", 12, 0x200000, 1 },
        { "m_Bounds", "AABB", 24, 0, 1 },
        { "m_BoundsInt", "BoundsInt", 24, 0, 1 },
        { "m_Byte", "UInt8", 1, 0x4000, 1 },
        { "m_Char", "UInt16", 2, 0x2000000 | 0x4000, 1 },
        { "m_UInt16", "UInt16", 2, 0x4000, 1 },
        { "m_Rect", "Rectf", 16, 0, 2 },
        { "m_Matrix", "Matrix4x4f", 64, 0, 1 },
        { "m_Color32", "ColorRGBA", 4, 0, 1 },
        { "m_LayerMask", "BitField", 4, 0, 1 },
        { "m_PropertyName", "string", 4, 0x8000, 1 },
        { "m_SH", "SphericalHarmonicsL2", 108, 0, 1 },
        { "m_Int16s", "vector", -1, 0x4000 | 0x8000, 1 },
        { "m_Vector3s", "vector", -1, 0x8000, 1 },
    };
    const TypeTreeIterator base = tree.Root();
    for (const Expected& e : expected)
    {
        // Starts null for each row, so a name that is not found fails the assertion below instead
        // of reusing the node of the row before.
        TypeTreeIterator node;
        for (TypeTreeIterator child = base.Children(); !child.IsNull(); child = child.Next())
            if (strcmp(child.Name(), e.name) == 0)
                node = child;
        ASSERT_FALSE(node.IsNull()) << e.name;
        EXPECT_STREQ(e.type, node.Type()) << e.name;
        EXPECT_EQ(e.byteSize, node.GetNode().m_ByteSize) << e.name;
        EXPECT_EQ(e.metaFlags, node.GetNode().m_MetaFlag) << e.name;
        EXPECT_EQ(e.version, int16_t(node.GetNode().m_Version)) << e.name;
    }

    // The matrix is stored by row: the element of row 0, column 1 (memory index 4) comes second.
    AllRows* source = NewRows();
    // Clears the matrix first, so the 5 can only come from the one element set next.
    for (int i = 0; i < 16; ++i)
        source->m_Matrix.m[i] = 0;
    source->m_Matrix.m[4] = 5;
    dynamic_array<uint8_t> bytes = WriteOneField(source, "m_Matrix");
    ASSERT_EQ(64u, bytes.size());
    float second = 0;
    // In memory an element is at row + 4 * column, here 0 + 4 * 1 = 4; in the stream it is at
    // column + 4 * row = 1, which is byte 4. Stored in memory order, the 5 would be at byte 16.
    memcpy(&second, bytes.data() + 4, 4);
    EXPECT_EQ(5.0f, second);
}

namespace
{
    // Runs the one command of o's field name from the kind's list.
    template<class Transfer>
    void RunOneField(Tarnix::Object* o, const char* name, uint16_t kind, Transfer& transfer)
    {
        SerializationCommandList list;
        const SerializationBuildContext context { o->GetClass(), 0, kind, GetTransferFunctionTraits(kind) };
        EmitSerializationCommandsForClass(context, list, nullptr, false, nullptr);
        const SerializationCommand* command = FindCommand(list, name);
        // A missing name fails the test but leaves only this helper; the caller goes on with a
        // stream from which nothing was transferred.
        ASSERT_NE(nullptr, command) << name;
        SerializationCommandCursor cursor { command, command, command + 1, 1, 1 };
        RunSerializationCommands(cursor, &transfer, TransferTarget { true, o, o->GetClass(), -1, nullptr, nullptr, nullptr });
    }

    // Builds a stream from 32-bit words, the unit of counts, lengths and ints. On a little-endian
    // machine, Words({ 3 }) gives the bytes 3, 0, 0, 0.
    dynamic_array<uint8_t> Words(std::initializer_list<int32_t> words)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (int32_t word : words)
        {
            const uint8_t* at = reinterpret_cast<const uint8_t*>(&word);
            bytes.insert(bytes.end(), at, at + 4);
        }
        return bytes;
    }

    // Reads bytes into o's field name with the plain reader; false when the reader failed.
    bool ReadOneField(Tarnix::Object* o, const char* name, dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        RunOneField(o, name, kScriptTransferBinaryRead, reader);
        // The failure flag is all this returns. What the field holds afterwards is for the caller
        // to check.
        const bool failed = reader.GetCachedReader().HasFailed();
        reader.GetCachedReader().End();
        return !failed;
    }

    // The fixed buffer's command, for a target whose value is the holder struct inside o.
    SerializationCommand FixedBufferCommand(uint16_t kind)
    {
        // Stands for the field that contains the struct. The buffer's descriptor keeps a pointer
        // to it, so it has to live until the command has been emitted.
        SerializationFieldDescriptor owner;
        owner.name = "m_Holder";
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        Scripting::GetFields(BufferHolder::StaticClass(), fields);
        SerializationFieldDescriptor buffer;
        // The buffer is the first field of BufferHolder; a field declared before it would be
        // described here in its place.
        buffer.field = fields[0];
        buffer.type = Scripting::GetFieldType(buffer.field);
        buffer.fieldClass = Scripting::GetTypeClassOrElementClass(buffer.type);
        buffer.typeCode = Scripting::GetTypeKind(buffer.type);
        buffer.name = "buffer";
        // One level below the outer object, the same depth the build context is given.
        buffer.depth = 1;
        buffer.declaringClass = BufferHolder::StaticClass();
        buffer.parent = &owner;
        SerializationCommandList list;
        const SerializationBuildContext context { BufferHolder::StaticClass(), 1, kind, GetTransferFunctionTraits(kind) };
        EmitSerializationCommandsForField(context, buffer, list, nullptr);
        EXPECT_EQ(1u, list.commands.size());
        // Returned by value because the list ends with this function. The empty case is already
        // recorded as a failure, and the check keeps it from indexing an empty list.
        return list.commands.empty() ? SerializationCommand {} : list.commands[0];
    }

    // The struct lies inside the object, so the target names the outer object but the struct's
    // class, and bridges the two with the offset of m_Holder.
    TransferTarget HolderTarget(WithBuffer* o, void* transfer)
    {
        const int32_t holderOffset = Scripting::GetFieldOffset(Scripting::FindField(WithBuffer::StaticClass(), "m_Holder"));
        return TransferTarget { false, o, BufferHolder::StaticClass(), holderOffset, nullptr, transfer, nullptr };
    }

    WithBuffer* NewBufferObject()
    {
        WithBuffer* o = static_cast<WithBuffer*>(WithBuffer::StaticClass()->NewObject());
        // The declared field is only the first int; the other seven follow it in memory and are
        // reached by pointer. All start at -1, which no test stores, so an untouched element can
        // be told.
        int32_t* ints = &o->m_Holder.buffer.FixedElementField;
        for (int i = 0; i < 8; ++i)
            ints[i] = -1;
        return o;
    }
}

// Fixed buffer of 8 ints: 3 stored change the first 3, 12 stored fill the 8 (address rule:
// base + extra offset + field offset - 16).
TEST(ScriptFieldTransfersTests, AFixedBufferTakesWhatFitsOfTheStoredElements)
{
    const SerializationCommand plain = FixedBufferCommand(kScriptTransferBinaryRead);
    ASSERT_NE(nullptr, plain.function);
    // One count below the buffer's 8 and one above it, for the two sides of the limit.
    for (const int stored : { 3, 12 })
    {
        WithBuffer* o = NewBufferObject();
        // The stream is the count, then the elements 100, 101 and so on: 4 words for 3 stored, 13
        // words for 12.
        dynamic_array<uint8_t> bytes = Words({ stored });
        for (int i = 0; i < stored; ++i)
        {
            dynamic_array<uint8_t> word = Words({ 100 + i });
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        TransferTarget target = HolderTarget(o, &reader);
        plain.function(plain, target);
        // Holds for 12 stored as well: the four elements that do not fit are no damage to the
        // data.
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        const int32_t* ints = &o->m_Holder.buffer.FixedElementField;
        // With 3 stored, elements 0 to 2 are 100 to 102 and the rest stay -1. With 12 stored, all
        // eight are set, 100 to 107.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(i < stored ? 100 + i : -1, ints[i]) << stored << " stored, element " << i;
    }

    // The checked reader: the same through a stored "vector" node.
    const SerializationCommand describe = FixedBufferCommand(kScriptTransferTypeTree);
    const SerializationCommand checked = FixedBufferCommand(kScriptTransferSafeBinaryRead);
    StoredScript stored;
    {
        // The builder works on stored.tree and is gone before the tree is read, which is what the
        // inner block is for.
        TypeTreeBuilder builder(0, stored.tree, nullptr, 0);
        builder.OpenField("Base", "BufferHolder", nullptr, 0);
        // Describing needs no object, so the target has none and its offset is -1.
        TransferTarget target { false, nullptr, BufferHolder::StaticClass(), -1, nullptr, &builder, nullptr };
        describe.function(describe, target);
        builder.CloseField();
    }
    // Masked, so the test asks only that the fixed buffer flag is present and leaves the node's
    // other flags open.
    EXPECT_EQ(kFixedBufferMetaFlag, stored.tree.Root().Children().GetNode().m_MetaFlag & kFixedBufferMetaFlag);
    // The count 3, then the elements 7, 8 and 9. Element 3 of the buffer must keep its -1.
    stored.bytes = Words({ 3, 7, 8, 9 });
    WithBuffer* o = NewBufferObject();
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
    // The root is opened under the names the builder gave it above, so that the buffer's node is
    // found as its child.
    reader.OpenField("Base", "BufferHolder", nullptr, true);
    TransferTarget target = HolderTarget(o, &reader);
    checked.function(checked, target);
    reader.CloseField();
    reader.End();
    const int32_t* ints = &o->m_Holder.buffer.FixedElementField;
    EXPECT_EQ(7, ints[0]);
    EXPECT_EQ(9, ints[2]);
    EXPECT_EQ(-1, ints[3]);
}

TEST(ScriptFieldTransfersTests, ACheckedReadKeepsComponentsTheStoredDataLacks)
{
    StoredScript stored;
    {
        // Builds by hand the tree of data that has one field, and in it x and z but no y. The two
        // ints only supply the type; their values do not reach the stored bytes.
        TypeTreeBuilder builder(0, stored.tree, nullptr, 0);
        int32_t x = 0, z = 0;
        builder.OpenField("Base", "AllRows", nullptr, 0);
        builder.OpenField("m_Vector3Int", "int3_storage", nullptr, 0);
        builder.Transfer(x, "x");
        builder.Transfer(z, "z");
        builder.CloseField();
        builder.CloseField();
    }
    // Eight bytes, one word for each stored component. With no y in the tree, 33 must go to z and
    // not to the second component.
    stored.bytes = Words({ 11, 33 });
    AllRows* o = NewRows();
    Fill(*o, 4);
    o->m_Vector3Int = { 1, 2, 3 };
    // Filled with the same seed as o, so it shows what o held before the read.
    AllRows* before = NewRows();
    Fill(*before, 4);
    ASSERT_TRUE(CheckedReadScript(o, stored));
    EXPECT_EQ(11, o->m_Vector3Int.x);
    EXPECT_EQ(2, o->m_Vector3Int.y);
    EXPECT_EQ(33, o->m_Vector3Int.z);
    EXPECT_EQ(before->m_Int, o->m_Int) << "absent fields keep their values";
    EXPECT_EQ(0, memcmp(&before->m_Matrix, &o->m_Matrix, sizeof(Matrix4x4)));
}

TEST(ScriptFieldTransfersTests, AnArrayOfTheStoredLengthIsReusedAndAnotherReplaced)
{
    AllRows* source = NewRows();
    Fill(*source, 5);
    StoredScript stored = StoreScript(source);

    for (const bool checkedRead : { false, true })
    {
        AllRows* o = NewRows();
        Fill(*o, 2);
        // Same length but the contents of seed 2. The last element becomes 5 below, which shows
        // that the array was overwritten and not just left in place.
        Tarnix::ArrayOf<int32_t>* sameLength = o->m_Ints;         // 3 elements, as stored
        Tarnix::ArrayOf<float>* otherLength = MakeArray<float>({ 1 }); // 2 are stored
        o->m_Singles = otherLength;
        o->m_IntList = nullptr;                                   // a null list comes back filled
        ASSERT_TRUE(checkedRead ? CheckedReadScript(o, stored) : ReadScript(o, stored.bytes));
        EXPECT_EQ(sameLength, o->m_Ints) << checkedRead;
        EXPECT_EQ(5, o->m_Ints->Data()[2]);
        EXPECT_NE(otherLength, o->m_Singles);
        EXPECT_EQ(2, o->m_Singles->GetLength());
        ASSERT_NE(nullptr, o->m_IntList);
        EXPECT_EQ(2, o->m_IntList->Count());
        EXPECT_EQ(10, (*o->m_IntList)[1]);
    }
}

// Stored counts and string lengths beyond the bytes left are refused: the reader fails and the
// field keeps what it held.
TEST(ScriptFieldTransfersTests, CorruptCountsAreRefused)
{
    TestLogCapture log;
    AllRows* o = NewRows();
    Fill(*o, 3);
    // These pointers are compared after each failed read: a field that was given a new array or
    // string, even one with equal contents, would not match.
    Tarnix::ArrayOf<int32_t>* ints = o->m_Ints;
    Tarnix::String* text = o->m_String;
    Tarnix::ArrayOf<Tarnix::String*>* strings = o->m_Strings;

    // The count is chosen for its size in bytes: 0x40000000 elements of 4 bytes make 2 to the
    // power 32, which is 0 in 32-bit arithmetic. A limit check done that way would let it through.
    dynamic_array<uint8_t> hugeCount = Words({ 0x40000000, 1, 2 });
    EXPECT_FALSE(ReadOneField(o, "m_Ints", hugeCount));
    EXPECT_EQ(ints, o->m_Ints);
    // Read as unsigned, -5 is 4294967291; as a signed number it is below any limit. The count has
    // to be refused in both senses.
    dynamic_array<uint8_t> negativeCount = Words({ -5, 1, 2 });
    EXPECT_FALSE(ReadOneField(o, "m_Ints", negativeCount));
    EXPECT_EQ(ints, o->m_Ints);
    // A length of 1000000 with four characters in the stream.
    dynamic_array<uint8_t> longText = Words({ 1000000, 0x41414141 });
    EXPECT_FALSE(ReadOneField(o, "m_String", longText));
    EXPECT_EQ(text, o->m_String);
    // Three strings are promised, but the data ends after the first, of length 1, and its padding.
    // The count alone looks possible for 12 bytes, so the read fails partway, and even then the
    // old array stays.
    dynamic_array<uint8_t> manyStrings = Words({ 3, 1, 0x41 });
    EXPECT_FALSE(ReadOneField(o, "m_Strings", manyStrings));
    EXPECT_EQ(strings, o->m_Strings);

    // The checked reader: a stored array count larger than its data.
    AllRows* source = NewRows();
    Fill(*source, 3);
    StoredScript stored = StoreScript(source);
    // Used only to show that the field is stored. Its place in the bytes is found by the search
    // below, since the node is not asked for an offset.
    TypeTreeIterator intsNode;
    for (TypeTreeIterator child = stored.tree.Root().Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), "m_Ints") == 0)
            intsNode = child;
    ASSERT_FALSE(intsNode.IsNull());
    // The m_Ints count follows the singles; find it as the word 3 followed by 1, 2, 3.
    dynamic_array<uint8_t> pattern = Words({ 3, 1, 2, 3 });
    // Steps by 4 because counts and ints start on 4-byte boundaries; the first match is taken.
    size_t at = 0;
    for (; at + pattern.size() <= stored.bytes.size(); at += 4)
        if (memcmp(stored.bytes.data() + at, pattern.data(), pattern.size()) == 0)
            break;
    // Also catches a search without a match, which leaves at + 16 past the end of the bytes.
    ASSERT_LT(at + pattern.size(), stored.bytes.size());
    const int32_t huge = 0x7FFFFFFF;
    // Only the count changes. The tree still describes the data correctly, so the checked reader
    // meets the damage when it reads the array.
    memcpy(stored.bytes.data() + at, &huge, 4);
    AllRows* target = NewRows();
    Fill(*target, 1);
    Tarnix::ArrayOf<int32_t>* kept = target->m_Ints;
    EXPECT_FALSE(CheckedReadScript(target, stored));
    EXPECT_EQ(kept, target->m_Ints);
}
// A stored bool is a byte of any value: a field and an array's elements read as 0 or 1.
TEST(ScriptFieldTransfersTests, StoredBoolBytesReadAsZeroOrOne)
{
    AllRows* o = NewRows();
    Fill(*o, 2);
    // Besides 0 and 1 there are even values, whose lowest bit is clear: a reader that kept only
    // that bit would turn 2 and 4 into false.
    for (const uint8_t stored : { uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(101), uint8_t(255) })
    {
        dynamic_array<uint8_t> single(kMemTempAlloc);
        // The value is followed by three bytes of padding, as the stored bool is aligned to 4.
        const uint8_t singleBytes[] = { stored, 0, 0, 0 };
        single.insert(single.end(), singleBytes, singleBytes + 4);
        ASSERT_TRUE(ReadOneField(o, "m_Bool", single)) << int(stored);
        // Starts as neither 0 nor 1. The byte is copied out and compared as a number, because a
        // bool holding another value may not be read as a bool.
        uint8_t held = 0xEE;
        memcpy(&held, &o->m_Bool, 1);
        EXPECT_EQ(stored != 0 ? 1 : 0, held) << int(stored);

        dynamic_array<uint8_t> array = Words({ 2 });
        // The second element differs in the lowest bit: 1 gives 0, 2 gives 3, 255 gives 254. It is
        // zero only for a stored 1, so both results occur in either element.
        const uint8_t elementBytes[] = { stored, uint8_t(stored ^ 1), 0, 0 };
        array.insert(array.end(), elementBytes, elementBytes + 4);
        ASSERT_TRUE(ReadOneField(o, "m_Bools", array)) << int(stored);
        ASSERT_EQ(2, o->m_Bools->GetLength());
        uint8_t elements[2] = { 0xEE, 0xEE };
        memcpy(elements, o->m_Bools->Data(), 2);
        EXPECT_EQ(stored != 0 ? 1 : 0, elements[0]) << int(stored);
        EXPECT_EQ((stored ^ 1) != 0 ? 1 : 0, elements[1]) << int(stored);
    }

    // The checked reader: the stored m_Bool follows m_Int.
    AllRows* source = NewRows();
    Fill(*source, 2);
    StoredScript storedScript = StoreScript(source);
    // m_Int takes bytes 0 to 3. The 1 expected here confirms that byte 4 is the bool before the
    // loop overwrites it.
    ASSERT_EQ(1, storedScript.bytes[4]);
    for (const uint8_t stored : { uint8_t(2), uint8_t(101), uint8_t(0) })
    {
        storedScript.bytes[4] = stored;
        AllRows* target = NewRows();
        Fill(*target, 1);
        EXPECT_TRUE(CheckedReadScript(target, storedScript)) << int(stored);
        // The same raw comparison as for the plain reader: 2 and 101 must be held as exactly 1,
        // and 0 as 0.
        uint8_t held = 0xEE;
        memcpy(&held, &target->m_Bool, 1);
        EXPECT_EQ(stored != 0 ? 1 : 0, held) << int(stored);
    }
}
} // namespace SerializationTest
