#include "Runtime/Serialize/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    int64_t ReadOffset(const dynamic_array<uint8_t>& blob, size_t position, bool wide)
    {
        if (wide)
        {
            int64_t offset;
            memcpy(&offset, blob.data() + position, 8);
            return offset;
        }
        int32_t offset;
        memcpy(&offset, blob.data() + position, 4);
        return offset;
    }

    struct IntArray
    {
        int32_t values[4];
    };

    void WriteIntArray(BlobWriter& writer, const void* target)
    {
        writer.WriteBytes(static_cast<const IntArray*>(target)->values, sizeof(IntArray), 4);
    }

    void WriteInt64(BlobWriter& writer, const void* target)
    {
        writer.WriteBytes(target, 8, 8);
    }

    // A root of two offset pointers to the arrays a and b.
    dynamic_array<uint8_t> TwoPointers(const IntArray& a, const IntArray& b, bool share, int32_t platform)
    {
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, platform);
        writer.SetShareDuplicates(share);
        writer.Push(16, nullptr, 16);
        writer.TransferOffsetPtr(&a, sizeof(a), &WriteIntArray);
        writer.TransferOffsetPtr(&b, sizeof(b), &WriteIntArray);
        writer.PopBlock();
        return blob;
    }
}

TEST(BlobWriterTests, NullPointerIsOffsetZeroWithoutABlock)
{
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
    writer.Push(8, nullptr, 16);
    writer.TransferOffsetPtr(nullptr, 0, nullptr);
    writer.PopBlock();
    ASSERT_EQ(blob.size(), 8u);
    EXPECT_EQ(ReadOffset(blob, 0, true), 0);
}

TEST(BlobWriterTests, EqualTargetsAreStoredOnceWhenSharing)
{
    const IntArray a { { 1, 2, 3, 4 } };
    const IntArray same { { 1, 2, 3, 4 } };
    const IntArray other { { 1, 2, 3, 5 } };

    const dynamic_array<uint8_t> shared = TwoPointers(a, same, true, BlobWriter::kRunningPlatform);
    ASSERT_EQ(shared.size(), 32u) << "the second array was removed";
    EXPECT_EQ(ReadOffset(shared, 0, true), 16);
    EXPECT_EQ(8 + ReadOffset(shared, 8, true), 16) << "the second pointer leads to the first array";
    EXPECT_EQ(memcmp(shared.data() + 16, a.values, 16), 0);

    const dynamic_array<uint8_t> unshared = TwoPointers(a, same, false, BlobWriter::kRunningPlatform);
    ASSERT_EQ(unshared.size(), 48u);
    EXPECT_EQ(8 + ReadOffset(unshared, 8, true), 32);
    EXPECT_EQ(memcmp(unshared.data() + 32, same.values, 16), 0);

    const dynamic_array<uint8_t> different = TwoPointers(a, other, true, BlobWriter::kRunningPlatform);
    ASSERT_EQ(different.size(), 48u);
    EXPECT_EQ(memcmp(different.data() + 32, other.values, 16), 0);
}

TEST(BlobWriterTests, OffsetWidthFollowsThePlatformAndPointersTakeEightBytes)
{
    struct Row { int32_t platform; bool wide; };
    const Row rows[] = { { -2, true }, { 19, true }, { 24, true }, { 25, true }, { 9, false }, { 20, false }, { -1, false } };
    const IntArray a { { 1, 2, 3, 4 } };
    const IntArray b { { 5, 6, 7, 8 } };
    for (const Row& row : rows)
    {
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, row.platform);
        EXPECT_EQ(writer.HasWideOffsets(), row.wide) << row.platform;
        EXPECT_FALSE(writer.HasDebugPointer());
        blob = TwoPointers(a, b, false, row.platform);
        ASSERT_EQ(blob.size(), 48u) << row.platform;
        EXPECT_EQ(ReadOffset(blob, 0, row.wide), 16) << row.platform;
        EXPECT_EQ(ReadOffset(blob, 8, row.wide), 24) << "the second field starts 8 bytes on";
        if (!row.wide)
        {
            EXPECT_EQ(ReadOffset(blob, 4, false), 0) << "the upper half stays zero";
        }
    }
}

TEST(BlobWriterTests, PushAlignsAndZeroFillsTheGap)
{
    dynamic_array<uint8_t> blob;
    blob.resize_initialized(13, 0xFF);
    BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
    writer.Push(4, nullptr, 8);
    EXPECT_EQ(writer.GetWritePosition(), 16u);
    ASSERT_EQ(blob.size(), 20u);
    for (size_t i = 13; i < 20; ++i)
        EXPECT_EQ(blob[i], 0) << i;
}

// A candidate must lie wholly in what stays, and must not contain the pointer being rewritten:
// either would leave the pointer leading to bytes that change or are gone.
TEST(BlobWriterTests, SharingNeverPointsIntoRemovedOrRewrittenBytes)
{
    {
        // Root: the pointer, then 8 zero bytes; the target is 16 zero bytes. Bytes 8..24 are
        // equal to it but run into the removed target.
        const IntArray zeros {};
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
        writer.SetShareDuplicates(true);
        writer.Push(16, nullptr, 16);
        writer.TransferOffsetPtr(&zeros, sizeof(zeros), &WriteIntArray);
        writer.PopBlock();
        ASSERT_EQ(blob.size(), 32u);
        EXPECT_EQ(ReadOffset(blob, 0, true), 16);
    }
    {
        // The target equals the pointer field's own bytes before the rewrite.
        const int64_t eight = 8;
        dynamic_array<uint8_t> blob;
        BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
        writer.SetShareDuplicates(true);
        writer.Push(8, nullptr, 16);
        writer.TransferOffsetPtr(&eight, sizeof(eight), &WriteInt64);
        writer.PopBlock();
        ASSERT_EQ(blob.size(), 16u);
        EXPECT_EQ(ReadOffset(blob, 0, true), 8);
        EXPECT_EQ(ReadOffset(blob, 8, true), 8);
    }
}

TEST(BlobWriterTests, NestedPointersOpenTheirOwnBlocks)
{
    // A pointer written while no block is open gets an 8-byte block of its own.
    const IntArray a { { 9, 8, 7, 6 } };
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, BlobWriter::kRunningPlatform);
    writer.TransferOffsetPtr(&a, sizeof(a), &WriteIntArray);
    ASSERT_EQ(blob.size(), 24u);
    EXPECT_EQ(ReadOffset(blob, 0, true), 8);
    EXPECT_EQ(memcmp(blob.data() + 8, a.values, 16), 0);
}
