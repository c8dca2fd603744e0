/*
 * Exercises the asset catalog handler while it is mounted in the virtual file system, through
 * entries, accessors and path functions as well as direct calls. The fixture fills the catalog
 * with an 11-byte asset and an empty one and mounts its own handler around each test. The tests
 * cover which handler answers a path, reads and seeks at the asset's bounds, assets backed by
 * files in the scratch folder, and the refusal of writes and other unsupported operations.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include "Platform/Foundation/NSDataAsset.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <string>

class AssetCatalogFileSystemTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The base runs first, since the scratch folder used next belongs to it.
        FileSystemTest::SetUp();
        DataAssetCatalog::SetFolder(m_Scratch.Path().c_str());
        DataAssetCatalog::Add("greeting", "hello asset", 11);
        DataAssetCatalog::Add("empty", "", 0);
        // A failed mount stops here, and gtest then skips the test body.
        ASSERT_TRUE(GetFileSystem()->MountHandler(&m_Handler));
    }

    void TearDown() override
    {
        // The file system was given a pointer to this fixture's member, so it is unmounted before
        // the fixture goes away.
        GetFileSystem()->UnmountHandler(&m_Handler);
        DataAssetCatalog::Reset();
        FileSystemTest::TearDown();
    }

    AssetCatalogFileSystemHandler m_Handler{"res:"};
};

TEST_F(AssetCatalogFileSystemTests, ResPathsAreAnsweredByTheCatalogAndOthersByTheLocalFiles)
{
    EXPECT_STREQ(FileSystemEntry("res:greeting").Handler()->GetName(), "AssetCatalog");
    EXPECT_STREQ(FileSystemEntry("greeting").Handler()->GetName(), "Local");
    EXPECT_STREQ(FileSystemEntry("/res:greeting").Handler()->GetName(), "Local");
    EXPECT_EQ(PathToAbsolutePath("res:greeting"), core::string("res:greeting"));
    EXPECT_TRUE(IsAbsoluteFilePath("res:x"));
    EXPECT_EQ(m_Handler.ToAbsolutePath("name"), core::string("res:/name"));

    // A missing asset and an empty one both report size 0, so existence is checked separately.
    struct Case { const char* path; bool exists; uint64_t size; };
    const Case cases[] = {
        { "res:greeting", true, 11 },
        { "res://greeting", true, 11 },
        { "res:empty", true, 0 },
        { "res:missing", false, 0 },
        { "res:../secret", false, 0 },
        { "res:", false, 0 },
    };
    m_Scratch.Write("secret", "outside");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileSystemEntry entry(c.path);
        EXPECT_EQ(entry.Exists(), c.exists);
        EXPECT_EQ(entry.GetSize(), c.size);
        EXPECT_EQ(IsFileCreated(c.path), c.exists);
    }
}

TEST_F(AssetCatalogFileSystemTests, ReadsAndSeeksWithinTheAsset)
{
    FileAccessor asset;
    ASSERT_TRUE(asset.Open("res:greeting", kFileOpenRead));
    EXPECT_EQ(asset.GetSize(), 11u);

    char bytes[16] = {};
    uint64_t count = 0;
    ASSERT_TRUE(asset.Read(5, bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "hello");
    EXPECT_EQ(asset.GetPosition(), 5);

    // The rows run in order on one accessor, each from the position the last one left; the read
    // above left 5. So 6, then 6 + 2 = 8, then the end at 11, then 11 - 3 = 8, where every refused
    // seek must leave it.
    struct Case { int64_t offset; FileSeekOrigin origin; bool ok; int64_t position; };
    const Case seeks[] = {
        { 6, kFileSeekBegin, true, 6 },
        { 2, kFileSeekCurrent, true, 8 },
        { 0, kFileSeekEnd, true, 11 },
        { 3, kFileSeekEnd, true, 8 },            // from the end the offset counts backwards
        { 12, kFileSeekBegin, false, 8 },        // beyond the size: refused, position kept
        { -1, kFileSeekEnd, false, 8 },
        { 12, kFileSeekEnd, false, 8 },          // before the start
        { -9, kFileSeekCurrent, false, 8 },
        { 4, FileSeekOrigin(0), false, 8 },      // an unknown origin fails and keeps the position
        { 4, FileSeekOrigin(7), false, 8 },
        { INT64_MAX, kFileSeekCurrent, false, 8 },
    };
    for (const Case& c : seeks)
    {
        EXPECT_EQ(asset.Seek(c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(asset.GetPosition(), c.position) << c.offset << " from " << c.origin;
    }

    // Only 5 of the 16 bytes asked for remain after offset 6, and ReadAt moves the position as
    // well.
    ASSERT_TRUE(asset.ReadAt(6, 16, bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "asset");
    EXPECT_EQ(asset.GetPosition(), 11);
    // At or past the end: no bytes, still a success.
    EXPECT_TRUE(asset.Read(4, bytes, &count));
    // The count still held 5 from the ReadAt above, so this shows it is written even when nothing
    // is read.
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(asset.ReadAt(100, 4, bytes, &count));
    EXPECT_EQ(count, 0u);

    EXPECT_TRUE(asset.Close());
    // Once closed, the entry has no record to work on, so seeks and reads fail.
    EXPECT_FALSE(asset.Seek(0, kFileSeekBegin));
    EXPECT_FALSE(asset.Read(1, bytes, &count));
}

TEST_F(AssetCatalogFileSystemTests, FolderAssetsReadThroughTheFileFunctions)
{
    // The file's path below the catalog folder becomes the asset name, slash included.
    m_Scratch.MakeFolder("levels");
    m_Scratch.Write("levels/one", "first level");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(ReadFromFile("res:levels/one", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first level");

    File file;
    ASSERT_TRUE(file.Open("res:levels/one", kFileOpenRead, 0));
    // Exactly 5 bytes with no terminator, so the string below is built with its length. This
    // ReadAt takes the buffer before the size, unlike the accessor's.
    char part[5] = {};
    EXPECT_EQ(file.ReadAt(6, part, 5), 5u);
    EXPECT_EQ(std::string(part, 5), "level");
    // A folder is not an asset itself, only the files in it.
    EXPECT_FALSE(ReadFromFile("res:levels", bytes));
}

TEST_F(AssetCatalogFileSystemTests, TheCatalogIsReadOnly)
{
    // The mode is refused before the catalog is searched, so the error is not-supported even
    // though the asset exists.
    for (FileOpenMode mode : { kFileOpenWrite, kFileOpenReadWrite, kFileOpenAppend })
    {
        FileAccessor writer;
        EXPECT_FALSE(writer.Open("res:greeting", mode)) << mode;
        EXPECT_EQ(writer.Entry().Error(), kFileSystemErrorNotSupported);
        EXPECT_FALSE(writer.Write(1, "x", nullptr));
    }
    FileAccessor missing;
    EXPECT_FALSE(missing.Open("res:missing", kFileOpenRead));
    EXPECT_EQ(missing.Entry().Error(), kFileSystemErrorNotFound);

    FileSystemEntry entry("res:greeting");
    FileSystemEntry other("res:other");
    DirectoryListing listing;
    uint64_t total = 0;
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.MakeDirectory());
    EXPECT_FALSE(entry.MakeFile());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_TRUE(m_Handler.DeleteRecursive(entry));
    EXPECT_FALSE(entry.ChangeFileFlags(1, 1));
    // The handler's Lock accepts each request and does nothing.
    EXPECT_TRUE(entry.Lock(kFileLockExclusive, nullptr));
    EXPECT_FALSE(m_Handler.Enumerate(entry, listing, true, total, 0));
    EXPECT_FALSE(m_Handler.SetLength(entry, 0));
    EXPECT_STREQ(m_Handler.GetLastPathComponent("res:a/b"), nullptr);

    // Lambdas without captures convert to plain function pointers, so one table can hold calls
    // with different signatures. The handler does not override IsReadOnly, so that row tests the
    // inherited answer.
    struct Case { const char* name; bool (*operation)(AssetCatalogFileSystemHandler&, FileSystemEntry&, FileSystemEntry&); };
    const Case unsupported[] = {
        { "IsSymLink", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry&) { return h.IsSymLink(e); } },
        { "IsLocked", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry&) { return h.IsLocked(e); } },
        { "Copy", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry& o) { return h.Copy(e, o); } },
        { "Move", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry& o) { return h.Move(e, o); } },
        { "Touch", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry&) { return h.Touch(e); } },
        { "ResolveRealPath", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry& o) { return h.ResolveRealPath(e, o); } },
        { "GetLastModified", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry&) { return h.GetLastModified(e) != 0; } },
        { "IsReadOnly", [](AssetCatalogFileSystemHandler& h, FileSystemEntry& e, FileSystemEntry&) { return h.IsReadOnly(e); } },
    };
    for (const Case& c : unsupported)
    {
        // Cleared for each row; otherwise the error left by the row before would satisfy the
        // check.
        entry.SetError(kFileSystemErrorNone);
        EXPECT_FALSE(c.operation(m_Handler, entry, other)) << c.name;
        EXPECT_EQ(entry.Error(), kFileSystemErrorNotSupported) << c.name;
    }
}
