/*
 * Drives one StackAllocator through its public interface: popping, spilling, reallocation,
 * alignment and the address of the next block. The fixture gives each test a new, empty stack, so
 * the expected byte and block counts start from zero. Tests tell a stack block from a spilled one
 * by address, and check reclaiming by whether a later allocation lands on an address seen before.
 * Order matters throughout: whether a block is the top decides if a free pops it and if it can
 * grow where it is.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{
    // A 4 KiB stack falling back to label 2 (the default allocator).
    class StackAllocatorTests : public ::testing::Test
    {
    protected:
        StackAllocator m_Stack{ 4096, kMemTempOverflow, "TEST_STACK" };

        // Asks the fallback allocator itself, because m_Stack.Contains is also true for blocks
        // that spilled.
        bool IsOwnedByFallback(const void* p) { return GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(p); }
    };
}

TEST_F(StackAllocatorTests, FreedBelowTheTopIsReclaimedWithTheTop)
{
    char* a = static_cast<char*>(m_Stack.Allocate(100, 16));
    char* b = static_cast<char*>(m_Stack.Allocate(100, 16));
    ASSERT_TRUE(m_Stack.IsInBlock(a));
    ASSERT_TRUE(m_Stack.IsInBlock(b));
    EXPECT_GT(b, a);
    // Requested sizes are counted, not padding: each block takes 112 bytes plus its header, yet
    // the figure is 200.
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 200u);
    EXPECT_EQ(m_Stack.GetBookKeepingMemorySize(), 32u);

    // B is on top, so this only marks A. The byte and block counts drop at once, while the space
    // stays taken.
    m_Stack.Deallocate(a);
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 1);
    // A's space is kept while B lives: the next block goes above B.
    char* c = static_cast<char*>(m_Stack.Allocate(16, 16));
    EXPECT_GT(c, b);
    m_Stack.Deallocate(c);
    // Popping B uncovers the marked A, which goes in the same call and leaves no top at all.
    m_Stack.Deallocate(b);
    EXPECT_TRUE(m_Stack.IsEmpty());
    // Both reclaimed: allocation starts over where A was.
    char* again = static_cast<char*>(m_Stack.Allocate(100, 16));
    EXPECT_EQ(again, a);
    m_Stack.Deallocate(again);
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(m_Stack.GetReservedMemorySize(), 4096u);
}

TEST_F(StackAllocatorTests, RequestsThatDoNotFitGoToTheFallback)
{
    char* inside = static_cast<char*>(m_Stack.Allocate(1000, 16));
    char* big = static_cast<char*>(m_Stack.Allocate(10000, 16));
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(m_Stack.IsInBlock(big));
    EXPECT_TRUE(IsOwnedByFallback(big));
    EXPECT_TRUE(m_Stack.Contains(big)) << "the fallback's answer";
    // The size comes from the fallback, as no stack header precedes this block.
    EXPECT_EQ(m_Stack.GetPtrSize(big), 10000u);
    memset(big, 1, 10000);
    // Freed through the same call path.
    m_Stack.Deallocate(big);
    EXPECT_FALSE(IsOwnedByFallback(big));
    m_Stack.Deallocate(inside);
    EXPECT_TRUE(m_Stack.IsEmpty());
}

TEST_F(StackAllocatorTests, ReallocationInPlaceAndMoving)
{
    char* low = static_cast<char*>(m_Stack.Allocate(64, 16));
    char* top = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(low, 'L', 64);
    memset(top, 'T', 64);

    // The top grows in place.
    EXPECT_EQ(m_Stack.Reallocate(top, 1000, 16), top);
    // 1000 bytes fit above the old start and nothing lies over it, so the address and the block
    // count stay the same.
    EXPECT_EQ(m_Stack.GetPtrSize(top), 1000u);
    // A block below the top shrinks in place but moves to grow.
    EXPECT_EQ(m_Stack.Reallocate(low, 32, 16), low);
    // The top block sits right above, so the copy is made over it. Only 32 bytes are sure to
    // survive, because the shrink before gave up the rest of the 64.
    char* moved = static_cast<char*>(m_Stack.Reallocate(low, 200, 16));
    EXPECT_NE(moved, low);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(moved[i], 'L');
    // Growing the top beyond the block moves it to the fallback.
    char* spilled = static_cast<char*>(m_Stack.Reallocate(moved, 8000, 16));
    EXPECT_FALSE(m_Stack.IsInBlock(spilled));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(spilled[i], 'L');
    // Only the top's 1000 bytes still count: both of the other blocks were left behind by moves.
    // The space of the first stays marked beneath the top until that is popped.
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 1000u);
    m_Stack.Deallocate(spilled);
    m_Stack.Deallocate(top);
    EXPECT_TRUE(m_Stack.IsEmpty());
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 0u);
}

TEST_F(StackAllocatorTests, AlignedRequestsAndFreeAll)
{
    // Four blocks of 24 bytes fit easily in 4096, even with the padding that alignment 256 can
    // need.
    for (size_t alignment : { 16, 32, 64, 256 })
    {
        void* p = m_Stack.Allocate(24, alignment);
        ASSERT_TRUE(m_Stack.IsInBlock(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    }
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 4);
    // Alignments above 16 MiB go to the fallback, aligned there.
    void* huge = m_Stack.Allocate(24, size_t(1) << 25);
    EXPECT_TRUE(IsOwnedByFallback(huge));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(huge) % (size_t(1) << 25), 0u);
    // Freed by hand, since FreeAll empties the stack and this block lies in the fallback.
    m_Stack.Deallocate(huge);
    m_Stack.FreeAll();
    EXPECT_TRUE(m_Stack.IsEmpty());
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(m_Stack.GetAllocatedMemorySize(), 0u);
    EXPECT_FALSE(m_Stack.Contains(nullptr));
}

// The next block starts right after the top block's end (rounded up to 16, then its header),
// whatever last moved the top.
TEST_F(StackAllocatorTests, NextBlockFollowsTheTopWhateverMovedIt)
{
    // A top of 40 bytes at offset 0 ends at 40, rounds up to 48, and the 16-byte header puts the
    // next pointer at 64.
    auto after = [](const void* top, size_t size) { return ((reinterpret_cast<uintptr_t>(top) + size + 15) & ~uintptr_t(15)) + 16; };
    // Stays alive through all the cases, so each starts from the same top and the popping case has
    // a block to fall back to.
    char* base = static_cast<char*>(m_Stack.Allocate(40, 16));
    struct Case
    {
        const char* what;
        // Moves the top; returns the top and its size afterwards.
        std::pair<char*, size_t> (*move)(StackAllocator& stack, char* base);
    };
    const Case cases[] = {
        { "allocated", [](StackAllocator& stack, char*) { return std::pair{ static_cast<char*>(stack.Allocate(100, 16)), size_t(100) }; } },
        { "grown in place", [](StackAllocator& stack, char*) {
            char* top = static_cast<char*>(stack.Allocate(100, 16));
            return std::pair{ static_cast<char*>(stack.Reallocate(top, 700, 16)), size_t(700) }; } },
        { "shrunk in place", [](StackAllocator& stack, char*) {
            char* top = static_cast<char*>(stack.Allocate(700, 16));
            return std::pair{ static_cast<char*>(stack.Reallocate(top, 8, 16)), size_t(8) }; } },
        { "popped through a block freed below it", [](StackAllocator& stack, char* base) {
            void* below = stack.Allocate(300, 16);
            void* top = stack.Allocate(50, 16);
            // Marks the lower block only; the next free then pops both and makes base the top
            // again, with its 40 bytes.
            stack.Deallocate(below);
            stack.Deallocate(top);
            return std::pair{ base, size_t(40) }; } },
    };
    for (const Case& c : cases)
    {
        auto [top, size] = c.move(m_Stack, base);
        void* next = m_Stack.Allocate(16, 16);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(next), after(top, size)) << c.what;
        m_Stack.Deallocate(next);
        // The popping case returns base itself, which the following cases still need.
        if (top != base)
            m_Stack.Deallocate(top);
        // Stops the test here, as a leftover block would shift the starting point of every later
        // case.
        ASSERT_EQ(m_Stack.GetNumberOfAllocations(), 1) << c.what;
    }
    m_Stack.FreeAll();
    EXPECT_EQ(m_Stack.Allocate(16, 16), base) << "an emptied stack starts over";
    m_Stack.FreeAll();
}
