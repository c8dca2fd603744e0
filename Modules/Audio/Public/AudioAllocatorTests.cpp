#include "Modules/Audio/Public/AudioAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(AudioAllocatorTests, BlocksComeFromTheEngineAllocatorAligned)
{
    audio::memory::HeapAllocator allocator(kMemAudio);
    audio::memory::HeapAllocator& asked = allocator; // through the virtual operations, as users hold it
    const uint64_t before = GetMemoryManager().GetTotalAllocatedMemory();
    for (size_t alignment : { size_t(16), size_t(64), size_t(256) })
    {
        void* block = asked.Allocate(1000, alignment);
        ASSERT_NE(nullptr, block) << alignment;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment) << alignment;
        std::memset(block, 0x5a, 1000);
        EXPECT_GE(GetMemoryManager().GetTotalAllocatedMemory(), before + 1000) << alignment;
        asked.Free(block);
    }
    EXPECT_EQ(before, GetMemoryManager().GetTotalAllocatedMemory());
    asked.Free(nullptr);
}
