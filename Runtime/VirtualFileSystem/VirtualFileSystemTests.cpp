/*
 * Checks the file system from path lookup down to open files and locks, mostly on real files in
 * the fixture's scratch folder. Scripted handlers that claim the "res:" prefix stand beside the
 * local file system to show which one answers a path. The tests work on the global instance, so a
 * handler mounted by a test is unmounted before it goes out of scope, because the mounted list
 * holds plain pointers. The last test changes that list while other threads read it.
 */
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/Core/Containers/String.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    // Asks the system directly, so the answer does not depend on the code under test. With lstat a
    // symbolic link counts as existing even if its target is gone.
    bool PathExists(const std::string& path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0;
    }
}

class VirtualFileSystemTests : public FileSystemTest {};

TEST_F(VirtualFileSystemTests, EntryPathsConvertBackslashesAndBindToTheLocalFileSystem)
{
    FileSystemEntry slashes("/a/b/c");
    // Mixes both separators on purpose: it must come out as "/a/b/c", like the entry above.
    FileSystemEntry backslashes("\\a\\b/c");
    EXPECT_STREQ(backslashes.Path(), slashes.Path());
    ASSERT_NE(backslashes.Handler(), nullptr);
    EXPECT_STREQ(backslashes.Handler()->GetName(), "Local");
    // The two accessors must give one and the same handler, seen through different types.
    EXPECT_EQ(static_cast<FileAccessorHandler*>(backslashes.Handler()), backslashes.FileHandler());

    // A copy is bound the same way but never shares the open handle or the error.
    backslashes.SetHandle(&slashes);
    backslashes.SetError(kFileSystemErrorNotFound);
    FileSystemEntry copy(backslashes);
    EXPECT_STREQ(copy.Path(), "/a/b/c");
    EXPECT_EQ(copy.Handler(), backslashes.Handler());
    EXPECT_EQ(copy.Handle(), nullptr);
    EXPECT_EQ(copy.Error(), kFileSystemErrorNone);
    // The handle set above is just the address of another entry, not an open file, so it is taken
    // out before the entry is destroyed.
    backslashes.SetHandle(nullptr);
}

