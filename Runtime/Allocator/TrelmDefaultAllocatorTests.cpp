/*
 * Runs the default allocator, the low-level heap behind it and the new-label allocator against the
 * real system heap, on one thread and on many. The helpers work out the expected book-keeping
 * bytes, header and usable room from block addresses and raw memory, so the allocator's answers
 * are compared with a second calculation. Most tests follow one path: blocks are allocated, filled
 * with a pattern, moved or freed through the virtual or the inline calls, and then ownership,
 * sizes and figures are checked, down to zero once the last block is gone. Tests with threads use
 * promises or atomic counters to fix the order in which caches fill, threads exit and allocators
 * are destroyed.
 */
#include "Runtime/Allocator/TrelmDefaultAllocator.h"

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <malloc.h>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
    typedef TrelmDefaultAllocator<LowLevelAllocator> DefaultAllocator;

    // Reads the raw word by memcpy, without asking the allocator, so the tests can check
    // GetPtrSize against the memory itself. A 100-byte block reads 200 without padding and 201
    // with it.
    uint64_t HeaderWord(const void* p)
    {
        uint64_t word;
        memcpy(&word, static_cast<const char*>(p) - 8, 8);
        return word;
    }

    // The book-keeping bytes of exactly these live blocks: their headers and the bitmap nodes
    // on their paths. Nullopt when some lie beyond the four regions (side table, no nodes).
    std::optional<size_t> ExpectedBookKeeping(const std::vector<void*>& blocks)
    {
        // Sets, because blocks that share a node must count it once. The shifts are the address
        // bits each node covers: a leaf spans 8 KiB, which is 512 granules or 64 bytes of bits, a
        // level-3 node 32 leaves, and the two levels above 128 children each.
        std::set<uintptr_t> leaves, level3, level2, level1;
        for (void* p : blocks)
        {
            uintptr_t a = reinterpret_cast<uintptr_t>(p);
            leaves.insert(a >> 13);
            level3.insert(a >> 18);
            level2.insert(a >> 25);
            level1.insert(a >> 32);
        }
        // Each entry of level1 is one 4 GiB stretch. Stretch 0 has a region of its own, so four
        // remain for the others; a fifth high stretch would put blocks into the side table, where
        // the node sum below no longer applies.
        size_t outsideRegion0 = std::count_if(level1.begin(), level1.end(), [](uintptr_t high) { return high != 0; });
        if (outsideRegion0 > 4)
            return std::nullopt;
        // The sum for a single block is 23 + 68 + 264 + 2 * 1032 = 2419 bytes. A second block in
        // the same 8 KiB adds just its 23, and one in the next 8 KiB of the same level-3 node adds
        // 23 + 68.
        return 23 * blocks.size() + 68 * leaves.size() + 264 * level3.size() + 1032 * (level2.size() + level1.size());
    }

    // Bytes usable from p to the end of its system block.
    size_t RoomAfter(const void* p)
    {
        // Walks back from p to the start of the system block, because malloc_usable_size accepts
        // nothing but the pointer the heap gave out. With a padding of 56 the word before the
        // header is 113, the block starts 64 bytes before p, and the room is the usable size less
        // 64.
        uint64_t header = HeaderWord(p);
        size_t padding = 0;
        if (header & 1)
        {
            uint32_t paddingWord;
            memcpy(&paddingWord, static_cast<const char*>(p) - 12, 4);
            padding = paddingWord >> 1;
        }
        const char* base = static_cast<const char*>(p) - 8 - padding;
        return malloc_usable_size(const_cast<char*>(base)) - static_cast<size_t>(static_cast<const char*>(p) - base);
    }
}

// Each construction takes the next identifier of the counter every allocator kind shares,
// keeps the caller's name text itself, and starts with every figure at zero.
TEST(TrelmDefaultAllocatorTests, ConstructionTakesTheNextSharedIdentifierAndZeroFigures)
{
    // Two separate arrays, so that the name checks below compare addresses; equal text at another
    // address would fail them.
    static const char kFirst[] = "TEST_CONSTRUCT_A";
    static const char kThird[] = "TEST_CONSTRUCT_C";
    DefaultAllocator first(kFirst);
    IphoneNewLabelAllocator second; // another kind between them
    DefaultAllocator third(kThird);
    // Tests the order of the identifiers and not their distance, so the test does not depend on
    // how many allocators were made before it.
    EXPECT_LT(first.GetAllocatorIdentifier(), second.GetAllocatorIdentifier());
    EXPECT_LT(second.GetAllocatorIdentifier(), third.GetAllocatorIdentifier());
    EXPECT_EQ(kFirst, first.GetName()) << "the name is kept by pointer, not copied";
    EXPECT_EQ(kThird, third.GetName());
    for (const DefaultAllocator* allocator : { &first, &third })
    {
        EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
        EXPECT_EQ(0u, allocator->GetPeakAllocatedMemorySize());
        EXPECT_EQ(0u, allocator->GetBookKeepingMemorySize());
        EXPECT_EQ(0, allocator->GetNumberOfAllocations());
        EXPECT_FALSE(allocator->IsThreadLocal());
    }
}

