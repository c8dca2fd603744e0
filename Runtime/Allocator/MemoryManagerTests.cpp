/*
 * Exercises labelled allocation from the entry points through the manager to the allocator that
 * serves a label, and back again when a block is freed or reallocated. The tests share one
 * process-wide manager, so those that check usage compare against figures read beforehand and give
 * back what they took. Ownership is judged by address: the manager is asked which allocator
 * contains a pointer, and the allocator's name is compared. Diagnostics are checked by holding a
 * console capture open around the failing call. Tests about the temporary label run work on joined
 * threads, because its stack belongs to the calling thread and has to be set up and torn down
 * there.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AllocatorTestMain.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabelNames.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // The expected messages are built from this path plus a literal number such as 1271, so the
    // path has no extension and must match the logged text exactly.
    const char* const kManagerFile = "Runtime/Allocator/MemoryManager";

    // Gives a printable answer for an unowned address instead of null, so results can go straight
    // into string comparisons and into std::string variables.
    const char* OwnerName(const void* pointer)
    {
        BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(pointer);
        return owner != nullptr ? owner->GetName() : "(none)";
    }

    // The table is written out by hand rather than asked of the manager, so a changed route shows
    // up as a mismatch. Identifiers without a case, among them 0, 2 and 10, are expected at the
    // default allocator. Returning std::string makes the comparison with GetName() one of
    // characters, not of addresses.
    std::string ExpectedAllocatorName(int id)
    {
        switch (id)
        {
            case 1: return "ALLOC_TEMP_THREAD";
            case 3: case 6: return "ALLOC_TEMP_JOB_4_FRAMES";
            case 4: return "ALLOC_TEMP_JOB_1_FRAME";
            case 5: return "ALLOC_TEMP_JOB_2_FRAMES";
            case 7: case 8: return "ALLOC_TEMP_JOB_ASYNC";
            case 13: case 141: return "IOS new_delete";
            case 18: case 19: case 20: case 21: case 22: case 25: return "ALLOC_GFX";
            case 56: return "ALLOC_GAMEOBJECT";
            default: return "ALLOC_DEFAULT";
        }
    }
}

TEST(MemoryManagerTests, EveryBuiltInLabelRoutesToItsAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsInitialized());
    for (int id = 0; id < kMemLabelCount; ++id)
    {
        BaseAllocator* allocator = manager.GetAllocator(MemLabelId{ id });
        // Stops the test here on null, because the next check calls through the pointer.
        ASSERT_NE(allocator, nullptr) << id;
        EXPECT_EQ(allocator->GetName(), ExpectedAllocatorName(id)) << "label " << id;
    }
    // 141 keeps the start-up allocator; 13 has a second one of its own.
    EXPECT_EQ(manager.GetAllocator(kMemBootstrap), manager.GetInitialAllocator());
    // Both allocators carry the name "IOS new_delete", so the name check in the loop cannot tell
    // them apart; comparing the pointers can.
    EXPECT_NE(manager.GetAllocator(kMemNewDelete), manager.GetInitialAllocator());
    // Custom labels: the table exists and is empty; identifiers past it are nobody's.
    EXPECT_EQ(manager.GetAllocator(MemLabelId{ 156 }), nullptr);
    // 667 is 156 + 511, the last of 512 identifiers counted from 156. The two below it try a value
    // far beyond that range and a negative one; both must give null rather than index a table.
    EXPECT_EQ(manager.GetAllocator(MemLabelId{ 667 }), nullptr);
    EXPECT_EQ(manager.GetAllocator(MemLabelId{ 100000 }), nullptr);
    EXPECT_EQ(manager.GetAllocator(MemLabelId{ -1 }), nullptr);
}

TEST(MemoryManagerTests, AllocatorListInCreationOrder)
{
    MemoryManager& manager = GetMemoryManager();
    // The order matters beyond this test: the out-of-memory report lists the allocators in the
    // same sequence. "IOS new_delete" occurs once here, although labels 13 and 141 have separate
    // allocators of that name.
    const char* expected[] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB_1_FRAME", "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES",
        "ALLOC_TEMP_JOB_ASYNC", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_TEMP_THREAD" };
    // The count is asserted first because the loop dereferences entries 0 to 8 without a null
    // check.
    ASSERT_EQ(manager.GetAllocatorCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(manager.GetAllocatorAt(i)->GetName(), expected[i]) << i;
    EXPECT_EQ(manager.GetAllocatorAt(9), nullptr); // first custom slot: free
    EXPECT_EQ(manager.GetAllocatorAt(-1), nullptr);
    // 9 fixed entries and 512 custom slots end at index 520, so 521 is the first index past them.
    EXPECT_EQ(manager.GetAllocatorAt(9 + 512), nullptr);
}

TEST(MemoryManagerTests, LabelNamesAndRedirects)
{
    struct Case { int id; const char* name; };
    // The pairs sample both ends of the built-in range and points between. 156 and 4000 share the
    // name "Custom": naming a label does not depend on an allocator being registered for it.
    const Case cases[] = { { 0, "TempLabels" }, { 1, "TempAlloc" }, { 2, "TempOverflow" }, { 8, "TempJobAsync" },
        { 9, "RegularLabels" }, { 10, "Default" }, { 13, "NewDelete" }, { 17, "Manager" }, { 56, "BaseObject" },
        { 73, "String" }, { 114, "APIUpdating" }, { 116, "EditorGui" }, { 141, "Bootstrap" }, { 155, "CachingManager" },
        { 156, "Custom" }, { 4000, "Custom" } };
    for (const Case& c : cases)
        EXPECT_STREQ(GetMemLabelName(MemLabelId{ c.id }), c.name) << c.id;
    EXPECT_EQ(kMemString.identifier, 73);
    EXPECT_EQ(kMemBaseObject.identifier, 56);

    MemoryManager& manager = GetMemoryManager();
    // The temporary label is the one redirected among those tried here. The others come back
    // unchanged, even 900, which has no allocator behind it.
    EXPECT_EQ(manager.GetRedirectedLabel(kMemTempAlloc), kMemTempJobAlloc);
    for (int id : { 0, 2, 3, 10, 13, 155, 156, 900 })
        EXPECT_EQ(manager.GetRedirectedLabel(MemLabelId{ id }).identifier, id);
}

TEST(MemoryManagerTests, SizeZeroAndAlignmentRounding)
{
    struct Case { size_t alignment; size_t expected; };
    // The expected alignment is at least 16, and a value that is not a power of two goes up to the
    // next one: 1 and 8 become 16, 24 becomes 32, while 4096 stays as it is.
    const Case cases[] = { { 1, 16 }, { 8, 16 }, { 16, 16 }, { 24, 32 }, { 32, 32 }, { 64, 64 }, { 256, 256 }, { 4096, 4096 } };
    // The labels cover allocators of different kinds, since the rounding and size 0 rules have to
    // hold whichever one serves the request.
    for (MemLabelId label : { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc, kMemBaseObject, kMemTempJobAsync })
    {
        for (const Case& c : cases)
        {
            void* p = AllocateLabelled(40, c.alignment, label, kAllocateOptionNone, "Tests", __LINE__);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expected, 0u) << "label " << label.identifier << " alignment " << c.alignment;
            // Writes the whole requested size, so that a block placed too close to its neighbour
            // or to bookkeeping data has a chance to show when it is freed.
            memset(p, 0x5A, 40);
            FreeLabelled(p, label);
        }
        // Size 0: valid, distinct blocks of at least one byte.
        void* a = AllocateLabelled(0, 16, label, kAllocateOptionNone, "Tests", __LINE__);
        // The first block is still live at this point; were it freed before, the same address
        // could properly be handed out twice and the comparison would say nothing.
        void* b = AllocateLabelled(0, 16, label, kAllocateOptionNone, "Tests", __LINE__);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        *static_cast<char*>(a) = 1;
        *static_cast<char*>(b) = 2;
        EXPECT_GE(GetMemoryManager().GetAllocatorContainingPtr(a)->GetPtrSize(a), 1u) << label.identifier;
        // Released in reverse order, which lets the stack behind the temporary label pop both
        // blocks directly.
        FreeLabelled(b, label);
        FreeLabelled(a, label);
    }
    // Freeing null does nothing under any label.
    for (int id : { 0, 1, 2, 3, 8, 10, 13, 155, 156 })
        FreeLabelled(nullptr, MemLabelId{ id });
}

TEST(MemoryManagerTests, OverflowGuardLogsAndReturnsNull)
{
    // Here the sum is exactly SIZE_MAX + 1, which wraps to 0. One byte less gives SIZE_MAX and
    // gets past the guard, which the end of this test relies on.
    const size_t kFirstOverflow = SIZE_MAX - 15 - 65537 + 1; // size + 15 + 65537 wraps
    struct Case
    {
        const char* what;
        int entry; // 0 allocate, 1 reallocate, 2 zeroed
        size_t size;
        size_t alignment;
        uint32_t options;
        // May-fail does not silence an overflow: the message and the null result remain, but the
        // console type changes from 0 to 2 and the logged number from 1271 to 1275, or from 1394
        // to 1398 for reallocation.
        int consoleType;
        int line;
    };
    // The 4096 case asks for 4080 bytes less than kFirstOverflow, so it would pass with alignment
    // 16 and trips only because 4095 is added instead of 15. In the zeroed cases (SIZE_MAX / 2 +
    // 1) * 2 is SIZE_MAX + 1 and wraps to 0; multiplied unchecked, it would look like a size 0
    // request, which succeeds.
    const Case cases[] = {
        { "allocate", 0, kFirstOverflow, 16, kAllocateOptionNone, 0, 1271 },
        { "allocate, may fail", 0, kFirstOverflow, 16, kAllocateOptionMayFail, 2, 1275 },
        { "allocate, maximum size", 0, SIZE_MAX, 16, kAllocateOptionNone, 0, 1271 },
        { "allocate, alignment pushes it over", 0, SIZE_MAX - 65537 - 4095 + 1, 4096, kAllocateOptionNone, 0, 1271 },
        { "reallocate", 1, kFirstOverflow, 16, kAllocateOptionNone, 0, 1394 },
        { "reallocate, may fail", 1, kFirstOverflow, 16, kAllocateOptionMayFail, 2, 1398 },
        { "zeroed, product wraps", 2, SIZE_MAX / 2 + 1, 16, kAllocateOptionNone, 0, 1271 },
        { "zeroed, product wraps, may fail", 2, SIZE_MAX / 2 + 1, 16, kAllocateOptionMayFail, 2, 1275 },
    };
    // One block serves both reallocation cases, so a failed call must neither free nor alter it.
    // The pattern is checked after the loop.
    void* existing = AllocateLabelled(32, 16, kMemDefault, kAllocateOptionNone, "Tests", __LINE__);
    memset(existing, 0x11, 32);
    for (const Case& c : cases)
    {
        // A new capture per case keeps the count of one line tied to a single call.
        ConsoleCapture capture;
        void* result = nullptr;
        if (c.entry == 0)
            result = AllocateLabelled(c.size, c.alignment, kMemDefault, c.options, "Tests", 1);
        else if (c.entry == 1)
            result = ReallocateLabelled(existing, c.size, c.alignment, kMemDefault, c.options, "Tests", 1);
        else
            result = AllocateLabelledZeroed(c.size, 2, c.alignment, kMemDefault, c.options, "Tests", 1);
        EXPECT_EQ(result, nullptr) << c.what;
        // Asserted, because the following checks index the first captured line.
        ASSERT_EQ(capture.Lines().size(), 1u) << c.what << ": " << capture.Text();
        EXPECT_EQ(capture.Lines()[0].text, LocatedLine("Overflow in memory allocator.", kManagerFile, c.line)) << c.what;
        EXPECT_EQ(capture.Lines()[0].consoleType, c.consoleType) << c.what;
    }
    // The failed reallocation left the block alone.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(existing)[i], 0x11);
    FreeLabelled(existing, kMemDefault);

    // Just below the guard: no overflow message; the heap refuses it, silently with may-fail.
    ConsoleCapture capture;
    // The sum is now exactly SIZE_MAX, so the request reaches the allocator, which cannot provide
    // that much. Unlike an overflow, this kind of failure is silent under may-fail.
    EXPECT_EQ(AllocateLabelled(kFirstOverflow - 1, 16, kMemDefault, kAllocateOptionMayFail, "Tests", 1), nullptr);
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

// The thread's stack serves label 1 directly only where the guard cannot trip; the rest still
// meets it.
TEST(MemoryManagerTests, TempLabelKeepsTheOverflowGuard)
{
    struct Case { const char* what; size_t size; size_t alignment; };
    // With alignment 0 the term alignment - 1 wraps to SIZE_MAX, so even 64 bytes count as an
    // overflow. A shortcut that looked at the size alone would let this request through to the
    // stack.
    const Case cases[] = { { "maximum size", SIZE_MAX, 16 }, { "alignment 0", 64, 0 } };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        EXPECT_EQ(AllocateLabelled(c.size, c.alignment, kMemTempAlloc, kAllocateOptionNone, "Tests", 1), nullptr) << c.what;
        ASSERT_EQ(capture.Lines().size(), 1u) << c.what << ": " << capture.Text();
        EXPECT_EQ(capture.Lines()[0].text, LocatedLine("Overflow in memory allocator.", kManagerFile, 1271)) << c.what;
    }
}

TEST(MemoryManagerTests, ZeroedAllocationsAreZero)
{
    for (MemLabelId label : { kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJob1Frame })
    {
        // Fills and frees a block of the same total size first, since an allocator is likely to
        // hand that memory out again. Bytes of 0xEE would then show through if the zeroed call
        // relied on fresh memory.
        void* dirty = AllocateLabelled(256, 16, label, kAllocateOptionNone, "Tests", __LINE__);
        memset(dirty, 0xEE, 256);
        FreeLabelled(dirty, label);
        // The arguments are two factors and an alignment, so 16 * 16 gives the 256 bytes that were
        // made dirty above.
        unsigned char* p = static_cast<unsigned char*>(AllocateLabelledZeroed(16, 16, 16, label, kAllocateOptionNone, "Tests", __LINE__));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(p[i], 0) << "label " << label.identifier << " byte " << i;
        FreeLabelled(p, label);
    }
}

TEST(MemoryManagerTests, ReallocationAcrossAllocators)
{
    MemoryManager& manager = GetMemoryManager();
    struct Case { MemLabelId from; MemLabelId to; const char* owner; };
    // The target label decides where the block ends up, whatever its origin. The last pair keeps
    // the same allocator, where the block may stay in place or move.
    const Case cases[] = {
        { kMemNewDelete, kMemDefault, "ALLOC_DEFAULT" },
        { kMemDefault, kMemNewDelete, "IOS new_delete" },
        { kMemDefault, kMemBaseObject, "ALLOC_GAMEOBJECT" },
        { kMemBaseObject, kMemTexture, "ALLOC_GFX" },
        { kMemDefault, kMemDefault, "ALLOC_DEFAULT" },
    };
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(AllocateLabelled(100, 16, c.from, kAllocateOptionNone, "Tests", __LINE__));
        for (int i = 0; i < 100; ++i)
            p[i] = static_cast<unsigned char>(i);
        // Has to be read before the reallocation: if the block moves, its old address no longer
        // leads to the allocator that held it.
        BaseAllocator* oldOwner = manager.GetAllocatorContainingPtr(p);
        unsigned char* q = static_cast<unsigned char*>(ReallocateLabelled(p, 300, 16, c.to, kAllocateOptionNone, "Tests", __LINE__));
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(OwnerName(q), c.owner) << c.from.identifier << " -> " << c.to.identifier;
        // Only the first 100 bytes are compared, as the 200 added by the growth have no defined
        // content.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(q[i], i) << c.from.identifier << " -> " << c.to.identifier;
        // The check applies only when the block went to a different allocator. If it stayed with
        // the same one, that allocator may still own the address. The old pointer is used as an
        // address here and is not read through.
        if (q != p && oldOwner != manager.GetAllocatorContainingPtr(q))
        {
            EXPECT_FALSE(oldOwner->Contains(p)) << "the old block is released by its own allocator";
        }
        FreeLabelled(q, c.to);
    }

    // Null reallocates into a new block; size 0 frees and gives null.
    void* fresh = ReallocateLabelled(nullptr, 24, 16, kMemDefault, kAllocateOptionNone, "Tests", __LINE__);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(OwnerName(fresh), "ALLOC_DEFAULT");
    EXPECT_EQ(ReallocateLabelled(fresh, 0, 16, kMemDefault, kAllocateOptionNone, "Tests", __LINE__), nullptr);
    // The address is looked up again to show that size 0 really released the block, not merely
    // returned null.
    EXPECT_EQ(manager.GetAllocatorContainingPtr(fresh), nullptr);
}

TEST(MemoryManagerTests, BlocksFromBeforeInitializationAreFreedAfterIt)
{
    // The start-up blocks exist once per process; a repeated run (--gtest_repeat) has none left.
    static bool s_Freed = false;
    if (s_Freed)
        GTEST_SKIP() << "start-up blocks already freed by an earlier repetition";
    // Set ahead of the assertions, so a run that stops halfway does not lead a later repetition to
    // free the same blocks again.
    s_Freed = true;
    MemoryManager& manager = GetMemoryManager();
    // Recorded when the blocks were made; it confirms that they do come from before
    // initialisation, without which the rest would prove nothing.
    EXPECT_FALSE(PreInitialization::wasInitialized);
    ASSERT_NE(PreInitialization::labelled, nullptr);
    ASSERT_NE(PreInitialization::newed, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(PreInitialization::labelled), manager.GetInitialAllocator());
    EXPECT_EQ(manager.GetAllocatorContainingPtr(PreInitialization::newed), manager.GetInitialAllocator());
    // The contents must have survived initialisation, not just the ownership.
    EXPECT_EQ(PreInitialization::newed[3], 4);

    // Freed under their labels, whose allocators now are others: the owner search finds them.
    FreeLabelled(PreInitialization::labelled, kMemDefault);
    // Global delete frees under label 13, whose allocator is not the start-up one, so this too
    // depends on the owner search.
    delete[] PreInitialization::newed;
    EXPECT_FALSE(manager.GetInitialAllocator()->Contains(PreInitialization::labelled));
    EXPECT_FALSE(manager.GetInitialAllocator()->Contains(PreInitialization::newed));
    // Cleared last, because the Contains checks above still need the old addresses.
    PreInitialization::labelled = nullptr;
    PreInitialization::newed = nullptr;
}

TEST(MemoryManagerTests, ForeignPointersNeverConfuseTheOwnerSearch)
{
    MemoryManager& manager = GetMemoryManager();
    char* defaultBlock = static_cast<char*>(AllocateLabelled(256, 16, kMemDefault, kAllocateOptionNone, "Tests", __LINE__));
    char* gameObjectBlock = static_cast<char*>(AllocateLabelled(256, 64, kMemBaseObject, kAllocateOptionNone, "Tests", __LINE__));
    // Comes from the overloaded global new and so belongs to label 13, whereas the malloc block
    // next to it bypasses the manager.
    char* newBlock = new char[256];
    void* rawBlock = malloc(64);
    char onStack[64] = {};
    static char inStaticData[64];

    struct Case { const char* what; const void* pointer; const char* owner; };
    // Only the exact start of a live block has an owner. The offsets include aligned ones such as
    // +16 and +64, which could pass for a block start by alignment alone, and odd ones such as +1
    // and +3. The near-null and high addresses must be rejected without reading memory in front of
    // them, as that read could crash.
    const Case cases[] = {
        { "default block", defaultBlock, "ALLOC_DEFAULT" },
        { "game object block", gameObjectBlock, "ALLOC_GAMEOBJECT" },
        { "new[] block", newBlock, "IOS new_delete" },
        { "interior of a default block, same granule", defaultBlock + 1, "(none)" },
        { "interior of a default block", defaultBlock + 16, "(none)" },
        { "interior of a default block, end", defaultBlock + 255, "(none)" },
        { "interior of a game object block", gameObjectBlock + 64, "(none)" },
        { "interior of a new[] block", newBlock + 8, "(none)" },
        { "interior of a new[] block, odd", newBlock + 3, "(none)" },
        { "system malloc block", rawBlock, "(none)" },
        { "stack address", onStack + 16, "(none)" },
        { "static data", inStaticData + 16, "(none)" },
        { "near null", reinterpret_cast<const void*>(16), "(none)" },
        { "unmapped high address", reinterpret_cast<const void*>(uintptr_t(0x7ff000000000)), "(none)" },
        { "null", nullptr, "(none)" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OwnerName(c.pointer), c.owner) << c.what;

    // A block of nobody's: after initialisation it goes back to the system heap.
    FreeLabelled(rawBlock, kMemDefault);
    delete[] newBlock;
    FreeLabelled(gameObjectBlock, kMemBaseObject);
    // Freed under a label whose allocator is not the owner: still freed by the owner.
    FreeLabelled(defaultBlock, kMemNewDelete);
    // The label passed to a free is therefore a hint and not a claim of ownership; the block must
    // be gone from its real owner.
    EXPECT_EQ(manager.GetAllocatorContainingPtr(defaultBlock), nullptr);
}

// Small blocks of the default allocators come from and go to the thread's cache at the entry
// points: the same block serves the next request of its size class, the figures follow each
// request, and a block freed under another default allocator's label is still freed by its own.
TEST(MemoryManagerTests, SmallDefaultBlocksReuseTheThreadCacheUnderEveryLabel)
{
    MemoryManager& manager = GetMemoryManager();
    const MemLabelId labels[] = { kMemDefault, kMemBaseObject, kMemTexture };
    for (MemLabelId label : labels)
    {
        BaseAllocator* allocator = manager.GetAllocator(label);
        // 16 and 17 lie on either side of a 16-byte step, 1 is the smallest real request, and 512
        // is the largest size tried for reuse.
        for (size_t size : {size_t(1), size_t(16), size_t(17), size_t(200), size_t(512)})
        {
            // Taken anew for each size, because these allocators also serve the rest of the
            // process and their figures need not start at zero.
            const size_t usedBefore = allocator->GetAllocatedMemorySize();
            const int countBefore = allocator->GetNumberOfAllocations();
            void* first = AllocateLabelled(size, 16, label, kAllocateOptionNone, "Tests", __LINE__);
            ASSERT_NE(first, nullptr);
            FreeLabelled(first, label);
            EXPECT_EQ(allocator->GetAllocatedMemorySize(), usedBefore) << label.identifier << ", " << size;
            // Alignment 8 instead of 16 must not matter: it is raised to 16, so the block just
            // freed fits this request as well.
            void* again = AllocateLabelled(size, 8, label, kAllocateOptionNone, "Tests", __LINE__);
            EXPECT_EQ(again, first) << label.identifier << ", " << size;
            // Usage counts the requested bytes, not the size class. A request for 17 adds 17, and
            // GetPtrSize gives 17 back.
            EXPECT_EQ(allocator->GetAllocatedMemorySize(), usedBefore + size);
            EXPECT_EQ(allocator->GetNumberOfAllocations(), countBefore + 1);
            // Only a lower bound, since earlier activity may already have pushed the peak higher.
            EXPECT_GE(allocator->GetPeakAllocatedMemorySize(), usedBefore + size);
            EXPECT_EQ(allocator->GetPtrSize(again), size);
            EXPECT_EQ(manager.GetAllocatorContainingPtr(again), allocator);
            FreeLabelled(again, label);
            EXPECT_EQ(allocator->GetNumberOfAllocations(), countBefore);
            // Freed once already: not the allocator's any more.
            EXPECT_EQ(manager.GetAllocatorContainingPtr(again), nullptr);
        }
    }

    BaseAllocator* gfx = manager.GetAllocator(kMemTexture);
    const int gfxCount = gfx->GetNumberOfAllocations();
    void* texture = AllocateLabelled(64, 16, kMemTexture, kAllocateOptionNone, "Tests", __LINE__);
    FreeLabelled(texture, kMemDefault);
    // The count returns to its old value in the allocator that made the block, although the free
    // named the default label. Had the block gone to the other cache, this figure would stay one
    // too high.
    EXPECT_EQ(gfx->GetNumberOfAllocations(), gfxCount);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(texture), nullptr);
}

namespace
{
    // An alignment of 128 exceeds what plain operator new guarantees, so a new expression for this
    // type selects the overload that takes an alignment.
    struct alignas(128) Aligned128
    {
        char bytes[128];
    };
}

TEST(MemoryManagerTests, GlobalNewAndDeleteUseLabel13)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* newDelete = manager.GetAllocator(kMemNewDelete);

    int* single = new int(5);
    int* array = new int[10];
    int* noThrow = new (std::nothrow) int(6);
    Aligned128* aligned = new Aligned128;
    void* zero = operator new(0);
    void* zeroNoThrow = operator new(0, std::nothrow);
    std::string* text = new std::string(100, 'x');

    // The blocks are all still live here, so each address has a current owner and no two can
    // coincide.
    const void* blocks[] = { single, array, noThrow, aligned, zero, zeroNoThrow, text };
    for (const void* p : blocks)
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), newDelete);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(single) % 16, 0u);
    EXPECT_EQ(newDelete->GetPtrSize(zero), 4u) << "operator new(0) asks for 4 bytes";
    EXPECT_EQ(newDelete->GetPtrSize(zeroNoThrow), 1u) << "the no-throw form passes 0, which the manager makes 1";

    delete text;
    // Storage obtained by calling operator new directly is returned by calling operator delete;
    // there is no object whose destructor would run.
    operator delete(zeroNoThrow, std::nothrow);
    operator delete(zero);
    delete aligned;
    delete noThrow;
    delete[] array;
    delete single;
    EXPECT_FALSE(newDelete->Contains(single));
    EXPECT_FALSE(newDelete->Contains(aligned));
}

TEST(MemoryManagerTests, OutOfMemoryIsReportedWithoutStopping)
{
    // 2^44 is 17592186044416 bytes, the figure in the expected text. It is far below the overflow
    // guard, so the request gets as far as the allocator and fails there.
    const size_t kHuge = size_t(1) << 44;
    {
        ConsoleCapture capture;
        EXPECT_EQ(AllocateLabelled(kHuge, 16, kMemDefault, kAllocateOptionNone, "Tests/Huge", 77), nullptr);
        // One failure prints two entries: the report itself with console type 5, then the same
        // text with the manager's location and type 0.
        ASSERT_EQ(capture.Lines().size(), 2u) << capture.Text();
        const std::string& printed = capture.Lines()[0].text;
        EXPECT_EQ(capture.Lines()[0].consoleType, 5);
        const std::string head = "Could not allocate memory: System out of memory!\nTrying to allocate: 17592186044416B with 16 alignment. "
                                 "MemoryLabel: Default\nAllocation happened at: Line:77 in Tests/Huge\nMemory overview\n\n";
        EXPECT_EQ(printed.compare(0, head.size(), head), 0) << printed;
        const char* names[] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB_1_FRAME", "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES",
            "ALLOC_TEMP_JOB_ASYNC", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_TEMP_THREAD" };
        // Walks the report one allocator at a time. An entry begins with "[ name ] used: " and
        // ends with a space and a newline, and the position then moves past those two characters.
        // Ending exactly at the size of the text proves that nothing follows the last allocator.
        size_t at = head.size();
        for (const char* name : names)
        {
            std::string prefix = std::string("[ ") + name + " ] used: ";
            ASSERT_EQ(printed.compare(at, prefix.size(), prefix), 0) << name << " in:\n" << printed;
            size_t end = printed.find(" \n", at);
            // Must stop the test: npos + 2 wraps to 1, and the walk would go on from the start of
            // the text.
            ASSERT_NE(end, std::string::npos);
            // Searches inside this entry alone, so a figure missing here is not made up for by the
            // next allocator's.
            EXPECT_NE(printed.substr(at, end - at).find("B | peak: "), std::string::npos);
            EXPECT_NE(printed.substr(at, end - at).find("B | reserved: "), std::string::npos);
            at = end + 2;
        }
        EXPECT_EQ(at, printed.size());
        // Then the same text as an error record of the manager.
        EXPECT_EQ(capture.Lines()[1].text, LocatedLine(printed, kManagerFile, 1169));
        EXPECT_EQ(capture.Lines()[1].consoleType, 0);
    }
    {
        // A custom label without an allocator fails the same way and is named "Custom".
        ConsoleCapture capture;
        // The request is small, so the failure comes from the empty slot of label 200 and not from
        // a lack of memory.
        EXPECT_EQ(AllocateLabelled(8, 32, MemLabelId{ 200 }, kAllocateOptionNone, "Tests/Custom", 5), nullptr);
        ASSERT_EQ(capture.Lines().size(), 2u);
        EXPECT_NE(capture.Lines()[0].text.find("Trying to allocate: 8B with 32 alignment. MemoryLabel: Custom\n"
                                                "Allocation happened at: Line:5 in Tests/Custom\n"), std::string::npos);
    }
    {
        // With may-fail: null and silence. (Job labels are not silent: their overflow path asks
        // label 2 without the option.)
        ConsoleCapture capture;
        EXPECT_EQ(AllocateLabelled(kHuge, 16, kMemDefault, kAllocateOptionMayFail, "Tests", 1), nullptr);
        EXPECT_EQ(AllocateLabelled(kHuge, 16, kMemNewDelete, kAllocateOptionMayFail, "Tests", 1), nullptr);
        EXPECT_EQ(AllocateLabelled(kHuge, 16, MemLabelId{ 300 }, kAllocateOptionMayFail, "Tests", 1), nullptr);
        void* block = AllocateLabelled(16, 16, kMemDefault, kAllocateOptionNone, "Tests", 1);
        EXPECT_EQ(ReallocateLabelled(block, kHuge, 16, kMemDefault, kAllocateOptionMayFail, "Tests", 1), nullptr);
        // A failed reallocation leaves the old block with the caller, who still has to free it.
        FreeLabelled(block, kMemDefault);
        EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
    }
    // The process goes on allocating.
    void* after = AllocateLabelled(64, 16, kMemDefault, kAllocateOptionNone, "Tests", 1);
    EXPECT_NE(after, nullptr);
    FreeLabelled(after, kMemDefault);

    // The throwing global new keeps the language's contract, after the report.
    ConsoleCapture capture;
    EXPECT_THROW(static_cast<void>(operator new(kHuge)), std::bad_alloc);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[0].text.find("MemoryLabel: NewDelete\nAllocation happened at: Line:0 in Overloaded New\n"), std::string::npos);
}

TEST(MemoryManagerTests, TempLabelOnTheMainThreadUsesItsStack)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* temp = manager.GetAllocator(kMemTempAlloc);
    // A precondition for the rest: the main thread already has its stack, without this test
    // setting one up.
    ASSERT_TRUE(temp->IsAssigned());
    void* small = AllocateLabelled(128, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(small), temp);
    // Larger than the 1 MiB stack: the main thread falls back to label 3.
    void* large = AllocateLabelled(2 * 1024 * 1024, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
    ASSERT_NE(large, nullptr);
    // The block lives outside the stack, so the small one remains the top and can still grow in
    // place below.
    EXPECT_STREQ(OwnerName(large), "ALLOC_TEMP_JOB_4_FRAMES");
    FreeLabelled(large, kMemTempAlloc);
    // The top grows in place.
    void* grown = ReallocateLabelled(small, 4096, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
    EXPECT_EQ(grown, small);
    FreeLabelled(grown, kMemTempAlloc);
}

TEST(MemoryManagerTests, TempLabelOnAThreadWithoutStackIsServedUnderLabel2)
{
    // The names are copied into strings on the worker and compared after the join, which also
    // makes the worker's writes visible here.
    std::string owner, reallocatedOwner;
    std::thread([&] {
        // The allocator object is the same one the main thread sees; whether it is assigned
        // depends on the calling thread.
        EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemTempAlloc)->IsAssigned());
        void* p = AllocateLabelled(64, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
        owner = OwnerName(p);
        // Stays under the temporary label throughout: reallocation and free have to find the
        // default allocator's block although this thread has no stack.
        void* q = ReallocateLabelled(p, 1000, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
        reallocatedOwner = OwnerName(q);
        FreeLabelled(q, kMemTempAlloc);
    }).join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
    EXPECT_EQ(reallocatedOwner, "ALLOC_DEFAULT");
}

TEST(MemoryManagerTests, ThreadInitializeGivesAThreadItsOwnStack)
{
    std::string small, large, afterCleanup;
    // Both start as the opposite of what is expected, so the checks fail unless the worker really
    // sets them.
    bool assignedInside = false, assignedAfter = true;
    std::thread([&] {
        MemoryManager& manager = GetMemoryManager();
        manager.ThreadInitialize(64 * 1024);
        BaseAllocator* temp = manager.GetAllocator(kMemTempAlloc);
        assignedInside = temp->IsAssigned();
        void* a = AllocateLabelled(1000, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
        // 100 KiB cannot fit the 64 KiB stack set up above, while the 1000 bytes before it do.
        void* b = AllocateLabelled(100 * 1024, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
        small = OwnerName(a);
        large = OwnerName(b); // other threads fall back to label 2
        FreeLabelled(b, kMemTempAlloc);
        FreeLabelled(a, kMemTempAlloc);
        // Called once the temporary blocks are freed, since the stack that held the first of them
        // goes away here.
        manager.ThreadCleanup();
        assignedAfter = temp->IsAssigned();
        // The label stays usable after the clean-up; requests are served just as on a thread that
        // had no stack at all.
        void* c = AllocateLabelled(16, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__);
        afterCleanup = OwnerName(c);
        FreeLabelled(c, kMemTempAlloc);
    }).join();
    EXPECT_TRUE(assignedInside);
    EXPECT_EQ(small, "ALLOC_TEMP_THREAD");
    EXPECT_EQ(large, "ALLOC_DEFAULT");
    EXPECT_FALSE(assignedAfter);
    EXPECT_EQ(afterCleanup, "ALLOC_DEFAULT");
    EXPECT_TRUE(GetMemoryManager().IsInitialized()) << "a worker's clean-up leaves the manager alone";
}

// Label 1 is served by three paths: inline in the caller (label named in the code), the route
// (label passed as a value) and the allocator itself (reallocation, alignment above 16). They
// must share one stack: one top, one set of figures, one freed mark.
TEST(MemoryManagerTests, TempLabelPathsShareOneStack)
{
    std::thread([] {
        MemoryManager& manager = GetMemoryManager();
        manager.ThreadInitialize(64 * 1024);
        // Has to follow ThreadInitialize, which gives this thread its stack. The pointer lets the
        // test read the stack's own figures whichever path made the change.
        StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
        ASSERT_NE(stack, nullptr);
        BaseAllocator* temp = manager.GetAllocator(kMemTempAlloc);
        MemLabelId label = kMemTempAlloc; // a value: the route decides
        // Bookkeeping is 16 bytes for each counted block, so it follows from the count. The line
        // is passed in because __LINE__ inside the lambda would name the lambda and not the
        // failing step.
        auto expectFigures = [&](size_t used, int count, size_t peak, int line) {
            EXPECT_EQ(stack->GetAllocatedMemorySize(), used) << "line " << line;
            EXPECT_EQ(stack->GetNumberOfAllocations(), count) << "line " << line;
            EXPECT_EQ(stack->GetBookKeepingMemorySize(), 16u * static_cast<size_t>(count)) << "line " << line;
            EXPECT_EQ(stack->GetPeakAllocatedMemorySize(), peak) << "line " << line;
        };

        char* a = static_cast<char*>(AllocateLabelled(100, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        char* b = static_cast<char*>(manager.Allocate(200, 16, label, kAllocateOptionNone, "Tests", __LINE__));
        char* c = static_cast<char*>(AllocateLabelled(48, 32, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        ASSERT_TRUE(stack->IsInBlock(a) && stack->IsInBlock(b) && stack->IsInBlock(c));
        EXPECT_LT(a, b);
        EXPECT_LT(b, c);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 32, 0u);
        // 100 + 200 + 48 = 348. The figures add up requested sizes, without the rounding or the
        // gap that aligns c to 32.
        expectFigures(348, 3, 348, __LINE__);

        // Below the top: marked inline, its space kept until the top goes.
        FreeLabelled(b, kMemTempAlloc);
        // 348 - 200 = 148, while the peak stays at 348. The figures drop as soon as a block is
        // marked, even though its space cannot be reused yet.
        expectFigures(148, 2, 348, __LINE__);
        FreeLabelled(b, kMemTempAlloc); // marked already: no second count
        expectFigures(148, 2, 348, __LINE__);
        // Asked of the allocator directly, this block must still land above c, although b's space
        // below is marked free. It brings usage to 164, under the peak, and is popped again by the
        // route.
        char* d = static_cast<char*>(temp->Allocate(16, 16));
        EXPECT_GT(d, c);
        manager.Deallocate(d, label);
        FreeLabelled(c, kMemTempAlloc); // pops c and the marked b
        // Only c's 48 bytes come off here, 148 - 48 = 100, because b was already deducted when it
        // was marked.
        expectFigures(100, 1, 348, __LINE__);
        char* e = static_cast<char*>(AllocateLabelled(16, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        // The 100 bytes of a are rounded up to 112, and 16 bytes of bookkeeping precede the new
        // block, so e starts 128 bytes after a.
        EXPECT_EQ(e, a + 112 + 16) << "the next block follows a, the new top";

        // Grown in place by the allocator: the inline path's next block goes above its new end.
        EXPECT_EQ(ReallocateLabelled(e, 3000, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__), e);
        // Block e goes from 16 to 3000 bytes, so usage is 100 + 3000 and passes the old peak of
        // 348.
        expectFigures(3100, 2, 3100, __LINE__);
        char* f = static_cast<char*>(AllocateLabelled(16, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        // 3000 rounds up to 3008, then come 16 bytes of bookkeeping. An inline path with its own
        // idea of the top would place f inside the grown block.
        EXPECT_EQ(f, e + 3008 + 16);
        expectFigures(3116, 3, 3116, __LINE__);

        // Freed from the bottom, a is merely marked. The allocator then pops f, and the inline
        // free of e takes the marked a along with it, which leaves the stack empty and the peak at
        // 100 + 3000 + 16 = 3116.
        FreeLabelled(a, kMemTempAlloc);
        temp->Deallocate(f);
        FreeLabelled(e, kMemTempAlloc);
        expectFigures(0, 0, 3116, __LINE__);
        EXPECT_TRUE(stack->IsEmpty());
        manager.ThreadCleanup();
    }).join();
}

// Label 1 blocks that did not fit a thread's stack went to that thread's fallback (label 3 on
// the main thread, label 2 elsewhere) and may be reallocated and freed on any thread.
TEST(MemoryManagerTests, SpilledTempBlocksAreReallocatedAndFreedOnAnyThread)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* jobAllocator = manager.GetAllocator(kMemTempJobAlloc);
    BaseAllocator* overflow = manager.GetAllocator(kMemTempOverflow);
    const size_t mainSpill = 2 * 1024 * 1024; // beyond the main thread's 1 MiB stack
    const size_t workerSpill = 100 * 1024;    // beyond the worker's 64 KiB stack
    // Joins before returning, so the threads take turns and the blocks and variables they share
    // need no lock. The stack, when asked for, is set up and cleaned up around the work on that
    // same thread.
    auto onWorker = [](bool withStack, auto&& work) {
        std::thread([&] {
            if (withStack)
                GetMemoryManager().ThreadInitialize(64 * 1024);
            work();
            if (withStack)
                GetMemoryManager().ThreadCleanup();
        }).join();
    };
    // Checks just the bytes that existed before a growth; what lies beyond them is undefined.
    auto filled = [](void* p, size_t size, char value) {
        for (size_t i = 0; i < size; ++i)
        {
            if (static_cast<char*>(p)[i] != value)
                return false;
        }
        return true;
    };

    ConsoleCapture capture;
    const size_t jobBytesBefore = jobAllocator->GetAllocatedMemorySize();
    // The worker has to cope both with a stack of its own that does not contain the block and with
    // no stack at all.
    for (bool withStack : { true, false })
    {
        // The main thread's spill, grown and then freed by another thread.
        char* spilled = static_cast<char*>(AllocateLabelled(mainSpill, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        ASSERT_STREQ(OwnerName(spilled), "ALLOC_TEMP_JOB_4_FRAMES");
        memset(spilled, 'M', mainSpill);
        onWorker(withStack, [&] {
            char* grown = static_cast<char*>(ReallocateLabelled(spilled, mainSpill + 4096, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
            ASSERT_NE(grown, nullptr);
            EXPECT_TRUE(filled(grown, mainSpill, 'M'));
            FreeLabelled(grown, kMemTempAlloc);
        });
        // An exact match shows that the bytes went back to the main thread's fallback allocator,
        // even though another thread grew and freed the block.
        EXPECT_EQ(jobAllocator->GetAllocatedMemorySize(), jobBytesBefore) << "with stack " << withStack;
    }

    // A worker's spill, grown and then freed by the main thread.
    char* workerBlock = nullptr;
    onWorker(true, [&] {
        workerBlock = static_cast<char*>(AllocateLabelled(workerSpill, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
        memset(workerBlock, 'W', workerSpill);
    });
    // The worker has ended and its stack is gone, yet the block lives on, because the overflow
    // allocator is not tied to a thread.
    ASSERT_TRUE(overflow->Contains(workerBlock));
    // 200 KiB would fit the main thread's 1 MiB stack, but the block stays with the allocator that
    // owns it instead of moving there.
    char* grown = static_cast<char*>(ReallocateLabelled(workerBlock, workerSpill * 2, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", __LINE__));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(filled(grown, workerSpill, 'W'));
    EXPECT_TRUE(overflow->Contains(grown));
    FreeLabelled(grown, kMemTempAlloc);
    EXPECT_FALSE(overflow->Contains(grown));
    // The capture spans the whole test, so a warning from either thread about a foreign block
    // would appear here.
    EXPECT_EQ(capture.Text(), "");
}

TEST(MemoryManagerTests, FrameMaintenanceAgesJobAllocations)
{
    ConsoleCapture capture;
    void* p = AllocateLabelled(64, 16, kMemTempJob1Frame, kAllocateOptionNone, "Tests", __LINE__);
    // Two steps make the block 2 frames old, one more than its label permits. That is the age the
    // deletion message must state.
    GetMemoryManager().FrameMaintenance(false);
    GetMemoryManager().FrameMaintenance(false);
    FreeLabelled(p, kMemTempJob1Frame);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("Internal: JobTempAlloc has allocations that are more than 4 frames old"), std::string::npos) << text;
    EXPECT_NE(text.find(LocatedLine("Internal: deleting an allocation that is older than its permitted lifetime of 1 frames (age = 2)",
                  "Runtime/Allocator/ThreadsafeLinearAllocator", 313)), std::string::npos) << text;
}

TEST(MemoryManagerTests, StatisticsFollowAllocations)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* defaultAllocator = manager.GetAllocator(kMemDefault);
    // Read before the allocation and compared exactly afterwards, so nothing else may use the
    // default allocator in between.
    size_t usedBefore = defaultAllocator->GetAllocatedMemorySize();
    int countBefore = defaultAllocator->GetNumberOfAllocations();
    uint64_t totalBefore = manager.GetTotalAllocatedMemory();
    void* p = AllocateLabelled(10000, 16, kMemDefault, kAllocateOptionNone, "Tests", __LINE__);
    EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), usedBefore + 10000);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), countBefore + 1);
    EXPECT_GE(defaultAllocator->GetPeakAllocatedMemorySize(), usedBefore + 10000);
    // The totals over the whole manager are only bounded from below, as other allocators
    // contribute to them as well.
    EXPECT_GE(manager.GetTotalAllocatedMemory(), totalBefore + 10000);
    EXPECT_GE(manager.GetTotalReservedMemory(), manager.GetTotalAllocatedMemory());
    FreeLabelled(p, kMemDefault);
    EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), usedBefore);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), countBefore);
}

namespace
{
    struct FirstBase
    {
        virtual ~FirstBase() = default;
        int first = 1;
    };
    // A second polymorphic base places its part at a non-zero offset inside Derived, so a pointer
    // to it is not the address of the block.
    struct SecondBase
    {
        virtual ~SecondBase() = default;
        int second = 2;
    };
    struct Derived : FirstBase, SecondBase
    {
        explicit Derived(int* destroyed) : m_Destroyed(destroyed) {}
        // Counts through a pointer to a variable outside the object, which can still be read after
        // the object is gone.
        ~Derived() override { ++*m_Destroyed; }
        int* m_Destroyed;
    };
}

TEST(MemoryManagerTests, LabelledNewAndDelete)
{
    int destroyed = 0;
    // The second pair of parentheses holds the constructor arguments, here the address of the
    // counter.
    Derived* object = TRELM_NEW(Derived, kMemBaseObject)(&destroyed);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(OwnerName(object), "ALLOC_GAMEOBJECT");
    SecondBase* viaSecondBase = object;
    // The casts to void* are needed: compared by their own types, the derived pointer would be
    // converted to SecondBase and the two would be equal.
    EXPECT_NE(static_cast<void*>(viaSecondBase), static_cast<void*>(object));
    // Deleting through the second base must run the full destructor once and free from the start
    // of the whole object. The adjusted address is an interior pointer, for which the owner search
    // finds nothing.
    TRELM_DELETE(viaSecondBase, kMemBaseObject);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(object), nullptr);

    void* raw = TRELM_MALLOC_ALIGNED(kMemDefault, 100, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % 64, 0u);
    // A reallocation may move the block, so the result replaces the old pointer, and the alignment
    // of 64 has to hold at the new place too.
    raw = TRELM_REALLOC_ALIGNED(kMemDefault, raw, 200, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % 64, 0u);
    TRELM_FREE(kMemDefault, raw);
    void* plain = TRELM_MALLOC(kMemString, 10);
    EXPECT_STREQ(OwnerName(plain), "ALLOC_DEFAULT");
    TRELM_FREE(kMemString, plain);
}

TEST(MemoryManagerTests, StlAllocatorCarriesItsLabel)
{
    // The label is part of the allocator's type. The growth of the vector over 1000 insertions
    // thus stays with the game object allocator without a label being passed at run time.
    std::vector<int, stl_allocator<int, kMemBaseObjectId>> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i);
    EXPECT_STREQ(OwnerName(values.data()), "ALLOC_GAMEOBJECT");
    // A set allocates tree nodes and not plain ints, so this also needs the allocator to convert
    // to another element type while keeping its label.
    std::set<int, std::less<int>, stl_allocator<int, kMemDefaultId>> ordered = { 3, 1, 2 };
    EXPECT_EQ(*ordered.begin(), 1);

    stl_allocator<double, kMemDefaultId> allocator;
    // The count is refused before it becomes a byte size, which could wrap to a small number and
    // return a block that is far too short.
    EXPECT_THROW(static_cast<void>(allocator.allocate(allocator.max_size() + 1)), std::length_error);
    EXPECT_THROW(values.reserve(values.max_size() + 1), std::length_error);
}
