/*
 * Tests the type tree by itself and through its two stored forms. The first half builds trees by
 * hand and checks name interning, iteration, equality and the sharing of node data between
 * handles. The second half writes stored bytes with the Bytes helper, in host or swapped order,
 * and passes them through Read to TypeTree::ReadTypeTree. Good input must give the expected nodes
 * and consume exactly its own bytes. Damaged input must fail, and the blob cases also check that
 * the read position stays put and whether a message is logged.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Containers/CommonStringTable.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Stored bytes of a tree, in the host order or swapped.
    struct Bytes
    {
        std::vector<uint8_t> data;
        // Set it before the first write: it affects only the numbers written afterwards.
        bool swap = false;

        void U8(uint8_t v) { data.push_back(v); }
        void U16(uint16_t v)
        {
            // Exchanges the two bytes: 0x0001 is written as 0x0100.
            if (swap)
                v = uint16_t((v >> 8) | (v << 8));
            Raw(&v, 2);
        }
        void U32(uint32_t v)
        {
            if (swap)
                v = __builtin_bswap32(v);
            Raw(&v, 4);
        }
        // Writes in host order whatever swap says. The reader takes m_Extra over without swapping
        // it, so the expected value is the same in both orders.
        void U64(uint64_t v) { Raw(&v, 8); }
        // The terminating zero is written too, as ReadName looks for it.
        void Text(const char* text) { Raw(text, strlen(text) + 1); }
        void Raw(const void* p, size_t n)
        {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            data.insert(data.end(), b, b + n);
        }
    };

    // The fields of a blob node in stored order. WriteBlob writes them one by one, so the layout
    // of this struct in memory doesn't matter.
    struct StoredNode
    {
        uint16_t version;
        uint8_t level;
        uint8_t typeFlags;
        uint32_t type;
        uint32_t name;
        int32_t byteSize;
        int32_t index;
        uint32_t meta;
        uint64_t extra;
    };

    // Writes both counts, then the node table, then the strings. No zero is added after the
    // strings, which lets a test leave the last name unterminated.
    void WriteBlob(Bytes& out, int formatVersion, const std::vector<StoredNode>& nodes, const std::string& strings)
    {
        out.U32(uint32_t(nodes.size()));
        out.U32(uint32_t(strings.size()));
        for (const StoredNode& n : nodes)
        {
            out.U16(n.version);
            out.U8(n.level);
            out.U8(n.typeFlags);
            out.U32(n.type);
            out.U32(n.name);
            out.U32(uint32_t(n.byteSize));
            out.U32(uint32_t(n.index));
            out.U32(n.meta);
            // Leaving out extra gives the 24-byte node of the formats before 18.
            if (formatVersion >= 18)
                out.U64(n.extra);
        }
        out.Raw(strings.data(), strings.size());
    }

    // The top bit marks an offset into the common block instead of the tree's own buffer.
    const uint32_t kInt = 0x80000000u | 222;     // "int"

    // Root "Base" of type "MyType" (buffer) with one "int" child "m_Value" (buffer).
    std::vector<StoredNode> TwoNodes()
    {
        // In the buffer "MyType" starts at 0, "Base" at 7 and "m_Value" at 12. The second number
        // of each row is the level, which alone makes the second node a child.
        return {
            { 1, 0, 0, 0, 7, -1, 0, 0x8000, 0x1122334455667788ull },
            { 2, 1, 0, kInt, 12, 4, 1, 0x4000, 0 },
        };
    }
    // The length has to be given, as a string made from the bare literal would end at the first
    // zero. It is 7 + 5 + 8 = 20, with the zero of the last name included.
    const std::string kTwoNodeStrings("MyType\0Base\0m_Value\0", 20);

    // consumed tells how far the reader moved the position, which is 0 after a failed read.
    bool Read(TypeTree& tree, const Bytes& bytes, int formatVersion, size_t* consumed = nullptr)
    {
        const uint8_t* position = bytes.data.data();
        const bool ok = TypeTree::ReadTypeTree(tree, position, bytes.data.data() + bytes.data.size(), formatVersion, bytes.swap);
        if (consumed != nullptr)
            *consumed = size_t(position - bytes.data.data());
        return ok;
    }
}

TEST(TypeTreeTests, NewTreeHasOnlyItsRoot)
{
    TypeTree tree;
    ASSERT_EQ(tree.Nodes().size(), 1u);
    const TypeTreeNode& root = tree.Nodes()[0];
    EXPECT_EQ(root.m_Version, 1);
    EXPECT_EQ(root.m_Level, 0);
    EXPECT_EQ(root.m_ByteSize, -1);
    EXPECT_EQ(root.m_Index, -1);
    EXPECT_TRUE(tree.Root().Children().IsNull());
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    // A node that was never given a byte offset answers -1.
    EXPECT_EQ(tree.Root().ByteOffset(), -1);
}

// Stored blobs hold these offsets, so the order and length of the common names are part of the
// file format. A name put in anywhere but at the end would shift the ones behind it and make
// existing files read wrong names.
TEST(TypeTreeTests, CommonStringOffsetsAreTheBlockPositions)
{
    EXPECT_EQ(sizeof(gCommonStringBlock), 1153u);
    struct Row { const char* text; uint32_t offset; };
    const Row rows[] = {
        { "AABB", 0 }, { "AnimationClip", 5 }, { "int", 222 }, { "m_Script", 490 },
        { "unsigned int", 934 }, { "m_PrefabAsset", 1138 },
    };
    for (const Row& row : rows)
    {
        TypeTree tree;
        EXPECT_EQ(tree.InternString(row.text), 0x80000000u | row.offset) << row.text;
        // A common name is answered by its offset alone and takes no room in the tree's own
        // buffer.
        EXPECT_TRUE(tree.StringBuffer().empty()) << row.text;
    }
    TypeTree tree;
    tree.SetFieldName(0, "m_Script");
    // 0x1EA is 490, the place of "m_Script" in the table above, with the common bit set.
    EXPECT_EQ(tree.Nodes()[0].m_NameStrOffset, 0x800001EAu);
    EXPECT_STREQ(tree.Root().Name(), "m_Script");
}

TEST(TypeTreeTests, OwnNamesAreStoredOnce)
{
    TypeTree tree;
    EXPECT_EQ(tree.InternString("m_Speed"), 0u);
    // "m_Speed" takes 7 letters and a zero, so the next name starts at 8. After "m_Other" the
    // empty name gets offset 16 and one byte, which makes 17 in all.
    EXPECT_EQ(tree.InternString("m_Other"), 8u);
    EXPECT_EQ(tree.InternString("m_Speed"), 0u);
    EXPECT_EQ(tree.InternString(""), 16u) << "the empty text is no common name";
    EXPECT_EQ(tree.InternString(""), 16u);
    EXPECT_EQ(tree.StringBuffer().size(), 17u);
    EXPECT_STREQ(tree.GetString(8), "m_Other");
    // 17 is the buffer's size and 1153 that of the common block. Both are the first offset
    // outside, and both answer null instead of a pointer.
    EXPECT_EQ(tree.GetString(17), nullptr);
    EXPECT_EQ(tree.GetString(0x80000000u | 1153), nullptr);
}

// Interning through an index answers what the walk of the buffer answers, and leaves the same
// buffer: over repeats, common names, the empty name, names that end another (a suffix is no
// stored name), names that begin another, names interned without the index in between, a buffer cleared and refilled,
// and enough names to grow the index several times.
TEST(TypeTreeTests, IndexedInterningMatchesTheBufferWalk)
{
    std::vector<std::string> names = { "m_Speed", "int", "Speed", "m_Speed", "", "m_Script", "peed", "", "m_Spe", "m_Other", "Speed" };
    // 211 is prime, so the first 211 steps give 211 different names and the other 89 repeat
    // earlier ones. That covers both growth and lookup of names already stored.
    for (int i = 0; i < 300; ++i)
        names.push_back("m_Field" + std::to_string(i * 37 % 211));
    // The plain walk serves as the reference: the indexed tree must give the same offset after
    // every single name.
    TypeTree walked;
    TypeTree indexed;
    TypeTreeStringIndex index;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const char* text = names[i].c_str();
        const uint32_t expected = walked.InternString(text);
        // Every seventh name goes in without the index, which takes it in on its next use.
        const uint32_t got = i % 7 == 3 ? indexed.InternString(text) : indexed.InternString(text, &index);
        ASSERT_EQ(expected, got) << "name " << i << " '" << text << "'";
    }
    EXPECT_EQ(std::string(walked.StringBuffer().begin(), walked.StringBuffer().end()),
              std::string(indexed.StringBuffer().begin(), indexed.StringBuffer().end()));

    // The index still knows offsets of the old buffer at this point. It has to notice the reset,
    // or "m_Other" would get its former offset instead of 0.
    indexed.GetData()->ResetToRoot();
    TypeTree fresh;
    for (const char* text : { "m_Other", "m_Field5", "m_Other", "b" })
        EXPECT_EQ(fresh.InternString(text), indexed.InternString(text, &index)) << "after the clear: " << text;
    EXPECT_EQ(fresh.StringBuffer().size(), indexed.StringBuffer().size());
}

TEST(TypeTreeTests, IteratorWalksSiblingsChildrenAndParents)
{
    // root { a { a1, a2 }, b }
    TypeTree tree;
    // Children are added depth first, so the nodes lie in the order root, a, a1, a2, b. The
    // iterator finds its way through that order by the levels.
    const size_t a = tree.AddChildNode(0);
    const size_t a1 = tree.AddChildNode(a);
    const size_t a2 = tree.AddChildNode(a);
    const size_t b = tree.AddChildNode(0);
    tree.SetFieldName(a, "a");
    tree.SetFieldName(a2, "a2");
    tree.SetFieldName(b, "b");

    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator first = root.Children();
    EXPECT_EQ(first.GetNodeIndex(), a);
    // The next sibling of a is not the next node: a1 and a2 are deeper and have to be passed over.
    EXPECT_EQ(first.Next().GetNodeIndex(), b);
    EXPECT_TRUE(first.Next().Next().IsNull());
    EXPECT_EQ(first.Children().GetNodeIndex(), a1);
    EXPECT_EQ(first.Children().Next().GetNodeIndex(), a2);
    EXPECT_TRUE(first.Children().Next().Next().IsNull()) << "b is shallower than a2: no sibling";
    EXPECT_EQ(first.Children().Last().GetNodeIndex(), a2);
    // The parent is the nearest earlier node with a smaller level. For b that is the root,
    // although a, a1 and a2 lie in between.
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), a2).Parent().GetNodeIndex(), a);
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), b).Parent().GetNodeIndex(), 0u);
    EXPECT_EQ(tree.Nodes()[a2].m_Level, 2);

    // Only a2 is given an offset. Its neighbours on both sides, a1 and b, must go on answering -1.
    tree.SetByteOffset(a2, 12);
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), a2).ByteOffset(), 12);
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), a1).ByteOffset(), -1);
    EXPECT_EQ(TypeTreeIterator(tree.GetData(), b).ByteOffset(), -1);
}

TEST(TypeTreeTests, EqualityComparesAlignmentButNotItsMarker)
{
    auto make = [](uint32_t childMeta, const char* childName) {
        TypeTree tree;
        tree.SetTypeName(0, "MyType");
        const size_t child = tree.AddChildNode(0);
        tree.SetTypeName(child, "int");
        tree.SetFieldName(child, childName);
        tree.Nodes()[child].m_ByteSize = 4;
        tree.Nodes()[child].m_MetaFlag = childMeta;
        return tree;
    };
    const TypeTree plain = make(0, "m_A");
    // Meta flag 0x8000 makes no difference to equality, while 0x4000 in the next check does. The
    // tree made here lives until the comparison is done, so its iterator stays valid.
    EXPECT_TRUE(TypeTreeEqual(plain.Root(), make(0x8000, "m_A").Root()));
    EXPECT_FALSE(TypeTreeEqual(plain.Root(), make(0x4000, "m_A").Root()));
    EXPECT_FALSE(TypeTreeEqual(plain.Root(), make(0, "m_B").Root()));

    TypeTree longer = make(0, "m_A");
    longer.AddChildNode(0);
    // Compared both ways round, since the extra node must be noticed whichever side runs out of
    // nodes first.
    EXPECT_FALSE(TypeTreeEqual(plain.Root(), longer.Root()));
    EXPECT_FALSE(TypeTreeEqual(longer.Root(), plain.Root()));
}

TEST(TypeTreeTests, HandlesCopyPrivateDataAndShareSharedData)
{
    TypeTree owned;
    owned.SetTypeName(0, "MyType");
    TypeTree copy;
    // Private data is copied, so each handle has nodes of its own and a change to one doesn't show
    // in the other.
    copy = owned;
    EXPECT_TRUE(copy.IsDataPrivate());
    EXPECT_NE(copy.GetData(), owned.GetData());
    EXPECT_STREQ(copy.Root().Type(), "MyType");

    // The second argument makes the data shared: handles copied from this one point to the same
    // nodes and count references.
    TypeTree shared(kMemTypeTree, true);
    shared.SetTypeName(0, "Shared");
    {
        TypeTree second(shared);
        EXPECT_EQ(second.GetData(), shared.GetData());
        EXPECT_EQ(shared.GetData()->m_RefCount.load(), 2);
        // Assigning shared data drops the private data copy had and adds a reference: shared,
        // second and copy make 3.
        copy = second;
        EXPECT_EQ(shared.GetData()->m_RefCount.load(), 3);
    }
    // second is gone with its scope, which leaves shared and copy.
    EXPECT_EQ(shared.GetData()->m_RefCount.load(), 2);
    // Going back to private data must release the shared reference, or the count would stay at 2.
    copy = owned;
    EXPECT_EQ(shared.GetData()->m_RefCount.load(), 1);
    EXPECT_TRUE(copy.IsDataPrivate());
    EXPECT_STREQ(copy.Root().Type(), "MyType");
}

// --- Stored forms ------------------------------------------------------------------------------

TEST(TypeTreeTests, BlobReadsBothNodeSizesInBothByteOrders)
{
    // 10 and 17 use the 24-byte node, 18 and 19 the 32-byte one, so both sides of the change at 18
    // are covered.
    for (int formatVersion : { 10, 17, 18, 19 })
    {
        for (bool swap : { false, true })
        {
            Bytes bytes;
            bytes.swap = swap;
            WriteBlob(bytes, formatVersion, TwoNodes(), kTwoNodeStrings);
            bytes.U8(0xAB); // the next metadata byte stays unread
            TypeTree tree;
            size_t consumed = 0;
            ASSERT_TRUE(Read(tree, bytes, formatVersion, &consumed)) << formatVersion << " " << swap;
            // The position must stop right behind the string buffer, where the rest of the
            // metadata goes on. Only the extra byte is left.
            EXPECT_EQ(consumed, bytes.data.size() - 1);
            ASSERT_EQ(tree.Nodes().size(), 2u);
            const TypeTreeIterator root = tree.Root();
            EXPECT_STREQ(root.Type(), "MyType");
            EXPECT_STREQ(root.Name(), "Base");
            EXPECT_EQ(root.GetNode().m_MetaFlag, 0x8000u);
            // The old node has no such field, so the reader must set it to zero.
            EXPECT_EQ(root.GetNode().m_Extra, formatVersion >= 18 ? 0x1122334455667788ull : 0u);
            const TypeTreeIterator child = root.Children();
            EXPECT_STREQ(child.Type(), "int");
            EXPECT_STREQ(child.Name(), "m_Value");
            EXPECT_EQ(child.GetNode().m_Version, 2);
            EXPECT_EQ(child.GetNode().m_ByteSize, 4);
            EXPECT_EQ(child.GetNode().m_Index, 1);
            EXPECT_EQ(child.GetNode().m_MetaFlag, 0x4000u);
        }
    }
}

// Names from the common block only: the stored string buffer is empty.
TEST(TypeTreeTests, BlobOfCommonNamesOnlyReads)
{
    // Offset 0 with the common bit set is valid here, while a plain 0 would point into an empty
    // buffer and be refused.
    const uint32_t kAabb = 0x80000000u | 0; // "AABB"
    for (int formatVersion : { 17, 19 })
    {
        Bytes bytes;
        WriteBlob(bytes, formatVersion, { { 1, 0, 0, kAabb, kInt, 4, 0, 0, 0 } }, "");
        TypeTree tree;
        ASSERT_TRUE(Read(tree, bytes, formatVersion)) << formatVersion;
        EXPECT_STREQ(tree.Root().Type(), "AABB");
        EXPECT_STREQ(tree.Root().Name(), "int");
        EXPECT_TRUE(tree.StringBuffer().empty());
    }
}

TEST(TypeTreeTests, BlobTypeFlagsAreNormalisedOnlyBeforeVersion18)
{
    for (int formatVersion : { 17, 18 })
    {
        std::vector<StoredNode> nodes = TwoNodes();
        // Any nonzero value other than 1 shows the difference: 17 turns it into 1, 18 keeps the 2.
        nodes[1].typeFlags = 2;
        Bytes bytes;
        WriteBlob(bytes, formatVersion, nodes, kTwoNodeStrings);
        TypeTree tree;
        ASSERT_TRUE(Read(tree, bytes, formatVersion));
        EXPECT_EQ(tree.Nodes()[1].m_TypeFlags, formatVersion == 17 ? 1 : 2);
    }
}

TEST(TypeTreeTests, DamagedBlobsFail)
{
    struct Case
    {
        const char* what;
        std::vector<StoredNode> nodes;
        std::string strings;
        size_t cut;          // bytes removed from the end
        // Input that is too short fails silently. Input of sufficient length with bad contents
        // logs one message.
        bool logs;
    };
    std::vector<StoredNode> outside = TwoNodes();
    outside[1].name = 20;                        // the buffer's size
    std::vector<StoredNode> outsideCommon = TwoNodes();
    outsideCommon[1].type = 0x80000000u | 1153;  // one past the common block
    // In the first case the nodes and strings need 64 + 20 = 84 bytes and only 83 follow the
    // counts. The case with counts only passes that check and is refused for having no nodes.
    // Without any zero in the buffer even offset 0 is refused.
    const Case cases[] = {
        { "node table runs past the end", TwoNodes(), kTwoNodeStrings, 1, false },
        { "counts only", {}, "", 0, true },
        { "name offset outside the buffer", outside, kTwoNodeStrings, 0, true },
        { "common offset outside the block", outsideCommon, kTwoNodeStrings, 0, true },
        { "last name not terminated", TwoNodes(), std::string("MyType\0Base\0m_Value", 19), 0, true },
        { "no zero at all", TwoNodes(), std::string("MyTypeBasem_ValueXYZ", 20), 0, true },
    };
    for (const Case& c : cases)
    {
        Bytes bytes;
        WriteBlob(bytes, 19, c.nodes, c.strings);
        bytes.data.resize(bytes.data.size() - c.cut);
        TestLogCapture log;
        TypeTree tree;
        // A start value no case expects, so the 0 below must come from Read.
        size_t consumed = 99;
        EXPECT_FALSE(Read(tree, bytes, 19, &consumed)) << c.what;
        EXPECT_EQ(consumed, 0u) << c.what;
        EXPECT_EQ(log.Count(), c.logs ? 1u : 0u) << c.what;
        if (c.logs && log.Count() == 1)
        {
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix.
            EXPECT_EQ(log.Messages()[0].rfind("Invalid type tree", 0), 0u) << log.Messages()[0];
        }
    }

    // Counts whose product overflows 32 bits are refused, not wrapped.
    Bytes huge;
    // At 32 bytes each these nodes need 0x100000000 bytes, one more than 32 bits can count.
    huge.U32(0x08000000u);
    huge.U32(0xFFFFFFF0u);
    TypeTree tree;
    EXPECT_FALSE(Read(tree, huge, 19));
    Bytes short4;
    // The node count can be read, but the string size is missing.
    short4.U32(1);
    EXPECT_FALSE(Read(tree, short4, 19));
}

namespace
{
    // One recursive-form node; children are written by the caller right after.
    void WriteRecursiveNode(Bytes& out, int formatVersion, const char* type, const char* name, int32_t byteSize,
                            int32_t index, int32_t isArray, int32_t version, uint32_t meta, int32_t childCount)
    {
        // The order of the writes mirrors ReadNode, so a change to one needs the same change in
        // the other.
        out.Text(type);
        out.Text(name);
        out.U32(uint32_t(byteSize));
        // A value the reader must skip. If it were taken for the index, the fields behind it would
        // be off by four bytes.
        if (formatVersion == 2)
            out.U32(0xDEAD);
        if (formatVersion != 3)
            out.U32(uint32_t(index));
        out.U32(uint32_t(isArray));
        out.U32(uint32_t(version));
        if (formatVersion != 3)
            out.U32(meta);
        out.U32(uint32_t(childCount));
    }
}

TEST(TypeTreeTests, RecursiveFormReadsEveryVersionLayout)
{
    // Version 2 has the extra integer, 3 lacks index and meta flag, and 9 and 11 share the full
    // layout. 11 also shows that the recursive form comes back after the blob of version 10.
    for (int formatVersion : { 2, 3, 9, 11 })
    {
        for (bool swap : { false, true })
        {
            Bytes bytes;
            bytes.swap = swap;
            // The nodes follow depth first: the root announces two children, m_A has none, and
            // m_List is followed by its own child m_Deep.
            WriteRecursiveNode(bytes, formatVersion, "MyType", "Base", -1, 0, 0, 3, 0x8000, 2);
            WriteRecursiveNode(bytes, formatVersion, "SInt32", "m_A", 4, 1, 0, 1, 0x4000, 0);
            WriteRecursiveNode(bytes, formatVersion, "vector", "m_List", -1, 2, 5, 1, 0, 1);
            WriteRecursiveNode(bytes, formatVersion, "UInt32", "m_Deep", 4, 3, 0, 1, 0, 0);
            TypeTree tree;
            size_t consumed = 0;
            ASSERT_TRUE(Read(tree, bytes, formatVersion, &consumed)) << formatVersion;
            EXPECT_EQ(consumed, bytes.data.size());
            ASSERT_EQ(tree.Nodes().size(), 4u);
            const TypeTreeIterator root = tree.Root();
            EXPECT_STREQ(root.Type(), "MyType");
            EXPECT_EQ(root.GetNode().m_Version, 3);
            const TypeTreeIterator a = root.Children();
            EXPECT_EQ(a.GetNode().m_TypeStrOffset, 0x80000000u | 222) << "SInt32 becomes the common int";
            // For version 3 neither value was written, so the node shows the defaults 0 and -1.
            EXPECT_EQ(a.GetNode().m_MetaFlag, formatVersion == 3 ? 0u : 0x4000u);
            EXPECT_EQ(a.GetNode().m_Index, formatVersion == 3 ? -1 : 1);
            const TypeTreeIterator list = a.Next();
            EXPECT_TRUE(list.GetNode().IsArray());
            // The array mark was stored as 5 and must come out as 1.
            EXPECT_EQ(list.GetNode().m_TypeFlags, 1);
            EXPECT_EQ(list.Children().GetNode().m_TypeStrOffset, 0x80000000u | 934);
            // This form stores no levels. They come from the nesting: root 0, m_List 1, m_Deep 2.
            EXPECT_EQ(list.Children().GetNode().m_Level, 2);
        }
    }
}

TEST(TypeTreeTests, RecursiveFormRefusesTooManyChildrenAndTooDeepNesting)
{
    {
        Bytes bytes;
        // One more than the 5000 allowed. The count is checked before any child is read, so no
        // child bytes are needed to get the message.
        WriteRecursiveNode(bytes, 9, "MyType", "Base", -1, 0, 0, 1, 0, 5001);
        TestLogCapture log;
        TypeTree tree;
        EXPECT_FALSE(Read(tree, bytes, 9));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Fatal error while reading file. Header is invalid!");
    }
    {
        Bytes bytes;
        WriteRecursiveNode(bytes, 9, "MyType", "Base", -1, 0, 0, 1, 0, -1);
        TestLogCapture log;
        TypeTree tree;
        EXPECT_FALSE(Read(tree, bytes, 9)) << "a negative count is a huge unsigned one";
        EXPECT_EQ(log.Count(), 1u);
    }
    // 49 makes a chain of 50 nodes, the longest that reads. 50 adds a node at depth 50, which is
    // refused.
    for (int depth : { 49, 50 })
    {
        Bytes bytes;
        // Each node but the last announces one child, which nests them all in a single line.
        for (int level = 0; level <= depth; ++level)
            WriteRecursiveNode(bytes, 9, "T", "f", -1, level, 0, 1, 0, level < depth ? 1 : 0);
        TestLogCapture log;
        TypeTree tree;
        EXPECT_EQ(Read(tree, bytes, 9), depth == 49) << depth;
        // The failure passes up through all the levels above but is logged only where it was
        // found.
        EXPECT_EQ(log.Count(), depth == 49 ? 0u : 1u);
    }
    {
        Bytes bytes;
        WriteRecursiveNode(bytes, 9, "MyType", "Base", -1, 0, 0, 1, 0, 1);
        // The 12 letters are written without a zero, so the search for the end of the child's type
        // name finds none in the block.
        bytes.Raw("Unterminated", 12);
        TypeTree tree;
        EXPECT_FALSE(Read(tree, bytes, 9)) << "a name running past the block";
        Bytes truncated;
        WriteRecursiveNode(truncated, 9, "MyType", "Base", -1, 0, 0, 1, 0, 0);
        // Takes the last byte of the child count, the final field, so only three of its four bytes
        // remain.
        truncated.data.pop_back();
        EXPECT_FALSE(Read(tree, truncated, 9)) << "an integer ending past the block";
    }
}
