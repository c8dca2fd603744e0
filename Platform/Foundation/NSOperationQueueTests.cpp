#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSProcessInfo.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace
{
// Blocks that hold the queue a little, so a width can be exceeded if it is not kept.
struct Overlap
{
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void Enter()
    {
        int inside = ++now;
        for (int seen = most.load(); inside > seen && !most.compare_exchange_weak(seen, inside);)
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --now;
    }
};

// This process's threads that carry the name.
int ThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    while (dirent* entry = ::readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string seen;
        if (std::getline(comm, seen) && seen == name)
            ++count;
    }
    ::closedir(tasks);
    return count;
}
} // namespace

TEST(NSOperationQueueTests, ABackgroundQueueKeepsItsWidthAndOrder)
{
    TestWatchdog watchdog("operation queue width");
    for (long width : {1L, 3L})
    {
        auto* queue = new NSOperationQueue();
        queue->setMaxConcurrentOperationCount(width);
        Overlap overlap;
        std::mutex lock;
        std::vector<int> order;
        for (int i = 0; i < 24; ++i)
            queue->addOperationWithBlock([&, i] {
                {
                    std::lock_guard hold(lock);
                    order.push_back(i);
                }
                overlap.Enter();
            });
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_LE(overlap.most.load(), width);
        ASSERT_EQ(order.size(), 24u);
        // Blocks start in the order they were added; a serial queue also runs them so.
        if (width == 1)
        {
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ(order[size_t(i)], i);
        }
        queue->release();
    }
}

TEST(NSOperationQueueTests, WaitingCoversBlocksAddedByBlocksAndThreadsCarryTheName)
{
    TestWatchdog watchdog("operation queue wait");
    auto* queue = new NSOperationQueue();
    queue->setName("com.test.queue.long-name");
    std::atomic<int> ran{0};
    std::string name;
    queue->addOperationWithBlock([&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        name = buffer;
        for (int i = 0; i < 5; ++i)
            queue->addOperationWithBlock([&] { ++ran; });
        ++ran;
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 6);
    EXPECT_EQ(name, "com.test.queue.");
    EXPECT_EQ(queue->name(), "com.test.queue.long-name");
    queue->release();
}

// A block that drops the queue's last reference ends without waiting for itself; a release
// elsewhere waits for the blocks still held.
TEST(NSOperationQueueTests, TheLastReleaseFromItsOwnBlockDoesNotWaitForItself)
{
    TestWatchdog watchdog("operation queue self release");
    std::atomic<bool> released{false};
    auto* queue = new NSOperationQueue();
    queue->addOperationWithBlock([queue, &released] {
        queue->release();
        released = true;
    });
    while (!released.load())
        std::this_thread::yield();

    auto* waited = new NSOperationQueue();
    std::atomic<int> ran{0};
    for (int i = 0; i < 8; ++i)
        waited->addOperationWithBlock([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
    waited->release();
    EXPECT_EQ(ran.load(), 8);
}

TEST(NSOperationQueueTests, TheActiveProcessorsAreThoseThisProcessMayRunOn)
{
    unsigned long count = NSProcessInfo::processInfo()->activeProcessorCount();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, static_cast<unsigned long>(sysconf(_SC_NPROCESSORS_CONF)));
}

// A queue fed again after it ran dry runs on the thread it has (one for a serial queue however
// often it is fed); its last release ends that thread rather than leaving it parked.
TEST(NSOperationQueueTests, AnIdleQueueReusesItsThreadAndItsReleaseEndsIt)
{
    TestWatchdog watchdog("operation queue reuse");
    auto* queue = new NSOperationQueue();
    queue->setName("test.reused");
    queue->setMaxConcurrentOperationCount(1);
    const uint64_t before = NSOperationQueue::threadsStarted();
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i)
    {
        queue->addOperationWithBlock([&ran] { ++ran; });
        queue->waitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(ran.load(), 20);
    EXPECT_EQ(NSOperationQueue::threadsStarted() - before, 1u);
    EXPECT_EQ(ThreadsNamed("test.reused"), 1);
    queue->release();
    // The thread has left the queue when the release returns; the system drops it a moment later
    // (well within the 10 s it would otherwise stay parked).
    int left = 1;
    for (int i = 0; i < 500 && (left = ThreadsNamed("test.reused")) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(left, 0);
}
