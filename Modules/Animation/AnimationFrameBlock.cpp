#include "Modules/Animation/AnimationFrameBlock.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectArena.h"

#include <new>

namespace
{
constexpr size_t kLineBytes = 64;
constexpr size_t kArenaLines = 8;

// Made together on first use, never destroyed (blocks may outlive static destruction).
ObjectArena* Arenas()
{
    alignas(ObjectArena) static unsigned char storage[kArenaLines][sizeof(ObjectArena)];
    static ObjectArena* const arenas = [] {
        for (size_t i = 0; i < kArenaLines; ++i)
            new (storage[i]) ObjectArena((i + 1) * kLineBytes, kLineBytes);
        return reinterpret_cast<ObjectArena*>(storage);
    }();
    return arenas;
}
} // namespace

void* AllocateAnimationFrameBlock(size_t bytes)
{
    const size_t lines = (bytes + kLineBytes - 1) / kLineBytes;
    if (lines >= 1 && lines <= kArenaLines)
        if (void* slot = Arenas()[lines - 1].Allocate())
            return slot;
    return TRELM_MALLOC_ALIGNED(kMemAnimation, bytes, kLineBytes);
}

void FreeAnimationFrameBlock(void* block)
{
    if (block == nullptr)
        return;
    for (size_t i = 0; i < kArenaLines; ++i)
        if (Arenas()[i].Free(block))
            return;
    TRELM_FREE(kMemAnimation, block);
}
