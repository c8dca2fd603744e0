#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    const char* const kFile = "Runtime/Allocator/ThreadsafeLinearAllocator";

    uint64_t TagOf(const void* p)
    {
        uint64_t tag;
        memcpy(&tag, static_cast<const char*>(p) - 8, 8);
        return tag;
    }

    std::string LifetimeWarning(int lifetime, int age)
    {
        return LocatedLine("Internal: deleting an allocation that is older than its permitted lifetime of " + std::to_string(lifetime)
            + " frames (age = " + std::to_string(age) + ")", kFile, 313);
    }

    const std::string kLeakWarning = LocatedLine(
        "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak", kFile, 539);
    const std::string kLeakHint = LocatedLine("To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. "
        "This will output the callstacks of the leaked allocations", kFile, 541);
}

TEST(ThreadsafeLinearAllocatorTests, HeaderTagDescribesTheAllocation)
{
    ThreadsafeLinearAllocator allocator(4096, 4, 4, true, "TEST_TLA");
    allocator.FrameMaintenance(false);
    allocator.FrameMaintenance(false);
    void* p = allocator.Allocate(100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    uint64_t tag = TagOf(p);
    EXPECT_EQ(tag & 0xFF, 0u) << "block 0";
    EXPECT_EQ(tag & (1u << 8), 0u);
    EXPECT_EQ((tag >> 32) & 0xFFFFFF, 0xD06F0Du);
    EXPECT_EQ((tag >> 56) & 15, 2u) << "frame";
    EXPECT_EQ(tag >> 60, 4u) << "lifetime";
    EXPECT_EQ(allocator.GetPtrSize(p), 100u);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_GT(allocator.GetAllocatedMemorySize(), 100u);
    allocator.Deallocate(p);
    EXPECT_EQ((TagOf(p) >> 32) & 0xFFFFFF, 0xCDCDCDu);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(ThreadsafeLinearAllocatorTests, LifetimeWarningsByFrameAge)
{
    struct Case { int lifetime; bool frameCheck; int frames; bool warns; };
    const Case cases[] = {
        { 1, true, 1, false }, { 1, true, 2, true },
        { 2, true, 2, false }, { 2, true, 3, true },
        { 4, true, 4, false }, { 4, true, 5, true },
        { 15, false, 15, false }, { 15, false, 16, false }, { 15, false, 40, false },
    };
    for (const Case& c : cases)
    {
        ThreadsafeLinearAllocator allocator(4096, 4, c.lifetime, c.frameCheck, "TEST_TLA");
        ConsoleCapture capture;
        void* p = allocator.Allocate(32, 16);
        for (int f = 0; f < c.frames; ++f)
            allocator.FrameMaintenance(false);
        capture.Clear();
        allocator.Deallocate(p);
        if (c.warns)
        {
            ASSERT_EQ(capture.Lines().size(), 1u) << c.lifetime << "/" << c.frames;
            EXPECT_EQ(capture.Lines()[0].text, LifetimeWarning(c.lifetime, c.frames));
            EXPECT_EQ(capture.Lines()[0].consoleType, 2);
        }
        else
        {
            EXPECT_TRUE(capture.Lines().empty()) << c.lifetime << "/" << c.frames << ": " << capture.Text();
        }
    }
}

TEST(ThreadsafeLinearAllocatorTests, FrameMaintenanceReportsOverdueAndRemainingAllocations)
{
    // 15 frames is the asynchronous lifetime; its frame check is normally off, but it works too.
    for (int lifetime : { 1, 2, 4, 15 })
    {
        ThreadsafeLinearAllocator allocator(4096, 4, lifetime, true, "TEST_TLA");
        ConsoleCapture capture;
        void* p = allocator.Allocate(32, 16);
        for (int f = 0; f < lifetime; ++f)
            allocator.FrameMaintenance(false);
        EXPECT_TRUE(capture.Lines().empty()) << lifetime << ": " << capture.Text();
        allocator.FrameMaintenance(false);
        ASSERT_EQ(capture.Lines().size(), 2u) << lifetime;
        // The same text for every lifetime, without stack traces.
        EXPECT_EQ(capture.Lines()[0].text, kLeakWarning);
        EXPECT_EQ(capture.Lines()[1].text, kLeakHint);

        capture.Clear();
        allocator.FrameMaintenance(true);
        ASSERT_EQ(capture.Lines().size(), 2u) << lifetime << ": " << capture.Text();
        EXPECT_EQ(capture.Lines()[0].text, LocatedLine("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, "
            "and will impact performance", kFile, 555));
        EXPECT_EQ(capture.Lines()[1].text, LocatedLine("To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. "
            "This will output the callstacks of the leaked allocations", kFile, 557));
        allocator.Deallocate(p);
    }
    // Nothing left: shutdown is silent.
    ThreadsafeLinearAllocator clean(4096, 4, 15, false, "TEST_TLA");
    ConsoleCapture capture;
    clean.Deallocate(clean.Allocate(10, 16));
    for (int f = 0; f < 20; ++f)
        clean.FrameMaintenance(false);
    clean.FrameMaintenance(true);
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST(ThreadsafeLinearAllocatorTests, FramesCountAllocationsFreedOnOtherThreads)
{
    // Jobs free what another thread allocated: the per-thread counts of the two threads sum
    // to nothing, so no frame reports an overdue allocation, and a block still alive on a
    // worker is reported.
    ThreadsafeLinearAllocator allocator(4096, 4, 4, true, "TEST_TLA");
    ConsoleCapture capture;
    std::vector<void*> blocks(64);
    std::thread([&] {
        for (void*& p : blocks)
            p = allocator.Allocate(24, 16);
    }).join();
    // A thread whose first use of the allocator is a free counts it too.
    std::thread([&] {
        for (size_t i = 1; i < blocks.size(); ++i)
            allocator.Deallocate(blocks[i]);
    }).join();
    for (int f = 0; f < 4; ++f)
        allocator.FrameMaintenance(false);
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
    allocator.FrameMaintenance(false);
    ASSERT_EQ(capture.Lines().size(), 2u) << "the one block the worker's frame still holds";
    EXPECT_EQ(capture.Lines()[0].text, kLeakWarning);
    capture.Clear();
    std::thread([&] { allocator.Deallocate(blocks[0]); }).join();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, LifetimeWarning(4, 5));
    capture.Clear();
    for (int f = 0; f < 20; ++f)
        allocator.FrameMaintenance(false);
    allocator.FrameMaintenance(true);
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST(ThreadsafeLinearAllocatorTests, LargeRequestsTakeTheOverflowPath)
{
    ThreadsafeLinearAllocator allocator(4096, 4, 4, true, "TEST_TLA");
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    char* p = static_cast<char*>(allocator.Allocate(9 * 4096, 16)); // more than eight blocks
    ASSERT_NE(p, nullptr);
    EXPECT_NE(TagOf(p) & (1u << 8), 0u);
    EXPECT_EQ(allocator.GetOverflowCount(), 1);
    memset(p, 7, 9 * 4096);
    uint32_t distance = static_cast<uint32_t>(TagOf(p) >> 9) & 0x7FFFFF;
    EXPECT_TRUE(overflow->Contains(p - distance));
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_FALSE(overflow->Contains(p - distance));

    // A request between one and eight blocks gets a block of its own size.
    void* medium = allocator.Allocate(3 * 4096, 16);
    EXPECT_EQ(TagOf(medium) & (1u << 8), 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    allocator.Deallocate(medium);
}

// A frame's request larger than a block (its render nodes) beside small ones that open a slice:
// the slice stays open across frames, so a block the large request shared with it would stay
// live, and each frame would hold a new one. Its own block is free again the next frame.
TEST(ThreadsafeLinearAllocatorTests, LargeRequestsReuseTheirOwnBlockEachFrame)
{
    ThreadsafeLinearAllocator allocator(65536, 8, 4, true, "TEST_TLA");
    void* firstNodes = nullptr;
    for (int frame = 0; frame < 4; ++frame)
    {
        void* nodes = allocator.Allocate(3 * 65536, 16);
        void* small = allocator.Allocate(100, 16);
        ASSERT_NE(nodes, nullptr);
        EXPECT_EQ(TagOf(nodes) & (1u << 8), 0u) << "frame " << frame;
        EXPECT_NE(TagOf(small) & 0xFF, TagOf(nodes) & 0xFF) << "frame " << frame << ": nothing else in the large request's block";
        if (frame == 0)
            firstNodes = nodes;
        EXPECT_EQ(nodes, firstNodes) << "frame " << frame;
        allocator.Deallocate(small);
        allocator.Deallocate(nodes);
        allocator.FrameMaintenance(false);
    }
    EXPECT_EQ(allocator.GetBlockCount(), 2) << "the first block and the large request's own";
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

// A free own block too small for a larger request (the loader's read buffers, then a frame's
// render nodes) is grown in place instead of staying idle beside a new one; a live one stays.
TEST(ThreadsafeLinearAllocatorTests, AFreeOwnBlockTooSmallGrowsForALargerRequest)
{
    constexpr size_t kBlock = 65536;
    ThreadsafeLinearAllocator allocator(int(kBlock), 8, 4, true, "TEST_TLA");
    const size_t start = allocator.GetReservedMemorySize();
    void* first = allocator.Allocate(2 * kBlock, 16); // an own block of three
    void* second = allocator.Allocate(2 * kBlock, 16);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 3);
    EXPECT_EQ(allocator.GetReservedMemorySize() - start, 6 * kBlock);
    allocator.Deallocate(first);

    char* large = static_cast<char*>(allocator.Allocate(4 * kBlock, 16)); // five blocks
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(TagOf(large) & (1u << 8), 0u);
    memset(large, 5, 4 * kBlock);
    EXPECT_EQ(allocator.GetBlockCount(), 3) << "the free own block grew; the live one stayed";
    EXPECT_EQ(allocator.GetReservedMemorySize() - start, 8 * kBlock);

    // The grown block serves the next such request, and the smaller one a request it holds.
    allocator.Deallocate(large);
    allocator.Deallocate(second);
    void* again = allocator.Allocate(4 * kBlock, 16);
    void* small = allocator.Allocate(2 * kBlock, 16);
    EXPECT_EQ(again, static_cast<void*>(large));
    EXPECT_EQ(TagOf(small) & (1u << 8), 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 3);
    EXPECT_EQ(allocator.GetReservedMemorySize() - start, 8 * kBlock);
    allocator.Deallocate(small);
    allocator.Deallocate(again);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocatorTests, FullBlocksAreRecycledAndThenOverflow)
{
    ThreadsafeLinearAllocator allocator(4096, 2, 4, true, "TEST_TLA");
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back(allocator.Allocate(1000, 16));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_GT(allocator.GetOverflowCount(), 0) << "two blocks hold fewer than twenty of these";
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    // Emptied blocks serve again.
    void* again = allocator.Allocate(1000, 16);
    EXPECT_EQ(TagOf(again) & (1u << 8), 0u);
    allocator.Deallocate(again);
}

// The current block filled up after everything in it was freed: the next request that does not
// fit resets that block instead of giving up on the blocks, and nothing goes to the overflow.
TEST(ThreadsafeLinearAllocatorTests, CurrentBlockEmptiedBeforeItFillsServesAgain)
{
    ThreadsafeLinearAllocator allocator(4096, 1, 4, true, "TEST_TLA");
    // 131 bytes a request: 31 fit in the block, the 32nd does not. Each round starts with the
    // request that reset the block in the round before.
    void* first = allocator.Allocate(100, 16);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<void*> inBlock{first};
        for (int i = 1; i < 31; ++i)
            inBlock.push_back(allocator.Allocate(100, 16));
        for (void* p : inBlock)
        {
            EXPECT_EQ(TagOf(p) & (1u << 8), 0u) << "round " << round;
            allocator.Deallocate(p);
        }
        first = allocator.Allocate(100, 16);
        EXPECT_EQ(TagOf(first) & (1u << 8), 0u) << "round " << round << ": the emptied block is reset";
        EXPECT_EQ(first, inBlock[0]) << "round " << round;
        EXPECT_EQ(allocator.GetOverflowCount(), 0);
    }
    allocator.Deallocate(first);
}

// With 64 KiB blocks a thread bumps in a 1 KiB slice of its own: its small requests follow one
// another, another thread's are in another slice, and the figures leave the slices out.
TEST(ThreadsafeLinearAllocatorTests, SmallRequestsShareASliceOfTheirThread)
{
    ThreadsafeLinearAllocator allocator(65536, 2, 4, true, "TEST_TLA");
    ConsoleCapture capture;
    char* first = static_cast<char*>(allocator.Allocate(100, 16));
    char* second = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_EQ(second - first, 144) << "the next reservation, 131 bytes on (pointers round to 16)";
    char* other = nullptr;
    std::thread([&] { other = static_cast<char*>(allocator.Allocate(100, 16)); }).join();
    EXPECT_EQ(TagOf(other) & 0xFF, 0u) << "the same block";
    EXPECT_GE(std::max(other, first) - std::min(other, first), 1024) << "another slice";
    EXPECT_EQ(allocator.GetPtrSize(second), 100u);
    for (char* p : { first, second, other })
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    allocator.FrameMaintenance(true);
    EXPECT_EQ(capture.Text(), "") << "open slices are no leak";
    // A request above a quarter of a slice that the slice cannot hold is reserved by itself,
    // after the two slices; the slice goes on serving.
    char* large = static_cast<char*>(allocator.Allocate(900, 16));
    EXPECT_GE(large - first, 2048);
    char* third = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_EQ(third, second) << "the freed newest allocation gave its bytes back to the slice";
    allocator.Deallocate(large);
    allocator.Deallocate(third);
}

// Freeing the newest allocation of its own open slice hands its bytes to the thread's next
// request, and again for the one below it. Not so for a free on another thread, nor for a
// request reserved by itself that ends where the slice begins.
TEST(ThreadsafeLinearAllocatorTests, FreeingTheNewestAllocationOfTheOwnSliceReusesItsBytes)
{
    ThreadsafeLinearAllocator allocator(65536, 2, 4, true, "TEST_TLA");
    ConsoleCapture capture;
    // Reserved by itself (above a quarter of a slice), then the slice opened right after it.
    char* large = static_cast<char*>(allocator.Allocate(900, 16));
    char* a = static_cast<char*>(allocator.Allocate(100, 16));
    char* b = static_cast<char*>(allocator.Allocate(50, 16));
    char* c = static_cast<char*>(allocator.Allocate(200, 16));
    auto reservationStart = [](char* p) { return p - ((TagOf(p) >> 9) & 0x7FFFFF); };
    EXPECT_EQ(reservationStart(a), reservationStart(large) + 931) << "the slice starts where the large reservation ends";
    allocator.Deallocate(c);
    EXPECT_EQ(allocator.Allocate(30, 16), c);
    allocator.Deallocate(c);
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.Allocate(100, 16), b) << "c, then b";
    allocator.Deallocate(b);
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 931u + 1024) << "the large request is live (the slice counts whole)";
    // The slice is back at its start, where the large reservation ends: that is not the
    // slice's, so its bytes stay out of it.
    allocator.Deallocate(large);
    char* again = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_EQ(again, a);
    char* freedElsewhere = static_cast<char*>(allocator.Allocate(100, 16));
    std::thread([&] { allocator.Deallocate(freedElsewhere); }).join();
    char* next = static_cast<char*>(allocator.Allocate(100, 16));
    EXPECT_EQ(next - freedElsewhere, 128) << "the next 131 bytes";
    allocator.Deallocate(next);
    allocator.Deallocate(again);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    allocator.FrameMaintenance(true);
    EXPECT_EQ(capture.Text(), "") << "nothing left behind";
}

// A slice holds its block until its thread leaves it: when the block fills, on the thread's
// exit (ThreadCleanup), or when the thread's next request finds another block current. Until
// then the emptied block is not reused.
TEST(ThreadsafeLinearAllocatorTests, ABlockIsReusedOnceEveryThreadLeftItsSlice)
{
    for (bool cleanup : { true, false })
    {
        ThreadsafeLinearAllocator allocator(65536, 1, 15, false, "TEST_TLA");
        std::thread([&] {
            allocator.Deallocate(allocator.Allocate(100, 16));
            if (cleanup)
                allocator.ThreadCleanup();
        }).join();
        // Two requests of 131 bytes, the older freed first: only the newer one's bytes go back
        // to the slice, so about 500 rounds fill the block.
        int overflows = 0;
        for (int i = 0; i < 2000; ++i)
        {
            void* p = allocator.Allocate(100, 16);
            void* q = allocator.Allocate(100, 16);
            overflows += (TagOf(p) & (1u << 8)) != 0 ? 1 : 0;
            allocator.Deallocate(p);
            allocator.Deallocate(q);
        }
        if (cleanup)
            EXPECT_EQ(overflows, 0) << "the block is reset whenever it fills";
        else
            EXPECT_GT(overflows, 1000) << "the exited thread's slice still holds the block";
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u) << cleanup;
    }
}