// A path past 1,039 characters used to be cut, so Delete, Open and Move acted on the file that
// the first 1,039 characters name. Such a path is refused instead and nothing is touched.
TEST_F(VirtualFileSystemTests, OverLongPathsAreRefusedInsteadOfCut)
{
    // Exactly at the limit, so this path must still work, while one more character must not.
    const std::string longest = MakeDeepPath(m_Scratch, kFileSystemMaxPathLength);
    ASSERT_EQ(longest.size(), 1039u);
    {
        // The block destroys the writer, which closes the file before the checks below use it.
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(longest.c_str(), kFileOpenWrite));
        ASSERT_TRUE(writer.Write(4, "keep", nullptr));
    }
    // Cut back to 1,039 characters this would name the file just written, so any cutting would
    // show up as damage to a real file.
    const std::string tooLong = longest + "x";

    TestLogCapture log;
    FileSystemEntry entry(tooLong.c_str());
    // A refused entry has no path and no handler, so the calls below have nothing to act on.
    EXPECT_STREQ(entry.Path(), "");
    EXPECT_EQ(entry.Handler(), nullptr);
    EXPECT_EQ(entry.Error(), kFileSystemErrorFailure);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.Delete(true));

    FileAccessor truncating;
    // Had the path been cut, this open and the write after it would change the "keep" stored
    // above.
    EXPECT_FALSE(truncating.Open(tooLong.c_str(), kFileOpenWrite));
    EXPECT_EQ(truncating.Entry().Error(), kFileSystemErrorFailure);
    EXPECT_FALSE(truncating.Write(1, "!", nullptr));

    FileSystemEntry source(longest.c_str());
    FileSystemEntry moved(tooLong.c_str());
    ASSERT_NE(source.Handler(), nullptr);
    // The destination comes first and the source second. Only the destination is too long here.
    EXPECT_FALSE(source.Handler()->Move(moved, source));

    EXPECT_TRUE(PathExists(longest));
    EXPECT_FALSE(PathExists(tooLong));
    FileAccessor reader;
    char bytes[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(reader.Open(longest.c_str(), kFileOpenRead));
    // Asking for 8 bytes of a 4-byte file succeeds, and count reports the 4 that were there.
    EXPECT_TRUE(reader.Read(sizeof(bytes), bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "keep");

    // The long path was bound three times above: by the entry, by the accessor's Open and by the
    // move's destination.
    ASSERT_GE(log.Count(), 3u);
    EXPECT_NE(log.Messages()[0].find("longer than 1039 characters"), std::string::npos);
    EXPECT_EQ(log.Modes()[0], LogMode::kError);
}

TEST_F(VirtualFileSystemTests, MountedHandlersClaimTheirPathsLastMountedFirst)
{
    VirtualFileSystem& fileSystem = *GetFileSystem();
    // Both handlers claim the same prefix, so only the mount order can decide between them.
    ScriptedHandler first("First", "res:");
    ScriptedHandler second("Second", "res:");

    EXPECT_FALSE(fileSystem.MountHandler(nullptr));
    EXPECT_FALSE(fileSystem.UnmountHandler(&first));
    EXPECT_TRUE(fileSystem.MountHandler(&first));
    // Mounting the same handler again is refused, which is why one unmount below is enough to
    // remove it.
    EXPECT_FALSE(fileSystem.MountHandler(&first));
    EXPECT_STREQ(fileSystem.FindHandler("res:icon")->GetName(), "First");
    // Without the prefix no mounted handler claims the path, and the default handler answers.
    EXPECT_STREQ(fileSystem.FindHandler("icon")->GetName(), "Local");

    EXPECT_TRUE(fileSystem.MountHandler(&second));
    EXPECT_STREQ(fileSystem.FindHandler("res:icon")->GetName(), "Second");
    // Entries bind through the same lookup, so they follow the mount order too.
    EXPECT_STREQ(FileSystemEntry("res:icon").Handler()->GetName(), "Second");

    // Taking the newer handler away uncovers the older one, which was still mounted underneath.
    EXPECT_TRUE(fileSystem.UnmountHandler(&second));
    EXPECT_STREQ(fileSystem.FindHandler("res:icon")->GetName(), "First");
    EXPECT_TRUE(fileSystem.UnmountHandler(&first));
    EXPECT_FALSE(fileSystem.UnmountHandler(&first));
    EXPECT_STREQ(fileSystem.FindHandler("res:icon")->GetName(), "Local");
}

TEST_F(VirtualFileSystemTests, AbsolutePathsResolveThroughTheMountedHandlersThenTheCurrentDirectory)
{
    VirtualFileSystem& fileSystem = *GetFileSystem();
    ScriptedHandler catalog("Catalog", "res:");
    ASSERT_TRUE(fileSystem.MountHandler(&catalog));
    // The empty previous value also shows that the test starts with no current directory set.
    EXPECT_EQ(core::string(VirtualFileSystem::SetCurrentDirectory("/data")), core::string(""));

    // The home folder differs between machines, so the expected value is taken from the local file
    // system and checked below not to be empty.
    const std::string home = fileSystem.LocalFileSystem().ToAbsolutePath("~").c_str();
    struct Case { const char* path; std::string absolute; bool isAbsolute; };
    // The first two paths are kept as they are. "level0" is joined to "/data", and "~/saves"
    // resolves to the home folder although it does not count as absolute.
    const Case cases[] = {
        { "res:icon", "res:icon", true },
        { "/etc/x", "/etc/x", true },
        { "level0", "/data/level0", false },
        { "~/saves", home + "/saves", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(std::string(fileSystem.ToAbsolutePath(c.path).c_str()), c.absolute);
        EXPECT_EQ(fileSystem.IsAbsolutePath(c.path), c.isAbsolute);
    }
    EXPECT_FALSE(home.empty());

    EXPECT_EQ(core::string(VirtualFileSystem::SetCurrentDirectory("/other")), core::string("/data"));
    EXPECT_EQ(VirtualFileSystem::GetCurrentDirectory(), core::string("/other"));
    fileSystem.UnmountHandler(&catalog);
}

TEST_F(VirtualFileSystemTests, AnOverLongCurrentDirectoryIsRefusedAndTheOldOneKept)
{
    VirtualFileSystem::SetCurrentDirectory("/data");
    TestLogCapture log;
    // The slash and 1,039 letters make 1,040 characters, one more than is accepted.
    const std::string tooLong = "/" + std::string(1039, 'c');
    EXPECT_EQ(VirtualFileSystem::SetCurrentDirectory(tooLong.c_str()), core::string("/data"));
    EXPECT_EQ(VirtualFileSystem::GetCurrentDirectory(), core::string("/data"));
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(VirtualFileSystemTests, ReleasingTheFileSystemClearsTheCurrentDirectory)
{
    VirtualFileSystem::SetCurrentDirectory("/data");
    ReleaseFileSystem();
    EXPECT_EQ(GetFileSystem(), nullptr);
    EXPECT_EQ(VirtualFileSystem::GetCurrentDirectory(), core::string(""));
    // Puts an instance back, since the other tests use GetFileSystem() without checking it for
    // null.
    CreateFileSystem();
}

TEST_F(VirtualFileSystemTests, EnumerateAsksTheHandlerOfThePathAndFlag128ListsNothing)
{
    m_Scratch.Write("a", "123");
    m_Scratch.Write("b", "4567");
    DirectoryListing listing;
    EXPECT_TRUE(GetFileSystem()->Enumerate(m_Scratch.Path().c_str(), listing, false, 0));
    EXPECT_EQ(listing.size(), 2u);

    DirectoryListing sizeOnly;
    // The call still succeeds, even with recursion asked for, but adds no records although the
    // folder holds two files.
    EXPECT_TRUE(GetFileSystem()->Enumerate(m_Scratch.Path().c_str(), sizeOnly, true, kEnumerateSizeOnly));
    EXPECT_TRUE(sizeOnly.empty());

    ScriptedHandler catalog("Catalog", "res:");
    catalog.listing = { "res:one", "res:two" };
    GetFileSystem()->MountHandler(&catalog);
    DirectoryListing assets;
    // The prefix alone is enough to reach the scripted handler, whose two records come back in
    // their order.
    EXPECT_TRUE(GetFileSystem()->Enumerate("res:", assets, false, 0));
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_STREQ(assets[1].path, "res:two");
    GetFileSystem()->UnmountHandler(&catalog);
}

TEST_F(VirtualFileSystemTests, ListingRecordsStayInPlaceAsTheListingGrows)
{
    DirectoryListing listing;
    // This pointer is kept across 100 more appends, as a caller filling in a record might do. It
    // must still point at record 0 afterwards.
    DirectoryListingEntry* first = listing.Append();
    ASSERT_NE(first, nullptr);
    first->isDirectory = 1;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(listing.Append(), nullptr);
    EXPECT_EQ(listing.size(), 101u);
    EXPECT_EQ(&listing[0], first);
    EXPECT_EQ(first->isDirectory, 1);
    // New records start out cleared, so the flag set on the first one does not appear in the last.
    EXPECT_EQ(listing[100].isDirectory, 0);
}

TEST_F(VirtualFileSystemTests, AccessorsCloseWhatTheyOpened)
{
    FileAccessor neverOpened;
    EXPECT_TRUE(neverOpened.Close());
    // With no file open the read fails, whatever the buffer.
    EXPECT_FALSE(neverOpened.Read(1, nullptr, nullptr));

    // A failed open still counts as open; its Close succeeds and reads fail.
    FileAccessor missing;
    EXPECT_FALSE(missing.Open((m_Scratch / "missing").c_str(), kFileOpenRead));
    EXPECT_EQ(missing.Entry().Error(), kFileSystemErrorNotFound);
    char byte;
    EXPECT_FALSE(missing.Read(1, &byte, nullptr));
    EXPECT_TRUE(missing.Close());

    // The caller's entry never owns the accessor's open file.
    m_Scratch.Write("file", "abc");
    const FileSystemEntry entry((m_Scratch / "file").c_str());
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    // The accessor keeps the handle in its own entry, which is why a const entry can be passed in.
    EXPECT_EQ(entry.Handle(), nullptr);
    EXPECT_NE(accessor.Entry().Handle(), nullptr);
    // Reopening closes the first file (the leak checker sees a lost cell otherwise).
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ(accessor.GetSize(), 3u);
    EXPECT_TRUE(accessor.Close());
    // Closing twice is allowed and answers true both times.
    EXPECT_TRUE(accessor.Close());
}

TEST_F(VirtualFileSystemTests, ALockHandedToAnAccessorStaysHeldUntilTheAccessorCloses)
{
    m_Scratch.Write("locked", "data");
    FileSystemEntry entry((m_Scratch / "locked").c_str());
    {
        FileAccessor accessor;
        // Passing an accessor moves the locked file into it, leaving the entry without a handle.
        ASSERT_TRUE(entry.Lock(kFileLockExclusive, &accessor));
        EXPECT_EQ(entry.Handle(), nullptr);
        // Asked through a new entry, so the answer comes from the file's state and not from the
        // entry that took the lock.
        EXPECT_TRUE(FileSystemEntry((m_Scratch / "locked").c_str()).IsLocked());
        char bytes[4];
        uint64_t count = 0;
        EXPECT_TRUE(accessor.ReadAt(0, 4, bytes, &count));
        EXPECT_EQ(std::string(bytes, count), "data");
        // The entry no longer holds the file, so it cannot release it.
        EXPECT_FALSE(entry.Lock(kFileLockRelease, nullptr));
    }
    // The accessor was destroyed at the end of the block, and closing its file let go of the lock.
    EXPECT_FALSE(FileSystemEntry((m_Scratch / "locked").c_str()).IsLocked());

    // Without an accessor the entry keeps the file until it releases the lock.
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, nullptr));
    EXPECT_TRUE(FileSystemEntry((m_Scratch / "locked").c_str()).IsLocked());
    // Releasing also closes the file, so the handle is null again.
    EXPECT_TRUE(entry.Lock(kFileLockRelease, nullptr));
    EXPECT_EQ(entry.Handle(), nullptr);
    EXPECT_FALSE(FileSystemEntry((m_Scratch / "locked").c_str()).IsLocked());
}

TEST_F(VirtualFileSystemTests, UnboundEntriesAnswerFalseOrZero)
{
    // A default entry has no handler, so each call has to give its answer without one.
    FileSystemEntry entry;
    std::string ignored;
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.IsExistingDirectory());
    EXPECT_EQ(entry.GetSize(), 0u);
    EXPECT_FALSE(entry.MakeFile());
    EXPECT_FALSE(entry.MakeDirectory());
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_FALSE(entry.ChangeFileFlags(1, 1));
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_FALSE(entry.Lock(kFileLockShared, nullptr));
}

