/*
 * Checks the path functions and File against a scratch folder on disk, and against scripted
 * handlers where failures, open counts or exact listings have to be controlled. Such handlers live
 * on the test's stack and are mounted by pointer, so each test that mounts one unmounts it as its
 * last step. State that belongs to the whole process, such as environment variables, is put back
 * by the test that changed it.
 */
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include "Platform/Foundation/FoundationPaths.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

class FileVFSTests : public FileSystemTest
{
protected:
    // Only builds the name and creates nothing. Tests pass Path(...).c_str() straight into a call,
    // because the temporary string ends with that expression.
    std::string Path(const std::string& name) const { return m_Scratch / name; }
};

TEST_F(FileVFSTests, ExistenceAndTypeQueries)
{
    m_Scratch.Write("file", "abc");
    m_Scratch.MakeFolder("folder");
    struct Case { std::string path; bool file; bool directory; bool either; };
    // The empty path takes two routes: IsFileOrDirectoryCreated turns it away at once, while the
    // other two functions still make it absolute and ask the file system.
    const Case cases[] = {
        { Path("file"), true, false, true },
        { Path("folder"), false, true, true },
        { Path("missing"), false, false, false },
        { "", false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsFileCreated(c.path.c_str()), c.file);
        EXPECT_EQ(IsDirectoryCreated(c.path.c_str()), c.directory);
        EXPECT_EQ(IsFileOrDirectoryCreated(c.path.c_str()), c.either);
    }
    EXPECT_EQ(GetFileLength(Path("file").c_str()), 3u);
    // A missing file has the same length as an empty one, so a length of 0 does not tell whether
    // the file exists.
    EXPECT_EQ(GetFileLength(Path("missing").c_str()), 0u);

    // Relative paths resolve against the current directory.
    SetCurrentDirectory(m_Scratch.Path().c_str());
    EXPECT_TRUE(IsFileCreated("file"));
    EXPECT_EQ(GetCurrentDirectory(), core::string(m_Scratch.Path().c_str()));
    EXPECT_EQ(std::string(PathToAbsolutePath("file").c_str()), Path("file"));
    // Only the form of the path counts: "file" was just found to exist and is still not absolute.
    EXPECT_FALSE(IsAbsoluteFilePath("file"));
    EXPECT_TRUE(IsAbsoluteFilePath("/file"));
}

