/*
 * Tests ReadWriteLock's admission order and exclusion with real threads. In the first three tests
 * the main thread takes the lock before it starts the others, so they must wait, then releases it
 * and checks who got in. Where the order of arrival matters, it polls CountedWriters and
 * QueuedReaders until the lock itself has registered a thread, and only then goes on. The last
 * test runs readers and writers together and looks for overlap.
 */
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ThreadsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Records who entered the lock, in order.
    class EntryLog
    {
    public:
        void Add(char who) { std::lock_guard<std::mutex> guard(m_Mutex); m_Text += who; }
        std::string Text() { std::lock_guard<std::mutex> guard(m_Mutex); return m_Text; }
        size_t Size() { return Text().size(); }

    private:
        std::mutex m_Mutex;
        std::string m_Text;
    };
}

TEST(ReadWriteLockTests, WriterLeavingReleasesQueuedReadersTogether)
{
    ReadWriteLock lock;
    lock.WriteLock();

    std::atomic<int> readersInside{0};
    // Both flags are needed because readersInside never goes down. If the lock let in one reader
    // at a time, the first would time out at 1 and store false, but the second would still see 2
    // and store true.
    std::atomic<bool> sawBothInside[2] = {false, false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
    {
        readers.emplace_back([&, r] {
            ReadWriteLock::AutoReadLock guard(lock);
            ++readersInside;
            // Each reader stays until it sees the other: only possible if both hold the lock.
            sawBothInside[r] = WaitUntil([&] { return readersInside == 2; }, std::chrono::seconds(5));
        });
    }
    // Gives the readers time to reach the lock. One that starts late also leaves the count at 0,
    // so a correct lock cannot fail the check.
    LetOtherThreadsRun();
    EXPECT_EQ(readersInside, 0);

    lock.WriteUnlock();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_TRUE(sawBothInside[0]);
    EXPECT_TRUE(sawBothInside[1]);

    // The lock is free again.
    lock.WriteLock();
    lock.WriteUnlock();
}

TEST(ReadWriteLockTests, WriterWaitsForReadersAndBlocksNewOnes)
{
    ReadWriteLock lock;
    EntryLog log;
    lock.ReadLock();

    std::thread writer([&] {
        ReadWriteLock::AutoWriteLock guard(lock);
        log.Add('W');
        LetOtherThreadsRun();
    });
    // Order the arrivals by the lock's own counts, not by sleeps: a loaded machine may run the
    // threads in any order.
    EXPECT_TRUE(WaitUntil([&] { return lock.CountedWriters() == 1; }));

    // A reader arriving after the writer queues behind it instead of joining the first reader.
    std::thread lateReader([&] { ReadWriteLock::AutoReadLock guard(lock); log.Add('r'); });
    EXPECT_TRUE(WaitUntil([&] { return lock.QueuedReaders() == 1; }));
    EXPECT_EQ(log.Text(), "");

    lock.ReadUnlock();
    writer.join();
    lateReader.join();
    EXPECT_EQ(log.Text(), "Wr");
}

TEST(ReadWriteLockTests, QueuedReadersGoAheadOfAWaitingWriter)
{
    ReadWriteLock lock;
    EntryLog log;
    lock.WriteLock();

    std::thread reader([&] { ReadWriteLock::AutoReadLock guard(lock); log.Add('r'); LetOtherThreadsRun(); });
    EXPECT_TRUE(WaitUntil([&] { return lock.QueuedReaders() == 1; }));
    std::thread writer([&] { ReadWriteLock::AutoWriteLock guard(lock); log.Add('W'); });
    // The count includes the writer inside: this thread's hold makes 1 and the waiting writer
    // makes 2.
    EXPECT_TRUE(WaitUntil([&] { return lock.CountedWriters() == 2; }));
    EXPECT_EQ(log.Text(), "");

    lock.WriteUnlock();
    reader.join();
    writer.join();
    EXPECT_EQ(log.Text(), "rW");
}

TEST(ReadWriteLockTests, MixedLoadKeepsExclusion)
{
    ReadWriteLock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> violated{false};
    // Not atomic on purpose: only the write lock guards it, so two writers inside at once could
    // lose an increment and miss the total.
    long long protectedValue = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i)
            {
                if ((i + t) % 4 == 0)
                {
                    ReadWriteLock::AutoWriteLock guard(lock);
                    // Writers and readers each raise their own count before looking at the
                    // other's, so when the two counts overlap at least one side notices.
                    if (writers.fetch_add(1) != 0 || readers != 0)
                        violated = true;
                    ++protectedValue;
                    // Must come before the guard unlocks, or the next holder could see a count
                    // left over and report a false violation.
                    writers.fetch_sub(1);
                }
                else
                {
                    ReadWriteLock::AutoReadLock guard(lock);
                    readers.fetch_add(1);
                    if (writers != 0)
                        violated = true;
                    readers.fetch_sub(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(violated);
    // Each thread's 3000 consecutive values of i hit the multiple of 4 exactly 750 times whatever
    // t is, so six threads make 4500 writes.
    EXPECT_EQ(protectedValue, 6 * 3000 / 4);
}