// Readers find handlers and resolve paths while the handler list changes under them.
TEST_F(VirtualFileSystemTests, FindingHandlersIsSafeWhileHandlersMount)
{
    VirtualFileSystem& fileSystem = *GetFileSystem();
    ScriptedHandler catalog("Catalog", "res:");
    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    // Covers the threads' whole run, since readers and the mounting loop compete for the same
    // lock.
    TestWatchdog watchdog("FindingHandlersIsSafeWhileHandlersMount: deadlock");
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop.load())
            {
                // Either name is right, depending on the moment of the lookup. The handler is used
                // after the lock is released, so catalog has to outlive the readers, which are
                // joined before it goes out of scope.
                const char* name = fileSystem.FindHandler("res:x")->GetName();
                if (strcmp(name, "Catalog") != 0 && strcmp(name, "Local") != 0)
                    ++wrongAnswers;
                // The catalog does not claim this path and the local file system keeps it, so the
                // answer is the same in both states.
                if (fileSystem.ToAbsolutePath("/abs") != core::string("/abs"))
                    ++wrongAnswers;
            }
        });
    for (int round = 0; round < 2000; ++round)
    {
        fileSystem.MountHandler(&catalog);
        fileSystem.UnmountHandler(&catalog);
    }
    // Must come before the joins, because the readers loop until they see it.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
}
