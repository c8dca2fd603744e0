/*
 * Checks which handler answers for an entry bound to a chain, how listings are joined, what an
 * empty chain returns and how path questions are settled. The fixture adds two scripted handlers,
 * local first and archive second, so the archive has priority; tests fill their files and listings
 * and read their open counts. The last test puts the real POSIX handler in place of the scripted
 * local one to get genuine path resolution.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

class HandlerChainTests : public FileSystemTest
{
protected:
    HandlerChainTests() : m_Chain(kMemFile), m_Local("Local", ""), m_Archive("Archive", "")
    {
        // The chain stores only pointers, and both handlers are fully constructed by the time this
        // body runs. Swapping the two calls would reverse the expected priorities.
        m_Chain.AddHandler(&m_Local);
        m_Chain.AddHandler(&m_Archive);
    }

    FileSystemEntry ChainEntry(const char* path)
    {
        FileSystemEntry entry;
        entry.SetUnconverted(path, &m_Chain);
        return entry;
    }

    HandlerChain m_Chain;
    ScriptedHandler m_Local;
    ScriptedHandler m_Archive;
};

TEST_F(HandlerChainTests, TheLastAddedHandlerThatHasTheFileAnswers)
{
    m_Local.files = { { "both", "local bytes" }, { "local only", "l" } };
    m_Archive.files = { { "both", "archive" }, { "archive only", "aa" } };

    struct Case { const char* path; bool exists; uint64_t size; DateTime modified; };
    // Sizes and times identify the handler that answered: for "both", 7 is the length of
    // "archive", where "local bytes" would give 11, and the time is 7 for the archive against 5
    // for the local handler.
    const Case cases[] = {
        { "both", true, 7, 7 },             // the archive was added last
        { "local only", true, 1, 5 },
        { "archive only", true, 2, 7 },
        { "missing", false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileSystemEntry entry = ChainEntry(c.path);
        EXPECT_EQ(entry.Handler(), &m_Chain);
        EXPECT_EQ(m_Chain.Exists(entry), c.exists);
        EXPECT_EQ(m_Chain.GetSize(entry), c.size);
        EXPECT_EQ(m_Chain.GetLastModified(entry), c.modified);
    }

    // A successful open rebinds the entry to the handler that opened it.
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(ChainEntry("local only"), kFileOpenRead));
    EXPECT_EQ(accessor.Entry().Handler(), &m_Local);
    // The archive is asked first and does not have the file, yet its count rises: opens counts
    // attempts, not successes.
    EXPECT_EQ(m_Archive.opens, 1);
    EXPECT_EQ(m_Local.opens, 1);
    ASSERT_TRUE(accessor.Open(ChainEntry("both"), kFileOpenRead));
    EXPECT_EQ(accessor.Entry().Handler(), &m_Archive);
    // Still 1: the archive accepted "both", so the local handler was not asked.
    EXPECT_EQ(m_Local.opens, 1);
    EXPECT_FALSE(accessor.Open(ChainEntry("missing"), kFileOpenRead));
}

TEST_F(HandlerChainTests, ListingsOfEveryHandlerAreJoined)
{
    m_Local.listing = { "l1", "l2" };
    m_Archive.listing = { "a1" };
    DirectoryListing listing;
    uint64_t total = 0;
    FileSystemEntry entry = ChainEntry("dir");
    EXPECT_TRUE(m_Chain.Enumerate(entry, listing, false, total, 0));
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_STREQ(listing[0].path, "a1");
    EXPECT_STREQ(listing[2].path, "l2");

    // With nothing to list in either handler, the chain reports failure and not an empty success.
    m_Local.listing.clear();
    m_Archive.listing.clear();
    EXPECT_FALSE(m_Chain.Enumerate(entry, listing, false, total, 0));
}

TEST_F(HandlerChainTests, AnEmptyChainAnswersNothing)
{
    HandlerChain empty(kMemFile);
    FileSystemEntry entry;
    entry.SetUnconverted("x", &empty);
    core::string text("kept");
    EXPECT_FALSE(empty.HandlesPath("x"));
    EXPECT_FALSE(empty.Exists(entry));
    EXPECT_FALSE(empty.Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(empty.GetParentDirectory("a/b", text));
    EXPECT_EQ(empty.ToAbsolutePath("rel"), core::string("rel"));
    // Null, and not the path itself, so callers of a chain must check the pointer.
    EXPECT_EQ(empty.GetLastPathComponent("a/b"), nullptr);
    EXPECT_TRUE(empty.Close(entry));
    // The chain does not override this call, so the base class answers: false, with the reason
    // left in the entry's error.
    EXPECT_FALSE(empty.IsReadOnly(entry));
    EXPECT_EQ(entry.Error(), kFileSystemErrorNotSupported);
    EXPECT_STREQ(empty.GetName(), "Chain");
    EXPECT_FALSE(empty.ResolvesRelativePaths());
}

TEST_F(HandlerChainTests, PathAnswersComeFromTheFirstHandlerThatHasOne)
{
    // The local handler joins relative paths to this directory at the time of the call, so it must
    // be set before the first expectation.
    VirtualFileSystem::SetCurrentDirectory("/data");
    LocalFileSystemPosix local;
    HandlerChain chain(kMemFile);
    chain.AddHandler(&local);
    chain.AddHandler(&m_Archive);
    // The archive keeps paths as they are; the local files resolve them.
    EXPECT_EQ(chain.ToAbsolutePath("level0"), core::string("/data/level0"));
    EXPECT_EQ(chain.ToAbsolutePath("/abs"), core::string("/abs"));
    EXPECT_STREQ(chain.GetLastPathComponent("a/b"), "b");
    core::string parent;
    EXPECT_TRUE(chain.GetParentDirectory("a/b", parent));
    EXPECT_EQ(parent, core::string("a"));
}
