#pragma once
// GPU fences that scripts and command buffers wait on: a record per fence with the device's
// fence, a reference count (the caller's and the pending queue's) and a generation that grows
// when the GPU has passed it. Records come from per-stage free lists and wait on two pending
// queues until ProcessGPUFences (once per frame) sees the GPU pass them. Create and release
// from any thread; processing on the thread that owns the device.

#include "Runtime/GfxDevice/GPUFence.h"

// Builds the free lists (32 records per stage) and the two queues; the device start-up.
void InitializeGPUFences();
// Frees every record; the device shut-down.
void CleanupGPUFences();
// A record holding two references: the caller's and the pending queue's. Null before
// InitializeGPUFences.
GPUFence* CreateGPUFence(int stage);
// Passed fences get their generation bumped and leave the queue; the rest wait for the next call.
void ProcessGPUFences();
// The caller's reference; at zero the record returns to its free list.
void ReleaseGPUFence(GPUFence* fence);
// Records waiting for the GPU.
int GetPendingGPUFenceCount();
