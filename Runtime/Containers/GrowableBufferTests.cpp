/*
 * Checks the buffer's growth, copying, self-append and refusal of impossible sizes through its
 * public methods. Small grow sizes make reallocation happen within a few appends, and each test
 * compares the stored bytes as well as the sizes.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(GrowableBufferTests, AppendGrowsAndKeepsTheBytes)
{
    GrowableBuffer buffer(kMemDefault, 16);
    EXPECT_EQ(0u, buffer.GetCapacity());
    // One byte at a time takes the capacity through 16, 32, 64 and 128, so the early bytes have to
    // survive several reallocations.
    for (int i = 0; i < 100; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(i);
        buffer.Append(&byte, 1);
    }
    ASSERT_EQ(100u, buffer.GetSize());
    EXPECT_GE(buffer.GetCapacity(), 100u);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.GetData()) % 64);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetData());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i, bytes[i]);
}

TEST(GrowableBufferTests, CopyKeepsCapacityEvenWhenPartlyUsed)
{
    GrowableBuffer source(kMemTempAlloc, 256);
    source.Append("abc", 3);
    ASSERT_EQ(256u, source.GetCapacity());

    GrowableBuffer copy(source);
    EXPECT_EQ(256u, copy.GetCapacity());
    EXPECT_EQ(3u, copy.GetSize());
    EXPECT_EQ(256u, copy.GetGrowSize());
    EXPECT_EQ(kMemTempAlloc.identifier, copy.GetMemoryLabel().identifier);
    EXPECT_NE(source.GetData(), copy.GetData());
    EXPECT_EQ(0, memcmp("abc", copy.GetData(), 3));

    GrowableBuffer assigned(kMemDefault);
    assigned.Append("zz", 2);
    // The target already owns a block under kMemDefault, so the assignment has to release that and
    // then take over the source's label.
    assigned = source;
    EXPECT_EQ(256u, assigned.GetCapacity());
    EXPECT_EQ(kMemTempAlloc.identifier, assigned.GetMemoryLabel().identifier);

    const GrowableBuffer empty(kMemDefault);
    const GrowableBuffer emptyCopy(empty);
    EXPECT_EQ(nullptr, emptyCopy.GetData());
}

TEST(GrowableBufferTests, AppendingItsOwnBytesWhileGrowingCopiesThem)
{
    GrowableBuffer buffer(kMemDefault, 16);
    buffer.Append("0123456789abcdef", 16);
    ASSERT_EQ(16u, buffer.GetCapacity());
    // Size equals capacity before each round, so each append reallocates the very block it reads
    // from: 16, 32, 64, 128, 256.
    for (int round = 0; round < 4; ++round)
        buffer.Append(buffer.GetData(), buffer.GetSize());   // doubles the contents every time
    ASSERT_EQ(256u, buffer.GetSize());
    const std::string text(static_cast<const char*>(buffer.GetData()), buffer.GetSize());
    for (size_t i = 0; i < text.size(); i += 16)
        EXPECT_EQ("0123456789abcdef", text.substr(i, 16)) << "at " << i;

    // The buffer is full again, so this grows too; offset 250 is 15 x 16 + 10, where the pattern
    // reads "abcdef".
    buffer.Append(static_cast<const char*>(buffer.GetData()) + 250, 6);   // a piece of the end
    EXPECT_EQ("abcdef", std::string(static_cast<const char*>(buffer.GetData()) + 256, 6));
}

TEST(GrowableBufferTests, SizeThatOverflowsIsRefusedAndTheBufferIsKept)
{
    GrowableBuffer buffer(kMemDefault, 16);
    buffer.Append("abc", 3);
    TestLogCapture capture;
    // 3 + (SIZE_MAX - 1) wraps, so Append asks for SIZE_MAX and returns on the refusal before it
    // touches the source.
    buffer.Append("never read", SIZE_MAX - 1);
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("Overflow in memory allocator.", capture.Messages()[0].substr(0, 29));
    EXPECT_EQ(3u, buffer.GetSize());
    EXPECT_EQ(16u, buffer.GetCapacity());
    EXPECT_EQ(0, memcmp(buffer.GetData(), "abc", 3));
}
