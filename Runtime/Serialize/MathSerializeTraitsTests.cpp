#include "Runtime/Serialize/MathSerializeTraits.h"

#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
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
        float elements[16] = {};
        static const char* GetTypeString() { return "Matrix4x4f"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                    "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
            for (int i = 0; i < 16; ++i)
                if (i != 11)
                    transfer.Transfer(elements[i], kNames[i]);
        }
    };
    // A stored vector whose "x" is an int and which lacks "z" and "w".
    struct OldVector
    {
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
        for (int i = 0; i < 16; ++i)
            holder.matrix.m_Data[i] = 0;
        holder.matrix.Get(0, 1) = 5; // memory index 4
        holder.matrix.Get(2, 3) = 7;
        holder.property.Init(propertyName);
        return holder;
    }
}

TEST(MathSerializeTraitsTests, TheNodesOfVectorsMatricesAndPropertyNames)
{
    MathHolder holder = MakeHolder("_Color");
    Stored stored = Store(holder);
    const TypeTreeIterator vector = stored.tree.Root().Children();
    EXPECT_STREQ("Vector4f", vector.Type());
    EXPECT_EQ(0x200000u, vector.GetNode().m_MetaFlag);
    EXPECT_STREQ("w", vector.Children().Next().Next().Next().Name());
    const TypeTreeIterator matrix = vector.Next();
    EXPECT_STREQ("Matrix4x4f", matrix.Type());
    EXPECT_EQ(0u, matrix.GetNode().m_MetaFlag);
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
    EXPECT_EQ(size_t(16 + 64 + 4 + 8), stored.bytes.size());
}

TEST(MathSerializeTraitsTests, BothReadersGiveTheValuesBack)
{
    MathHolder holder = MakeHolder("_Color");
    ASSERT_GE(holder.property.index, 0) << "the registry runs from the engine's start-up";
    Stored stored = Store(holder);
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
    EXPECT_EQ(-1, fresh.property.index);
    Stored none = Store(fresh);
    MathHolder read;
    read.property.Init("_Something");
    StreamReadValue(none, read);
    EXPECT_EQ(-1, read.property.index);
}

TEST(MathSerializeTraitsTests, ACheckedReadKeepsAbsentElementsAndConvertsOtherTypes)
{
    OldHolder old;
    for (int i = 0; i < 16; ++i)
        old.matrix.elements[i] = float(i + 1);
    old.vector.x = 9;
    old.vector.y = 2.5f;
    Stored stored = Store(old);
    MathHolder read;
    read.vector = Vector4f(-1, -2, -3, -4);
    for (int i = 0; i < 16; ++i)
        read.matrix.m_Data[i] = -100;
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
