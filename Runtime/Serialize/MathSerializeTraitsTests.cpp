/*
 * Checks that the vector, matrix, colour, curve, property-name and text traits produce the
 * expected type tree and bytes, and that stored values read back. Store turns a holder into a tree
 * plus a byte buffer; the tests walk the tree, look at bytes by offset, then fill another holder
 * with CheckedReadValue, StreamReadValue or a SafeBinaryRead driven by hand. Older layouts are
 * imitated by local structs that give the same type names but store fewer or differently typed
 * fields. The byte offsets depend on the field order in the holders' Transfer methods, so
 * reordering those fields breaks them.
 */
#include "Runtime/Serialize/MathSerializeTraits.h"

#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The order in Transfer fixes the offsets used below: the vector at byte 0, the matrix at 16,
    // the length of the property's text at 16 + 64 = 80.
    struct MathHolder
    {
        Vector4f vector { 0, 0, 0, 0 };
        Matrix4x4f matrix;
        FastPropertyName property;
        static const char* GetTypeString() { return "MathHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(vector, "m_Vector");
            transfer.Transfer(matrix, "m_Matrix");
            transfer.Transfer(property, "m_Property");
        }
    };

    // A stored matrix of another layout: e00 .. e33 without e23.
    struct MatrixWithoutE23
    {
        // Kept in stored order, by row, unlike m_Data of the real matrix, which is by column.
        float elements[16] = {};
        static const char* GetTypeString() { return "Matrix4x4f"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                    "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
            // Index 11 is row 2, column 3, because 2 x 4 + 3 = 11, so the stored tree has fifteen
            // elements.
            for (int i = 0; i < 16; ++i)
                if (i != 11)
                    transfer.Transfer(elements[i], kNames[i]);
        }
    };
    // A stored vector whose "x" is an int and which lacks "z" and "w".
    struct OldVector
    {
        // Stored as an "int", so a read into the float component has to convert the number;
        // copying its four bytes would give another value.
        int32_t x = 0;
        float y = 0;
        static const char* GetTypeString() { return "Vector4f"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
        }
    };
    // Gives the root type name of MathHolder, so a checked read into a MathHolder accepts it, and
    // stores no "m_Property".
    struct OldHolder
    {
        OldVector vector;
        MatrixWithoutE23 matrix;
        static const char* GetTypeString() { return "MathHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(vector, "m_Vector");
            transfer.Transfer(matrix, "m_Matrix");
        }
    };

    MathHolder MakeHolder(const char* propertyName)
    {
        MathHolder holder;
        holder.vector = Vector4f(1, 2, 3, 4);
        // Cleared through the memory array first, so the two elements set next are the only
        // nonzero ones whatever the constructor leaves behind.
        for (int i = 0; i < 16; ++i)
            holder.matrix.m_Data[i] = 0;
        holder.matrix.Get(0, 1) = 5; // memory index 4
        // Memory index 3 x 4 + 2 = 14, but stored element 2 x 4 + 3 = 11: a transfer that mixed up
        // rows and columns would put it in the wrong place.
        holder.matrix.Get(2, 3) = 7;
        holder.property.Init(propertyName);
        return holder;
    }
}