// PaddingFor is pure arithmetic on the address, so made-up bases serve and no memory is touched.
// For 0x1000 at 64, the header would end at 0x1008, 8 past a multiple of 64, and 56 more bytes
// reach 0x1040. The mask in it works for powers of two, which is what the cases use.
TEST(TrelmDefaultAllocatorTests, PaddingMakesThePointerAligned)
{
    struct Case { uintptr_t base; size_t alignment; size_t padding; };
    const Case cases[] = {
        { 0x1008, 16, 0 },  // already 8 past a 16-byte boundary: no padding
        { 0x1000, 16, 8 },
        { 0x1010, 16, 8 },
        { 0x1000, 64, 56 },
        { 0x1038, 64, 0 },
        { 0x1040, 32, 24 },
        { 0x1018, 32, 0 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DefaultAllocator::PaddingFor(c.base, c.alignment), c.padding) << std::hex << c.base << " / " << std::dec << c.alignment;
        EXPECT_EQ((c.base + c.padding + 8) % c.alignment, 0u);
    }
}

// Decodes the bytes in front of the payload by hand and so pins the layout that ReadHeader and the
// inline paths rely on; a change of the header format has to change this test too.
TEST(TrelmDefaultAllocatorTests, HeaderRecordsSizeAndPadding)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    for (size_t alignment : { 16, 64, 256 })
    {
        char* p = static_cast<char*>(allocator.Allocate(1000, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        uint64_t header = HeaderWord(p);
        EXPECT_EQ(header >> 1, 1000u);
        EXPECT_EQ(allocator.GetPtrSize(p), 1000u);
        // Whether there is padding depends on where the heap placed the block. A system block on a
        // 16-byte boundary gets 8 bytes at alignment 16: four fill bytes, then the word 8 << 1 | 1
        // = 17.
        if (header & 1)
        {
            uint32_t paddingWord;
            memcpy(&paddingWord, p - 12, 4);
            size_t padding = paddingWord >> 1;
            EXPECT_EQ(paddingWord & 1, 1u);
            EXPECT_LT(padding, alignment);
            const unsigned char* fill = reinterpret_cast<const unsigned char*>(p - 8 - padding);
            // The last four padding bytes are the padding word, not fill. The sum stands on the
            // left because padding - 4 would wrap around for a padding below 4.
            for (size_t i = 0; i + 4 < padding; ++i)
                ASSERT_EQ(fill[i], 0xAB) << i;
        }
        allocator.Deallocate(p);
    }
}

TEST(TrelmDefaultAllocatorTests, ReallocationPreservesThePayload)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    struct Case { size_t size; size_t alignment; size_t newSize; size_t newAlignment; };
    // The pairs grow, shrink and keep the size while the alignment rises, falls or stays, since
    // the payload's offset in the system block can change in each of these ways.
    const Case cases[] = {
        { 100, 16, 5000, 16 },
        { 100, 16, 5000, 64 },  // the padding changes
        { 5000, 64, 100, 16 },  // shrinking alignment: the old padding must still fit
        { 3000, 256, 3000, 16 },
        { 64, 128, 32, 128 },
    };
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(c.size, c.alignment));
        // 7 is odd, so the pattern repeats only after 256 bytes; a payload copied from an offset
        // wrong by fewer bytes than that shows up as a mismatch.
        for (size_t i = 0; i < c.size; ++i)
            p[i] = static_cast<unsigned char>(i * 7);
        unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, c.newSize, c.newAlignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % c.newAlignment, 0u);
        EXPECT_EQ(allocator.GetPtrSize(q), c.newSize);
        EXPECT_TRUE(allocator.Contains(q));
        for (size_t i = 0; i < std::min(c.size, c.newSize); ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7)) << c.size << "/" << c.alignment << " -> " << c.newSize << "/" << c.newAlignment << " at " << i;
        allocator.Deallocate(q);
    }
    // Zero here means that each reallocation took the old block out of the figures as it counted
    // the new one, so nothing was left over or subtracted twice.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

