// Frame blocks at the sizes around the arenas' line counts and past the largest: line-aligned,
// each with room for its whole size beside the next one made, and each handed back by the path
// that made it (the address sanitizer checks the arena's slots and the heap's blocks).

#include "Modules/Animation/AnimationFrameBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(AnimationFrameBlockTests, LineAlignedWithRoomForTheirSizeAtEverySize)
{
    for (size_t bytes : { size_t(1), size_t(64), size_t(65), size_t(200), size_t(512), size_t(513), size_t(4096) })
    {
        unsigned char* first = static_cast<unsigned char*>(AllocateAnimationFrameBlock(bytes));
        unsigned char* second = static_cast<unsigned char*>(AllocateAnimationFrameBlock(bytes));
        ASSERT_NE(first, nullptr) << bytes;
        ASSERT_NE(second, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 64, 0u) << bytes;
        std::memset(first, 0xA5, bytes);
        std::memset(second, 0x5A, bytes);
        EXPECT_EQ(first[0], 0xA5) << bytes;
        EXPECT_EQ(first[bytes - 1], 0xA5) << bytes;
        FreeAnimationFrameBlock(second);
        FreeAnimationFrameBlock(first);
    }
    FreeAnimationFrameBlock(nullptr);
}
