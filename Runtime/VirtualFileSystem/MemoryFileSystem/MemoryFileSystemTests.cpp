/*
 * Drives MemoryFileSystem through its public surface: entries and accessors for opening, reading
 * and writing, and direct calls for Copy, Move and Enumerate. The fixture owns an unmounted file
 * system with the root "mem:/" and hands its address to the entries it builds, so paths reach it
 * without a global lookup. Small helpers write, read back and list, and the tests compare whole
 * strings and whole listings, which also pins the sorted order of the records. Later tests put
 * threads on the same records at once and look at the instance the global file system owns.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ThreadsTestSupport.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // GoogleTest builds a new fixture for each test, so every test starts with no files and may
    // reuse names such as "mem:/a".
    class MemoryFileSystemTests : public testing::Test
    {
    protected:
        MemoryFileSystemTests() : m_Files(kMemFile, "mem:/") {}

        // Entries keep a pointer to m_Files, so they must not outlive the fixture. Locals of a
        // test body meet this by themselves.
        FileSystemEntry Entry(const char* path)
        {
            FileSystemEntry entry;
            entry.SetUnconverted(path, &m_Files);
            return entry;
        }

        // True only if the open succeeds and all bytes were taken, so a short write counts as a
        // failure. The accessor dies on return, which ends the write and lets a ReadFile of the
        // same path follow at once.
        bool WriteFile(const char* path, const std::string& text, FileOpenMode mode = kFileOpenWrite)
        {
            FileAccessor file;
            uint64_t written = 0;
            return file.Open(Entry(path), mode) && file.Write(text.size(), text.data(), &written) && written == text.size();
        }

        std::string ReadFile(const char* path)
        {
            FileAccessor file;
            // The marker text keeps a refused open apart from an empty file, which gives "".
            if (!file.Open(Entry(path), kFileOpenRead))
                return "<not opened>";
            std::string text(size_t(file.GetSize()), 0);
            uint64_t read = 0;
            file.Read(text.size(), text.data(), &read);
            // Cut to what was really read, so a short read shows up as a shorter string and not as
            // trailing zeros.
            text.resize(size_t(read));
            return text;
        }

        // Directories get a trailing "/", so one list of strings checks names, kinds and order
        // together. The order is that of the sorted lower-case keys, not of creation.
        std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
        {
            DirectoryListing listing;
            uint64_t total = 0;
            FileSystemEntry entry = Entry(path);
            EXPECT_TRUE(m_Files.Enumerate(entry, listing, recursive, total, flags));
            std::vector<std::string> paths;
            for (size_t i = 0; i < listing.size(); ++i)
                paths.push_back(listing[i].path + std::string(listing[i].isDirectory ? "/" : ""));
            return paths;
        }

        MemoryFileSystem m_Files;
    };
}

TEST_F(MemoryFileSystemTests, PathsIgnoreCaseRootAndSlashesButListingsKeepTheSpelling)
{
    // The root goes, the letters are lowered and the slash at the end is dropped.
    EXPECT_EQ("dir/file.txt", m_Files.NormalizePath("mem://Dir/File.TXT/"));
    // Text in front of the root is dropped along with it.
    EXPECT_EQ("a/b", m_Files.NormalizePath("prefix/mem:/A/B"));
    FileSystemEntry directory = Entry("mem:/Dir");
    ASSERT_TRUE(directory.MakeDirectory());
    // A second create of the same directory fails and leaves its reason in the entry, unlike the
    // refused open of a locked file, which sets no error.
    EXPECT_FALSE(directory.MakeDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, directory.Error());
    ASSERT_TRUE(WriteFile("mem:/Dir/ReadMe.TXT", "first"));
    EXPECT_EQ("first", ReadFile("mem:/dir/readme.txt"));
    FileSystemEntry lower = Entry("mem:/dir/readme.txt");
    EXPECT_TRUE(lower.Exists());
    EXPECT_FALSE(lower.IsDirectory());
    EXPECT_TRUE(directory.IsDirectory());
    EXPECT_EQ(5u, lower.GetSize());
    // The query is spelled "DIR", but the result shows the spelling used at creation, with the
    // root in front because the query was absolute.
    EXPECT_EQ(std::vector<std::string>({ "mem:/Dir/ReadMe.TXT" }), List("mem:/DIR", false));
    EXPECT_EQ(std::vector<std::string>({ "Dir/ReadMe.TXT" }), List("dir", false)) << "a relative query lists keys alone";
}

TEST_F(MemoryFileSystemTests, OneWriterAtATimeAndNoReaderWhileWriting)
{
    FileAccessor writer;
    // Opening for writing creates the missing file. Opening for reading does not, as the
    // "mem:/nothing" case below shows.
    ASSERT_TRUE(writer.Open(Entry("mem:/log"), kFileOpenWrite));
    FileAccessor second;
    EXPECT_FALSE(second.Open(Entry("mem:/log"), kFileOpenReadWrite));
    EXPECT_EQ(kFileSystemErrorNone, second.Entry().Error()) << "refused without an error code";
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(Entry("mem:/log"), kFileOpenRead));
    // This entry never opened the file. IsLocked answers from the record behind the path, so it
    // sees the lock held by the writer's accessor.
    FileSystemEntry entry = Entry("mem:/log");
    EXPECT_TRUE(entry.IsLocked());
    uint64_t written = 0;
    EXPECT_TRUE(writer.Write(3, "abc", &written));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(entry.IsLocked());
    // Append keeps the "abc" written above and adds "de" behind it, whereas the write mode used
    // next starts again from nothing.
    EXPECT_TRUE(WriteFile("mem:/log", "de", kFileOpenAppend));
    EXPECT_EQ("abcde", ReadFile("mem:/log"));
    EXPECT_TRUE(WriteFile("mem:/log", "x", kFileOpenWrite)) << "write mode truncates";
    EXPECT_EQ("x", ReadFile("mem:/log"));
    ASSERT_TRUE(Entry("mem:/folder").MakeDirectory());
    FileAccessor onDirectory;
    EXPECT_FALSE(onDirectory.Open(Entry("mem:/folder"), kFileOpenWrite));
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(Entry("mem:/nothing"), kFileOpenRead));
    FileAccessor badMode;
    // The cast builds a mode that is none of the named ones, and Open has to refuse it even though
    // the file exists and is free.
    EXPECT_FALSE(badMode.Open(Entry("mem:/log"), FileOpenMode(9)));
}

// Copy used to mark only the destination copy-on-write, so writing through the source changed
// the copy too. Both sides are marked now, whichever is written first.
TEST_F(MemoryFileSystemTests, CopiesShareBytesUntilEitherSideIsWritten)
{
    // One round writes through the source and one through the copy, since each side needs its own
    // mark to split off before a write.
    for (const char* written : { "mem:/source", "mem:/copy" })
    {
        ASSERT_TRUE(WriteFile("mem:/source", "original"));
        FileSystemEntry source = Entry("mem:/source");
        FileSystemEntry copy = Entry("mem:/copy");
        ASSERT_TRUE(m_Files.Copy(source, copy));
        EXPECT_EQ("original", ReadFile("mem:/copy"));
        // WriteFile truncates first, so the shared bytes must be left alone by the truncation as
        // well as by the write itself.
        ASSERT_TRUE(WriteFile(written, "changed"));
        const bool sourceWritten = std::string(written) == "mem:/source";
        EXPECT_EQ(sourceWritten ? "changed" : "original", ReadFile("mem:/source"));
        EXPECT_EQ(sourceWritten ? "original" : "changed", ReadFile("mem:/copy"));
        // Both files go, so that the second round starts from the same empty state as the first.
        EXPECT_TRUE(source.Delete(false));
        EXPECT_TRUE(copy.Delete(false));
    }
    FileAccessor writer;
    // The accessor stays open across the Copy below, which is what makes the source record count
    // as open for writing.
    ASSERT_TRUE(writer.Open(Entry("mem:/busy"), kFileOpenWrite));
    FileSystemEntry busy = Entry("mem:/busy");
    FileSystemEntry target = Entry("mem:/target");
    EXPECT_FALSE(m_Files.Copy(busy, target)) << "a source open for writing is not copied";
    // "BUSY" and "busy" normalize to one key, so source and destination are the same record and
    // Copy returns true before it touches the data.
    FileSystemEntry self = Entry("mem:/BUSY");
    writer.Close();
    EXPECT_TRUE(m_Files.Copy(busy, self)) << "onto itself: nothing to do";
}

TEST_F(MemoryFileSystemTests, DeletingADirectoryNeedsRecursiveAndSparesSiblings)
{
    ASSERT_TRUE(Entry("mem:/a").MakeDirectory());
    ASSERT_TRUE(WriteFile("mem:/a/one", "1"));
    ASSERT_TRUE(Entry("mem:/a/sub").MakeDirectory());
    ASSERT_TRUE(WriteFile("mem:/a/sub/two", "2"));
    // The two siblings are chosen for their place in the sort order: a space sorts before "/" and
    // "b" after it, so the keys run "a", "a b", "a/one", "a/sub", "a/sub/two", "ab". Both begin
    // with "a", so a plain prefix test would take them for children.
    ASSERT_TRUE(WriteFile("mem:/a b", "sibling"));
    ASSERT_TRUE(WriteFile("mem:/ab", "sibling"));
    FileSystemEntry a = Entry("mem:/a");
    EXPECT_FALSE(a.Delete(false));
    EXPECT_EQ("1", ReadFile("mem:/a/one")) << "a refused delete removes nothing";
    // Without recursion only direct children appear. "a/one" and "a/sub" are left out because
    // their keys hold a slash.
    EXPECT_EQ(std::vector<std::string>({ "a/", "a b", "ab" }), List("", false));
    EXPECT_EQ(std::vector<std::string>({ "a/one", "a/sub/", "a/sub/two" }), List("a", true));
    EXPECT_TRUE(a.Delete(true));
    EXPECT_EQ(std::vector<std::string>({ "a b", "ab" }), List("", true));
    FileSystemEntry root = Entry("mem:/");
    // The root normalizes to the empty key, which Delete refuses even when recursive.
    EXPECT_FALSE(root.Delete(true)) << "the root stays";
    FileSystemEntry empty = Entry("mem:/none");
    EXPECT_FALSE(empty.Delete(false));
}

TEST_F(MemoryFileSystemTests, MovingADirectoryCarriesItsEntriesUnlessOneIsBeingWritten)
{
    ASSERT_TRUE(Entry("mem:/from").MakeDirectory());
    ASSERT_TRUE(WriteFile("mem:/from/x", "X"));
    ASSERT_TRUE(Entry("mem:/from/deep").MakeDirectory());
    ASSERT_TRUE(WriteFile("mem:/from/deep/y", "Y"));
    FileSystemEntry from = Entry("mem:/from");
    FileSystemEntry to = Entry("mem:/to");
    {
        // The braces end the writer's life before the second Move. While it is open, a single busy
        // file two levels down blocks the whole directory.
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(Entry("mem:/from/deep/y"), kFileOpenReadWrite));
        EXPECT_FALSE(m_Files.Move(from, to));
        // The complete old listing proves that the refused Move did not carry over some of the
        // entries first.
        EXPECT_EQ(std::vector<std::string>({ "from/", "from/deep/", "from/deep/y", "from/x" }), List("", true));
    }
    EXPECT_TRUE(m_Files.Move(from, to));
    EXPECT_EQ(std::vector<std::string>({ "to/", "to/deep/", "to/deep/y", "to/x" }), List("", true));
    EXPECT_EQ("Y", ReadFile("mem:/to/deep/y"));
    FileSystemEntry file = Entry("mem:/to/x");
    FileSystemEntry ontoDirectory = Entry("mem:/to/deep");
    // A directory is never replaced by a move, whatever the source is.
    EXPECT_FALSE(m_Files.Move(file, ontoDirectory));
    FileSystemEntry gone = Entry("mem:/from");
    EXPECT_FALSE(m_Files.Move(gone, to));
}

TEST_F(MemoryFileSystemTests, EnumerationFlagsAndSizes)
{
    ASSERT_TRUE(Entry("mem:/d").MakeDirectory());
    ASSERT_TRUE(WriteFile("mem:/d/file", "12345"));
    ASSERT_TRUE(WriteFile("mem:/d/temp.TMP", "12"));
    ASSERT_TRUE(Entry("mem:/d/inner").MakeDirectory());
    EXPECT_EQ(std::vector<std::string>({ "d/inner/" }), List("d", false, kEnumerateSkipFiles));
    EXPECT_EQ(std::vector<std::string>({ "d/file", "d/temp.TMP" }), List("d", false, kEnumerateSkipDirectories));
    // The file is stored as "temp.TMP", so the filter for temporary files must not depend on
    // lower-case letters.
    EXPECT_EQ(std::vector<std::string>({ "d/file", "d/inner/" }), List("d", false, kEnumerateSkipTmpFiles));
    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry d = Entry("d");
    // Size only: the files add up to 5 + 2 = 7 bytes and the listing stays empty. The total is
    // added to, not reset, so it has to start at zero.
    EXPECT_TRUE(m_Files.Enumerate(d, listing, true, total, kEnumerateSizeOnly));
    EXPECT_TRUE(listing.empty());
    EXPECT_EQ(7u, total);
    FileSystemEntry missing = Entry("nothing");
    EXPECT_FALSE(m_Files.Enumerate(missing, listing, true, total, 0));
    // The first argument names bits to clear and the second bits to set: 16 passed second turns
    // the flag on, and 16 passed first turns it off again.
    EXPECT_TRUE(d.ChangeFileFlags(0, 16));
    EXPECT_TRUE(m_Files.IsFlag4Set(d));
    EXPECT_TRUE(d.ChangeFileFlags(16, 0));
    EXPECT_FALSE(m_Files.IsFlag4Set(d));
    core::string parent;
    EXPECT_TRUE(m_Files.GetParentDirectory("mem:/d/file", parent));
    EXPECT_STREQ("mem:/d", parent.c_str());
    EXPECT_STREQ("file", m_Files.GetLastPathComponent("mem:/d/file"));
    // A backslash separates components just as a slash does.
    EXPECT_STREQ("f", m_Files.GetLastPathComponent("d\\f"));
}

// Three writers on their own files and three readers of one shared file at once: every record
// operation goes through the file system's mutex, every byte through its data's lock.
TEST_F(MemoryFileSystemTests, ThreadsWorkOnRecordsAtOnce)
{
    ASSERT_TRUE(WriteFile("mem:/shared", std::string(30000, 's')));
    // The threads only count, and the main thread checks the counters after the joins. They must
    // be atomic because six threads share them.
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        // t is captured by value because the loop variable changes while the thread runs. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            const std::string path = "mem:/own" + std::to_string(t);
            for (int round = 0; round < 50; ++round)
            {
                // The length differs in each round, so bytes left over from the round before would
                // be noticed. Thread 1 in round 5 writes 105 times "b".
                const std::string text(size_t(100 + round), char('a' + t));
                if (!WriteFile(path.c_str(), text) || ReadFile(path.c_str()) != text)
                    ++failures;
            }
            ++finished;
        });
        // Readers never exclude each other here: any refused open would return the marker text and
        // count as a failure.
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                if (ReadFile("mem:/shared") != std::string(30000, 's'))
                    ++failures;
            ++finished;
        });
    }
    // A lock that deadlocks fails the run instead of hanging it.
    if (!WaitUntil([&] { return finished.load() == 6; }, std::chrono::seconds(60)))
    {
        fprintf(stderr, "ThreadsWorkOnRecordsAtOnce: deadlock\n");
        // Returning instead would destroy threads that can still be joined, which ends the process
        // without the message, and joining them could wait forever.
        abort();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

class MemoryFileSystemOfTheFileSystemTests : public FileSystemTest {};

// The global file system creates this instance, yet looking up a "mem:/" path gives the "Local"
// handler. Callers who want memory files must therefore ask for MemoryFiles() by name.
TEST_F(MemoryFileSystemOfTheFileSystemTests, TheFileSystemOwnsAMemoryFileSystemItDoesNotMount)
{
    MemoryFileSystem& files = GetFileSystem()->MemoryFiles();
    EXPECT_STREQ("Memory", files.GetName());
    EXPECT_TRUE(files.HandlesPath("mem:/x"));
    EXPECT_TRUE(files.IsAbsolutePath("mem:/x"));
    // A path without the root gets it put in front, with no doubled slash.
    EXPECT_STREQ("mem:/x", files.ToAbsolutePath("/x").c_str());
    EXPECT_STREQ("Local", GetFileSystem()->FindHandler("mem:/x")->GetName()) << "not mounted";
    EXPECT_EQ(nullptr, GetFileSystem()->ArchiveFiles());
}