// An address counts as owned only when it is the start of a live block. The probes fail for
// different reasons: one lies off the 16-byte grid, one is on the grid but inside a block, one was
// freed, and the others came from elsewhere.
TEST(TrelmDefaultAllocatorTests, ContainsOnlyLiveBlockStarts)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    char* live = static_cast<char*>(allocator.Allocate(64, 16));
    char* freed = static_cast<char*>(allocator.Allocate(64, 16));
    allocator.Deallocate(freed);
    // A block of the system heap that this allocator did not hand out. It may lie close to the
    // allocator's own blocks, so ownership has to come from the recorded starts and not from an
    // address range.
    void* fromMalloc = malloc(64);
    int onStack = 0;
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_FALSE(allocator.Contains(live + 1));
    EXPECT_FALSE(allocator.Contains(live + 16));
    EXPECT_FALSE(allocator.Contains(freed == live ? nullptr : freed));
    EXPECT_FALSE(allocator.Contains(fromMalloc));
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(nullptr));
    // Deallocating something it does not own changes nothing.
    allocator.Deallocate(live + 16);
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    allocator.Deallocate(live);
    free(fromMalloc);
}

// The freed block may wait in this thread's cache and keep its bit, yet the figures must fall to
// zero, because nodes that only waiting blocks hold are left out.
TEST(TrelmDefaultAllocatorTests, BitmapNodesComeAndGoWithTheirBlocks)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    void* p = allocator.Allocate(32, 16);
    // First block of a fresh allocator: the header bookkeeping plus a whole node path
    // (1,032 + 1,032 + 264 + 68 bytes), unless its region went to the side table.
    size_t withNodes = 23 + 1032 + 1032 + 264 + 68;
    size_t keeping = allocator.GetBookKeepingMemorySize();
    EXPECT_TRUE(keeping == withNodes || keeping == 23) << keeping;
    // Reserved bytes are the payload plus the fixed overhead, 55 here; the bitmap nodes appear in
    // the book-keeping figure and not in this one.
    EXPECT_EQ(allocator.GetReservedMemorySize(), 32u + 23u);
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u) << "freeing the last block frees its nodes";
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
}

