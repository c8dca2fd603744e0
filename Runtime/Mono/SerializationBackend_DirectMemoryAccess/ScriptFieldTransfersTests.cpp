#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptObject.h"

#include "Platform/Tarnix/List.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldTestStreams.h"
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
#include "Runtime/TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace SerializationTest
{

namespace
{

    template<class T>
    Tarnix::ArrayOf<T>* MakeArray(std::initializer_list<T> values)
    {
        Tarnix::ArrayOf<T>* array = Tarnix::ArrayOf<T>::New(int32_t(values.size()));
        int32_t i = 0;
        for (const T& value : values)
            array->Data()[i++] = value;
        return array;
    }

    // A value of every row, distinct per seed.
    void Fill(AllRows& o, int seed)
    {
        const float f = float(seed);
        o.m_Int = seed;
        o.m_Bool = true;
        o.m_Single = f + 0.5f;
        o.m_String = Tarnix::String::New(("text " + std::to_string(seed)).c_str());
        o.m_Vector3 = { f, f + 1, f + 2 };
        o.m_Vector3Int = { seed, seed + 1, seed + 2 };
        o.m_Vector2 = { f, -f };
        o.m_Vector2Int = { seed, -seed };
        o.m_Quaternion = { 0.1f * f, 0.2f, 0.3f, 0.4f };
        o.m_Color = { 0.25f, 0.5f, 0.75f, f };
        o.m_Bounds = { { 1, 2, 3 }, { f, 5, 6 } };
        o.m_BoundsInt = { { 1, 2, seed }, { 4, 5, 6 } };
        o.m_Byte = uint8_t(200 + seed);
        o.m_Int16 = int16_t(-300 - seed);
        o.m_Int64 = -(int64_t(1) << 40) - seed;
        o.m_Char = char16_t(0x263A);
        o.m_Vector4 = { 1, 2, 3, f };
        o.m_Rect = { 1, 2, 30, f };
        o.m_RectInt = { 1, 2, 30, seed };
        for (int i = 0; i < 16; ++i)
            o.m_Matrix.m[i] = float(i) + f;
        o.m_Color32 = { 10, 20, 30, uint8_t(seed) };
        o.m_LayerMask = { 0x80000001u };
        o.m_PropertyName = { 77 + seed };
        for (int i = 0; i < 27; ++i)
            o.m_SH.coefficients[i] = float(i) * 0.5f + f;
        o.m_SByte = int8_t(-seed);
        o.m_UInt16 = uint16_t(60000);
        o.m_UInt32 = 4000000000u;
        o.m_UInt64 = ~uint64_t(seed);
        o.m_Double = 1.0 / 3.0 + seed;

        o.m_Ints = MakeArray<int32_t>({ 1, 2, seed });
        o.m_Bools = MakeArray<bool>({ true, false, true });
        o.m_Singles = MakeArray<float>({ 0.5f, f });
        Tarnix::ArrayOf<Tarnix::String*>* strings = Tarnix::ArrayOf<Tarnix::String*>::New(2);
        strings->Data()[0] = Tarnix::String::New("a");
        strings->Data()[1] = Tarnix::String::New("\xC3\xA9t\xC3\xA9");
        o.m_Strings = strings;
        o.m_Vector3s = MakeArray<Vector3>({ { 1, 2, 3 }, { 4, 5, f } });
        o.m_Vector3Ints = MakeArray<Vector3Int>({ { 1, 2, 3 }, { 4, 5, seed } });
        o.m_Vector2s = MakeArray<Vector2>({ { 1, f } });
        o.m_Vector2Ints = MakeArray<Vector2Int>({ { 1, seed } });
        o.m_Quaternions = MakeArray<Quaternion>({ { 0, 0, 0, 1 }, { 1, 0, 0, f } });
        o.m_Colors = MakeArray<Color>({ { 1, 0, 0, f } });
        o.m_Boundss = MakeArray<Bounds>({ { { 1, 2, 3 }, { 4, 5, f } } });
        o.m_BoundsInts = MakeArray<BoundsInt>({ { { 1, 2, 3 }, { 4, 5, seed } } });
        o.m_Bytes = MakeArray<uint8_t>({ 1, 2, 3, 4, uint8_t(seed) });
        o.m_Int16s = MakeArray<int16_t>({ -1, int16_t(seed) });
        o.m_Int64s = MakeArray<int64_t>({ int64_t(1) << 50, seed });
        o.m_Chars = MakeArray<char16_t>({ u'a', u'\u263A' });
        o.m_Vector4s = MakeArray<Vector4>({ { 1, 2, 3, f } });
        o.m_Rects = MakeArray<Rect>({ { 1, 2, 3, f } });
        o.m_RectInts = MakeArray<RectInt>({ { 1, 2, 3, seed } });
        Matrix4x4 matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m[i] = -float(i) - f;
        o.m_Matrixs = MakeArray<Matrix4x4>({ matrix, matrix });
        o.m_Color32s = MakeArray<Color32>({ { 1, 2, 3, 4 }, { 5, 6, 7, uint8_t(seed) } });
        o.m_LayerMasks = MakeArray<LayerMask>({ { 5 }, { uint32_t(seed) } });
        o.m_PropertyNames = MakeArray<PropertyName>({ { 3 }, { seed } });
        o.m_SHs = MakeArray<SphericalHarmonicsL2>({ o.m_SH });
        o.m_SBytes = MakeArray<int8_t>({ -1, int8_t(seed) });
        o.m_UInt16s = MakeArray<uint16_t>({ 65535, uint16_t(seed) });
        o.m_UInt32s = MakeArray<uint32_t>({ 1, uint32_t(seed) });
        o.m_UInt64s = MakeArray<uint64_t>({ ~uint64_t(0), uint64_t(seed) });
        o.m_Doubles = MakeArray<double>({ 0.125, double(seed) });
        o.m_IntList = Tarnix::List<int32_t>::New();
        o.m_IntList->Add(seed);
        o.m_IntList->Add(seed * 2);
    }

    template<class T>
    bool SameArray(Tarnix::ArrayOf<T>* a, Tarnix::ArrayOf<T>* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return a->GetLength() == b->GetLength() && memcmp(a->Data(), b->Data(), size_t(a->GetLength()) * sizeof(T)) == 0;
    }

    std::string Text(Tarnix::String* s) { return s != nullptr ? std::string(Scripting::StringToCoreString(s).c_str()) : "<null>"; }

    // Every field of b equals a's; reports the first that differs.
    void ExpectSameRows(AllRows& a, AllRows& b)
    {
#define SERIALIZATION_TEST_COMPARE_FIELD(Name, Type) \
    if constexpr (!std::is_pointer_v<Type>) \
    { \
        EXPECT_EQ(0, memcmp(&a.m_##Name, &b.m_##Name, sizeof(Type))) << "m_" #Name; \
    }
#define SERIALIZATION_TEST_COMPARE_ARRAY(Name, Type) \
    if constexpr (!std::is_pointer_v<Type>) \
    { \
        EXPECT_TRUE(SameArray(a.m_##Name##s, b.m_##Name##s)) << "m_" #Name "s"; \
    }
        SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_COMPARE_FIELD)
        SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_COMPARE_ARRAY)
#undef SERIALIZATION_TEST_COMPARE_FIELD
#undef SERIALIZATION_TEST_COMPARE_ARRAY
        EXPECT_EQ(Text(a.m_String), Text(b.m_String));
        ASSERT_NE(nullptr, b.m_Strings);
        ASSERT_EQ(2, b.m_Strings->GetLength());
        EXPECT_EQ("a", Text(b.m_Strings->Data()[0]));
        EXPECT_EQ(Text(a.m_Strings->Data()[1]), Text(b.m_Strings->Data()[1]));
        ASSERT_NE(nullptr, b.m_IntList);
        ASSERT_EQ(2, b.m_IntList->Count());
        EXPECT_EQ(a.m_IntList->operator[](1), b.m_IntList->operator[](1));
    }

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
        const SerializationBuildContext context { o->GetClass(), 0, kScriptTransferBinaryWrite, GetTransferFunctionTraits(kScriptTransferBinaryWrite) };
        EmitSerializationCommandsForClass(context, list, nullptr, false, nullptr);
        const SerializationCommand* command = FindCommand(list, name);
        EXPECT_NE(nullptr, command) << name;
        if (command == nullptr)
            return bytes;
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        SerializationCommandCursor cursor { command, command, command + 1, 1, 1 };
        RunSerializationCommands(cursor, &writer, TransferTarget { true, o, o->GetClass(), -1, nullptr, nullptr, nullptr });
        EXPECT_TRUE(writer.GetCachedWriter().FinishWriting());
        return bytes;
    }

    AllRows* NewRows()
    {
        return static_cast<AllRows*>(AllRows::StaticClass()->NewObject());
    }
}

TEST(ScriptFieldTransfersTests, EveryRowAndArrayComesBackThroughBothReaders)
{
    AllRows* source = NewRows();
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
    struct Expected
    {
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
        int16_t version;
    };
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
    for (int i = 0; i < 16; ++i)
        source->m_Matrix.m[i] = 0;
    source->m_Matrix.m[4] = 5;
    dynamic_array<uint8_t> bytes = WriteOneField(source, "m_Matrix");
    ASSERT_EQ(64u, bytes.size());
    float second = 0;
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
        ASSERT_NE(nullptr, command) << name;
        SerializationCommandCursor cursor { command, command, command + 1, 1, 1 };
        RunSerializationCommands(cursor, &transfer, TransferTarget { true, o, o->GetClass(), -1, nullptr, nullptr, nullptr });
    }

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
        const bool failed = reader.GetCachedReader().HasFailed();
        reader.GetCachedReader().End();
        return !failed;
    }

    // The fixed buffer's command, for a target whose value is the holder struct inside o.
    SerializationCommand FixedBufferCommand(uint16_t kind)
    {
        SerializationFieldDescriptor owner;
        owner.name = "m_Holder";
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        Scripting::GetFields(BufferHolder::StaticClass(), fields);
        SerializationFieldDescriptor buffer;
        buffer.field = fields[0];
        buffer.type = Scripting::GetFieldType(buffer.field);
        buffer.fieldClass = Scripting::GetTypeClassOrElementClass(buffer.type);
        buffer.typeCode = Scripting::GetTypeKind(buffer.type);
        buffer.name = "buffer";
        buffer.depth = 1;
        buffer.declaringClass = BufferHolder::StaticClass();
        buffer.parent = &owner;
        SerializationCommandList list;
        const SerializationBuildContext context { BufferHolder::StaticClass(), 1, kind, GetTransferFunctionTraits(kind) };
        EmitSerializationCommandsForField(context, buffer, list, nullptr);
        EXPECT_EQ(1u, list.commands.size());
        return list.commands.empty() ? SerializationCommand {} : list.commands[0];
    }

    TransferTarget HolderTarget(WithBuffer* o, void* transfer)
    {
        const int32_t holderOffset = Scripting::GetFieldOffset(Scripting::FindField(WithBuffer::StaticClass(), "m_Holder"));
        return TransferTarget { false, o, BufferHolder::StaticClass(), holderOffset, nullptr, transfer, nullptr };
    }

    WithBuffer* NewBufferObject()
    {
        WithBuffer* o = static_cast<WithBuffer*>(WithBuffer::StaticClass()->NewObject());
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
    for (const int stored : { 3, 12 })
    {
        WithBuffer* o = NewBufferObject();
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
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        const int32_t* ints = &o->m_Holder.buffer.FixedElementField;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(i < stored ? 100 + i : -1, ints[i]) << stored << " stored, element " << i;
    }

    // The checked reader: the same through a stored "vector" node.
    const SerializationCommand describe = FixedBufferCommand(kScriptTransferTypeTree);
    const SerializationCommand checked = FixedBufferCommand(kScriptTransferSafeBinaryRead);
    StoredScript stored;
    {
        TypeTreeBuilder builder(0, stored.tree, nullptr, 0);
        builder.OpenField("Base", "BufferHolder", nullptr, 0);
        TransferTarget target { false, nullptr, BufferHolder::StaticClass(), -1, nullptr, &builder, nullptr };
        describe.function(describe, target);
        builder.CloseField();
    }
    EXPECT_EQ(kFixedBufferMetaFlag, stored.tree.Root().Children().GetNode().m_MetaFlag & kFixedBufferMetaFlag);
    stored.bytes = Words({ 3, 7, 8, 9 });
    WithBuffer* o = NewBufferObject();
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), 0, kMemDefault).InitRead(source, 0, stored.bytes.size());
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
        TypeTreeBuilder builder(0, stored.tree, nullptr, 0);
        int32_t x = 0, z = 0;
        builder.OpenField("Base", "AllRows", nullptr, 0);
        builder.OpenField("m_Vector3Int", "int3_storage", nullptr, 0);
        builder.Transfer(x, "x");
        builder.Transfer(z, "z");
        builder.CloseField();
        builder.CloseField();
    }
    stored.bytes = Words({ 11, 33 });
    AllRows* o = NewRows();
    Fill(*o, 4);
    o->m_Vector3Int = { 1, 2, 3 };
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
    Tarnix::ArrayOf<int32_t>* ints = o->m_Ints;
    Tarnix::String* text = o->m_String;
    Tarnix::ArrayOf<Tarnix::String*>* strings = o->m_Strings;

    dynamic_array<uint8_t> hugeCount = Words({ 0x40000000, 1, 2 });
    EXPECT_FALSE(ReadOneField(o, "m_Ints", hugeCount));
    EXPECT_EQ(ints, o->m_Ints);
    dynamic_array<uint8_t> negativeCount = Words({ -5, 1, 2 });
    EXPECT_FALSE(ReadOneField(o, "m_Ints", negativeCount));
    EXPECT_EQ(ints, o->m_Ints);
    dynamic_array<uint8_t> longText = Words({ 1000000, 0x41414141 });
    EXPECT_FALSE(ReadOneField(o, "m_String", longText));
    EXPECT_EQ(text, o->m_String);
    dynamic_array<uint8_t> manyStrings = Words({ 3, 1, 0x41 });
    EXPECT_FALSE(ReadOneField(o, "m_Strings", manyStrings));
    EXPECT_EQ(strings, o->m_Strings);

    // The checked reader: a stored array count larger than its data.
    AllRows* source = NewRows();
    Fill(*source, 3);
    StoredScript stored = StoreScript(source);
    TypeTreeIterator intsNode;
    for (TypeTreeIterator child = stored.tree.Root().Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), "m_Ints") == 0)
            intsNode = child;
    ASSERT_FALSE(intsNode.IsNull());
    // The m_Ints count follows the singles; find it as the word 3 followed by 1, 2, 3.
    dynamic_array<uint8_t> pattern = Words({ 3, 1, 2, 3 });
    size_t at = 0;
    for (; at + pattern.size() <= stored.bytes.size(); at += 4)
        if (memcmp(stored.bytes.data() + at, pattern.data(), pattern.size()) == 0)
            break;
    ASSERT_LT(at + pattern.size(), stored.bytes.size());
    const int32_t huge = 0x7FFFFFFF;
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
    for (const uint8_t stored : { uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(101), uint8_t(255) })
    {
        dynamic_array<uint8_t> single(kMemTempAlloc);
        const uint8_t singleBytes[] = { stored, 0, 0, 0 };
        single.insert(single.end(), singleBytes, singleBytes + 4);
        ASSERT_TRUE(ReadOneField(o, "m_Bool", single)) << int(stored);
        uint8_t held = 0xEE;
        memcpy(&held, &o->m_Bool, 1);
        EXPECT_EQ(stored != 0 ? 1 : 0, held) << int(stored);

        dynamic_array<uint8_t> array = Words({ 2 });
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
    ASSERT_EQ(1, storedScript.bytes[4]);
    for (const uint8_t stored : { uint8_t(2), uint8_t(101), uint8_t(0) })
    {
        storedScript.bytes[4] = stored;
        AllRows* target = NewRows();
        Fill(*target, 1);
        EXPECT_TRUE(CheckedReadScript(target, storedScript)) << int(stored);
        uint8_t held = 0xEE;
        memcpy(&held, &target->m_Bool, 1);
        EXPECT_EQ(stored != 0 ? 1 : 0, held) << int(stored);
    }
}
} // namespace SerializationTest
