/*
 * Checks the batch layout by its exact offsets, the duplication of a record with its arrays, and
 * the refusal of malformed or oversized batches. Most tests describe a block through Add, commit
 * it, and compare the pointers written to the slots with the block's start. The expected numbers
 * assume 8-byte pointers. Committed blocks are freed once, through the root, under the label they
 * were allocated with.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace
{
    // With 8-byte pointers the fields lie at 0, 8, 16 and 24 and the record takes 32 bytes, four
    // of them padding after count. The literal offsets in the tests depend on this.
    struct Header
    {
        uint32_t count;
        double* weights;
        uint8_t* flags;
        float* vectors;
    };

    bool IsAligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

    // A header record with three arrays after it: 3 flags, 5 weights, 7 vectors of 16 bytes.
    void AddHeaderWithArrays(BatchAllocator& batch, Header*& header)
    {
        // The header pointer is taken by reference because its address becomes the slot. With a
        // by-value parameter, Commit would write to a variable that no longer exists.
        batch.Add(reinterpret_cast<void**>(&header), -1, sizeof(Header), 1, alignof(Header));
        // Three single bytes end at 35, so the doubles that follow need padding up to 40. The
        // order of adding sets the layout; the order of the fields in the record does not matter.
        batch.Add(offsetof(Header, flags), 0, 1, 3, 1);
        batch.Add(offsetof(Header, weights), 0, sizeof(double), 5, 8);
        batch.Add(offsetof(Header, vectors), 0, sizeof(float) * 4, 7, 16);
    }
}

TEST(BatchAllocatorTests, RootRecordReceivesArraysInsideTheSameBlock)
{
    Header* header = nullptr;
    BatchAllocator batch;
    AddHeaderWithArrays(batch, header);
    EXPECT_EQ(batch.GetMemberCount(), 4u);
    EXPECT_EQ(batch.GetAlignment(), 16u);
    // header 32, flags 3 at 32, weights at 40 (5 x 8), vectors at 80 (7 x 16).
    EXPECT_EQ(batch.GetTotalSize(), 80u + 7 * 16);

    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(static_cast<void*>(header), block);
    char* begin = static_cast<char*>(block);
    char* end = begin + batch.GetTotalSize();
    const void* members[] = { header->flags, header->weights, header->vectors };
    const size_t alignments[] = { 1, 8, 16 };
    // These bounds and alignments hold for any valid layout; the two exact offsets are checked
    // after the loop.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(static_cast<const char*>(members[i]), begin + sizeof(Header)) << i;
        EXPECT_LT(static_cast<const char*>(members[i]), end) << i;
        EXPECT_TRUE(IsAligned(members[i], alignments[i])) << i;
    }
    EXPECT_EQ(reinterpret_cast<char*>(header->weights), begin + 40);
    EXPECT_EQ(reinterpret_cast<char*>(header->vectors), begin + 80);
    // Writing every element stays inside the block (AddressSanitizer would complain otherwise).
    for (int i = 0; i < 28; ++i)
        header->vectors[i] = float(i);
    header->weights[4] = 1.0;
    header->flags[2] = 1;
    FreeLabelled(block, kMemDefault);
}

TEST(BatchAllocatorTests, IndependentPointersAndEmptyArrays)
{
    int* numbers = nullptr;
    // A non-null start value shows that Commit also writes the slot of a member with no elements.
    char* empty = reinterpret_cast<char*>(1);
    BatchAllocator batch;
    batch.Add(reinterpret_cast<void**>(&numbers), -1, sizeof(int), 10, 4);
    // The ten ints end at 40, and alignment 64 moves the empty member to offset 64. It adds no
    // bytes, so the total is 64 and its pointer equals the end of the block: valid to hold, not to
    // dereference.
    batch.Add(reinterpret_cast<void**>(&empty), -1, 1, 0, 64);
    EXPECT_EQ(batch.GetAlignment(), 64u);
    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<void*>(numbers), block);
    EXPECT_TRUE(IsAligned(empty, 64));
    EXPECT_EQ(empty, static_cast<char*>(block) + 64);
    FreeLabelled(block, kMemDefault);

    // The batch keeps no hold on the committed block, so it can be reset and used again after the
    // free.
    batch.Init();
    EXPECT_EQ(batch.GetTotalSize(), 0u);
    EXPECT_EQ(batch.GetMemberCount(), 0u);
    EXPECT_EQ(batch.GetAlignment(), 4u);
}

TEST(BatchAllocatorTests, CopyLengthDuplicatesARootAndTheArraysItPointsTo)
{
    // The copied root still points at the old arrays, so its members copy from those.
    double oldWeights[2] = { 1.5, -2.5 };
    float oldVectors[3] = { 7.f, 8.f, 9.f };
    Header old = { 3, oldWeights, nullptr, oldVectors };
    // The slot has two roles: before the commit it names the record to copy from, afterwards it
    // holds the address of the copy.
    Header* copy = &old;
    BatchAllocator batch;
    batch.Add(reinterpret_cast<void**>(&copy), -1, sizeof(Header), 1, alignof(Header));
    // A copy length applies to the member added last, so each call must directly follow its Add.
    batch.SetCopyLength(sizeof(Header));
    batch.Add(offsetof(Header, weights), 0, sizeof(double), 2, 8);
    batch.SetCopyLength(sizeof(oldWeights));
    batch.Add(offsetof(Header, vectors), 0, sizeof(float), 4, 16);
    // Room is made for four floats but only 12 bytes are copied, as the old array has three. The
    // fourth stays unset and is not checked.
    batch.SetCopyLength(12);
    batch.Add(offsetof(Header, flags), 0, 1, 2, 1);
    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(static_cast<void*>(copy), block);
    EXPECT_EQ(copy->count, 3u);
    EXPECT_NE(copy->weights, oldWeights);
    EXPECT_EQ(copy->weights[0], 1.5);
    EXPECT_EQ(copy->weights[1], -2.5);
    EXPECT_NE(copy->vectors, oldVectors);
    EXPECT_EQ(copy->vectors[0], 7.f);
    EXPECT_EQ(copy->vectors[2], 9.f);
    EXPECT_EQ(old.vectors, oldVectors); // the source is only read
    EXPECT_NE(copy->flags, nullptr);    // no copy length: the null it held is not read
    FreeLabelled(block, kMemDefault);
}

// Each case must give a null commit, an unchanged slot and exactly one message. Malformed members
// are reported while the batch is being built; sizes that overflow pass that stage and are
// reported when Commit asks for the memory.
TEST(BatchAllocatorTests, BrokenBatchesAreRefusedInEveryBuild)
{
    struct Case
    {
        const char* name;
        std::function<void(BatchAllocator&, void**)> add;
        const char* message;
    };
    // Some of the numbers: 24 & 23 is 16, so 24 is no power of two. Parent 1 is refused while only
    // member 0 exists. Three 4-byte elements hold 12 bytes, one short of 13. 9 x 2^61 exceeds 2^64
    // and would wrap to 2^61, a size that looks valid. The members added after an oversized one
    // check that the total stays saturated.
    const Case cases[] =
    {
        { "65 members", [](BatchAllocator& b, void** slot) { for (int i = 0; i < 65; ++i) b.Add(slot, -1, 4, 1, 4); },
            "BatchAllocator: too many members (at most 64); the batch is refused." },
        { "alignment 0", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, 4, 1, 0); },
            "BatchAllocator: alignment must be a power of two; the batch is refused." },
        { "alignment 24", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, 4, 1, 4); b.Add(slot, -1, 4, 1, 24); },
            "BatchAllocator: alignment must be a power of two; the batch is refused." },
        { "parent not yet added", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, 8, 1, 8); b.Add(size_t(0), 1, 4, 1, 4); },
            "BatchAllocator: a parent must be added before its members; the batch is refused." },
        { "parent below -1", [](BatchAllocator& b, void** slot) { b.Add(slot, -2, 4, 1, 4); },
            "BatchAllocator: a parent must be added before its members; the batch is refused." },
        { "copy length without a member", [](BatchAllocator& b, void**) { b.SetCopyLength(4); },
            "BatchAllocator: a copy length needs a member; the batch is refused." },
        { "copy length past its member", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, 4, 3, 4); b.SetCopyLength(13); },
            "BatchAllocator: a copy length exceeds its member; the batch is refused." },
        { "count x size overflows", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, size_t(1) << 61, 9, 8); b.Add(slot, -1, 4, 1, 4); },
            "Overflow in memory allocator." },
        { "total overflows", [](BatchAllocator& b, void** slot) { b.Add(slot, -1, SIZE_MAX - 8, 1, 8); b.Add(slot, -1, 16, 1, 16); },
            "Overflow in memory allocator." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An arbitrary recognisable value, compared but not dereferenced.
        void* const untouched = reinterpret_cast<void*>(0x1234);
        void* slot = untouched;
        BatchAllocator batch;
        // The capture has to exist before the members are added, because most cases log at that
        // point.
        TestLogCapture capture;
        c.add(batch, &slot);
        EXPECT_EQ(nullptr, batch.Commit(kMemDefault));
        EXPECT_EQ(untouched, slot);
        // Stops here on a wrong count, since the next line reads the first message. One message
        // also shows that Commit on a refused batch logs nothing more.
        ASSERT_EQ(1u, capture.Count());
        // Compares only the beginning, so text that the log adds after the message does not
        // matter.
        EXPECT_EQ(c.message, capture.Messages()[0].substr(0, strlen(c.message)));
    }
}

// The layout in memory the caller has: the same offsets as a committed block; a refused batch
// writes neither the memory nor the slots.
TEST(BatchAllocatorTests, CommitIntoLaysTheMembersOutInTheCallersMemory)
{
    // The caller must provide the alignment itself: the vectors need 16, and CommitInto places
    // members by offset from the start it is given.
    alignas(16) unsigned char memory[80 + 7 * 16];
    memset(memory, 0xAB, sizeof(memory));
    Header* header = nullptr;
    BatchAllocator batch;
    AddHeaderWithArrays(batch, header);
    ASSERT_EQ(sizeof(memory), batch.GetTotalSize());
    ASSERT_EQ(static_cast<void*>(memory), batch.CommitInto(memory));
    EXPECT_EQ(static_cast<void*>(memory), static_cast<void*>(header));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(header->flags), memory + 32);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(header->weights), memory + 40);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(header->vectors), memory + 80);

    void* const untouched = reinterpret_cast<void*>(0x1234);
    void* slot = untouched;
    BatchAllocator refused;
    TestLogCapture capture;
    // Alignment 0 refuses the batch, so the commit below must return before it touches the buffer
    // or the slot.
    refused.Add(&slot, -1, 4, 1, 0);
    unsigned char other[16];
    memset(other, 0xCD, sizeof(other));
    EXPECT_EQ(nullptr, refused.CommitInto(other));
    EXPECT_EQ(untouched, slot);
    // The fill value must survive in every byte, which shows that nothing was written to the
    // buffer.
    for (unsigned char byte : other)
        EXPECT_EQ(0xCD, byte);
    EXPECT_EQ(1u, capture.Count());
}