// Keeps its own list of live blocks next to the allocator and compares the two while random
// allocations, frees and reallocations go on. The seed is fixed, so the sequence of requests is
// the same on every run.
TEST(TrelmDefaultAllocatorTests, RandomisedAgainstAnOracle)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    std::mt19937 random(1234);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 4000; ++step)
    {
        int action = static_cast<int>(random() % 3);
        if (action == 0 || live.empty())
        {
            // Size 0 can come up, and the allocator must still return a distinct live block for
            // it. Alignments are 16, 32, 64 or 128.
            size_t size = random() % 3000;
            size_t alignment = size_t(16) << (random() % 4);
            unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
            ASSERT_NE(p, nullptr);
            // The fill byte is the low byte of the size, so the list needs no copy of the payload.
            // An overlap with a block of another size shows unless the two sizes differ by a
            // multiple of 256.
            memset(p, static_cast<int>(size & 0xFF), size);
            live.push_back({ p, size });
        }
        else if (action == 1)
        {
            size_t index = random() % live.size();
            // The pair is copied, not referenced, so p stays usable when the entry is erased or
            // overwritten below.
            auto [p, size] = live[index];
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(p[i], static_cast<unsigned char>(size & 0xFF));
            ASSERT_TRUE(allocator.Contains(p));
            allocator.Deallocate(p);
            live.erase(live.begin() + static_cast<long>(index));
        }
        else
        {
            size_t index = random() % live.size();
            auto [p, size] = live[index];
            // The added 1 keeps the size above 0, so a null result can only mean a failure.
            size_t newSize = random() % 6000 + 1;
            unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, newSize, 16));
            ASSERT_NE(q, nullptr);
            for (size_t i = 0; i < std::min(size, newSize); ++i)
                ASSERT_EQ(q[i], static_cast<unsigned char>(size & 0xFF));
            // Filled again for the new size, because later checks derive the expected byte from
            // the size in the list.
            memset(q, static_cast<int>(newSize & 0xFF), newSize);
            live[index] = { q, newSize };
        }
        if (step % 500 == 499)
        {
            // Bitmap nodes left empty by earlier frees count again once a block comes back.
            std::vector<void*> blocks;
            for (auto& entry : live)
                blocks.push_back(entry.first);
            // Skipped when the heap has spread over too many stretches for the helper's sum to
            // hold; the remaining checks of the test still apply.
            if (std::optional<size_t> expected = ExpectedBookKeeping(blocks))
            {
                ASSERT_EQ(allocator.GetBookKeepingMemorySize(), *expected) << "step " << step;
            }
        }
    }
    size_t used = 0;
    for (auto& [p, size] : live)
        used += size;
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), used);
    for (auto& [p, size] : live)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(TrelmDefaultAllocatorTests, AFilesWorthOfFreedBlocksComesBackThroughTheStash)
{
    // Many blocks of a few classes made and freed together, through the memory manager's inline
    // paths and through the virtual ones: far more than a class holds at hand, so most wait in
    // the thread's stash. Freed, none is live or counted; taken again, each is a block freed
    // before, with its new size; the allocator's end hands the rest back (the leak check).
    DefaultAllocator allocator("TEST_DEFAULT");
    constexpr int kBlocks = 3000;
    // With classes of 16 bytes these fall into 17 to 32, 33 to 48 and 193 to 208. The second round
    // asks for 23, 40 and 200, the same three classes, so the freed blocks can serve it.
    const size_t sizes[] = {30, 47, 207};
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i)
    {
        const size_t size = sizes[i % 3];
        // Null from the inline call is an ordinary answer: the thread may have no cache yet, as
        // Allocate is what makes it, or the class may be empty. AllocateFromHeap is then the step
        // its contract names.
        void* p = i % 2 == 0 ? allocator.TryAllocateCached(size) : allocator.Allocate(size, 16);
        if (p == nullptr)
            p = allocator.AllocateFromHeap(size);
        ASSERT_NE(p, nullptr);
        memset(p, 0x5A, size);
        blocks.push_back(p);
    }
    const std::set<void*> freed(blocks.begin(), blocks.end());
    for (int i = 0; i < kBlocks; ++i)
    {
        if (i % 2 != 0)
        {
            allocator.Deallocate(blocks[i]);
            continue;
        }
        // Each answer has its own follow-up. kCached is finished; kToHeap leaves a live block that
        // still has to be passed to FreeToHeap; kUndecided, for instance when the cache's leaf
        // entry belongs to another stretch, needs the full TryDeallocate. Dropping either call
        // would leave the block live and counted.
        const auto inlineFree = allocator.TryDeallocateCached(blocks[i]);
        if (inlineFree == DefaultAllocator::InlineFree::kToHeap)
        {
            EXPECT_TRUE(allocator.FreeToHeap(blocks[i]));
        }
        else if (inlineFree == DefaultAllocator::InlineFree::kUndecided)
        {
            EXPECT_TRUE(allocator.TryDeallocate(blocks[i]));
        }
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u) << "nodes kept only by waiting blocks count as freed";
    for (void* p : blocks)
        ASSERT_FALSE(allocator.Contains(p));

    // Both rounds use 1000 blocks of each class, so the requests never exceed what was freed and
    // no class should need a fresh block from the heap.
    size_t reused = 0;
    std::vector<void*> again;
    for (int i = 0; i < kBlocks; ++i)
    {
        const size_t size = sizes[i % 3] - 7; // the same classes
        void* p = allocator.TryAllocateCached(size);
        if (p == nullptr)
            p = allocator.AllocateFromHeap(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(allocator.GetPtrSize(p), size);
        reused += freed.count(p);
        again.push_back(p);
    }
    EXPECT_EQ(reused, size_t(kBlocks)) << "every request is served by a block freed before";
    EXPECT_EQ(allocator.GetNumberOfAllocations(), kBlocks);
    for (void* p : again)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(TrelmDefaultAllocatorTests, BookKeepingCountsOnlyTheNodesOfLiveBlocks)
{
    // Freed small blocks may wait in the freeing thread's cache, still recorded; the figures
    // must not show them, nor the nodes only they keep, while that thread lives or after.
    DefaultAllocator allocator("TEST_DEFAULT");
    std::mt19937 random(99);
    std::vector<void*> blocks;
    // Sizes run from 0 to 699 and every seventh block is aligned to 64, which mixes padded and
    // unpadded blocks and different classes in the same stretches.
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(allocator.Allocate(random() % 700, i % 7 == 0 ? 64 : 16));
    // Shuffled so that the three groups lie interleaved in memory. Some leaves then hold both live
    // and waiting blocks and others may hold waiting ones alone, and the node count has to tell
    // them apart.
    std::shuffle(blocks.begin(), blocks.end(), random);
    std::vector<void*> freedHere(blocks.begin(), blocks.begin() + 1000);
    std::vector<void*> freedThere(blocks.begin() + 1000, blocks.begin() + 2000);
    std::vector<void*> live(blocks.begin() + 2000, blocks.end());
    for (void* p : freedHere)
        allocator.Deallocate(p);

    std::promise<void> freed, mayExit;
    // The thread stays parked after its frees, so its cache still exists while the main thread
    // reads the figures. The limited waits on both sides turn a hang into a failed check.
    std::thread other([&] {
        for (void* p : freedThere)
            allocator.Deallocate(p);
        freed.set_value();
        mayExit.get_future().wait_for(std::chrono::seconds(60));
    });
    const bool otherFreed = freed.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(otherFreed) << "watchdog: the other thread did not free its blocks";
    std::optional<size_t> expected = ExpectedBookKeeping(live);
    if (otherFreed && expected)
    {
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), *expected) << "while the other thread keeps its cache";
    }
    for (void* p : freedThere)
        EXPECT_FALSE(allocator.Contains(p));
    // Must come before the join, otherwise the thread would sit out its 60 seconds.
    mayExit.set_value();
    other.join();
    if (expected)
    {
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), *expected) << "after the other thread exited";
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1000);

    for (void* p : live)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    // Covers blocks in either state, still waiting in this thread's cache or already given back to
    // the heap; a second free has to be refused for both.
    for (void* p : freedHere)
    {
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_FALSE(allocator.TryDeallocate(p)) << "a freed block is not freed twice";
    }
}

