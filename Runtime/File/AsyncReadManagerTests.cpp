/*
 * Tests the threaded read manager against a small scratch file: queued and synchronous reads,
 * priority, cancelling, block lists, closing cached files and shut-down. Tests that depend on what
 * is waiting first park the reading thread in a completion behind a Gate, queue their requests,
 * then open it. The others queue a command and poll its status, or read synchronously on the
 * test's own thread.
 */
#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/Threads/ThreadsTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Holds the reading thread inside a completion until opened, so requests pile up behind it.
    struct Gate
    {
        // Set by the reading thread once it is held; the test waits for it before queueing more.
        std::atomic<bool> entered{false};
        std::atomic<bool> open{false};
    };

    // Stores the status itself, because the manager leaves the status alone when a command has a
    // completion. It does so only after the gate opens, so the blocker counts as queued until
    // then.
    void WaitAtGate(AsyncReadCommand& command, AsyncReadStatus status)
    {
        Gate& gate = *static_cast<Gate*>(command.userData);
        gate.entered = true;
        WaitUntil([&] { return gate.open.load(); });
        command.status = status;
    }

    std::mutex s_OrderLock;
    std::vector<std::string> s_Order;

    // The name is added before the status is stored, so a test that sees a command finished also
    // finds its entry in s_Order.
    void RecordOrder(AsyncReadCommand& command, AsyncReadStatus status)
    {
        {
            std::lock_guard<std::mutex> lock(s_OrderLock);
            s_Order.push_back(static_cast<const char*>(command.userData));
        }
        command.status = status;
    }

    // Also true for a command that was never requested, since a fresh status is kAsyncReadDone. It
    // means something only after Request has set the queued status.
    bool Finished(const AsyncReadCommand& command) { return command.status.load() != kAsyncReadQueued; }
}

class AsyncReadManagerTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Sixteen bytes, one per offset: offset 1 holds '1', offset 10 holds 'a' and offset 15
        // holds 'f'. The expected strings in the tests follow from this.
        m_Scratch.Write("data", "0123456789abcdef");
        m_Path = m_Scratch / "data";
    }

    void Prepare(AsyncReadCommand& command, void* buffer, uint64_t offset, uint64_t size)
    {
        command.path.assign(m_Path.c_str());
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
    }

    std::string m_Path;
};

TEST_F(AsyncReadManagerTests, QueuedAndSynchronousReadsFillTheBuffer)
{
    CreateAsyncReadManager();
    AsyncReadManager& manager = *GetAsyncReadManager();
    char queued[4] = {};
    AsyncReadCommand command;
    Prepare(command, queued, 10, 4);
    manager.Request(command);
    ASSERT_TRUE(WaitUntil([&] { return Finished(command); }));
    EXPECT_EQ(command.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(queued, 4), "abcd");

    char now[3] = {};
    AsyncReadCommand sync;
    Prepare(sync, now, 1, 3);
    manager.SyncRead(sync);
    EXPECT_EQ(sync.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(now, 3), "123");

    // Short reads fail and keep the bytes they got.
    char tail[8] = {};
    AsyncReadCommand shortRead;
    // Bytes 12 to 19 are asked for, but the file ends at 16, so only "cdef" arrives.
    Prepare(shortRead, tail, 12, 8);
    manager.SyncRead(shortRead);
    EXPECT_EQ(shortRead.status.load(), kAsyncReadFailed);
    EXPECT_EQ(std::string(tail, 4), "cdef");

    // Capturing starts only here, so the single expected log entry belongs to the missing file and
    // not to the short read above.
    TestLogCapture log;
    AsyncReadCommand missing;
    Prepare(missing, tail, 0, 1);
    missing.path.assign((m_Scratch / "missing").c_str());
    manager.Request(missing);
    ASSERT_TRUE(WaitUntil([&] { return Finished(missing); }));
    EXPECT_EQ(missing.status.load(), kAsyncReadFailed);
    EXPECT_EQ(log.Count(), 1u);
    DestroyAsyncReadManager();
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}

TEST_F(AsyncReadManagerTests, HighPriorityRequestsOvertakeNormalOnesNotYetStarted)
{
    AsyncReadManagerThreaded manager;
    Gate gate;
    char buffers[5][2];
    AsyncReadCommand blocker;
    Prepare(blocker, buffers[0], 0, 2);
    blocker.userData = &gate;
    blocker.completion = WaitAtGate;
    manager.Request(blocker);
    // Without this wait the thread might take some of the requests below before all are queued,
    // and the order would depend on timing.
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));

    s_Order.clear();
    const char* names[] = { "normal 1", "normal 2", "high", "normal 3" };
    AsyncReadCommand commands[4];
    for (int i = 0; i < 4; ++i)
    {
        // Command i reads two bytes at offset 2 * i into buffers[i + 1], so the high-priority one
        // (i = 2) puts "45" into buffers[3].
        Prepare(commands[i], buffers[i + 1], 2 * i, 2);
        commands[i].userData = const_cast<char*>(names[i]);
        commands[i].completion = RecordOrder;
        commands[i].priority = i == 2 ? 1 : 0;
        manager.Request(commands[i]);
        EXPECT_EQ(commands[i].status.load(), kAsyncReadQueued);
    }
    gate.open = true;
    // The last normal request is read last, so once it has finished the other three have been
    // recorded too.
    ASSERT_TRUE(WaitUntil([&] { return Finished(commands[3]); }));
    EXPECT_EQ(s_Order, (std::vector<std::string>{ "high", "normal 1", "normal 2", "normal 3" }));
    EXPECT_EQ(std::string(buffers[3], 2), "45");
}

