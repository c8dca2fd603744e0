/*
 * Fills a writer by hand, writes it into the bytes of a WrittenFile and opens those bytes again,
 * so the layout is judged by what reading it back gives. Types, scripts and externals are
 * registered first because objects and types refer to them by the positions returned. The bytes
 * must be written before Open, and the file's tables are looked at only after it succeeded. The
 * test of refused external paths writes nothing: it looks at the returned numbers and the log.
 */
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // "Base" with one int field.
    TypeTree MakeIntTree(const char* fieldName)
    {
        // Only the child's field name varies between calls, so two trees are equal exactly when
        // they were given the same name. Root and child are both 4 bytes, the root holding just
        // that one int.
        TypeTree tree;
        tree.SetTypeName(0, "GameObject");
        tree.SetFieldName(0, "Base");
        tree.Nodes()[0].m_ByteSize = 4;
        const size_t child = tree.AddChildNode(0);
        tree.SetTypeName(child, "int");
        tree.SetFieldName(child, fieldName);
        tree.Nodes()[child].m_ByteSize = 4;
        return tree;
    }

    uint32_t BigEndianAt(const dynamic_array<uint8_t>& bytes, size_t at)
    {
        // The bytes 0, 0, 0, 19 give 19. Widening to uint32_t before the shift keeps a top byte of
        // 128 or more out of an int's sign bit. The caller must keep at + 3 inside the array.
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
    }
}

TEST(SerializedFileWriterTests, WrittenFileOpensWithEverythingItHolds)
{
    SerializedFileWriter writer("/data/Data/");
    const uint32_t plain = writer.AddType(1, MakeIntTree("m_Value"));
    // A second, separately built tree gets the same position, so entries are matched by content
    // and not by the tree's address.
    EXPECT_EQ(plain, writer.AddType(1, MakeIntTree("m_Value")));
    const int16_t script = writer.AddScriptType(1, 11500);
    EXPECT_EQ(script, writer.AddScriptType(1, 11500));
    const uint32_t scripted = writer.AddType(114, MakeIntTree("m_Other"), script);
    EXPECT_NE(plain, scripted);

    // Three bytes leave the data area off a multiple of 4, so the second object starts aligned
    // only if the writer pads before it.
    const uint8_t odd[3] = { 7, 8, 9 };
    const uint8_t word[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(1, writer.AddObject(plain, odd, sizeof(odd)));
    EXPECT_EQ(2, writer.AddObject(scripted, word, sizeof(word)));
    // An object without bytes still takes an identifier and a table entry.
    EXPECT_EQ(3, writer.AddObject(plain, nullptr, 0));
    EXPECT_EQ(1, writer.AddExternalReference("/data/Data/sharedassets0.assets"));
    // The absolute path above is stored as this relative one, so both must give reference 1.
    EXPECT_EQ(1, writer.AddExternalReference("sharedassets0.assets"));
    EXPECT_EQ(2, writer.AddExternalReference("library/trelm default resources"));

    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // The header's version and file size are read big-endian, although byte 16 is 0 and the opened
    // file reports no swapping for the rest.
    EXPECT_EQ(19u, BigEndianAt(file.bytes, 8));
    EXPECT_EQ(file.bytes.size(), BigEndianAt(file.bytes, 4));
    EXPECT_EQ(0, file.bytes[16]);

    TestLogCapture log;
    ASSERT_TRUE(file.Open()) << (log.Count() != 0 ? log.Messages()[0] : "");
    EXPECT_EQ(0u, log.Count());
    EXPECT_FALSE(file->IsSwapped());
    EXPECT_TRUE(file->HasTypeTrees());
    EXPECT_EQ(9, file->GetTargetPlatform());
    ASSERT_EQ(2u, file->GetTypes().size());
    EXPECT_TRUE(TypeTreeEqual(file->GetTypes()[0].m_TypeTree->Root(), MakeIntTree("m_Value").Root()));
    // The script entry was the first added, so the second type refers to it by position 0.
    EXPECT_EQ(0, file->GetTypes()[1].m_ScriptTypeIndex);

    ASSERT_EQ(3u, file->GetObjects().size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(int64_t(i + 1), file->GetObjects()[i].localIdentifier);
        EXPECT_EQ(0u, file->GetObjects()[i].byteStart % 4) << "object " << i + 1;
    }
    const SerializedObjectEntry& second = file->GetObjects()[1];
    EXPECT_EQ(4u, second.byteSize);
    // byteStart counts from the start of the whole file, not of the data area, so it can be added
    // to the file's bytes directly.
    EXPECT_EQ(0, memcmp(file.bytes.data() + second.byteStart, word, 4));
    EXPECT_EQ(0, memcmp(file.bytes.data() + file->GetObjects()[0].byteStart, odd, 3));

    ASSERT_EQ(1u, file->GetScriptTypes().size());
    EXPECT_EQ(11500, file->GetScriptTypes()[0].localIdentifier);
    ASSERT_EQ(2u, file->GetExternalCount());
    EXPECT_STREQ("sharedassets0.assets", file->GetExternal(0).pathName.c_str());
    EXPECT_STREQ("library/trelm default resources", file->GetExternal(1).pathName.c_str());
}

TEST(SerializedFileWriterTests, EmptyFileOpens)
{
    SerializedFileWriter writer("/data");
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(0u, file->GetObjects().size());
}

TEST(SerializedFileWriterTests, ExternalOutsideTheDataFolderIsRefused)
{
    SerializedFileWriter writer("/data/Data");
    TestLogCapture log;
    // This path begins with the same characters as the folder but lies in a sibling, so comparing
    // prefixes without a separator would wrongly accept it.
    EXPECT_EQ(0, writer.AddExternalReference("/data/Database/level0"));
    EXPECT_EQ(0, writer.AddExternalReference("/etc/passwd"));
    EXPECT_EQ(0u, writer.GetExternalCount());
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("External reference '/data/Database/level0' lies outside the data folder '/data/Data'.", log.Messages()[0]);
}

TEST(SerializedFileWriterTests, LocalIdentifiersMaySkipAheadButNeverBack)
{
    SerializedFileWriter writer("/data/Data");
    const uint32_t type = writer.AddType(1, MakeIntTree("m_Value"));
    const uint8_t word[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(1, writer.AddObject(type, word, sizeof(word)));
    EXPECT_TRUE(writer.SetNextLocalIdentifier(11));
    EXPECT_EQ(11, writer.AddObject(type, word, sizeof(word)));
    // 11 has just been given out and 5 lies below it, though unused; both are refused, and the
    // next object still gets 12.
    EXPECT_FALSE(writer.SetNextLocalIdentifier(11));
    EXPECT_FALSE(writer.SetNextLocalIdentifier(5));
    EXPECT_EQ(12, writer.AddObject(type, word, sizeof(word)));

    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(3u, file->GetObjects().size());
    EXPECT_EQ(1, file->GetObjects()[0].localIdentifier);
    EXPECT_EQ(11, file->GetObjects()[1].localIdentifier);
    EXPECT_EQ(12, file->GetObjects()[2].localIdentifier);
    EXPECT_TRUE(file->IsAvailable(11));
    // The skipped identifiers 2 to 10 have no table entries.
    EXPECT_FALSE(file->IsAvailable(2));
}
