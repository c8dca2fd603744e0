/*
 * Checks the local file system against real files in a scratch folder, from error mapping, open
 * modes and positions to locks, enumeration, links, copies and application folders. The disk is
 * prepared through m_Scratch or a system call, the operation runs through a FileSystemEntry, a
 * FileAccessor or the file system object, and the outcome is often read back by a separate route,
 * so that the tested code does not vouch for itself. Several tests run a table of cases in order
 * on one folder or one open file, so a row can depend on what the rows before it left. The current
 * directory, environment variables and backup writer are shared by the whole process.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/Utilities/DateTime.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Cuts the first prefixLength characters off every path, which must be at least that long or
    // substr throws. Callers pass the folder's length plus the slash after it.
    std::vector<std::string> Names(const DirectoryListing& listing, size_t prefixLength)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < listing.size(); ++i)
            names.push_back(std::string(listing[i].path).substr(prefixLength));
        // A directory is read in no fixed order, so the names are sorted to be comparable. The
        // order is by byte: ".git", then "CVS", then "backup~".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Keeps the permission, set-id and sticky bits and drops the file type. The path has to exist,
    // because stat fills status only on success.
    mode_t Permissions(const std::string& path)
    {
        struct stat status;
        stat(path.c_str(), &status);
        return status.st_mode & 07777;
    }

    // Restores an environment variable when the test ends.
    class ScopedEnvironment
    {
    public:
        // Keeps the name pointer, not a copy, so the name must outlive the object. The tests pass
        // literals.
        ScopedEnvironment(const char* name, const std::string& value) : m_Name(name)
        {
            // setenv may invalidate the pointer that getenv returned, so the old value is copied
            // into m_Old before the variable changes.
            const char* old = getenv(name);
            m_HadValue = old != nullptr;
            if (m_HadValue)
                m_Old = old;
            setenv(name, value.c_str(), 1);
        }
        ~ScopedEnvironment()
        {
            // A variable that was not set is removed again; setting it to an empty string would
            // leave it visible to getenv.
            if (m_HadValue)
                setenv(m_Name, m_Old.c_str(), 1);
            else
                unsetenv(m_Name);
        }

    private:
        const char* m_Name;
        std::string m_Old;
        // Tells an unset variable from one set to an empty string, which m_Old alone cannot.
        bool m_HadValue;
    };
}

class LocalFileSystemTests : public FileSystemTest
{
protected:
    // The cast is unchecked, so the mounted local file system has to be a LocalFileSystemPosix or
    // derived from it.
    LocalFileSystemPosix& Local() { return static_cast<LocalFileSystemPosix&>(GetFileSystem()->LocalFileSystem()); }
    // Makes a new entry on every call, so two calls with one name give two independent entries for
    // one file. The lock test depends on that.
    FileSystemEntry Entry(const std::string& name) { return FileSystemEntry((m_Scratch / name).c_str()); }
};

TEST(FileSystemErrorTests, ErrnoMapsToTheFileSystemErrors)
{
    struct Case { int error; FileSystemError expected; };
    // Two causes share access denied, and the last three have no value of their own, so they fall
    // back to the general failure.
    const Case cases[] = {
        { 0, kFileSystemErrorNone }, { EPERM, kFileSystemErrorAccessDenied }, { EACCES, kFileSystemErrorAccessDenied },
        { ENOENT, kFileSystemErrorNotFound }, { EEXIST, kFileSystemErrorAlreadyExists }, { EXDEV, kFileSystemErrorDifferentDevice },
        { ENOTDIR, kFileSystemErrorFailure }, { ENOSPC, kFileSystemErrorFailure }, { EINVAL, kFileSystemErrorFailure },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystemErrorFromErrno(c.error), c.expected) << "errno " << c.error;
}

// Every operation that reports a cause, with the cause the system's failure maps to.
TEST_F(LocalFileSystemTests, OperationsReportTheMappedErrorOfTheirFailure)
{
    m_Scratch.Write("file", "x");
    m_Scratch.MakeFolder("folder");
    struct stat scratchStatus;
    struct stat shmStatus;
    stat(m_Scratch.Path().c_str(), &scratchStatus);
    // The cross-device move can only be shown where /dev/shm exists, is writable and lies on
    // another device than the scratch folder; elsewhere the row is skipped.
    const bool otherDevice = stat("/dev/shm", &shmStatus) == 0 && shmStatus.st_dev != scratchStatus.st_dev && access("/dev/shm", W_OK) == 0;
    // Root is not held back by permission bits, so the directory in "closed" would be made and the
    // access-denied row would fail.
    const bool root = geteuid() == 0;
    if (!root)
    {
        m_Scratch.MakeFolder("closed");
        chmod((m_Scratch / "closed").c_str(), 0555);
    }

    // A row whose runs is false needs a device or user this run does not have. path is relative to
    // the scratch folder, and operation gets the entry made from it.
    struct Case
    {
        const char* name;
        bool runs;
        std::function<bool(FileSystemEntry&)> operation;
        const char* path;
        bool result;
        FileSystemError error;
    };
    LocalFileSystemPosix& local = Local();
    const std::string scratch = m_Scratch.Path();
    // The rows run in order on one folder, and the successful move comes last because it takes
    // "file" away from the rows that need it. A FileAccessor reports its error on its own entry,
    // so those lambdas copy it to e, where the loop looks.
    const Case cases[] = {
        { "open for reading", true, [&](FileSystemEntry& e) { FileAccessor a; bool r = a.Open(e, kFileOpenRead); e.SetError(a.Entry().Error()); return r; }, "file", true, kFileSystemErrorNone },
        { "open a missing file", true, [&](FileSystemEntry& e) { FileAccessor a; bool r = a.Open(e, kFileOpenRead); e.SetError(a.Entry().Error()); return r; }, "missing", false, kFileSystemErrorNotFound },
        { "open below a file", true, [&](FileSystemEntry& e) { FileAccessor a; bool r = a.Open(e, kFileOpenWrite); e.SetError(a.Entry().Error()); return r; }, "file/child", false, kFileSystemErrorFailure },
        { "open a folder for writing", true, [&](FileSystemEntry& e) { FileAccessor a; bool r = a.Open(e, kFileOpenWrite); e.SetError(a.Entry().Error()); return r; }, "folder", false, kFileSystemErrorFailure },
        { "make a directory", true, [&](FileSystemEntry& e) { return e.MakeDirectory(); }, "new", true, kFileSystemErrorNone },
        { "make an existing directory", true, [&](FileSystemEntry& e) { return e.MakeDirectory(); }, "folder", false, kFileSystemErrorAlreadyExists },
        { "make a directory below a missing one", true, [&](FileSystemEntry& e) { return e.MakeDirectory(); }, "missing/new", false, kFileSystemErrorNotFound },
        { "make a directory in a closed folder", !root, [&](FileSystemEntry& e) { return e.MakeDirectory(); }, "closed/new", false, kFileSystemErrorAccessDenied },
        { "move a missing file", true, [&](FileSystemEntry& e) { FileSystemEntry to((scratch + "/to").c_str()); return local.Move(e, to); }, "missing", false, kFileSystemErrorNotFound },
        { "move to another device", otherDevice, [&](FileSystemEntry& e) { FileSystemEntry to("/dev/shm/trelm-move-test"); return local.Move(e, to); }, "file", false, kFileSystemErrorDifferentDevice },
        { "move a file", true, [&](FileSystemEntry& e) { FileSystemEntry to((scratch + "/moved").c_str()); return local.Move(e, to); }, "file", true, kFileSystemErrorNone },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.runs)
            continue;
        FileSystemEntry entry = Entry(c.path);
        // Starts from a value that no row expects, so a successful MakeDirectory or Move has to
        // set the error to none itself rather than leave it alone.
        entry.SetError(FileSystemError(-1));
        EXPECT_EQ(c.operation(entry), c.result);
        EXPECT_EQ(entry.Error(), c.error);
    }
    if (!root)
        chmod((m_Scratch / "closed").c_str(), 0755);
}

// One file passes through all the modes in turn: created empty, 5 bytes, 11 bytes, then 0. Each
// step needs the contents the step before it left.
TEST_F(LocalFileSystemTests, OpenModesCreateTruncateAndAppend)
{
    FileSystemEntry missing = Entry("created");
    FileAccessor readWrite;
    // kFileOpenReadWrite creates a file that is missing but keeps the contents of one that exists,
    // as the third open shows.
    ASSERT_TRUE(readWrite.Open(missing, kFileOpenReadWrite));
    EXPECT_EQ(readWrite.GetSize(), 0u);
    ASSERT_TRUE(readWrite.Write(5, "hello", nullptr));
    readWrite.Close();

    FileAccessor append;
    ASSERT_TRUE(append.Open(missing, kFileOpenAppend));
    // Appending starts at the end of the file, here after the 5 bytes of "hello", and not at 0.
    EXPECT_EQ(append.GetPosition(), 5);
    ASSERT_TRUE(append.Write(6, " world", nullptr));
    append.Close();
    EXPECT_EQ(m_Scratch.Read("created"), "hello world");

    FileAccessor keep;
    ASSERT_TRUE(keep.Open(missing, kFileOpenReadWrite));
    // 5 + 6 = 11 bytes are still there, where kFileOpenWrite below empties the same file.
    EXPECT_EQ(keep.GetSize(), 11u);
    keep.Close();

    FileAccessor truncate;
    ASSERT_TRUE(truncate.Open(missing, kFileOpenWrite));
    truncate.Close();
    EXPECT_EQ(m_Scratch.Read("created"), "");

    FileAccessor invalid;
    // 7 is not one of the modes used above; the open has to fail and leave an error instead of
    // picking a mode.
    EXPECT_FALSE(invalid.Open(missing, FileOpenMode(7)));
    EXPECT_EQ(invalid.Entry().Error(), kFileSystemErrorFailure);
}

TEST_F(LocalFileSystemTests, ReadsWritesAndSeeksMoveThePosition)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry("data"), kFileOpenReadWrite));
    uint64_t count = 0;
    // Writing at 4 in an empty file leaves a gap before the bytes, and the position ends at 4 + 4
    // = 8. The next write fills the gap, which makes the contents "abcdWXYZ".
    ASSERT_TRUE(file.WriteAt(4, 4, "WXYZ", &count));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(file.GetPosition(), 8);
    ASSERT_TRUE(file.WriteAt(0, 4, "abcd", &count));

    char bytes[16] = {};
    // Bytes 2 to 5 are "cdWX", and the position moves to 2 + 4 = 6.
    ASSERT_TRUE(file.ReadAt(2, 4, bytes, &count));
    EXPECT_EQ(std::string(bytes, count), "cdWX");
    EXPECT_EQ(file.GetPosition(), 6);

    struct Case { int64_t offset; FileSeekOrigin origin; bool ok; int64_t position; };
    // The seeks run on one 8-byte file, each from where the last one ended. Two from the current
    // position goes from 3 to 5, and one from the end gives 8 - 1 = 7. Nine from the end would be
    // -1, so it is refused and the position stays 7. Minus two from the end gives 10: a position
    // past the end is allowed, one before the start is not.
    const Case seeks[] = {
        // From the end the offset counts backwards, as in memory and archive files.
        { 3, kFileSeekBegin, true, 3 }, { 2, kFileSeekCurrent, true, 5 }, { 1, kFileSeekEnd, true, 7 },
        { 9, kFileSeekEnd, false, 7 }, { -2, kFileSeekEnd, true, 10 }, { 8, kFileSeekEnd, true, 0 },
        { 3, FileSeekOrigin(9), true, 3 }, { -1, kFileSeekBegin, false, 3 },
    };
    for (const Case& c : seeks)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(file.GetPosition(), c.position) << c.offset << " from " << c.origin;
    }

    // At the end a read fails with 0 bytes and no error.
    ASSERT_TRUE(file.Seek(0, kFileSeekEnd));
    // 99 shows that the failed read itself sets the count to 0.
    count = 99;
    EXPECT_FALSE(file.Read(4, bytes, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Entry().Error(), kFileSystemErrorNone);

    // A large read asks past the end: the bytes there are returned.
    EXPECT_TRUE(file.ReadAt(6, 1000, bytes, &count));
    // Of the 8 bytes only 6 and 7 lie at or after the offset, so 2 are returned and the short read
    // still counts as success.
    EXPECT_EQ(count, 2u);

    // Cuts the open file from 8 bytes to 3 through the accessor's own entry, and GetSize sees the
    // new length at once.
    EXPECT_TRUE(Local().SetLength(file.Entry(), 3));
    EXPECT_EQ(file.GetSize(), 3u);
}

// A positioned read leaves the position after its bytes for whatever uses the position next.
TEST_F(LocalFileSystemTests, APositionedReadLeavesThePositionForTheNextOperation)
{
    // next names the operation that follows the positioned read; contents and position are what
    // the file and the accessor must show afterwards.
    struct Case
    {
        const char* next;
        std::function<void(FileAccessor&)> operation;
        const char* contents;
        int64_t position;
    };
    // Every row starts at position 4, where the positioned read of 3 bytes from 1 ends. A read
    // that used the untouched system offset would return "01" instead of "45". Reading 4 bytes at
    // 8 yields only 2, so the position becomes 10 and not 12.
    const Case cases[] = {
        { "read", [](FileAccessor& f) { char b[2]; uint64_t n = 0; ASSERT_TRUE(f.Read(2, b, &n)); EXPECT_EQ(std::string(b, n), "45"); },
            "0123456789", 6 },
        { "write", [](FileAccessor& f) { uint64_t n = 0; ASSERT_TRUE(f.Write(2, "ab", &n)); }, "0123ab6789", 6 },
        { "seek from here", [](FileAccessor& f) { ASSERT_TRUE(f.Seek(3, kFileSeekCurrent)); }, "0123456789", 7 },
        { "failed seek", [](FileAccessor& f) { EXPECT_FALSE(f.Seek(-1, kFileSeekBegin)); }, "0123456789", 4 },
        { "second positioned read", [](FileAccessor& f) { char b[3]; uint64_t n = 0; ASSERT_TRUE(f.ReadAt(7, 3, b, &n)); EXPECT_EQ(std::string(b, n), "789"); },
            "0123456789", 10 },
        { "read past the end", [](FileAccessor& f) { char b[4]; uint64_t n = 9; ASSERT_TRUE(f.ReadAt(8, 4, b, &n)); EXPECT_EQ(n, 2u); },
            "0123456789", 10 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.next);
        // The file is written anew for every row, because the write row changes it.
        m_Scratch.Write("digits", "0123456789");
        {
            // The inner block ends the accessor before the contents are read back.
            FileAccessor file;
            ASSERT_TRUE(file.Open(Entry("digits"), kFileOpenReadWrite));
            char bytes[3] = {};
            uint64_t count = 0;
            ASSERT_TRUE(file.ReadAt(1, 3, bytes, &count));
            EXPECT_EQ(std::string(bytes, count), "123");
            EXPECT_EQ(file.GetPosition(), 4);
            c.operation(file);
            EXPECT_EQ(file.GetPosition(), c.position);
        }
        EXPECT_EQ(m_Scratch.Read("digits"), c.contents);
    }
}

// Uses separate entries for one file to stand for separate users of it. The steps depend on order,
// since each lock must be released before the next part.
TEST_F(LocalFileSystemTests, LocksAreAdvisoryAndExclusiveAgainstEveryOtherOpen)
{
    m_Scratch.Write("file", "x");
    FileSystemEntry first = Entry("file");
    FileSystemEntry second = Entry("file");

    ASSERT_TRUE(first.Lock(kFileLockExclusive, nullptr));
    EXPECT_FALSE(second.Lock(kFileLockExclusive, nullptr));
    // A refused lock must not leave the entry holding an open handle.
    EXPECT_EQ(second.Handle(), nullptr);
    EXPECT_FALSE(second.Lock(kFileLockShared, nullptr));
    // A fresh entry is asked, so the answer has to come from the file's lock and not from what
    // first remembers.
    EXPECT_TRUE(Entry("file").IsLocked());
    m_Scratch.MakeFolder("folder");
    EXPECT_TRUE(first.Lock(kFileLockRelease, nullptr));
    // Nothing is held any more after the first release, so a second one fails.
    EXPECT_FALSE(first.Lock(kFileLockRelease, nullptr));
    EXPECT_FALSE(Entry("file").IsLocked());

    // Shared locks allow each other, yet the file still counts as locked while they are held.
    ASSERT_TRUE(first.Lock(kFileLockShared, nullptr));
    ASSERT_TRUE(second.Lock(kFileLockShared, nullptr));
    EXPECT_TRUE(Entry("file").IsLocked());
    EXPECT_TRUE(first.Lock(kFileLockRelease, nullptr));
    EXPECT_TRUE(second.Lock(kFileLockRelease, nullptr));

    // A directory is in use when a file below it is.
    m_Scratch.Write("folder/inner", "y");
    FileSystemEntry inner = Entry("folder/inner");
    // Asked before the lock is taken, so the true that follows can only come from the lock on the
    // inner file.
    EXPECT_FALSE(Entry("folder").IsLocked());
    ASSERT_TRUE(inner.Lock(kFileLockExclusive, nullptr));
    EXPECT_TRUE(Entry("folder").IsLocked());
    EXPECT_TRUE(inner.Lock(kFileLockRelease, nullptr));
    // A path that does not exist is simply not locked.
    EXPECT_FALSE(Entry("missing").IsLocked());
}

TEST_F(LocalFileSystemTests, PathTextOperations)
{
    LocalFileSystemPosix& local = Local();
    // Relative names are joined to this folder. An empty path gives the folder itself without a
    // trailing slash, and "~" becomes the home folder.
    VirtualFileSystem::SetCurrentDirectory("/data");
    struct AbsoluteCase { const char* path; std::string expected; };
    const AbsoluteCase absolute[] = {
        { "/x/y", "/x/y" }, { "name", "/data/name" }, { "", "/data" },
        { "~/saves", std::string(local.HomeFolder().c_str()) + "/saves" },
    };
    for (const AbsoluteCase& c : absolute)
        EXPECT_EQ(std::string(local.ToAbsolutePath(c.path).c_str()), c.expected) << c.path;

    struct ParentCase { const char* path; bool found; const char* parent; };
    // Trailing separators do not count as a level, so "a/b//" gives "a". A backslash separates too
    // and comes back as a slash. A bare name and the root have no parent.
    const ParentCase parents[] = {
        { "a/b//", true, "a" }, { "/a/b", true, "/a" }, { "a\\b\\c", true, "a/b" }, { "name", false, "unchanged" }, { "/", false, "unchanged" },
    };
    for (const ParentCase& c : parents)
    {
        // The start value shows that a failed lookup leaves the output alone.
        core::string parent("unchanged");
        EXPECT_EQ(local.GetParentDirectory(c.path, parent), c.found) << c.path;
        EXPECT_EQ(std::string(parent.c_str()), c.parent) << c.path;
    }

    // Both kinds of separator end a component, and a path without one is returned whole.
    EXPECT_STREQ(local.GetLastPathComponent("/a/b.txt"), "b.txt");
    EXPECT_STREQ(local.GetLastPathComponent("a\\b"), "b");
    EXPECT_STREQ(local.GetLastPathComponent("plain"), "plain");
    EXPECT_TRUE(local.IsAbsolutePath("/x"));
    EXPECT_FALSE(local.IsAbsolutePath("x"));
}

TEST_F(LocalFileSystemTests, EnumerateFlagsFilterByKindHiddenNamesAndSuffixes)
{
    // The names cover one of each kind the flags tell apart: plain, hidden, backup and temporary
    // files, and plain, hidden and CVS folders. The sizes play no part here.
    m_Scratch.Write("visible", "1");
    m_Scratch.Write(".hidden", "22");
    m_Scratch.Write("backup~", "333");
    m_Scratch.Write("scratch.TMP", "4444");
    m_Scratch.MakeFolder("folder");
    m_Scratch.MakeFolder(".git");
    m_Scratch.MakeFolder("CVS");

    struct Case { uint32_t flags; std::vector<std::string> names; };
    // The expected names stand in the byte order that Names sorts by. kEnumerateSkipFiles leaves
    // the hidden file in and kEnumerateSkipDirectories leaves ".git" in; hidden names have flags
    // of their own. The upper-case ".TMP" suffix matches the temporary-file flag as well.
    const Case cases[] = {
        { 0, { ".git", ".hidden", "CVS", "backup~", "folder", "scratch.TMP", "visible" } },
        { kEnumerateSkipHiddenFiles, { ".git", "CVS", "backup~", "folder", "scratch.TMP", "visible" } },
        { kEnumerateSkipHiddenDirectories, { ".hidden", "CVS", "backup~", "folder", "scratch.TMP", "visible" } },
        { kEnumerateSkipFiles, { ".git", ".hidden", "CVS", "folder" } },
        { kEnumerateSkipDirectories, { ".git", ".hidden", "backup~", "scratch.TMP", "visible" } },
        { kEnumerateSkipDotCvsAndBackups | kEnumerateSkipTmpFiles, { "folder", "visible" } },
        { kEnumerateSkipTmpFiles, { ".git", ".hidden", "CVS", "backup~", "folder", "visible" } },
        { kEnumerateSkipFiles | kEnumerateSkipHiddenDirectories, { ".hidden", "CVS", "folder" } },
    };
    for (const Case& c : cases)
    {
        DirectoryListing listing;
        uint64_t total = 0;
        // The trailing slash must not be doubled in the listed paths: the prefix cut off below is
        // still the folder plus one character.
        FileSystemEntry directory((m_Scratch.Path() + "/").c_str());
        EXPECT_TRUE(Local().Enumerate(directory, listing, false, total, c.flags));
        EXPECT_EQ(Names(listing, m_Scratch.Path().size() + 1), c.names) << "flags " << c.flags;
    }

    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry directory(m_Scratch.Path().c_str());
    ASSERT_TRUE(Local().Enumerate(directory, listing, false, total, 0));
    for (size_t i = 0; i < listing.size(); ++i)
    {
        const std::string name = std::string(listing[i].path).substr(m_Scratch.Path().size() + 1);
        EXPECT_EQ(listing[i].isHidden, name[0] == '.') << name;
        EXPECT_EQ(listing[i].isDirectory, name == "folder" || name == ".git" || name == "CVS") << name;
        // Times are in ticks with 1970 at kUnixEpochTicks, so a time that was never filled in,
        // being 0, would fail here.
        EXPECT_GT(listing[i].lastModified, kUnixEpochTicks) << name;
    }
}

TEST_F(LocalFileSystemTests, RecursiveEnumerationAndTheSizeOnlyTotal)
{
    // The file sizes are 5, 3, 1 and 7 bytes, all different, so a wrong total points to the file
    // that was missed or counted twice.
    m_Scratch.Write("a", "12345");
    m_Scratch.MakeFolder("sub");
    m_Scratch.Write("sub/b", "123");
    m_Scratch.MakeFolder("sub/deeper");
    m_Scratch.Write("sub/deeper/c", "1");
    m_Scratch.Write("sub/deeper/.d", "1234567");

    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry directory(m_Scratch.Path().c_str());
    ASSERT_TRUE(Local().Enumerate(directory, listing, true, total, 0));
    EXPECT_EQ(Names(listing, m_Scratch.Path().size() + 1),
        (std::vector<std::string>{ "a", "sub", "sub/b", "sub/deeper", "sub/deeper/.d", "sub/deeper/c" }));
    // Without kEnumerateSizeOnly the walk lists entries and leaves the total alone.
    EXPECT_EQ(total, 0u);

    DirectoryListing nothing;
    ASSERT_TRUE(Local().Enumerate(directory, nothing, true, total, kEnumerateSizeOnly));
    EXPECT_TRUE(nothing.empty());
    // 5 + 3 + 1 + 7 = 16: the files at all depths are counted, hidden ones too, and the folders
    // add nothing.
    EXPECT_EQ(total, 16u);

    // Cleared so that the next result holds whether a walk sets the total or adds to it.
    total = 0;
    ASSERT_TRUE(Local().Enumerate(directory, nothing, true, total, kEnumerateSizeOnly | kEnumerateSkipHiddenFiles));
    // Without the 7 bytes of the hidden ".d", 16 - 7 = 9 remain.
    EXPECT_EQ(total, 9u);

    FileSystemEntry missing = Entry("missing");
    // A missing folder is a failure, not an empty listing.
    EXPECT_FALSE(Local().Enumerate(missing, listing, true, total, 0));
}

// A link from deep inside a tree back to its top used to be followed, so the walk recursed
// until the stack ran out. Links are listed but not entered, by Enumerate, IsLocked and Delete.
TEST_F(LocalFileSystemTests, ALinkCycleIsListedButNotEntered)
{
    m_Scratch.MakeFolder("top");
    m_Scratch.MakeFolder("top/inner");
    m_Scratch.Write("top/inner/file", "x");
    // The link sits two levels down and points back to "top", so a walk that entered it would find
    // "inner" and "loop" again without end.
    ASSERT_EQ(symlink((m_Scratch / "top").c_str(), (m_Scratch / "top/inner/loop").c_str()), 0);

    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry top = Entry("top");
    ASSERT_TRUE(Local().Enumerate(top, listing, true, total, 0));
    // The 5 extra characters are "/top/". "inner/loop" is listed, but nothing below it.
    ASSERT_EQ(Names(listing, m_Scratch.Path().size() + 5), (std::vector<std::string>{ "inner", "inner/file", "inner/loop" }));
    for (size_t i = 0; i < listing.size(); ++i)
        if (std::string(listing[i].path).ends_with("loop"))
        {
            // The link is reported as a directory, after its target, and also as a link. A caller
            // that recurses by itself has to look at both.
            EXPECT_EQ(listing[i].isDirectory, 1);
            EXPECT_EQ(listing[i].isSymbolicLink, 1);
        }

    ASSERT_TRUE(Local().Enumerate(top, listing, true, total, kEnumerateSizeOnly));
    // Only the one byte of "file" counts; the link adds no size.
    EXPECT_EQ(total, 1u);
    EXPECT_FALSE(Local().IsLocked(top));

    // Deleting the tree removes the link, not what it points to a second time.
    EXPECT_TRUE(top.Delete(true));
    struct stat status;
    // lstat looks at the name itself, so even a leftover link to nowhere would be found.
    EXPECT_NE(lstat((m_Scratch / "top").c_str(), &status), 0);
}

TEST_F(LocalFileSystemTests, DeletingALinkToADirectoryKeepsTheDirectory)
{
    m_Scratch.MakeFolder("target");
    m_Scratch.Write("target/kept", "x");
    ASSERT_EQ(symlink((m_Scratch / "target").c_str(), (m_Scratch / "link").c_str()), 0);
    FileSystemEntry link = Entry("link");
    // The link passes for a directory because its target is one. A recursive delete must therefore
    // ask whether it is a link before it goes inside, or "target/kept" would be lost.
    EXPECT_TRUE(link.IsDirectory());
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_TRUE(link.Delete(true));
    EXPECT_EQ(m_Scratch.Read("target/kept"), "x");

    FileSystemEntry full = Entry("target");
    // Without the recursive flag a folder that still has contents is refused, and it stays whole
    // for the next call.
    EXPECT_FALSE(full.Delete(false));
    EXPECT_TRUE(full.Delete(true));
    EXPECT_FALSE(full.Exists());
    // The folder is already gone, and deleting it again still counts as success.
    EXPECT_TRUE(Local().DeleteRecursive(full));
}

// The work buffer held the directory and a name of up to 1,024 characters, but entry paths end
// at 1,039: a name that does not fit is skipped with an error, never cut.
TEST_F(LocalFileSystemTests, AnEntryWhosePathWouldNotFitIsSkipped)
{
    const std::string folder = MakeDeepPath(m_Scratch, 1000);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // With the slash, 1,000 + 1 + 38 = 1,039 characters just fit, and one character more gives
    // 1,040, which does not. The two names test both sides of the limit.
    const std::string fits = std::string(38, 'a');
    const std::string tooLong = std::string(39, 'b');
    FileAccessor writer;
    ASSERT_TRUE(writer.Open((folder + "/" + fits).c_str(), kFileOpenWrite));
    writer.Close();
    // Made with the system call, since an entry cannot hold this path. Closing a failed open's -1
    // would fail too, so the one check covers both calls.
    ASSERT_EQ(close(open((folder + "/" + tooLong).c_str(), O_WRONLY | O_CREAT, 0644)), 0);

    TestLogCapture log;
    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry directory(folder.c_str());
    // Skipping an entry does not make the enumeration fail; the caller learns of it from the log
    // alone.
    EXPECT_TRUE(Local().Enumerate(directory, listing, true, total, 0));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(std::string(listing[0].path), folder + "/" + fits);
    // One message for the one skipped entry, and it has to contain the name.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].find(tooLong), std::string::npos);
}

TEST_F(LocalFileSystemTests, CopyMovesBytesAndPermissionBits)
{
    std::string large(200000, 0);
    // As 7 is odd, the pattern runs through all 256 byte values, zero included, before it repeats.
    // A block that is lost, or shifted by anything but a multiple of 256, changes the contents.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    m_Scratch.Write("large", large);
    chmod((m_Scratch / "large").c_str(), 0640);
    m_Scratch.Write("empty", "");
    // 0604 is unlike the mode a new file normally gets, so finding it on the copy means the bits
    // were taken from the source.
    chmod((m_Scratch / "empty").c_str(), 0604);
    m_Scratch.Write("old", "previous contents that are longer");

    FileSystemEntry large1 = Entry("large");
    FileSystemEntry old = Entry("old");
    // The target exists already, so its contents and its mode both have to be replaced.
    ASSERT_TRUE(Local().Copy(large1, old));
    EXPECT_EQ(m_Scratch.Read("old"), large);
    EXPECT_EQ(Permissions(m_Scratch / "old"), 0640u);

    FileSystemEntry empty = Entry("empty");
    FileSystemEntry emptyCopy = Entry("emptyCopy");
    ASSERT_TRUE(Local().Copy(empty, emptyCopy));
    EXPECT_EQ(m_Scratch.Read("emptyCopy"), "");
    EXPECT_EQ(Permissions(m_Scratch / "emptyCopy"), 0604u);

    FileSystemEntry missing = Entry("missing");
    FileSystemEntry target = Entry("target");
    EXPECT_FALSE(Local().Copy(missing, target));
    // A copy whose source cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(target.Exists());

    // A copy onto the file itself would truncate it before reading: refused, bytes kept.
    ASSERT_EQ(symlink((m_Scratch / "large").c_str(), (m_Scratch / "alias").c_str()), 0);
    // The alias has another path but leads to the same file, so comparing path texts would not
    // catch it. Copying large1 to itself is the plain case.
    FileSystemEntry alias = Entry("alias");
    EXPECT_FALSE(Local().Copy(large1, alias));
    EXPECT_FALSE(Local().Copy(large1, large1));
    EXPECT_EQ(m_Scratch.Read("large"), large);
}

TEST_F(LocalFileSystemTests, MoveResolvesRelativePathsAgainstTheCurrentDirectory)
{
    m_Scratch.Write("from", "payload");
    // The entries below hold bare names. The results are looked up by full scratch path, so a move
    // that used some other folder would be noticed.
    VirtualFileSystem::SetCurrentDirectory(m_Scratch.Path().c_str());
    FileSystemEntry from("from");
    FileSystemEntry to("to");
    ASSERT_TRUE(Local().Move(from, to));
    EXPECT_EQ(m_Scratch.Read("to"), "payload");
    EXPECT_FALSE(Entry("from").Exists());
}

TEST_F(LocalFileSystemTests, AttributesTimesAndRealPaths)
{
    m_Scratch.Write("file", "abc");
    FileSystemEntry file = Entry("file");
    EXPECT_FALSE(Local().IsReadOnly(file));
    ASSERT_TRUE(Local().SetReadOnly(file, true));
    EXPECT_TRUE(Local().IsReadOnly(file));
    // 0222 is the write bit of owner, group and others; read-only clears all three.
    EXPECT_EQ(Permissions(m_Scratch / "file") & 0222, 0u);
    ASSERT_TRUE(Local().SetReadOnly(file, false));
    EXPECT_FALSE(Local().IsReadOnly(file));

    // utimes takes the access time first and the modification time second, in seconds since 1970.
    // The old date makes the later Touch visible.
    const timeval old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimes((m_Scratch / "file").c_str(), old), 0);
    // Seconds are scaled to ticks and then moved by the tick count of 1970.
    EXPECT_EQ(Local().GetLastModified(file), 1000000000 * kTicksPerSecond + kUnixEpochTicks);
    ASSERT_TRUE(Local().Touch(file));
    // Allows a minute between the touch and this check, while the old date lies far below the
    // bound.
    EXPECT_GT(Local().GetLastModified(file), GetCurrentTimeTicks() - 60 * kTicksPerSecond);
    FileSystemEntry missing = Entry("missing");
    // 0 stands for "no time" here: a missing file gives it instead of an error.
    EXPECT_EQ(Local().GetLastModified(missing), 0);
    EXPECT_FALSE(Local().Touch(missing));

    // MakeFile does not take over an existing file, so "file" keeps its 3 bytes for the checks
    // below.
    EXPECT_FALSE(Local().MakeFile(file));
    FileSystemEntry made = Entry("made");
    EXPECT_TRUE(made.MakeFile());
    EXPECT_TRUE(made.Exists());
    EXPECT_EQ(made.GetSize(), 0u);

    core::string physical;
    // Starts at 1 so that the expected 0 has to be written by the call. A plain file is its own
    // physical location: the same path, offset 0 and the whole size.
    uint64_t offset = 1;
    uint64_t size = 0;
    ASSERT_TRUE(file.GetPhysicalLocation(physical, offset, size));
    EXPECT_EQ(physical, core::string(file.Path()));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(missing.GetPhysicalLocation(physical, offset, size));

    m_Scratch.MakeFolder("sub");
    ASSERT_EQ(symlink((m_Scratch / "file").c_str(), (m_Scratch / "sub/link").c_str()), 0);
    // The path goes up, down and through "." before it reaches the link, so both the dots and the
    // link have to be resolved.
    FileSystemEntry winding((m_Scratch.Path() + "/sub/../sub/./link").c_str());
    FileSystemEntry resolved;
    ASSERT_TRUE(Local().ResolveRealPath(winding, resolved));
    char expected[PATH_MAX];
    // The expected path goes through realpath as well, because the scratch folder itself may lie
    // behind a link.
    ASSERT_NE(realpath((m_Scratch / "file").c_str(), expected), nullptr);
    EXPECT_STREQ(resolved.Path(), expected);
    // resolved started out empty, so its handler must have been set along with the path.
    EXPECT_EQ(resolved.Handler(), file.Handler());
    EXPECT_FALSE(Local().ResolveRealPath(missing, resolved));
}

TEST_F(LocalFileSystemTests, FolderOperations)
{
    // A home without ".config" gets it made too.
    ScopedEnvironment home("HOME", m_Scratch.Path());
    // A plain LocalFileSystemPosix, because the mounted one is treated as a LocalFileSystemiPhone
    // in the next test and gives other folders.
    LocalFileSystemPosix posix;
    {
        // Lives only in this block, so its capture ends before the second one starts below.
        ConsoleCapture console;
        const core::string settings = posix.UserSettingsFolder();
        EXPECT_EQ(std::string(settings.c_str()), m_Scratch.Path() + "/.config/trelm3d");
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].text, "Creating user config folder: " + m_Scratch.Path() + "/.config/trelm3d\n");
        EXPECT_EQ(Permissions(settings.c_str()), 0700u);
        posix.UserSettingsFolder();
        // The second call finds the folder in place, so it prints nothing and the count stays at
        // one.
        EXPECT_EQ(console.Lines().size(), 1u);
    }
    EXPECT_EQ(posix.PersistentDataFolder(), posix.UserSettingsFolder());
    const core::string caches = posix.CacheFolder();
    EXPECT_EQ(std::string(caches.c_str()), m_Scratch.Path() + "/.config/trelm3d/Caches");
    struct stat status;
    // CacheFolder makes the folder as well as naming it, so stat finds it.
    EXPECT_EQ(stat(caches.c_str(), &status), 0);

    EXPECT_EQ(posix.AppBundlePath(), core::string(""));
    EXPECT_EQ(posix.GameDataFolder(), core::string("Data"));
    EXPECT_EQ(posix.ScriptAssembliesFolder(), core::string("Data/Managed"));
    EXPECT_EQ(posix.LastErrorText(), core::string(""));

    uint64_t bytes = 0;
    EXPECT_TRUE(posix.FreeDiskBytes(m_Scratch.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    ConsoleCapture console;
    EXPECT_FALSE(posix.FreeDiskBytes((m_Scratch / "missing").c_str(), bytes));
    ASSERT_EQ(console.Lines().size(), 1u);
    // errno 2 is ENOENT: the path asked about was never made.
    EXPECT_EQ(console.Lines()[0].text, "statvfs failed with errno=2; path was " + (m_Scratch / "missing") + "\n");
}

TEST_F(LocalFileSystemTests, TheApplicationFoldersComeFromThePlatform)
{
    // The three variables point the bundle, data and cache folders into the scratch folder, so the
    // expected paths are known.
    ScopedEnvironment bundle("TRELM_BUNDLE_PATH", m_Scratch / "Game.app");
    ScopedEnvironment data("XDG_DATA_HOME", m_Scratch / "share");
    ScopedEnvironment cache("XDG_CACHE_HOME", m_Scratch / "cache");
    FoundationPathsOverride::Reset();
    LocalFileSystemiPhone& local = static_cast<LocalFileSystemiPhone&>(GetFileSystem()->LocalFileSystem());
    EXPECT_EQ(std::string(local.AppBundlePath().c_str()), m_Scratch / "Game.app");
    // The bundle folder is the bundle itself here, where LocalFileSystemPosix takes the parent of
    // the bundle path.
    EXPECT_EQ(local.AppBundleFolder(), local.AppBundlePath());
    EXPECT_EQ(std::string(local.GameDataFolder().c_str()), m_Scratch / "Game.app/Data");
    EXPECT_EQ(std::string(local.PersistentDataFolder().c_str()), m_Scratch / "share/trelm3d/Library");
    // The cache has a root of its own, unlike LocalFileSystemPosix, which puts "Caches" below the
    // persistent folder.
    EXPECT_EQ(std::string(local.CacheFolder().c_str()), m_Scratch / "cache/trelm3d");
    EXPECT_EQ(GetFileSystem()->AppBundlePath(), local.AppBundlePath());
    FoundationPathsOverride::Reset();
}

TEST_F(LocalFileSystemTests, BackupFlagsSetAndRemoveTheExclusionAttribute)
{
    m_Scratch.Write("save", "x");
    FileSystemEntry save = Entry("save");
    const std::string path = m_Scratch / "save";
    // "user." is the attribute namespace that Linux opens to ordinary processes.
    const char* name = "user.com.apple.MobileBackup";
    char value = 0;

    // The first argument selects the flags to change and the second gives their new values, so 0x1
    // with 0x1 sets the exclusion.
    if (!save.ChangeFileFlags(0x1, 0x1))
    {
        // Some file systems keep no user attributes; the host then installs the no-op.
        ASSERT_EQ(errno, ENOTSUP);
        SetBackupExclusionWriter(TrelmBackupExclusionNoOp);
        EXPECT_TRUE(save.ChangeFileFlags(0x1, 0x1));
        // The writer is shared by the whole process, so it is taken out again before the test is
        // skipped.
        SetBackupExclusionWriter(nullptr);
        GTEST_SKIP() << "no user extended attributes here";
    }
    // getxattr returns the length of the value: the attribute is one byte long and holds 1.
    ASSERT_EQ(getxattr(path.c_str(), name, &value, 1), 1);
    EXPECT_EQ(value, 1);
    // 0x8 is a backup bit too: selecting it with the value 0 removes the attribute that 0x1 set,
    // and getxattr then returns -1.
    EXPECT_TRUE(save.ChangeFileFlags(0x8, 0));
    EXPECT_EQ(getxattr(path.c_str(), name, &value, 1), -1);
    // A mask without the backup bits changes nothing.
    EXPECT_TRUE(save.ChangeFileFlags(0x2, 0x1));
    // The value 0x1 alone would set the exclusion, but the mask 0x2 does not select it, so the
    // attribute stays away.
    EXPECT_EQ(getxattr(path.c_str(), name, &value, 1), -1);
    // Removing an attribute that is not there fails, as the system call does.
    EXPECT_FALSE(save.ChangeFileFlags(0x8, 0));
}