TEST_F(FileVFSTests, ReadFromFileReadsWholeFilesAndParts)
{
    m_Scratch.Write("data", "0123456789");
    m_Scratch.Write("empty", "");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(ReadFromFile(Path("data").c_str(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

    // The leftover byte shows that reading an empty file replaces the old contents: the resize to
    // 0 drops it although no Read takes place.
    bytes.push_back(1);
    ASSERT_TRUE(ReadFromFile(Path("empty").c_str(), bytes));
    EXPECT_TRUE(bytes.empty());

    // Here the byte must survive, because the open fails before the array is touched.
    bytes.push_back(7);
    EXPECT_FALSE(ReadFromFile(Path("missing").c_str(), bytes));
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 7);

    char part[8] = {};
    // Eight bytes are asked for from offset 6 of ten, so only the last four arrive.
    EXPECT_EQ(ReadFromFile(Path("data").c_str(), part, 6, 8), 4u);
    EXPECT_EQ(std::string(part, 4), "6789");
    EXPECT_EQ(ReadFromFile(Path("missing").c_str(), part, 0, 8), 0u);
}

TEST_F(FileVFSTests, CreatingFilesAndDirectories)
{
    m_Scratch.Write("file", "x");
    // An existing file counts as created, whereas the folder below is refused because the path is
    // taken by something that is not a file.
    EXPECT_TRUE(CreateFile(Path("file").c_str()));
    EXPECT_TRUE(CreateFile(Path("new").c_str()));
    EXPECT_TRUE(IsFileCreated(Path("new").c_str()));
    m_Scratch.MakeFolder("folder");
    EXPECT_FALSE(CreateFile(Path("folder").c_str()));

    EXPECT_TRUE(CreateDirectory(Path("folder").c_str()));
    EXPECT_FALSE(CreateDirectory(Path("file").c_str()));
    EXPECT_TRUE(CreateDirectory(Path("one").c_str()));

    {
        // The inner scope ends this capture before the second one further down begins.
        ConsoleCapture console;
        EXPECT_FALSE(CreateDirectory(Path("missing/child").c_str()));
        ASSERT_EQ(console.Lines().size(), 1u);
        // The error text and the current directory are both empty here, which explains the two
        // spaces after "failed:" and the bare "current dir: ".
        EXPECT_EQ(console.Lines()[0].text, "CreateDirectory '" + Path("missing/child") + "' failed:  (current dir: )\n");
    }

    // The missing parents first, each one level.
    EXPECT_TRUE(CreateDirectoryRecursive(Path("r/a/b").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Path("r/a").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Path("r/a/b").c_str()));
    EXPECT_TRUE(CreateDirectory(Path("s/t").c_str(), true));
    // The existing file is answered before any recursion, so the recursive flag makes no
    // difference.
    EXPECT_FALSE(CreateDirectory(Path("file").c_str(), true));

    // A parent that is a file stops the walk: nothing is made and nothing printed.
    ConsoleCapture console;
    // The walk climbs from "file/a/b" through "file/a" to "file". There CreateDirectory finds a
    // file and answers false without printing, and the outer calls return before trying to make
    // anything.
    EXPECT_FALSE(CreateDirectoryRecursive(Path("file/a/b").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryCreated(Path("file/a").c_str()));
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_FALSE(CreateDirectoryRecursive(""));
}

TEST_F(FileVFSTests, DeletingFlagsAndInUse)
{
    m_Scratch.MakeFolder("tree");
    m_Scratch.Write("tree/leaf", "x");
    EXPECT_FALSE(DeleteFileOrDirectory(Path("missing").c_str(), true));
    // The folder still holds "leaf", so deleting without recursive fails and leaves the tree for
    // the steps below.
    EXPECT_FALSE(DeleteFileOrDirectory(Path("tree").c_str(), false));
    EXPECT_FALSE(IsFileOrDirectoryInUse(Path("tree").c_str()));

    FileSystemEntry leaf(Path("tree/leaf").c_str());
    // The lock is held through an entry of its own, so the queries below, which build new entries,
    // meet it as another user of the file would. The folder counts as in use because of the leaf
    // below it.
    ASSERT_TRUE(leaf.Lock(kFileLockExclusive, nullptr));
    EXPECT_TRUE(IsFileOrDirectoryInUse(Path("tree/leaf").c_str()));
    EXPECT_TRUE(IsFileOrDirectoryInUse(Path("tree").c_str()));
    EXPECT_TRUE(leaf.Lock(kFileLockRelease, nullptr));

    // New flags are flags | (old & ~mask), so with 0x2 for both, that bit is set and the others
    // stay: 0x5 would become 0x7.
    EXPECT_TRUE(SetFileFlags(Path("tree/leaf").c_str(), 0x2, 0x2));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("tree").c_str(), true));
    EXPECT_FALSE(IsFileOrDirectoryCreated(Path("tree").c_str()));
}

TEST_F(FileVFSTests, DirectoryContentsStripTheirPrefix)
{
    ScriptedHandler folder("Folder", "/d");
    // One plain path, one with a doubled slash and one outside the folder, which no mode may
    // shorten.
    folder.listing = { "/d/x", "/d//y", "/elsewhere/z" };
    GetFileSystem()->MountHandler(&folder);
    SetCurrentDirectory("/d");

    struct Case { DirectoryContentsMode mode; const char* base; std::vector<std::string> expected; };
    // Expected names stand in the order of PathSet. '/' sorts before letters, so "/elsewhere/z"
    // precedes "x", and "/d//y" precedes "/d/x".
    const Case cases[] = {
        { kDirectoryContentsRelativeToBase, "/d", { "/elsewhere/z", "x", "y" } },
        { kDirectoryContentsRelativeToCurrent, nullptr, { "/elsewhere/z", "x", "y" } },
        { kDirectoryContentsFullPath, "/d", { "/d//y", "/d/x", "/elsewhere/z" } },
        { kDirectoryContentsRelativeToBase, "/other", { "/d//y", "/d/x", "/elsewhere/z" } },
    };
    for (const Case& c : cases)
    {
        // A new set for each case, since GetDirectoryContents adds to what is already there.
        PathSet contents;
        EXPECT_TRUE(GetDirectoryContents("/d", contents, c.mode, c.base));
        std::vector<std::string> names;
        for (const core::string& path : contents)
            names.push_back(path.c_str());
        EXPECT_EQ(names, c.expected) << "mode " << c.mode;
    }
    GetFileSystem()->UnmountHandler(&folder);
}

TEST_F(FileVFSTests, ApplicationAndPlatformFolders)
{
    setenv("TRELM_BUNDLE_PATH", Path("Game.app").c_str(), 1);
    setenv("XDG_DATA_HOME", Path("share").c_str(), 1);
    setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    // Reset comes after the variables are set, so that the paths asked for below follow the new
    // values.
    FoundationPathsOverride::Reset();

    EXPECT_EQ(std::string(GetApplicationPath().c_str()), Path("Game.app"));
    EXPECT_EQ(std::string(GetApplicationFolder().c_str()), Path("Game.app"));
    EXPECT_EQ(std::string(GetDataFolder().c_str()), Path("Game.app/Data"));
    EXPECT_EQ(std::string(GetPersistentDataPath().c_str()), Path("share/trelm3d/Documents"));
    EXPECT_TRUE(IsDirectoryCreated(Path("share/trelm3d/Documents").c_str()));
    EXPECT_EQ(std::string(GetTemporaryCachePath().c_str()), Path("cache/trelm3d"));

    // A folder removed after start-up is made again.
    ASSERT_TRUE(DeleteFileOrDirectory(Path("cache").c_str(), true));
    EXPECT_EQ(std::string(GetTemporaryCachePath().c_str()), Path("cache/trelm3d"));
    EXPECT_TRUE(IsDirectoryCreated(Path("cache/trelm3d").c_str()));

    // One that can be neither found nor made gives "".
    m_Scratch.Write("blocked", "x");
    // A file now stands where the cache root should be, so no folder can be made below it.
    setenv("XDG_CACHE_HOME", Path("blocked").c_str(), 1);
    FoundationPathsOverride::Reset();
    EXPECT_EQ(GetTemporaryCachePath(), core::string(""));

    // The environment is shared by the whole process, so later tests would otherwise get paths
    // inside this test's scratch folder.
    unsetenv("TRELM_BUNDLE_PATH");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    FoundationPathsOverride::Reset();
}

TEST_F(FileVFSTests, FileReadsAtItsOwnPosition)
{
    m_Scratch.Write("data", "abcdefgh");
    File file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(Path("data").c_str(), kFileOpenRead, 0));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetFileLength(), 8u);

    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(file.Read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "def");
    // Two reads of 3 left the position at 6. ReadAt moves it to 1 + 2 = 3, so the next Read gets
    // the five bytes from 'd' to the end, and the one after it gets none.
    EXPECT_EQ(file.ReadAt(1, bytes, 2), 2u);
    EXPECT_EQ(file.Read(bytes, 8), 5u);
    EXPECT_EQ(std::string(bytes, 5), "defgh");
    EXPECT_EQ(file.Read(bytes, 8), 0u);

    // Opening again starts over.
    ASSERT_TRUE(file.Open(Path("data").c_str(), kFileOpenRead, 0));
    EXPECT_EQ(file.Read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(bytes, 1), 0u);

    // A failed open must not leave the File looking open.
    EXPECT_FALSE(file.Open(Path("missing").c_str(), kFileOpenRead, 0));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileVFSTests, FileOpenRetriesFiveTimesWhenAsked)
{
    ScriptedHandler slow("Slow", "slow:");
    slow.files["slow:file"] = "late";
    GetFileSystem()->MountHandler(&slow);

    struct Case { uint32_t flags; int failing; bool opens; int attempts; };
    // The second number is how many opens fail first. Three failures need a fourth attempt; five
    // use up all the attempts. The pauses add up to 3 * 0.2 + 4 * 0.2 = 1.4 seconds for the whole
    // table.
    const Case cases[] = {
        { 0, 1, false, 1 },
        { kFileFlagRetryOpen, 3, true, 4 },
        { kFileFlagRetryOpen, 5, false, 5 },
        { kFileFlagRetryOpen, 0, true, 1 },
    };
    for (const Case& c : cases)
    {
        // The handler is shared by all cases, so its counters start afresh for each.
        slow.opens = 0;
        slow.failingOpens = c.failing;
        File file;
        EXPECT_EQ(file.Open("slow:file", kFileOpenRead, c.flags), c.opens) << "flags " << c.flags << ", failing " << c.failing;
        EXPECT_EQ(slow.opens, c.attempts) << "flags " << c.flags << ", failing " << c.failing;
    }
    GetFileSystem()->UnmountHandler(&slow);
}

TEST_F(FileVFSTests, AFailingCloseIsLogged)
{
    ScriptedHandler stubborn("Stubborn", "stubborn:");
    stubborn.files["stubborn:file"] = "x";
    stubborn.failClose = true;
    GetFileSystem()->MountHandler(&stubborn);
    {
        // The inner scope destroys the File before its handler is unmounted.
        File file;
        ASSERT_TRUE(file.Open("stubborn:file", kFileOpenRead, 0));
        TestLogCapture log;
        EXPECT_FALSE(file.Close());
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Closing file stubborn:file");
        EXPECT_EQ(log.Modes()[0], LogMode::kError);
        // The failed close has still released everything, so the destructor's own Close finds
        // nothing to close and logs nothing more.
        EXPECT_FALSE(file.IsOpen());
    }
    GetFileSystem()->UnmountHandler(&stubborn);
}
