/*
 * Checks where blocks lie relative to their guard page, what reallocation keeps, and that stray
 * accesses really fault. The tests share one allocator, so each has to free its blocks for the
 * allocation count to return to 0.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    DebugAllocator& SharedDebugAllocator()
    {
        static DebugAllocator allocator("ALLOC_DEBUG");
        return allocator;
    }
}

TEST(DebugAllocatorTests, BlocksEndRightBeforeTheirGuardPage)
{
    DebugAllocator& allocator = SharedDebugAllocator();
    for (size_t size : { 1, 16, 100, 4095, 4096, 10000 })
    {
        char* p = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        uintptr_t end = reinterpret_cast<uintptr_t>(p) + size;
        size_t page = allocator.GetPageSize();
        // The outer remainder turns a full page into 0 when the block ends exactly on the
        // boundary. With alignment 16, size 100 leaves 12 bytes and size 16 leaves none.
        EXPECT_LT((page - end % page) % page, 16u) << "the block ends within 16 bytes of its guard page: " << size;
        memset(p, 0x33, size);
        uint32_t marker;
        // The marker is the last field of the 16-byte header, at offset 12, hence 4 bytes before
        // the block.
        memcpy(&marker, p - 4, 4);
        EXPECT_EQ(marker, DebugAllocator::kMarker);
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_FALSE(allocator.Contains(p + 16));
        EXPECT_EQ(allocator.GetPtrSize(p), size);
        allocator.Deallocate(p);
        EXPECT_FALSE(allocator.Contains(p));
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(DebugAllocatorTests, ReallocationCopiesAndAddressesAreNotReused)
{
    DebugAllocator& allocator = SharedDebugAllocator();
    char* p = static_cast<char*>(allocator.Allocate(64, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    memset(p, 'd', 64);
    char* q = static_cast<char*>(allocator.Reallocate(p, 5000, 16));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], 'd');
    EXPECT_FALSE(allocator.Contains(p));
    // Same size and alignment as p, so an allocator that recycled ranges could well return p here.
    char* r = static_cast<char*>(allocator.Allocate(64, 64));
    EXPECT_NE(r, p) << "a freed range is never handed out again";
    allocator.Deallocate(r);
    allocator.Deallocate(q);
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(&onStack));
    // The set does not know this address, so the call returns before reading a header from the
    // stack.
    allocator.Deallocate(&onStack); // not ours: ignored
}

TEST(DebugAllocatorDeathTest, OverrunAndUseAfterFreeFault)
{
    DebugAllocator& allocator = SharedDebugAllocator();
    // The statement runs in a child process, so its block does not count in this one. The write
    // lands 64 bytes past the end, beyond the gap of under 16 bytes and inside the guard page.
    // Volatile keeps the compiler from dropping the store.
    EXPECT_DEATH({
        volatile char* p = static_cast<char*>(allocator.Allocate(100, 16));
        p[100 + 64] = 1; // into the guard page
    }, "");
    EXPECT_DEATH({
        volatile char* p = static_cast<char*>(allocator.Allocate(100, 16));
        allocator.Deallocate(const_cast<char*>(p));
        p[0] = 1;
    }, "");
}
