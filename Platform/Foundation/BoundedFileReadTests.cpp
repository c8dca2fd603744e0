#include "Platform/Foundation/BoundedFileRead.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    struct BoundedFileReadTests : ::testing::Test
    {
        void SetUp() override
        {
            char pattern[] = "/tmp/trelm-bounded-read-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            folder = pattern;
        }
        void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
        std::string folder;
    };
}

// Files of the bound and one byte past it; the larger ones are sparse, so the size the file
// reports is all that speaks for them until they are read.
TEST_F(BoundedFileReadTests, AFileIsReadWholeUpToTheBoundAndRefusedPastIt)
{
    const struct { size_t size; size_t bound; BoundedReadStatus status; } cases[] = {
        { 0, 0, BoundedReadStatus::kRead },          { 0, 16, BoundedReadStatus::kRead },
        { 16, 16, BoundedReadStatus::kRead },        { 17, 16, BoundedReadStatus::kTooLarge },
        { 200000, 200000, BoundedReadStatus::kRead }, { 200001, 200000, BoundedReadStatus::kTooLarge },
        { size_t(1) << 40, 1000, BoundedReadStatus::kTooLarge },
    };
    const std::string path = folder + "/file";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, bound " + std::to_string(c.bound));
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(1, write(descriptor, "x", 1));
        ASSERT_EQ(0, ftruncate(descriptor, off_t(c.size)));
        close(descriptor);
        std::string bytes = "left over";
        const BoundedReadResult result = ReadFileWithinBound(path.c_str(), c.bound, bytes, BoundedReadSource::kRegularFile);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.status == BoundedReadStatus::kRead ? c.size : 0u, bytes.size());
        if (c.size > 0 && c.status == BoundedReadStatus::kRead)
        {
            EXPECT_EQ('x', bytes[0]);
        }
    }
}

// Files whose reported size is not what they hold: a kernel file reports 0 and a pipe reports 0
// while its writer goes on; an endless device stops at the bound.
TEST_F(BoundedFileReadTests, TheReportedSizeIsNeverTrusted)
{
    std::string bytes;
    struct stat status;
    ASSERT_EQ(0, stat("/proc/self/status", &status));
    ASSERT_EQ(0, status.st_size);
    ASSERT_EQ(BoundedReadStatus::kRead, ReadFileWithinBound("/proc/self/status", 1 << 20, bytes, BoundedReadSource::kRegularFile).status);
    EXPECT_EQ(0u, bytes.find("Name:"));

    EXPECT_EQ(BoundedReadStatus::kTooLarge, ReadFileWithinBound("/dev/zero", 100000, bytes).status);
    EXPECT_TRUE(bytes.empty());

    TestWatchdog watchdog("a read of a pipe never ended");
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string sent;
    for (int i = 0; sent.size() < 300000; ++i)
        sent += std::to_string(i) + ",";
    std::thread writer([&] {
        const int descriptor = open(fifo.c_str(), O_WRONLY);
        for (size_t done = 0; descriptor >= 0 && done < sent.size();)
        {
            // Pieces of odd sizes, so reads end at any place.
            const ssize_t wrote = write(descriptor, sent.data() + done, std::min<size_t>(7777, sent.size() - done));
            if (wrote <= 0)
                break;
            done += size_t(wrote);
        }
        close(descriptor);
    });
    const BoundedReadResult result = ReadFileWithinBound(fifo.c_str(), sent.size(), bytes);
    writer.join();
    EXPECT_EQ(BoundedReadStatus::kRead, result.status);
    EXPECT_TRUE(bytes == sent) << bytes.size() << " of " << sent.size() << " bytes";

    // Only regular files asked for: the pipe is refused at once, with no writer to wait for.
    bytes = "left over";
    const BoundedReadResult refused = ReadFileWithinBound(fifo.c_str(), 1000, bytes, BoundedReadSource::kRegularFile);
    EXPECT_EQ(BoundedReadStatus::kFailed, refused.status);
    EXPECT_EQ(EINVAL, refused.error);
    EXPECT_TRUE(bytes.empty());
}

// A file that cannot be read says why, with its errno, and hands back no bytes.
TEST_F(BoundedFileReadTests, AFileThatCannotBeReadFailsWithItsErrno)
{
    const std::string loop = folder + "/loop";
    ASSERT_EQ(0, symlink(loop.c_str(), loop.c_str()));
    const struct { std::string path; BoundedReadSource source; int error; } cases[] = {
        { folder + "/missing", BoundedReadSource::kAnyFile, ENOENT },
        { folder, BoundedReadSource::kAnyFile, EISDIR },     // opens, and the read fails
        { folder, BoundedReadSource::kRegularFile, EISDIR }, // refused before reading
        { loop, BoundedReadSource::kAnyFile, ELOOP },
        { folder + "/missing/below", BoundedReadSource::kRegularFile, ENOENT },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string bytes = "left over";
        const BoundedReadResult result = ReadFileWithinBound(c.path.c_str(), 1000, bytes, c.source);
        EXPECT_EQ(BoundedReadStatus::kFailed, result.status);
        EXPECT_EQ(c.error, result.error);
        EXPECT_TRUE(bytes.empty());
    }
}
