/*
 * Keeps a pool of fence records and moves them through a cycle. CreateGPUFence takes a record from
 * its stage's free stack, or makes one, lets the device fill it and pushes it on the current
 * pending stack. ProcessGPUFences empties that stack, drops the queue's reference on records the
 * GPU has passed and moves the others to the second stack, which becomes the current one. When the
 * last reference goes, ReturnRecord gives the device fence back and frees the record for reuse.
 * The shared manager is null before initialisation and after clean-up, and the public calls then
 * do nothing or return null or 0.
 */
#include "Runtime/Graphics/RenderTexture/GPUFences.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

#include <vector>

namespace GPUFenceDetail
{
    constexpr int kPrefill = 32;

    struct Manager
    {
        AtomicStack* free[2] = {};
        AtomicStack* pending[2] = {};
        std::atomic<int> current{0};
        std::atomic<int> pendingCount{0};
        // Every record made, so clean-up frees those callers still hold too.
        Mutex recordsLock;
        std::vector<GPUFence*> records;
    };

    std::atomic<Manager*> s_Manager{nullptr};

    GPUFence* NewRecord(Manager& manager)
    {
        GPUFence* fence = TRELM_NEW(GPUFence, kMemGfxDevice)();
        Mutex::AutoLock lock(manager.recordsLock);
        manager.records.push_back(fence);
        return fence;
    }

    // Any stage other than 1 uses list 0, so the result is always a valid index into the two free
    // stacks.
    int StageIndex(int stage) { return stage == 1 ? 1 : 0; }

    // The last reference went (the caller's, the pending queue's or a device's).
    void ReturnRecord(GPUFence* fence)
    {
        Manager* manager = s_Manager.load();
        if (manager == nullptr)
            return;
        // The device fence goes back to the real back-end device (behind a threaded client).
        const uint64_t handle = fence->deviceFence.exchange(0, std::memory_order_acq_rel);
        if (handle != 0 && handle != GPUFence::kInsertionPending)
            if (GfxDevice* device = GetBackendDeviceUnchecked())
                device->ReleaseGPUFence(handle);
        // Must come last: once pushed, the record can be popped and reused by another thread.
        manager->free[StageIndex(fence->stage)]->Push(fence);
    }
}

namespace GFD = GPUFenceDetail;

void InitializeGPUFences()
{
    if (GFD::s_Manager.load() != nullptr)
        return;
    GFD::Manager* manager = TRELM_NEW(GFD::Manager, kMemGfxDevice)();
    for (int stage = 0; stage < 2; ++stage)
    {
        manager->free[stage] = AtomicStack::Create();
        manager->pending[stage] = AtomicStack::Create();
        for (int i = 0; i < GFD::kPrefill; ++i)
            manager->free[stage]->Push(GFD::NewRecord(*manager));
    }
    // Published only when both stages are filled, so a thread that sees the manager also finds its
    // stacks.
    GFD::s_Manager.store(manager);
    SetGPUFenceReleaseFunction(&GFD::ReturnRecord);
}

void CleanupGPUFences()
{
    SetGPUFenceReleaseFunction(nullptr);
    GFD::Manager* manager = GFD::s_Manager.exchange(nullptr);
    if (manager == nullptr)
        return;
    for (int stage = 0; stage < 2; ++stage)
    {
        AtomicStack::Destroy(manager->free[stage]);
        AtomicStack::Destroy(manager->pending[stage]);
    }
    // Pointers that callers still hold dangle after this.
    for (GPUFence* fence : manager->records)
        TRELM_DELETE(fence, kMemGfxDevice);
    TRELM_DELETE(manager, kMemGfxDevice);
}

GPUFence* CreateGPUFence(int stage)
{
    GFD::Manager* manager = GFD::s_Manager.load();
    if (manager == nullptr)
        return nullptr;
    const int index = GFD::StageIndex(stage);
    GPUFence* fence = static_cast<GPUFence*>(manager->free[index]->Pop());
    if (fence == nullptr)
        fence = GFD::NewRecord(*manager);
    // A stage of 2 counts as not set. Once it is 0 or 1 it stays, so the record keeps returning to
    // the same list.
    if (fence->stage == 2)
        fence->stage = index;
    fence->refCount.fetch_add(2, std::memory_order_acq_rel);
    // The device fills the record: a threaded device's render thread does so later, and the
    // record must stay where it wrote the command.
    fence->deviceFence.store(0, std::memory_order_relaxed);
    if (IsGfxDeviceValid())
        GetGfxDevice().InsertGPUFence(fence);
    // Counted before the push, because ProcessGPUFences may take the record and subtract it
    // straight away.
    manager->pendingCount.fetch_add(1, std::memory_order_relaxed);
    manager->pending[manager->current.load(std::memory_order_acquire)]->Push(fence);
    return fence;
}

void ProcessGPUFences()
{
    GFD::Manager* manager = GFD::s_Manager.load();
    if (manager == nullptr)
        return;
    const int current = manager->current.load(std::memory_order_acquire);
    const int other = 1 - current;
    AtomicLink* chain = manager->pending[current]->PopAll();
    while (chain != nullptr)
    {
        GPUFence* fence = static_cast<GPUFence*>(chain);
        // Read before the record is pushed or released, since both can change its link.
        chain = chain->Next();
        const bool passed = !IsGfxDeviceValid() || GetGfxDevice().HasGPUFencePassed(uint32_t(fence->deviceFence.load(std::memory_order_acquire)));
        if (passed)
        {
            // Bumped while the queue's reference still holds the record; after the release it may
            // already be in use again.
            fence->generation.fetch_add(1, std::memory_order_acq_rel);
            manager->pendingCount.fetch_sub(1, std::memory_order_relaxed);
            ReleaseGPUFence(fence);
        }
        else
            manager->pending[other]->Push(fence);
    }
    // A creator that read the old index just before this pushes on the old stack, and its record
    // waits one more call.
    manager->current.store(other, std::memory_order_release);
}

void ReleaseGPUFence(GPUFence* fence)
{
    GFD::Manager* manager = GFD::s_Manager.load();
    // After clean-up the records are freed, so the pointer must not be touched.
    if (fence == nullptr || manager == nullptr)
        return;
    DropGPUFenceReference(fence);
}

int GetPendingGPUFenceCount()
{
    GFD::Manager* manager = GFD::s_Manager.load();
    return manager != nullptr ? manager->pendingCount.load(std::memory_order_relaxed) : 0;
}