// The last free of a block races with a request that finds the block in use and gives up on
// the blocks: the free may still see a current block and leave the emptied block alone. Then
// every request overflows until the next frame makes the block current again.
TEST(ThreadsafeLinearAllocatorTests, BlockEmptiedWhileARequestGaveUpServesAgainNextFrame)
{
    ThreadsafeLinearAllocator allocator(4096, 1, 15, false, "TEST_TLA");
    void* const blockStart = allocator.Allocate(100, 16);
    allocator.Deallocate(blockStart);
    std::atomic<void*> handed{nullptr};
    std::atomic<int> freed{0};
    std::atomic<bool> stop{false};
    std::thread freer([&] {
        while (!stop.load())
        {
            if (void* p = handed.exchange(nullptr))
            {
                allocator.Deallocate(p);
                freed.fetch_add(1);
            }
        }
    });
    int stranded = 0;
    int unrecovered = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int cycle = 0; cycle < 5000 && unrecovered < 0 && std::chrono::steady_clock::now() < deadline; ++cycle)
    {
        // Nothing is live: requests freed at once use the block up until one resets it.
        void* first = allocator.Allocate(100, 16);
        for (int i = 0; first != blockStart && i < 40; ++i)
        {
            allocator.Deallocate(first);
            first = allocator.Allocate(100, 16);
        }
        ASSERT_EQ(blockStart, first) << "cycle " << cycle;
        // 131 bytes a request: 31 fill the block. All but the first are freed here.
        for (int i = 1; i < 31; ++i)
            allocator.Deallocate(allocator.Allocate(100, 16));
        // The other thread frees the block's last allocation while this one asks for more.
        handed.store(first);
        void* next = allocator.Allocate(100, 16);
        while (freed.load() == cycle && std::chrono::steady_clock::now() < deadline)
        {
        }
        allocator.Deallocate(next);
        // Out of time before the other thread's free (a slow, loaded machine): this cycle
        // proves nothing, and its block is not empty yet.
        if (freed.load() == cycle)
            break;
        // Nothing is live again.
        void* probe = allocator.Allocate(100, 16);
        if (TagOf(probe) & (1u << 8))
        {
            ++stranded;
            allocator.Deallocate(probe);
            allocator.FrameMaintenance(false);
            probe = allocator.Allocate(100, 16);
            if (TagOf(probe) & (1u << 8))
                unrecovered = cycle;
        }
        allocator.Deallocate(probe);
    }
    stop.store(true);
    freer.join();
    if (void* p = handed.exchange(nullptr))
        allocator.Deallocate(p);
    EXPECT_EQ(-1, unrecovered) << "the emptied block stays out of use after a frame (" << stranded << " strandings)";
}