TEST(MathSerializeTraitsTests, TheNodesOfVectorsMatricesAndPropertyNames)
{
    MathHolder holder = MakeHolder("_Color");
    Stored stored = Store(holder);
    // Children() lands on the first child and Next() on the following sibling, so this walk meets
    // the fields in the order Transfer stored them.
    const TypeTreeIterator vector = stored.tree.Root().Children();
    EXPECT_STREQ("Vector4f", vector.Type());
    EXPECT_EQ(0x200000u, vector.GetNode().m_MetaFlag);
    // Three steps on from "x", which shows that the components are stored as x, y, z, w.
    EXPECT_STREQ("w", vector.Children().Next().Next().Next().Name());
    const TypeTreeIterator matrix = vector.Next();
    EXPECT_STREQ("Matrix4x4f", matrix.Type());
    EXPECT_EQ(0u, matrix.GetNode().m_MetaFlag);
    // Sixteen floats of four bytes, with no padding between them.
    EXPECT_EQ(64, matrix.GetNode().m_ByteSize);
    EXPECT_STREQ("e00", matrix.Children().Name());
    EXPECT_STREQ("e01", matrix.Children().Next().Name());
    EXPECT_STREQ("e33", matrix.Children().Last().Name());
    const TypeTreeIterator property = matrix.Next();
    EXPECT_STREQ("FastPropertyName", property.Type());
    const TypeTreeIterator text = property.Children();
    EXPECT_STREQ("Array", text.Name());
    EXPECT_EQ(1u, text.GetNode().m_MetaFlag & 1u);
    EXPECT_NE(0u, text.GetNode().m_MetaFlag & 0x4000u) << "aligned after the text";

    // Stored by row: the element of row 0, column 1 is the matrix's second float.
    float second = 0;
    memcpy(&second, stored.bytes.data() + 16 + 4, 4);
    EXPECT_EQ(5.0f, second);
    // The name as its text: length 6, "_Color", two bytes of padding.
    int32_t length = 0;
    memcpy(&length, stored.bytes.data() + 16 + 64, 4);
    EXPECT_EQ(6, length);
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 16 + 64 + 4, "_Color", 6));
    // 16 for the vector, 64 for the matrix, 4 for the length, then 6 characters padded to 8: 92
    // bytes.
    EXPECT_EQ(size_t(16 + 64 + 4 + 8), stored.bytes.size());
}

TEST(MathSerializeTraitsTests, BothReadersGiveTheValuesBack)
{
    MathHolder holder = MakeHolder("_Color");
    // Guards the comparison of ids below: if the name had got no id, -1 would be stored as
    // "<noninit>", read back as -1, and the test would pass without having proved anything.
    ASSERT_GE(holder.property.index, 0) << "the registry runs from the engine's start-up";
    Stored stored = Store(holder);
    // The same bytes go through both readers: the checked one works from the stored tree, the
    // streaming one takes the fields in Transfer order.
    for (const bool checked : { false, true })
    {
        MathHolder read;
        if (checked)
            CheckedReadValue(stored, read);
        else
            StreamReadValue(stored, read);
        EXPECT_EQ(holder.vector, read.vector) << checked;
        EXPECT_EQ(0, memcmp(holder.matrix.m_Data, read.matrix.m_Data, sizeof(holder.matrix.m_Data))) << checked;
        EXPECT_EQ(holder.property.index, read.property.index) << "an interned name keeps its id";
    }

    // A name read back that was never interned gets a fresh id; -1 travels as "<noninit>".
    MathHolder fresh = MakeHolder("<noninit>");
    // Init maps the text "<noninit>" back to -1, which is what lets an unset name survive being
    // stored as text.
    EXPECT_EQ(-1, fresh.property.index);
    Stored none = Store(fresh);
    MathHolder read;
    // The target starts with another name, so the -1 expected below has to come from the read.
    read.property.Init("_Something");
    StreamReadValue(none, read);
    EXPECT_EQ(-1, read.property.index);
}

TEST(MathSerializeTraitsTests, ACheckedReadKeepsAbsentElementsAndConvertsOtherTypes)
{
    OldHolder old;
    // Element i holds i + 1, so a value names its place: e01 is element 1 and reads as 2, e33 is
    // element 15 and reads as 16.
    for (int i = 0; i < 16; ++i)
        old.matrix.elements[i] = float(i + 1);
    old.vector.x = 9;
    old.vector.y = 2.5f;
    Stored stored = Store(old);
    MathHolder read;
    // Marker values that the stored data does not contain; finding one after the read means that
    // the field was left untouched.
    read.vector = Vector4f(-1, -2, -3, -4);
    for (int i = 0; i < 16; ++i)
        read.matrix.m_Data[i] = -100;
    // The checked reader is needed here, because it matches stored fields to wanted ones by name;
    // a streaming read would take the bytes in order and go wrong at the missing "z".
    CheckedReadValue(stored, read);
    // Stored row-major: stored element i is row i / 4, column i % 4.
    EXPECT_EQ(2.0f, read.matrix.Get(0, 1));
    EXPECT_EQ(-100.0f, read.matrix.Get(2, 3)) << "e23 is absent";
    EXPECT_EQ(16.0f, read.matrix.Get(3, 3));
    EXPECT_EQ(9.0f, read.vector.x) << "converted from the stored int";
    EXPECT_EQ(2.5f, read.vector.y);
    EXPECT_EQ(-3.0f, read.vector.z) << "absent components keep their values";
    EXPECT_EQ(-4.0f, read.vector.w);
}