TEST(TrelmDefaultAllocatorTests, ReusedBlocksHoldTheWholeSizeTheyAreGivenFor)
{
    // Blocks freed at the small end of a 16-byte class (and at larger alignments) come back
    // for requests at the top end of it.
    DefaultAllocator allocator("TEST_DEFAULT");
    for (size_t top = 16; top <= 768; top += 16)
    {
        std::vector<void*> blocks;
        // Requests top - 15 bytes, the smallest size of the class: 17 for a top of 32. The system
        // request is then at least 32 + 128 + 7 = 167 bytes at alignment 128, and padding and
        // header take at most 127 + 8 = 135, which leaves the 32 a later request may need.
        for (int i = 0; i < 20; ++i)
            blocks.push_back(allocator.Allocate(top - 15, i % 2 == 0 ? 16 : 128));
        for (void* p : blocks)
            allocator.Deallocate(p);
        blocks.clear();
        for (int i = 0; i < 20; ++i)
        {
            void* p = allocator.Allocate(top, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            EXPECT_EQ(allocator.GetPtrSize(p), top);
            EXPECT_GE(RoomAfter(p), top) << "size " << top;
            // Writes up to the last requested byte, so a block that is too short is also caught by
            // a sanitizer.
            memset(p, 0x5A, top);
            blocks.push_back(p);
        }
        for (void* p : blocks)
        {
            ASSERT_TRUE(allocator.Contains(p));
            allocator.Deallocate(p);
        }
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(TrelmDefaultAllocatorTests, DestroyingAnAllocatorEmptiesTheCachesOfLivingThreads)
{
    // Optionals, so that each allocator's lifetime can start and end while the other thread keeps
    // running.
    std::optional<DefaultAllocator> first;
    first.emplace("TEST_FIRST");
    std::promise<void> cached, destroyed;
    // Taken before the thread starts, because the thread reads this variable.
    std::future<void> destroyedFuture = destroyed.get_future();
    std::optional<DefaultAllocator> second;
    std::atomic<int> failures{0};
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            first->Deallocate(first->Allocate(static_cast<size_t>(16 + i), 16));
        cached.set_value();
        if (destroyedFuture.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        {
            ++failures;
            return;
        }
        // Most likely the same cache index as the destroyed one.
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(second->Allocate(static_cast<size_t>(16 + i), 16));
        for (void* p : blocks)
            second->Deallocate(p);
        failures += second->GetNumberOfAllocations() != 0;
    });
    ASSERT_EQ(cached.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready) << "watchdog";
    // The other thread is parked on the future with blocks of this allocator in its cache, so the
    // destructor has to empty a cache that belongs to a living thread. The second allocator is
    // made before the promise is set, so the thread sees it complete.
    first.reset();
    second.emplace("TEST_SECOND");
    destroyed.set_value();
    other.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(second->GetBookKeepingMemorySize(), 0u);
}

TEST(TrelmDefaultAllocatorTests, ThreadsExitingWhileTheirAllocatorIsDestroyedHandEachBlockBackOnce)
{
    // Threads leave blocks in their caches and exit while the allocator is destroyed: whichever
    // comes first empties a cache, the other finds it emptied. A block given back twice or
    // never is a double free or a leak for the sanitizers.
    for (int round = 0; round < 20; ++round)
    {
        // Repeated 20 times because the order of thread exit and destruction is up to the
        // scheduler, and a single round would show just one of the orders.
        std::optional<DefaultAllocator> allocator;
        allocator.emplace("TEST_EXIT_RACE");
        std::atomic<int> cached{0};
        std::promise<void> go;
        std::shared_future<void> goFuture = go.get_future().share();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back([&, t] {
                std::vector<void*> blocks;
                // The sizes run from 8 to 470 and are shifted by the thread number, so the caches
                // hold blocks of many classes.
                for (int i = 0; i < 40; ++i)
                    blocks.push_back(allocator->Allocate(static_cast<size_t>(8 + (i + t) * 11 % 500), 16));
                for (void* p : blocks)
                    allocator->Deallocate(p);
                ++cached;
                goFuture.wait_for(std::chrono::seconds(60));
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // All four caches must be filled before the threads are released; otherwise a thread could
        // still be calling the allocator while it is destroyed.
        while (cached.load() != 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(cached.load(), 4) << "watchdog: the threads did not free their blocks";
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0);
        // Releases the threads and destroys the allocator straight after, without joining first:
        // joining here would let every cache empty at thread exit and remove the race under test.
        go.set_value();
        allocator.reset();
        for (std::thread& thread : threads)
            thread.join();
    }
}

TEST(TrelmDefaultAllocatorTests, AllocatorsBeyondTheCacheIndicesWorkWithoutCaches)
{
    // Only a few allocators get thread caches; the others free and answer through the bitmap.
    std::vector<std::optional<DefaultAllocator>> allocators(12);
    for (std::optional<DefaultAllocator>& allocator : allocators)
        allocator.emplace("TEST_MANY");
    for (std::optional<DefaultAllocator>& allocator : allocators)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(allocator->Allocate(static_cast<size_t>(16 + i * 3), 16));
        for (void* p : blocks)
            allocator->Deallocate(p);
        for (void* p : blocks)
            EXPECT_FALSE(allocator->Contains(p));
        EXPECT_FALSE(allocator->TryDeallocate(blocks.front()));
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0);
        EXPECT_EQ(allocator->GetBookKeepingMemorySize(), 0u);
    }
}

TEST(TrelmDefaultAllocatorTests, ConcurrentUseKeepsOwnershipExact)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    std::vector<std::thread> threads;
    // Counted in an atomic and checked after the join, so a thread goes on with its remaining
    // blocks after a mismatch.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<void*> mine;
            for (int i = 0; i < 2000; ++i)
            {
                // Sizes run from 16 to 515. Every third block is then reallocated to 700 bytes at
                // alignment 32, which takes the virtual path and not the inline one for alignment
                // 16.
                void* p = allocator.Allocate(static_cast<size_t>(16 + (i * 37 + t) % 500), 16);
                mine.push_back(p);
                if (i % 3 == 0)
                {
                    void* q = allocator.Reallocate(mine.back(), 700, 32);
                    mine.back() = q;
                }
                if (i % 2 == 0)
                {
                    if (!allocator.Contains(mine.front()))
                        ++failures;
                    // Frees the oldest block on every second step, so blocks live for a while
                    // among those of the other threads, and each thread still holds 1000 at the
                    // end of the loop.
                    allocator.Deallocate(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* p : mine)
            {
                if (!allocator.Contains(p))
                    ++failures;
                allocator.Deallocate(p);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(TrelmDefaultAllocatorTests, PeakIsTheHighWaterMarkOfUsedBytes)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    void* a = allocator.Allocate(1000, 16);
    void* b = allocator.Allocate(2000, 16);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 3000u);
    allocator.Deallocate(b);
    void* c = allocator.Allocate(500, 16);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 1500u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 3000u);
    // 1000 + 2500 = 3500. Counting the old 500-byte block together with the new one would give
    // 4000.
    void* d = allocator.Reallocate(c, 2500, 16); // grows the sum past the old peak
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 3500u);
    // Another thread's high point counts too, after this one's.
    std::thread([&] {
        // The thread adds 10000 to the 3500 bytes still live, hence 13500. The join comes before
        // the check, so the figures are read with no operation under way.
        void* e = allocator.Allocate(10000, 16);
        allocator.Deallocate(e);
    }).join();
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 13500u);
    allocator.Deallocate(a);
    allocator.Deallocate(d);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 13500u);
}

