/*
 * Serves small blocks from one arena per line count and the rest from the heap.
 */
#include "Modules/Animation/AnimationFrameBlock.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectArena.h"

#include <array>
#include <utility>

namespace
{
constexpr size_t kLineBytes = 64;
constexpr size_t kArenaLines = 8;

template<size_t... Index>
std::array<ImmortalObjectArena, sizeof...(Index)> MakeArenas(std::index_sequence<Index...>)
{
    // Index 0 gives slots of 64 bytes, index 7 slots of 512.
    return {ImmortalObjectArena((Index + 1) * kLineBytes, kLineBytes)...};
}

// The arena of blocks of (index + 1) lines.
ObjectArena& Arena(size_t index)
{
    static std::array<ImmortalObjectArena, kArenaLines> arenas = MakeArenas(std::make_index_sequence<kArenaLines>());
    return arenas[index].Get();
}
} // namespace

void* AllocateAnimationFrameBlock(size_t bytes)
{
    // Rounds up to whole lines: 65 bytes take 2. Zero bytes give 0 lines and go to the heap.
    const size_t lines = (bytes + kLineBytes - 1) / kLineBytes;
    if (lines >= 1 && lines <= kArenaLines)
        if (void* slot = Arena(lines - 1).Allocate())
            return slot;
    return TRELM_MALLOC_ALIGNED(kMemAnimation, bytes, kLineBytes);
}

void FreeAnimationFrameBlock(void* block)
{
    if (block == nullptr)
        return;
    // The size is not passed in, so each arena is asked in turn; a block none accepts came from
    // the heap.
    for (size_t i = 0; i < kArenaLines; ++i)
        if (Arena(i).Free(block))
            return;
    TRELM_FREE(kMemAnimation, block);
}
