#pragma once
// The job allocators' (labels 3..8, ThreadsafeLinearAllocator) commonest steps: a request
// inside the calling thread's open slice, and a free on a thread with a slot of its own. They
// are inlined into every caller that names a job label, so that those pay for no call; the
// allocator keeps this state and serves everything else. Light: every engine file sees it.

#include "Runtime/Allocator/AllocatorThreadSlot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// 16 bytes in front of every pointer handed out. tag: bits 0-7 block index, bit 8 overflow,
// bits 9-31 distance from the reservation start, bits 32-55 marker, 56-59 frame mod 16,
// 60-63 lifetime.
struct TempJobHeader
{
    int64_t size;
    uint64_t tag;
};

namespace TempJobTag
{
    constexpr uint32_t kLiveMarker = 0xD06F0D;
    constexpr uint32_t kFreedMarker = 0xCDCDCD;
    constexpr uint64_t kOverflowBit = 1u << 8;
}

// A thread slot's slice of a block: the bytes left at next. One cache line, written only by
// the slot's holder; other threads read `block` (open slices are left out of the figures). The
// pointers lead to the slot's own counts, so that no step computes their place.
struct alignas(64) TempJobSlice
{
    static constexpr int64_t kNone = -2;
    char* next = nullptr;
    uint64_t left = 0;
    std::atomic<int64_t> block{kNone};
    // The tag of the slice's allocations without frame and distance: marker, lifetime, block.
    uint64_t tag = 0;
    // Allocations made in the slot's slices of `block` (mod 2^32).
    std::atomic<uint32_t>* made = nullptr;
    // The slot's allocations and frees per frame mod 16, and its frees per block.
    std::atomic<uint32_t>* frameAllocated = nullptr;
    std::atomic<uint32_t>* frameFreed = nullptr;
    std::atomic<uint32_t>* freed = nullptr;
};
static_assert(sizeof(TempJobSlice) == 64, "a slice is one cache line");

class ThreadsafeLinearAllocator;

// What the inline steps read of their allocator: read by every request, written rarely.
struct TempJobState
{
    ThreadsafeLinearAllocator* owner = nullptr;
    TempJobSlice* slices = nullptr; // one per thread slot
    std::atomic<int64_t> currentBlock{-1};
    std::atomic<int64_t> blockCount{0};
    std::atomic<uint32_t> frameCounter{0};
    // Frees older than this many frames are reported (15 without the frame check: never).
    uint32_t overdueAge = 15;
    uint64_t sliceBytes = 0; // 0: no slices
};

// Makes the emptied block `index` current when no block is (ThreadsafeLinearAllocator.cpp).
void TempJobRecycleEmptiedBlock(TempJobState& state, int64_t index);

// The allocation of size bytes (below 2^31) at alignment 16 in the slice; it must fit.
// The reservation is size + 31 bytes; the pointer its start + 31 rounded down to 16.
__attribute__((always_inline)) inline void* TempJobBump(TempJobState& state, TempJobSlice& slice, size_t size)
{
    const uint64_t need = size + 31;
    char* start = slice.next;
    slice.next = start + need;
    slice.left -= need;
    // Release: a reset that sees a free of this allocation sees this count too.
    slice.made->store(slice.made->load(std::memory_order_relaxed) + 1, std::memory_order_release);
    const uint32_t frame = state.frameCounter.load(std::memory_order_relaxed) & 15;
    char* result = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + 31) & ~uintptr_t(15));
    TempJobHeader* header = reinterpret_cast<TempJobHeader*>(result) - 1;
    header->size = static_cast<int64_t>(size);
    header->tag = slice.tag | static_cast<uint64_t>(frame) << 56 | static_cast<uint64_t>(result - start) << 9;
    std::atomic<uint32_t>& allocated = slice.frameAllocated[frame];
    allocated.store(allocated.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return result;
}

// A request of size bytes (below 2^31) at alignment 16 in the calling thread's slice, or null
// when the thread has no slot of its own, no open slice in the current block, or too little
// left in it.
__attribute__((always_inline)) inline void* TempJobAllocate(TempJobState& state, size_t size)
{
    const int slot = AllocatorThreadSlot::t_Slot;
    if (static_cast<unsigned>(slot) >= static_cast<unsigned>(AllocatorThreadSlot::kShared))
        return nullptr;
    TempJobSlice& slice = state.slices[slot];
    // A slice in a block that is no longer current is left (its block can then be reused).
    if (slice.block.load(std::memory_order_relaxed) != state.currentBlock.load(std::memory_order_relaxed) || size + 31 > slice.left)
        return nullptr;
    return TempJobBump(state, slice, size);
}

// The free of a live block allocation on a thread with a slot of its own; false, having
// changed nothing, for anything else (not the live marker, an overflow allocation, an overdue
// free, a block index beyond the table, no slot of its own): the allocator's whole free then.
// The newest allocation of the thread's open slice gives its bytes back to the slice.
__attribute__((always_inline)) inline bool TempJobFree(TempJobState& state, void* pointer)
{
    TempJobHeader* header = static_cast<TempJobHeader*>(pointer) - 1;
    const uint64_t tag = header->tag;
    const int slot = AllocatorThreadSlot::t_Slot;
    const uint32_t born = static_cast<uint32_t>(tag >> 56) & 15;
    const uint32_t age = (state.frameCounter.load(std::memory_order_relaxed) - born) & 15;
    const int64_t index = static_cast<int64_t>(tag & 0xFF);
    if (__builtin_expect((tag & (0xFFFFFFull << 32 | TempJobTag::kOverflowBit)) != static_cast<uint64_t>(TempJobTag::kLiveMarker) << 32
            || age > state.overdueAge || index >= state.blockCount.load(std::memory_order_relaxed)
            || static_cast<unsigned>(slot) >= static_cast<unsigned>(AllocatorThreadSlot::kShared), 0))
        return false;
    header->tag = tag ^ static_cast<uint64_t>(TempJobTag::kLiveMarker ^ TempJobTag::kFreedMarker) << 32;
    TempJobSlice& slice = state.slices[slot];
    std::atomic<uint32_t>& freedInFrame = slice.frameFreed[born];
    freedInFrame.store(freedInFrame.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    char* start = static_cast<char*>(pointer) - ((tag >> 9) & 0x7FFFFF);
    const uint64_t need = static_cast<uint64_t>(header->size) + 31;
    // The reservation ends at the slice's next byte and starts inside the slice: it is the
    // slice's newest. It is then counted as never made, and needs no ordering: it was never
    // counted as freed either.
    if (start + need == slice.next && slice.block.load(std::memory_order_relaxed) == index && slice.left + need <= state.sliceBytes)
    {
        slice.next = start;
        slice.left += need;
        slice.made->store(slice.made->load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return true;
    }
    // Release: whoever resets the block after reading this count also sees the freed block's
    // last writes (its header's marker among them) before handing the bytes out again.
    std::atomic<uint32_t>& freed = slice.freed[index];
    freed.store(freed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // Every block was full: the block this free emptied becomes current again.
    if (__builtin_expect(state.currentBlock.load() == -1, 0))
        TempJobRecycleEmptiedBlock(state, index);
    return true;
}

// Per temporary label (0..8), the state of the job allocator the entry points serve inline;
// null where they take the route (no job label, the manager not initialised, debug-allocator
// mode; for frees also while start-up blocks of temporary labels are alive). Set by the
// memory manager.
struct TempJobRoutes
{
    std::atomic<TempJobState*> allocate[9];
    std::atomic<TempJobState*> free[9];
};
extern TempJobRoutes g_TempJobRoutes;
