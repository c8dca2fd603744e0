#pragma once
// The record of a GPU fence as the devices see it: the device fills deviceFence when it inserts
// the fence (the threaded device on its render thread, some time after the call), and a holder
// of a reference keeps the record alive. The fence pool (Runtime/Graphics/RenderTexture/
// GPUFences) hands the records out and takes them back.

#include "Runtime/Threads/AtomicNode.h"

#include <atomic>
#include <cstdint>

struct GPUFence : AtomicLink
{
    // The device's fence while its insertion has not been performed yet (never passed).
    static constexpr uint64_t kInsertionPending = 0xFFFFFFFFu;

    // 0 or 1; 2 while unassigned.
    int32_t stage = 2;
    // The device's fence (0: none).
    std::atomic<uint64_t> deviceFence{0};
    std::atomic<int32_t> refCount{0};
    std::atomic<int32_t> generation{1};
};

// Drops one reference; the last one gives the record back to its pool (the pool's release
// function, SetGPUFenceReleaseFunction). Any thread.
void DropGPUFenceReference(GPUFence* fence);
// What the last reference's drop calls; null: nothing (no pool).
void SetGPUFenceReleaseFunction(void (*release)(GPUFence* fence));
