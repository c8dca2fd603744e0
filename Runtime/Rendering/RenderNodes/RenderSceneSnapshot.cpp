/*
 * Sets up a snapshot whose queues and sorting groups share one memory label, and tears it down
 * when the last reference goes.
 */
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"

RenderSceneSnapshot::RenderSceneSnapshot(MemLabelId inLabel)
    : label(inLabel)
    , queues{ RenderNodeQueue(inLabel), RenderNodeQueue(inLabel) }
    , sortingGroups(inLabel)
{
}

void RenderSceneSnapshot::Release(RenderSceneSnapshot* snapshot)
{
    if (snapshot == nullptr || snapshot->refCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    // Pairs with the release decrement above, so what other threads did with the snapshot before
    // dropping their references is visible before teardown starts.
    std::atomic_thread_fence(std::memory_order_acquire);
    // Its jobs read the nodes and the lights.
    SyncFence(snapshot->perObjectLights.fence);
    SyncFence(snapshot->perObjectReflectionProbes.fence);
    snapshot->queues[0].SyncDependencies();
    snapshot->queues[1].SyncDependencies();
    snapshot->activeLights.Release();
    const MemLabelId label = snapshot->label;
    TRELM_DELETE(snapshot, label);
}