// ---- curves and colours ---------------------------------------------------------------------

namespace
{
    struct CurveAndColor
    {
        AnimationCurve curve;
        ColorRGBAf color {0.25f, 0.5f, 0.75f, 1.0f};
        static const char* GetTypeString() { return "CurveAndColor"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(curve, "m_Curve");
            transfer.Transfer(color, "m_Color");
        }
    };

    // A key of an older layout, without "weightedMode", "inWeight" and "outWeight".
    struct UnweightedKey
    {
        float time = 0, value = 0, inSlope = 0, outSlope = 0;
        static const char* GetTypeString() { return "Keyframe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // One version below the 3 that the current key sets. The type name is the same, so
            // these keys are read into current ones.
            transfer.SetVersion(2);
            transfer.Transfer(time, "time");
            transfer.Transfer(value, "value");
            transfer.Transfer(inSlope, "inSlope");
            transfer.Transfer(outSlope, "outSlope");
        }
    };
    struct UnweightedCurve
    {
        dynamic_array<UnweightedKey> keys;
        // The three ints follow the keys under the names the current curve uses, so just the keys
        // differ from today's layout.
        int32_t pre = 2, post = 2, order = 4;
        static const char* GetTypeString() { return "AnimationCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(keys, "m_Curve");
            transfer.Transfer(pre, "m_PreInfinity");
            transfer.Transfer(post, "m_PostInfinity");
            transfer.Transfer(order, "m_RotationOrder");
        }
    };

    // Colours of the oldest layout: "rgba" words.
    struct ByteColors
    {
        ColorRGBA32 color {255, 128, 0, 255};
        static const char* GetTypeString() { return "ByteColors"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(color, "m_Color"); }
    };
    // The reading side of the test. It gives the type name of ByteColors and uses the same field
    // name, so the stored root and field match; the colour starts at zero so that the result must
    // come from the stream.
    struct FloatColors
    {
        ColorRGBA32 color {0, 0, 0, 0};
        static const char* GetTypeString() { return "ByteColors"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(color, "m_Color"); }
    };
}