// Frees are counted by the freeing thread; a block emptied by frees on many threads at once
// (more than have slots of their own) is empty for the figures and is recycled by its last free.
TEST(ThreadsafeLinearAllocatorTests, BlockEmptiedOnManyThreadsIsRecycledByItsLastFree)
{
    ThreadsafeLinearAllocator allocator(4096, 1, 4, true, "TEST_TLA");
    std::vector<void*> inBlock;
    void* spilled = nullptr;
    while (spilled == nullptr)
    {
        void* p = allocator.Allocate(100, 16);
        if (TagOf(p) & (1u << 8))
            spilled = p;
        else
            inBlock.push_back(p);
    }
    ASSERT_GT(inBlock.size(), 20u);
    const size_t lastOnMain = inBlock.size() - 20;

    // Twenty threads alive at once, each freeing one block; the rest stay until later.
    std::atomic<int> freed{0};
    std::atomic<bool> timedOut{false};
    std::vector<std::thread> threads;
    for (size_t i = lastOnMain; i < inBlock.size(); ++i)
        threads.emplace_back([&, i] {
            allocator.Deallocate(inBlock[i]);
            ++freed;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (freed.load() < 20)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    timedOut = true;
                    return;
                }
                std::this_thread::yield();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_FALSE(timedOut);
    EXPECT_GT(allocator.GetAllocatedMemorySize(), 0u) << "blocks still live on the main thread";
    void* stillSpilling = allocator.Allocate(100, 16);
    EXPECT_NE(TagOf(stillSpilling) & (1u << 8), 0u) << "no block is free yet";
    allocator.Deallocate(stillSpilling);

    for (size_t i = 0; i < lastOnMain; ++i)
        allocator.Deallocate(inBlock[i]);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    void* recycled = allocator.Allocate(100, 16);
    EXPECT_EQ(TagOf(recycled) & (1u << 8), 0u) << "the emptied block is current again";
    EXPECT_EQ(recycled, inBlock[0]);
    allocator.Deallocate(recycled);
    allocator.Deallocate(spilled);
}

TEST(ThreadsafeLinearAllocatorTests, ForeignPointersAreRejected)
{
    ThreadsafeLinearAllocator allocator(4096, 4, 4, true, "TEST_TLA");
    alignas(16) char notOurs[64] = {};
    ConsoleCapture capture;
    allocator.Deallocate(notOurs + 32);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, LocatedLine("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", kFile, 293));
    EXPECT_EQ(capture.Lines()[0].consoleType, 0);
    for (char byte : notOurs)
        ASSERT_EQ(byte, 0);
    // A second free of the same block is foreign too.
    void* p = allocator.Allocate(16, 16);
    allocator.Deallocate(p);
    capture.Clear();
    allocator.Deallocate(p);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// Block sizes for the concurrent tests: without slices, and with 1 KiB and 4 KiB slices.
class ThreadsafeLinearAllocatorBlockSizeTests : public ::testing::TestWithParam<int>
{
};
INSTANTIATE_TEST_SUITE_P(BlockSizes, ThreadsafeLinearAllocatorBlockSizeTests, ::testing::Values(4096, 65536, 262144));

TEST_P(ThreadsafeLinearAllocatorBlockSizeTests, ConcurrentAllocationsNeverOverlap)
{
    ThreadsafeLinearAllocator allocator(GetParam() * 4, 8, 4, true, "TEST_TLA");
    std::mutex rangesMutex;
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::pair<void*, size_t>> mine;
            for (int i = 0; i < 400; ++i)
            {
                size_t size = static_cast<size_t>(16 + (i * 131 + t * 17) % 900);
                char* p = static_cast<char*>(allocator.Allocate(size, 16));
                memset(p, t, size);
                mine.push_back({ p, size });
            }
            {
                std::lock_guard<std::mutex> lock(rangesMutex);
                for (auto& [p, size] : mine)
                    ranges.push_back({ reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + size });
            }
            for (auto& [p, size] : mine)
            {
                for (size_t i = 0; i < size; ++i)
                    ASSERT_EQ(static_cast<char*>(p)[i], t);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        ASSERT_LE(ranges[i - 1].second, ranges[i].first) << "handed out twice";
    for (auto& [start, end] : ranges)
        allocator.Deallocate(reinterpret_cast<void*>(start));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

namespace
{
    // One live allocation of the stress test: its bytes all hold the pattern.
    struct LiveBlock
    {
        unsigned char* pointer;
        size_t size;
        unsigned char pattern;
    };

    bool HoldsPattern(const LiveBlock& block)
    {
        for (size_t i = 0; i < block.size; ++i)
        {
            if (block.pointer[i] != block.pattern)
                return false;
        }
        return true;
    }

    // Blocks handed from one thread to another, to be freed there.
    class Mailbox
    {
    public:
        void Post(const LiveBlock& block) { std::lock_guard<std::mutex> lock(m_Mutex); m_Blocks.push_back(block); }
        bool Take(LiveBlock& block)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Blocks.empty())
                return false;
            block = m_Blocks.back();
            m_Blocks.pop_back();
            return true;
        }

    private:
        std::mutex m_Mutex;
        std::vector<LiveBlock> m_Blocks;
    };
}

// Few small blocks, so that threads keep racing for the last bytes of a block, change and
// recycle blocks, replace blocks for larger requests and spill to the overflow path (with 4 KiB
// blocks about 9,000 overflows and 1,500 recycled blocks per run); every byte handed out is
// checked to be nobody else's until it is freed, often on another thread. With slices, the
// slices race the requests reserved one by one (larger, more aligned) for the same blocks.
TEST_P(ThreadsafeLinearAllocatorBlockSizeTests, StressFromManyThreadsNeverHandsOutABlockTwice)
{
    constexpr int kThreads = 4;
    constexpr int kIterations = 20000;
    constexpr size_t kMaxLive = 8;
    const size_t scale = static_cast<size_t>(GetParam()) / 4096;
    ThreadsafeLinearAllocator allocator(GetParam(), 8, 15, false, "TEST_TLA");
    ConsoleCapture capture;
    Mailbox mailbox;
    std::atomic<int> failures{0};
    std::atomic<bool> running{true};

    // The main thread's frames advance while the workers allocate.
    std::thread frames([&] {
        while (running.load())
        {
            allocator.FrameMaintenance(false);
            std::this_thread::yield();
        }
    });

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            uint32_t random = 0x9E3779B9u * static_cast<uint32_t>(t + 1);
            auto next = [&random] { random ^= random << 13; random ^= random >> 17; random ^= random << 5; return random; };
            auto release = [&](const LiveBlock& block) {
                if (!HoldsPattern(block))
                    ++failures;
                allocator.Deallocate(block.pointer);
            };
            std::vector<LiveBlock> live;
            for (int i = 0; i < kIterations; ++i)
            {
                const uint32_t roll = next() % 100;
                if (roll < 55 && live.size() < kMaxLive)
                {
                    const uint32_t kind = next() % 100;
                    // Mostly small; some between one and eight blocks; a few beyond eight.
                    const size_t size = kind < 92 ? 1 + next() % 600 : kind < 99 ? scale * (4097 + next() % 12000) : scale * 40000;
                    const size_t alignment = size_t(16) << (next() % 4);
                    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
                    if (p == nullptr || reinterpret_cast<uintptr_t>(p) % alignment != 0 || allocator.GetPtrSize(p) != size)
                    {
                        ++failures;
                        continue;
                    }
                    const LiveBlock block = { p, size, static_cast<unsigned char>(next() | 1) };
                    memset(p, block.pattern, size);
                    live.push_back(block);
                }
                else if (roll < 65 && !live.empty())
                {
                    // Grow or shrink: the kept bytes travel with the block.
                    LiveBlock& block = live[next() % live.size()];
                    const size_t size = 1 + next() % 2000;
                    unsigned char* p = static_cast<unsigned char*>(allocator.Reallocate(block.pointer, size, 16));
                    const LiveBlock kept = { p, std::min(size, block.size), block.pattern };
                    if (p == nullptr || !HoldsPattern(kept))
                    {
                        ++failures;
                        continue;
                    }
                    block = { p, size, block.pattern };
                    memset(p, block.pattern, size);
                }
                else if (roll < 80 && !live.empty())
                {
                    const size_t index = next() % live.size();
                    if (next() % 2 == 0)
                        mailbox.Post(live[index]);
                    else
                        release(live[index]);
                    live[index] = live.back();
                    live.pop_back();
                }
                else
                {
                    LiveBlock block;
                    if (mailbox.Take(block))
                        release(block);
                }
            }
            for (const LiveBlock& block : live)
                release(block);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    running = false;
    frames.join();
    LiveBlock block;
    while (mailbox.Take(block))
    {
        if (!HoldsPattern(block))
            ++failures;
        allocator.Deallocate(block.pointer);
    }

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(capture.Text(), "");
    allocator.FrameMaintenance(true);
    EXPECT_EQ(capture.Text(), "") << "nothing left behind";
}
