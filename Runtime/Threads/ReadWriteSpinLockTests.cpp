/*
 * Checks ReadWriteSpinLock's counter on one thread, then that a holder keeps other threads out,
 * then exclusion under load. A thread that is refused keeps spinning in ReadLock or WriteLock, so
 * the main thread must drop its own holds before it joins, or the join would not return.
 */
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ReadWriteSpinLockTests, CounterValues)
{
    ReadWriteSpinLock lock;
    EXPECT_EQ(lock.GetCounter(), 0);
    lock.ReadLock();
    lock.ReadLock();
    // Read holds are only counted, not tied to a thread, so one thread can stand in for two
    // readers: 0, 1, 2.
    EXPECT_EQ(lock.GetCounter(), 2);
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetCounter(), 0);
    {
        ReadWriteSpinLock::AutoWriteLock guard(lock);
        EXPECT_EQ(lock.GetCounter(), 4294967281LL);
        // 2^32 - 15 is 4294967281, or 0xFFFFFFF1. In the 64-bit counter it stays positive; a
        // sign-extended -15 would fail both checks.
        EXPECT_EQ(lock.GetCounter(), 0xFFFFFFF1LL);
    }
    EXPECT_EQ(lock.GetCounter(), 0);
}

TEST(ReadWriteSpinLockTests, WriterBlocksReaders)
{
    ReadWriteSpinLock lock;
    lock.WriteLock();
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        ReadWriteSpinLock::AutoReadLock guard(lock);
        readerIn = true;
    });
    LetOtherThreadsRun();
    EXPECT_FALSE(readerIn);
    lock.WriteUnlock();
    reader.join();
    EXPECT_TRUE(readerIn);
    EXPECT_EQ(lock.GetCounter(), 0);
}

TEST(ReadWriteSpinLockTests, TwoReadersBlockTheWriterUntilBothLeave)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        ReadWriteSpinLock::AutoWriteLock guard(lock);
        writerIn = true;
    });
    LetOtherThreadsRun();
    EXPECT_FALSE(writerIn);
    // The counter goes from 2 to 1, and WriteLock's exchange succeeds only from 0, so the writer
    // keeps spinning.
    lock.ReadUnlock();
    LetOtherThreadsRun();
    EXPECT_FALSE(writerIn) << "one reader is still inside";
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(writerIn);
}

TEST(ReadWriteSpinLockTests, WritersExcludeEachOtherAndReaders)
{
    ReadWriteSpinLock lock;
    long value = 0;
    std::atomic<bool> tornRead{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                ReadWriteSpinLock::AutoWriteLock guard(lock);
                // Two separate steps leave value odd in between, which a reader sees only if it
                // gets in while a writer is inside.
                value += 1;
                value += 1;
            }
        });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                ReadWriteSpinLock::AutoReadLock guard(lock);
                if (value % 2 != 0)
                    tornRead = true;
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Three writers, 5000 rounds, 2 per round.
    EXPECT_EQ(value, 30000);
    EXPECT_FALSE(tornRead);
}