TEST(TrelmDefaultAllocatorTests, CachedReallocationMovesThePayloadAndCountsTheBlockOnce)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    // A freed 100-byte block waits in the thread's cache; the 40-byte block is freed and taken
    // back, so its stretch of the bitmap is the one the cache last looked up.
    void* spare = allocator.Allocate(100, 16);
    allocator.Deallocate(spare);
    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(40, 16));
    allocator.Deallocate(p);
    ASSERT_EQ(allocator.Allocate(40, 16), p);
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<unsigned char>(i + 1);

    // The 100-byte class holds the spare, so the call pops it, pushes p and copies the payload in
    // 16-byte steps: three steps, or 48 bytes, for a payload of 40, which both classes have room
    // for.
    unsigned char* q = static_cast<unsigned char*>(allocator.TryReallocateCached(p, 100));
    ASSERT_EQ(q, spare);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], i + 1);
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_FALSE(allocator.Contains(p)) << "the old block waits in the cache";
    EXPECT_EQ(allocator.GetPtrSize(q), 100u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
    // The swap adds 100 - 40 = 60 to the 40 bytes in use and just reaches the 100 of the spare's
    // first allocation, so the peak stays. Counting both blocks would have raised it to 140.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100u) << "old and new block never count together";

    // No cached block of the new class: left to Reallocate, the block unchanged.
    EXPECT_EQ(allocator.TryReallocateCached(q, 400), nullptr);
    EXPECT_EQ(allocator.GetPtrSize(q), 100u);
    // A cached or foreign block is not reallocated inline either.
    EXPECT_EQ(allocator.TryReallocateCached(p, 100), nullptr);
    int onStack[8] = {};
    EXPECT_EQ(allocator.TryReallocateCached(onStack, 100), nullptr);

    // Shrinking into the 40-byte block's class takes it back and keeps the first bytes (the
    // 100-byte block freed and taken back first, so that its stretch is the one looked up).
    allocator.Deallocate(q);
    ASSERT_EQ(allocator.Allocate(100, 16), q);
    for (int i = 0; i < 40; ++i)
        q[i] = static_cast<unsigned char>(i + 1);
    // 36 and 40 share the class of 33 to 48 bytes, so p is the block that comes back. Only the
    // smaller of the two sizes has to survive the move, hence the check of 36 bytes.
    unsigned char* back = static_cast<unsigned char*>(allocator.TryReallocateCached(q, 36));
    ASSERT_EQ(back, p);
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(back[i], i + 1);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 36u);
    allocator.Deallocate(back);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(TrelmDefaultAllocatorTests, FiguresStayExactWithMoreThreadsThanSlotsAndFreesAcrossThreads)
{
    // 24 threads: more than there are per-thread slots, so some share one. Each frees half of
    // its neighbour's blocks, so slots go negative and only the sums are meaningful.
    DefaultAllocator allocator("TEST_DEFAULT");
    constexpr int kThreads = 24;
    constexpr int kBlocks = 200;
    // Sized before the threads start, so each thread writes only its own elements and no vector
    // grows under another one.
    std::vector<std::vector<void*>> blocks(kThreads, std::vector<void*>(kBlocks));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
                blocks[t][i] = allocator.Allocate(static_cast<size_t>(16 + (i * 7 + t) % 300), 16);
            // A barrier: no thread frees before all have allocated, since the neighbour's pointers
            // would otherwise be read while they are still being written.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            const std::vector<void*>& neighbour = blocks[(t + 1) % kThreads];
            for (int i = 0; i < kBlocks; i += 2)
                allocator.Deallocate(neighbour[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Recomputes the sizes of the odd-numbered blocks, the ones nobody freed: 100 per thread, 2400
    // in all.
    size_t used = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kBlocks; i += 2)
            used += static_cast<size_t>(16 + (i * 7 + t) % 300);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), used);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), kThreads * kBlocks / 2);
    EXPECT_EQ(allocator.GetReservedMemorySize(), used + 23u * kThreads * kBlocks / 2);
    // Only a lower bound, because with several threads allocating at once the recorded peak can
    // miss a high point.
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), used);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kBlocks; i += 2)
        {
            ASSERT_TRUE(allocator.Contains(blocks[t][i]));
            allocator.Deallocate(blocks[t][i]);
        }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(LowLevelAllocatorTests, ReusedBlocksHoldTheirWholeSizeAcrossThreads)
{
    // Blocks of the back end hold the size asked for, also when freed on another thread than
    // the one that took them and when reused at once.
    std::vector<std::vector<std::pair<unsigned char*, size_t>>> handed(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<std::pair<unsigned char*, size_t>> live;
            for (int i = 0; i < 6000; ++i)
            {
                // Holds at most 64 blocks and picks allocation or free at random below that, so
                // freed memory is soon asked for again in another size.
                if (live.size() < 64 && (live.empty() || random() % 2 == 0))
                {
                    size_t size = 1 + random() % 700;
                    unsigned char* p = static_cast<unsigned char*>(LowLevelAllocator::Malloc(size));
                    ASSERT_NE(p, nullptr);
                    memset(p, static_cast<int>(size & 0xFF), size);
                    live.push_back({ p, size });
                    continue;
                }
                size_t index = random() % live.size();
                auto [p, size] = live[index];
                for (size_t k = 0; k < size; ++k)
                    ASSERT_EQ(p[k], static_cast<unsigned char>(size & 0xFF));
                LowLevelAllocator::Free(p, size);
                live.erase(live.begin() + static_cast<long>(index));
            }
            handed[t] = live; // freed by the next thread
        });
    // The first round must be over before the second starts: thread t frees the list of thread t +
    // 1, and thread 7 that of thread 0.
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (auto [p, size] : handed[(t + 1) % 8])
            {
                for (size_t k = 0; k < size; ++k)
                    ASSERT_EQ(p[k], static_cast<unsigned char>(size & 0xFF));
                LowLevelAllocator::Free(p, size);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

#if !defined(TRELM_ADDRESS_SANITIZER) && !defined(TRELM_THREAD_SANITIZER)
TEST(LowLevelAllocatorTests, TheStartedManagerKeepsFreedHeapMemory)
{
    // Blocks of 1 MiB come from the heap, not from mappings of their own, and freeing them
    // leaves the heap's memory in place (the test main started the manager). The sanitizers
    // bring heaps of their own.
    constexpr int kBlocks = 40;
    void* blocks[kBlocks];
    // From glibc's mallinfo2, arena counts the bytes obtained for the heap proper and hblkhd those
    // in separate mappings. By default glibc maps blocks of this size separately, so the result
    // depends on the manager's settings.
    const struct mallinfo2 before = mallinfo2();
    for (void*& block : blocks)
    {
        block = LowLevelAllocator::Malloc(1 << 20);
        ASSERT_NE(block, nullptr);
        memset(block, 1, 1 << 20);
    }
    const struct mallinfo2 live = mallinfo2();
    // Freed from last to first, so that free space tends to gather at the top of the heap, the
    // part the system heap would normally trim.
    for (int i = kBlocks - 1; i >= 0; --i)
        LowLevelAllocator::Free(blocks[i], 1 << 20);
    const struct mallinfo2 after = mallinfo2();
    // One separately mapped block would already add 1 MiB, so the limit allows none of the forty.
    // The next check lets the heap shrink by at most one block's worth, and the last requires all
    // 40 MiB to lie in it.
    EXPECT_LT(live.hblkhd, before.hblkhd + (1 << 20));
    EXPECT_GE(after.arena + (1 << 20), live.arena);
    EXPECT_GE(live.arena, size_t(kBlocks) << 20);
}
#endif

TEST(IphoneNewLabelAllocatorTests, OwnershipIsExactAndNeverReadsTheAddress)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    char* p = static_cast<char*>(allocator.Allocate(100, 16));
    char* small = static_cast<char*>(allocator.Allocate(10, 8));
    void* fromMalloc = malloc(32);
    int onStack = 0;
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(small));
    EXPECT_EQ(allocator.GetPtrSize(p), 100u);
    EXPECT_EQ(allocator.GetPtrSize(small), 10u);
    // Addresses that are not block starts: inside a block, on the stack, from plain malloc, and
    // null. For each of them the size must be 0 and the free refused, with nothing changed.
    const void* foreigners[] = { p + 1, p + 16, &onStack, fromMalloc, nullptr };
    for (const void* foreign : foreigners)
    {
        EXPECT_FALSE(allocator.Contains(foreign));
        EXPECT_EQ(allocator.GetPtrSize(foreign), 0u);
        EXPECT_FALSE(allocator.TryDeallocate(const_cast<void*>(foreign)));
    }
    allocator.Deallocate(&onStack); // ignored

    memset(p, 0x42, 100);
    char* moved = static_cast<char*>(allocator.Reallocate(p, 300, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 0x42);
    char* grown = static_cast<char*>(allocator.Reallocate(small, 5000, 8)); // realloc path
    EXPECT_TRUE(allocator.Contains(grown));
    // Reallocating to size 0 acts as a free and returns null, so grown needs no Deallocate
    // afterwards.
    EXPECT_EQ(allocator.Reallocate(grown, 0, 8), nullptr); // frees
    EXPECT_FALSE(allocator.Contains(grown));
    allocator.Deallocate(moved);
    EXPECT_FALSE(allocator.Contains(moved));
    free(fromMalloc);
}