TEST_F(AsyncReadManagerTests, CancelledAndShortBlockRequestsFail)
{
    AsyncReadManagerThreaded manager;
    char untouched[4] = { 'x', 'x', 'x', 'x' };
    AsyncReadCommand cancelled;
    Prepare(cancelled, untouched, 0, 4);
    // Set before the request is queued, so the thread cannot start reading ahead of it.
    cancelled.cancel = 1;
    manager.Request(cancelled);
    ASSERT_TRUE(WaitUntil([&] { return Finished(cancelled); }));
    EXPECT_EQ(cancelled.status.load(), kAsyncReadFailed);
    EXPECT_EQ(std::string(untouched, 4), "xxxx");

    char first[2] = {};
    char second[8] = {};
    char third[2] = { 'x', 'x' };
    // The second block wants 8 bytes where 4 are left, so reading stops there: the first block is
    // filled, the second partly, and the third keeps its "xx".
    AsyncReadBlock blocks[3] = { { first, 0, 2 }, { second, 12, 8 }, { third, 4, 2 } };
    AsyncReadCommand blocked;
    Prepare(blocked, nullptr, 0, 0);
    blocked.blocks = blocks;
    blocked.blockCount = 3;
    manager.Request(blocked);
    ASSERT_TRUE(WaitUntil([&] { return Finished(blocked); }));
    EXPECT_EQ(blocked.status.load(), kAsyncReadFailed);
    EXPECT_EQ(std::string(first, 2), "01");
    EXPECT_EQ(std::string(second, 4), "cdef");
    EXPECT_EQ(std::string(third, 2), "xx");

    // Now 12 + 4 ends exactly at the file's 16 bytes and all three blocks succeed. Request sets
    // the status back to queued before it returns, so the wait below cannot mistake the earlier
    // failure for the new result.
    blocks[1].size = 4;
    manager.Request(blocked);
    ASSERT_TRUE(WaitUntil([&] { return Finished(blocked); }));
    EXPECT_EQ(blocked.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(third, 2), "45");
}

TEST_F(AsyncReadManagerTests, ClosingACachedFileLetsItBeReplaced)
{
    AsyncReadManagerThreaded manager;
    char bytes[4] = {};
    AsyncReadCommand command;
    Prepare(command, bytes, 0, 4);
    // Leaves the file open in the caller's cache, which is the state CloseCachedFile has to undo.
    manager.SyncRead(command);
    ASSERT_EQ(command.status.load(), kAsyncReadDone);

    m_Scratch.Write("data", "WXYZ");
    manager.CloseCachedFile(m_Path.c_str());
    manager.SyncRead(command);
    EXPECT_EQ(command.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(bytes, 4), "WXYZ");
}

// Requests the thread never took used to stay queued forever when the manager went away, so
// whoever waited for them hung. Every one now completes, read or failed, before destruction ends.
TEST_F(AsyncReadManagerTests, ShutDownCompletesEveryPendingRequest)
{
    // On the heap, so that another thread can run the destructor while this one still holds the
    // gate.
    AsyncReadManagerThreaded* manager = new AsyncReadManagerThreaded();
    Gate gate;
    char buffer[64][2];
    AsyncReadCommand blocker;
    Prepare(blocker, buffer[0], 0, 2);
    blocker.userData = &gate;
    blocker.completion = WaitAtGate;
    manager->Request(blocker);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));

    // Sized at construction and never grown: a command holds atomics and cannot be copied or
    // moved, and the manager keeps its address.
    std::vector<AsyncReadCommand> pending(40);
    for (size_t i = 0; i < pending.size(); ++i)
    {
        Prepare(pending[i], buffer[1 + i], 0, 2);
        manager->Request(pending[i]);
    }
    std::atomic<bool> destroyed{false};
    // The destructor waits for the reading thread, which is held at the gate this thread opens;
    // deleting the manager here would never return.
    std::thread destroyer([&] { delete manager; destroyed = true; });
    // Gives the destructor a chance to signal the quit before the gate opens. The checks hold in
    // either order, as both a read and a failed command have left the queued state.
    LetOtherThreadsRun();
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return destroyed.load(); }));
    destroyer.join();
    // Those the thread took before it saw the quit are read; the rest fail.
    for (const AsyncReadCommand& command : pending)
        EXPECT_NE(command.status.load(), kAsyncReadQueued);
}

namespace
{
    std::atomic<int> s_Freed{0};

    void FreeCommand(AsyncReadCommand& command, AsyncReadStatus)
    {
        // Counted after the delete, so a total of 9 means that nine commands have really been
        // released. No status is stored, since the command is gone.
        delete &command;
        ++s_Freed;
    }
}

// The completion is the last the manager does with a command: it may free it.
TEST_F(AsyncReadManagerTests, ACompletionMayFreeItsCommand)
{
    s_Freed = 0;
    // One buffer a command: the reading thread and the synchronous read fill them at once.
    char buffers[9][2];
    {
        AsyncReadManagerThreaded manager;
        for (int i = 0; i < 8; ++i)
        {
            AsyncReadCommand* command = new AsyncReadCommand();
            Prepare(*command, buffers[i], 0, 2);
            command->completion = FreeCommand;
            // Alternates between normal and high priority, so commands from both lists get freed.
            command->priority = i % 2;
            manager.Request(*command);
        }
        AsyncReadCommand* sync = new AsyncReadCommand();
        Prepare(*sync, buffers[8], 0, 2);
        sync->completion = FreeCommand;
        manager.SyncRead(*sync);
        ASSERT_TRUE(WaitUntil([] { return s_Freed.load() >= 1; }));
        // Whatever is still queued is failed, and freed, by the destructor.
    }
    // Eight queued commands and the synchronous one. The count is exact because the manager's
    // destructor has finished at the end of the block above.
    EXPECT_EQ(s_Freed.load(), 9);
}
