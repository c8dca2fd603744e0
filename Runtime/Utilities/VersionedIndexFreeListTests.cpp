/*
 * Checks how the list packs handles, recycles indices and rejects bad frees. A handle holds the
 * index in its low bits and the generation from bit 24 up. Index 0 is reserved, so a new list
 * already counts one entry and the first index handed out is 1.
 */
#include "Runtime/Utilities/VersionedIndexFreeList.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

TEST(VersionedIndexFreeListTests, GenerationsGrowOnReuseAndWrap)
{
    VersionedIndexFreeList list(kMemDefault);
    EXPECT_EQ(1u, list.GetEntryCount());
    EXPECT_EQ(1u | (1u << 24), list.Allocate());
    list.Free(1);
    EXPECT_EQ(1u | (2u << 24), list.Allocate());
    // Two allocations are already done, so 254 more make 256 and bring the eight-bit generation
    // round to 0.
    for (int i = 0; i < 254; ++i)
    {
        list.Free(1);
        list.Allocate();
    }
    EXPECT_EQ(1u | (0u << 24), list.GetHandle(1));   // 256 allocations: generation wrapped to 0
    EXPECT_EQ(2u, list.GetEntryCount());
}

TEST(VersionedIndexFreeListTests, FreedIndicesComeBackLastInFirstOut)
{
    VersionedIndexFreeList list(kMemDefault);
    EXPECT_EQ(1u, list.AllocateIndex());
    EXPECT_EQ(2u, list.AllocateIndex());
    EXPECT_EQ(3u, list.AllocateIndex());
    list.Free(1);
    list.Free(3);
    EXPECT_EQ(3u, list.AllocateIndex());
    EXPECT_EQ(1u, list.AllocateIndex());
    EXPECT_EQ(4u, list.AllocateIndex());
}

TEST(VersionedIndexFreeListTests, FreeingWhatIsNotAllocatedIsRejected)
{
    VersionedIndexFreeList list(kMemDefault);
    const uint32_t a = list.AllocateIndex();
    list.Free(a);
    TestLogCapture log;
    list.Free(a);   // double free would make the list hand out a twice
    list.Free(0);   // reserved
    list.Free(9);   // never allocated
    EXPECT_EQ(3u, log.Count());
    EXPECT_EQ(a, list.AllocateIndex());
    // A second copy of a on the free list would come out here.
    EXPECT_NE(a, list.AllocateIndex());
}