TEST(IphoneNewLabelAllocatorTests, GrowingByHalfKeepsBytesAlignmentAndOwnership)
{
    // The manager raises every alignment to 16: that must still take the heap's realloc (the
    // heap aligns to 16), while larger alignments move into aligned blocks.
    IphoneNewLabelAllocator allocator;
    for (size_t alignment : { size_t(16), size_t(64) })
    {
        SCOPED_TRACE(alignment);
        // Starts from null, so the first Reallocate acts as an allocation, and the check of old
        // contents is skipped in that round.
        unsigned char* p = nullptr;
        size_t size = 16;
        // Grows by half: 16, 24, 36, 54, 81 and so on. Most of these are not multiples of 16, so
        // the exact size has to be kept and not a rounded one.
        for (size_t next = 16; next <= 300000; next += next / 2)
        {
            unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, next, alignment));
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u);
            for (size_t i = 0; p != nullptr && i < size; ++i)
                ASSERT_EQ(q[i], static_cast<unsigned char>(i * 13)) << next;
            for (size_t i = 0; i < next; ++i)
                q[i] = static_cast<unsigned char>(i * 13);
            EXPECT_TRUE(allocator.Contains(q));
            EXPECT_EQ(allocator.GetPtrSize(q), next);
            // The heap may grow a block in place, and then p is still the live block. Only after a
            // move does the old address have to be forgotten.
            if (p != nullptr && p != q)
            {
                EXPECT_FALSE(allocator.Contains(p));
            }
            p = q;
            size = next;
        }
        allocator.Deallocate(p);
        EXPECT_FALSE(allocator.Contains(p));
    }
}
