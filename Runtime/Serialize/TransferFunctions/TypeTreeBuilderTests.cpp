/*
 * Builds type trees for small test types and checks what the builder recorded about them. Build
 * opens a root field named Base, runs the value's own Transfer with a TypeTreeBuilder in the role
 * of the transfer function, and closes the root, so the order of the Transfer calls becomes the
 * order of the child nodes. Some tests compare a text dump of the tree; others read byte offsets,
 * running indices or name offsets straight from its nodes. The last test needs no tree of its own
 * and checks LeastStoredSizeOf type by type.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include "Runtime/Core/Containers/String.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/ObjectModel/TransferTestTypes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <gtest/gtest.h>
#include <cstddef>

#include <string>

namespace
{
    struct WithArray
    {
        int16_t version = 0;
        dynamic_array<Element> elements;
        static const char* GetTypeString() { return "WithArray"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version lands on the field that is open at this moment, the root: its expected
            // line says v3 while the members stay at v1.
            transfer.SetVersion(3);
            transfer.Transfer(version, "m_Version");
            transfer.Transfer(elements, "m_Elements");
        }
    };

    struct Debugged
    {
        int32_t a = 0, b = 0, c = 0;
        static const char* GetTypeString() { return "Debugged"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            // Only b carries the debug mask. It sits between two plain fields, so c shows whether
            // the numbering closes the gap.
            transfer.Transfer(b, "b", kDebugPropertyMask);
            transfer.Transfer(c, "c");
        }
    };

    struct Blob
    {
        uint32_t count = 0;
        static const char* GetTypeString() { return "Blob"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The two calls together describe one m_Data node with a size and a data child. A
            // count of 0 and a null byte pointer suffice, as only the layout is wanted.
            transfer.TransferTypelessCount(&count, "m_Data", 0);
            transfer.TransferTypelessBytes(count, nullptr, 0);
        }
    };

    // The address and sizeof(T) tell the builder which memory belongs to the object: members
    // inside it get an offset from &value, anything outside gets -1. OpenField and CloseField
    // bracket Transfer so that the members become children of Base.
    template<class T>
    TypeTree Build(T& value, uint32_t flags = 0)
    {
        TypeTree tree;
        TypeTreeBuilder builder(flags, tree, &value, uint32_t(sizeof(T)));
        builder.OpenField("Base", T::GetTypeString(), &value, 0);
        value.Transfer(builder);
        builder.CloseField();
        return tree;
    }
}

TEST(TypeTreeBuilderTests, AlignMarksTheFieldBeforeItAndItsParent)
{
    BoolAlignInt value;
    const TypeTree tree = Build(value);
    // The root's 5 is the sum of the stored members, 1 + 4, without the padding that the alignment
    // adds.
    EXPECT_EQ(DescribeTypeTree(tree),
              "BoolAlignInt Base 5 #0 v1 meta=8000\n"
              "  bool m_Flag 1 #1 v1 meta=4000\n"
              "  int m_Value 4 #2 v1 meta=0\n");
    const TypeTreeIterator flag = tree.Root().Children();
    EXPECT_EQ(flag.ByteOffset(), 0);
    // Byte offsets follow the layout in memory, not the stored sizes, hence offsetof instead of
    // adding up the sizes before the field.
    EXPECT_EQ(flag.Next().ByteOffset(), int32_t(offsetof(BoolAlignInt, value)));
    EXPECT_EQ(tree.Root().ByteOffset(), 0);
}

TEST(TypeTreeBuilderTests, ArraysAndStringsMakeEveryEnclosingNodeVariable)
{
    WithArray value;
    const TypeTree tree = Build(value);
    // The -1 spreads upwards: m_Label has no fixed size, so neither has Element, the Array around
    // it, m_Elements or the root. Fixed leaves such as m_Weight keep their size.
    EXPECT_EQ(DescribeTypeTree(tree),
              "WithArray Base -1 #0 v3 meta=8000\n"
              "  SInt16 m_Version 2 #1 v1 meta=0\n"
              "  vector m_Elements -1 #2 v1 meta=8000\n"
              "    Array Array -1 #3 v1 array meta=8000\n"
              "      int size 4 #4 v1 meta=0\n"
              "      Element data -1 #5 v1 meta=8000\n"
              "        float m_Weight 4 #6 v1 meta=0\n"
              "        string m_Label -1 #7 v1 meta=8000\n"
              "          Array Array -1 #8 v1 array meta=4001\n"
              "            int size 4 #9 v1 meta=1\n"
              "            char data 1 #10 v1 meta=1\n");
    // The element is a stand-in outside the object: no offsets below the array.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 6).ByteOffset(), -1);
    // The array member itself lies inside the object, so node 2 has a real offset although the
    // nodes below it have none.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 2).ByteOffset(), int32_t(offsetof(WithArray, elements)));
}

TEST(TypeTreeBuilderTests, NamesUseCommonStringOffsets)
{
    TestReferencingObject* object = CreateObjectFromCode<TestReferencingObject>();
    TypeTree tree;
    // Build does not fit here: the size and class name of this object come from its runtime type,
    // and its fields enter through TransferTypeTree.
    TypeTreeBuilder builder(0, tree, object, uint32_t(object->GetType()->size));
    builder.OpenField("Base", object->GetType()->className, object, 0);
    object->TransferTypeTree(builder);
    builder.CloseField();

    EXPECT_EQ(DescribeTypeTree(tree),
              "TestReferencingObject Base -1 #0 v1 meta=8000\n"
              "  string m_Name -1 #1 v1 meta=8000\n"
              "    Array Array -1 #2 v1 array meta=4001\n"
              "      int size 4 #3 v1 meta=1\n"
              "      char data 1 #4 v1 meta=1\n"
              "  PPtr<Object> m_Strong 12 #5 v1 meta=41\n"
              "    int m_FileID 4 #6 v1 meta=41\n"
              "    SInt64 m_PathID 8 #7 v1 meta=41\n"
              "  PPtr<Object> m_Weak 12 #8 v1 meta=0\n"
              "    int m_FileID 4 #9 v1 meta=0\n"
              "    SInt64 m_PathID 8 #10 v1 meta=0\n"
              "  vector m_List -1 #11 v1 meta=40\n"
              "    Array Array -1 #12 v1 array meta=40\n"
              "      int size 4 #13 v1 meta=40\n"
              "      PPtr<Object> data 12 #14 v1 meta=40\n"
              "        int m_FileID 4 #15 v1 meta=40\n"
              "        SInt64 m_PathID 8 #16 v1 meta=40\n"
              "  int m_Count 4 #17 v1 meta=0\n");
    const TypeTreeNode& root = tree.Nodes()[0];
    // Bit 31 marks an offset into the common string block, so 0x80000000 | 55 means the text 55
    // bytes into it. These numbers pin the block's layout: moving one of these strings there fails
    // the test.
    EXPECT_EQ(root.m_NameStrOffset, 0x80000000u | 55) << "\"Base\"";
    EXPECT_EQ(tree.Nodes()[1].m_NameStrOffset, 0x80000000u | 427) << "\"m_Name\"";
    EXPECT_EQ(tree.Nodes()[5].m_TypeStrOffset, 0x80000000u | 633) << "\"PPtr<Object>\"";
    // Only the class name and the names the common table lacks take buffer space.
    EXPECT_EQ(std::string(tree.StringBuffer().data(), tree.StringBuffer().size()),
              std::string("TestReferencingObject\0m_Strong\0m_FileID\0m_PathID\0m_Weak\0m_List\0m_Count\0", 71));
    // Subtracting addresses gives the offset without offsetof, which the language guarantees only
    // for standard-layout types.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 17).ByteOffset(), int32_t(reinterpret_cast<char*>(&object->m_Count) - reinterpret_cast<char*>(object)));
    // EXPECT macros do not return early, so the object is destroyed even after a failed check.
    Object::DestroyObject(object);
}

TEST(TypeTreeBuilderTests, DebugPropertiesSkipTheIndexOnlyWhenAsked)
{
    Debugged value;
    // Without the flag b and c get the indices 2 and 3. With it b gets -1 and c moves up to 2.
    for (uint32_t flags : { 0u, uint32_t(kIgnoreDebugPropertiesForIndex) })
    {
        const TypeTree tree = Build(value, flags);
        EXPECT_EQ(tree.Nodes()[2].m_Index, flags != 0 ? -1 : 2);
        EXPECT_EQ(tree.Nodes()[3].m_Index, flags != 0 ? 2 : 3) << "the next node takes the next free index";
        // The mask stays on the node in both runs; only the numbering depends on the flag.
        EXPECT_EQ(tree.Nodes()[2].m_MetaFlag, uint32_t(kDebugPropertyMask));
    }
}

TEST(TypeTreeBuilderTests, OffsetsInTheManagedInstanceCarryBit31)
{
    struct Native { int32_t a = 0; } native;
    struct Managed { int32_t x = 0, y = 0; };
    // The first byte past the managed block lies in this record, never in native (as a
    // pointer one past a lone local might, wherever the compiler put native).
    struct ManagedAndAfter { Managed managed; int32_t after = 0; } laidOut;
    // Rules out padding between the two members, so after begins exactly at the first byte past
    // managed.
    static_assert(offsetof(ManagedAndAfter, after) == sizeof(Managed));
    Managed& managed = laidOut.managed;
    int32_t elsewhere = 0;
    TypeTree tree;
    // Two memory ranges are given, the native object and the managed block, and each has offsets
    // counted from its own start.
    TypeTreeBuilder builder(0, tree, &native, sizeof(native), &managed, sizeof(managed));
    builder.OpenField("Base", "MonoBehaviour", &native, 0);
    builder.Transfer(native.a, "a");
    builder.Transfer(managed.y, "y");
    builder.Transfer(elsewhere, "elsewhere");
    builder.Transfer(laidOut.after, "pastTheEnd");
    builder.CloseField();
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 1).ByteOffset(), 0);
    // y lies 4 bytes into the managed block: 4 with bit 31 set is 0x80000004, where a plain 4
    // would mean a native offset.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 2).ByteOffset(), int32_t(0x80000004u));
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 3).ByteOffset(), -1);
    // This field starts at managed + 8, right where the 8-byte block ends, so the end of the range
    // must not count as inside.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), 4).ByteOffset(), -1);
    // Four fields of 4 bytes each make 16, wherever they live in memory; the native object alone
    // has only 4.
    EXPECT_EQ(tree.Nodes()[0].m_ByteSize, 16);
}

TEST(TypeTreeBuilderTests, TypelessDataIsAnAlignedByteArray)
{
    Blob value;
    // The array flag sits on m_Data itself, with size and data directly below it, whereas a vector
    // has an Array node in between.
    EXPECT_EQ(DescribeTypeTree(Build(value)),
              "Blob Base -1 #0 v1 meta=8000\n"
              "  TypelessData m_Data -1 #1 v1 array meta=4000\n"
              "    int size 4 #2 v1 meta=0\n"
              "    UInt8 data 1 #3 v1 meta=0\n");
}

// What a read bounds stored counts with: plain values their width, strings and arrays their
// count, references their file and path IDs, records their members' sum (padding not counted).
TEST(TypeTreeBuilderTests, LeastStoredSizesOfValuesAndRecords)
{
    EXPECT_EQ(8u, LeastStoredSizeOf<double>());
    EXPECT_EQ(4u, LeastStoredSizeOf<core::string>());
    // An empty array is possible, so the 16 bytes of a WideRecord do not enter: the count's 4
    // bytes are the minimum.
    EXPECT_EQ(4u, LeastStoredSizeOf<dynamic_array<WideRecord>>());
    // 4 bytes of m_FileID plus 8 of m_PathID.
    EXPECT_EQ(12u, LeastStoredSizeOf<PPtr<Object>>());
    EXPECT_EQ(5u, LeastStoredSizeOf<BoolAlignInt>()) << "8 stored, 3 of them padding";
    // m_Weight takes 4 bytes and m_Label at least its 4-byte count.
    EXPECT_EQ(8u, LeastStoredSizeOf<Element>());
    EXPECT_EQ(5u, LeastStoredSizeOf<StoredFlags>());
    EXPECT_EQ(16u, LeastStoredSizeOf<WideRecord>());
    EXPECT_EQ(4u, LeastStoredSizeOf<RecordArray<WideRecord>>());
}
