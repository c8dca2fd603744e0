#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSProcessInfo.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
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
