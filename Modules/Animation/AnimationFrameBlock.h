#pragma once
// The block of what a legacy animation component's frame reads (its bound curves, their masks,
// the animated roots and the states' curve tables), line-aligned. Blocks of up to eight lines
// come from an arena of their line count, so a scene's lie side by side in the order it bound
// them, whatever holes the blocks a game freed before left in the heap; larger ones keep the
// heap. Any thread.

#include <cstddef>

// Null when no memory can be had.
void* AllocateAnimationFrameBlock(size_t bytes);
// Null is ignored.
void FreeAnimationFrameBlock(void* block);