TEST(MathSerializeTraitsTests, TheCurveNodesCarryTheirFlagsAndAnEmptyCurveIsSixteenBytes)
{
    // The curve is left without keys, so its stored form is the bare minimum, while the tree still
    // describes the key type.
    CurveAndColor holder;
    Stored stored = Store(holder);
    const TypeTreeIterator curve = stored.tree.Root().Children();
    EXPECT_STREQ("AnimationCurve", curve.Type());
    EXPECT_EQ(2, curve.GetNode().m_Version);
    const TypeTreeIterator keys = curve.Children();
    EXPECT_STREQ("vector", keys.Type());
    EXPECT_EQ(1u, keys.GetNode().m_MetaFlag & 1u);
    // From the vector to its "Array", then past the count, which is the first child, to the
    // element node.
    const TypeTreeIterator key = keys.Children().Children().Next();
    EXPECT_STREQ("Keyframe", key.Type());
    EXPECT_EQ(3, key.GetNode().m_Version);
    EXPECT_EQ(0u, key.GetNode().m_MetaFlag);
    int fields = 0;
    // Counts the fields while checking them. The seven are time, value, the two slopes, the
    // weighted mode and the two weights, so a float key takes 7 x 4 = 28 bytes.
    for (TypeTreeIterator field = key.Children(); !field.IsNull(); field = field.Next(), ++fields)
    {
        EXPECT_EQ(4, field.GetNode().m_ByteSize) << field.Name();
        EXPECT_EQ(0u, field.GetNode().m_MetaFlag) << field.Name();
    }
    EXPECT_EQ(7, fields);
    // Starts after the keys, so it covers the two infinity modes and the rotation order.
    for (TypeTreeIterator field = keys.Next(); !field.IsNull(); field = field.Next())
    {
        EXPECT_STREQ("int", field.Type());
        EXPECT_EQ(1u, field.GetNode().m_MetaFlag) << field.Name();
    }
    // The colour's node carries 0x200000, its components nothing.
    const TypeTreeIterator color = curve.Next();
    EXPECT_STREQ("ColorRGBA", color.Type());
    EXPECT_EQ(0x200000u, color.GetNode().m_MetaFlag);
    for (TypeTreeIterator component = color.Children(); !component.IsNull(); component = component.Next())
        EXPECT_EQ(0u, component.GetNode().m_MetaFlag) << component.Name();
    // The empty key array is just its 4-byte count; with three ints that makes 16, and the
    // colour's four floats add another 16.
    EXPECT_EQ(size_t(16 + 16), stored.bytes.size()) << "count, the three ints, then the colour";
}

TEST(MathSerializeTraitsTests, CurveReadsFillNewKeysAndDropTheCaches)
{
    UnweightedCurve old;
    old.keys.resize_initialized(2);
    // Together with the lines below this gives the keys (0, 1) and (1, 3), with all slopes left at
    // zero.
    old.keys[0].value = 1;
    old.keys[1].time = 1;
    old.keys[1].value = 3;
    Stored stored = Store(old);
    AnimationCurve read;
    CheckedReadValue(stored, read);
    ASSERT_EQ(2, read.GetKeyCount());
    for (int i = 0; i < 2; ++i)
    {
        // These fields are absent from the stored keys. The key's Transfer resets the key before
        // reading, and that is where the mode 0 and the weights of 1/3 come from.
        EXPECT_EQ(0, read.GetKey(i).weightedMode);
        EXPECT_EQ(1.0f / 3.0f, read.GetKey(i).inWeight);
        EXPECT_EQ(1.0f / 3.0f, read.GetKey(i).outWeight);
    }
    // Halfway between two keys with flat slopes, the curve passes through the mean of their
    // values: (1 + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(2.0f, read.Evaluate(0.5f));

    // A curve evaluated (its caches filled) and then read over evaluates the new keys.
    for (const bool checked : {true, false})
    {
        CurveAndColor holder;
        const Keyframe keys[2] = {Keyframe(0, 10), Keyframe(1, 10)};
        holder.curve.Assign(keys, keys + 2);
        Stored other = Store(holder);
        AnimationCurve target;
        const Keyframe first[2] = {Keyframe(0, 1), Keyframe(1, 1)};
        CurveAndColor live;
        live.curve.Assign(first, first + 2);
        // Both calls are made before the read so that each evaluation path has had the chance to
        // cache the old keys; a stale cache would show up below as 1 instead of 10.
        EXPECT_EQ(1.0f, live.curve.Evaluate(0.5f));
        EXPECT_EQ(1.0f, live.curve.EvaluateClamp(0.5f));
        if (checked)
            CheckedReadValue(other, live);
        else
            StreamReadValue(other, live);
        EXPECT_EQ(10.0f, live.curve.Evaluate(0.5f)) << checked;
        EXPECT_EQ(10.0f, live.curve.EvaluateClamp(0.5f)) << checked;
    }
}

