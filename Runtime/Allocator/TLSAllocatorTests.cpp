/*
 * Checks the per-thread allocator against the memory manager's own label 1 instance, to which the
 * main thread's stack is already bound. Worker threads bind and release stacks through the memory
 * manager, and barriers hold them at known points while the main thread reads the sums. Each
 * worker cleans up before it ends, so the figures must return to where they began.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

TEST(TLSAllocatorTests, ASecondInstanceIsReportedAndStillWorks)
{
    // Must exist before the second instance, whose constructor writes the message.
    ConsoleCapture capture;
    // No stack is registered with this instance, so its destructor finds nothing to destroy and
    // the main thread's stack survives.
    TLSAllocator<StackAllocator> second("SECOND_TEMP_THREAD");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, LocatedLine("Only one instance of the TLS allocator is allowed because of TLS implementation",
        "Runtime/Allocator/TLSAllocator", 22));
    EXPECT_EQ(capture.Lines()[0].consoleType, 0);
    // The thread slot is process-wide: the second instance reaches the main thread's stack.
    EXPECT_TRUE(second.IsAssigned());
    void* p = second.Allocate(64, 16);
    EXPECT_TRUE(second.Contains(p));
    EXPECT_EQ(second.GetPtrSize(p), 64u);
    second.Deallocate(p);
}

TEST(TLSAllocatorTests, ThreadsBeyondTheRegistryWorkButAreNotCounted)
{
    // 130 workers and the main thread make 131 stacks for 128 entries, so three workers end up
    // unregistered.
    constexpr int kThreads = TLSAllocator<StackAllocator>::kMaxThreads + 2;
    constexpr size_t kStackSize = 16 * 1024;
    BaseAllocator* temp = GetMemoryManager().GetAllocator(kMemTempAlloc);
    // Only the main thread's stack is registered while this test starts.
    const size_t reservedBefore = temp->GetReservedMemorySize();
    ASSERT_EQ(reservedBefore, 1024u * 1024u);

    std::atomic<int> served{0};
    size_t reservedWhileAllRun = 0;
    // Counts the workers and the main thread. This barrier ensures that every stack is bound
    // before the reading; the next keeps them all bound until it is done.
    std::barrier allInitialized(kThreads + 1);
    std::barrier measured(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            GetMemoryManager().ThreadInitialize(kStackSize);
            void* p = AllocateLabelled(100, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
            // Holds for the unregistered threads too, since GetCurrentAllocator falls back to
            // their second slot.
            if (temp->IsAssigned() && GetMemoryManager().GetAllocatorContainingPtr(p) == temp)
                ++served;
            FreeLabelled(p, kMemTempAlloc);
            allInitialized.arrive_and_wait();
            measured.arrive_and_wait();
            GetMemoryManager().ThreadCleanup();
        });
    }
    allInitialized.arrive_and_wait();
    reservedWhileAllRun = temp->GetReservedMemorySize();
    measured.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(served, kThreads) << "every thread has its own stack";
    const size_t counted = TLSAllocator<StackAllocator>::kMaxThreads - 1;
    // The main thread holds one entry, leaving 127: 1024 KiB + 127 * 16 KiB = 3056 KiB.
    EXPECT_EQ(reservedWhileAllRun, reservedBefore + counted * kStackSize) << "the registry holds 128 stacks, the main thread's included";
    EXPECT_EQ(temp->GetReservedMemorySize(), reservedBefore);
}

// A thread's stack allocator keeps its statistics without a lock; another thread summing them
// must read whole values (ThreadSanitizer checks the accesses), and they add up at rest.
TEST(TLSAllocatorTests, StatisticsSummedWhileAnotherThreadAllocates)
{
    constexpr size_t kStackSize = 64 * 1024;
    BaseAllocator* temp = GetMemoryManager().GetAllocator(kMemTempAlloc);
    const size_t allocatedBefore = temp->GetAllocatedMemorySize();
    std::atomic<bool> stop{false};
    // Without this wait the first readings could come before the worker's stack is registered, and
    // the reserved size might miss its 64 KiB.
    std::barrier initialized(2);
    std::thread worker([&] {
        GetMemoryManager().ThreadInitialize(kStackSize);
        initialized.arrive_and_wait();
        while (!stop.load())
        {
            void* blocks[8];
            for (void*& block : blocks)
                block = AllocateLabelled(256, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
            // Newest first, so each free pops the top and the stack is empty again after every
            // round.
            for (int i = 7; i >= 0; --i)
                FreeLabelled(blocks[i], kMemTempAlloc);
        }
        GetMemoryManager().ThreadCleanup();
    });
    initialized.arrive_and_wait();
    size_t largest = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // The main thread allocates nothing under label 1 here, so the difference is the worker's
        // share and cannot wrap below zero.
        largest = std::max(largest, temp->GetAllocatedMemorySize() - allocatedBefore);
        EXPECT_GE(temp->GetPeakAllocatedMemorySize(), allocatedBefore);
        EXPECT_GE(temp->GetReservedMemorySize(), kStackSize);
        // The value is not needed; the call adds this read to those made while the worker writes.
        temp->GetBookKeepingMemorySize();
    }
    stop = true;
    worker.join();
    // At most eight blocks of 256 bytes live at once, 2048 in all. Less is fine, as the readings
    // may miss the fullest moment.
    EXPECT_LE(largest, 8u * 256u);
    EXPECT_EQ(allocatedBefore, temp->GetAllocatedMemorySize());
}