TEST(MathSerializeTraitsTests, ByteColoursKeepTheirMemoryOrder)
{
    ByteColors old;
    Stored stored = Store(old);
    EXPECT_STREQ("rgba", stored.tree.Root().Children().Children().Name());
    EXPECT_STREQ("unsigned int", stored.tree.Root().Children().Children().Type());
    // Red, green, blue, alpha as 255, 128, 0, 255, compared as raw bytes so that the check does
    // not depend on how the word is read as a number.
    EXPECT_EQ(0, std::memcmp(stored.bytes.data(), "\xFF\x80\x00\xFF", 4));
    FloatColors read;
    CheckedReadValue(stored, read);
    EXPECT_EQ(old.color, read.color);
    const ColorRGBAf color = ColorFromBytes(read.color);
    EXPECT_EQ(1.0f, color.r);
    // 128 / 255 is about 0.50196; the bytes 255 and 0 give exactly 1 and 0.
    EXPECT_NEAR(0.50196f, color.g, 1e-5f);
    EXPECT_EQ(0.0f, color.b);
    EXPECT_EQ(1.0f, color.a);

    // A big-endian stream's word swap is undone: the bytes stay r, g, b, a.
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    // The bytes themselves are the same as before; the flag alone makes the reader swap the word.
    // If the trait did not swap it back, FF 80 00 FF would come out as FF 00 80 FF, with green and
    // blue exchanged.
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), kSwapEndianess, kMemDefault).InitRead(source, 0, stored.bytes.size());
    // Driving the reader by hand means opening the root before Transfer and closing it before End.
    reader.OpenField("Base", FloatColors::GetTypeString(), nullptr, true);
    FloatColors swapped;
    swapped.Transfer(reader);
    reader.CloseField();
    reader.End();
    EXPECT_EQ(old.color, swapped.color);
}

namespace
{
    struct SmallValuesHolder
    {
        Quaternionf rotation { 0, 0, 0, 1 };
        dynamic_array<core::string> texts { kMemTempAlloc };
        static const char* GetTypeString() { return "SmallValuesHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(rotation, "m_Rotation");
            transfer.Transfer(texts, "m_Texts");
        }
    };
}

// A quaternion's four "float" fields, and a text array's "Array" of "data" stored as a count,
// then each text's length, bytes and padding to 4: "a", "bc", "def" take 4 + 8 + 8 + 8 bytes.
TEST(MathSerializeTraitsTests, QuaternionsAndTextArraysKeepTheirFieldNamesAndPadding)
{
    SmallValuesHolder holder;
    holder.rotation = Quaternionf(1, 2, 3, 4);
    for (const char* text : { "a", "bc", "def" })
        holder.texts.push_back(core::string(text));
    Stored stored = Store(holder);
    const TypeTreeIterator rotation = stored.tree.Root().Children();
    EXPECT_STREQ("Quaternionf", rotation.Type());
    const char* const names[4] = { "x", "y", "z", "w" };
    TypeTreeIterator field = rotation.Children();
    for (const char* name : names)
    {
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ("float", field.Type());
        field = field.Next();
    }
    const TypeTreeIterator array = rotation.Next().Children();
    EXPECT_STREQ("Array", array.Name());
    EXPECT_STREQ("data", array.Children().Next().Name());
    EXPECT_STREQ("string", array.Children().Next().Type());
    // 16 bytes of quaternion, then 4 + 8 + 8 + 8 = 28 for the texts, 44 in all.
    ASSERT_EQ(size_t(16 + 28), stored.bytes.size());
    int32_t count = 0;
    memcpy(&count, stored.bytes.data() + 16, 4);
    EXPECT_EQ(3, count);
    // Skips the quaternion, the count, the two padded texts before it and its own length: offset
    // 16 + 4 + 8 + 8 + 4 = 40.
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 16 + 4 + 8 + 8 + 4, "def", 3));

    SmallValuesHolder back;
    CheckedReadValue(stored, back);
    EXPECT_EQ(4.0f, back.rotation.w);
    ASSERT_EQ(3u, back.texts.size());
    EXPECT_EQ(core::string("bc"), back.texts[1]);
}
