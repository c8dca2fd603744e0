/*
 * Keeps a plug-in's mesh operations and recycles generation requests through an atomic stack. A
 * request leaves the pool by TakeRequest, sits in the pending map while in flight and comes back
 * by ReturnRequest. Stopping cancels what is pending at once, while Shutdown first waits for the
 * jobs.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

namespace xr
{
namespace
{
    // Fills each operation a plug-in left out, so the three pointers in `provider` are never null.
    int32_t DefaultMeshOperation(XRSubsystemHandle, void*, void*) { return kXRErrorCodeFailure; }
}

MeshSubsystem::MeshSubsystem()
    : requestPool(AtomicStack::Create()), provider{nullptr, &DefaultMeshOperation, &DefaultMeshOperation, &DefaultMeshOperation}
{
}

MeshSubsystem::~MeshSubsystem()
{
    // Requests still pending belong to the pool too once their jobs are done.
    for (auto& pending : pendingRequests)
        ReturnRequest(pending.second);
    pendingRequests.clear();
    while (AtomicLink* link = requestPool->Pop())
        TRELM_DELETE(static_cast<MeshGenerationRequest*>(link), kMemVR);
    AtomicStack::Destroy(requestPool);
}

MeshSubsystem* MeshSubsystem::FromMeshHandle(XRSubsystemHandle handle)
{
    // The dynamic_cast turns a handle of another subsystem kind into null.
    return handle != nullptr ? dynamic_cast<MeshSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t MeshSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRMeshSubsystem;
}

void MeshSubsystem::RegisterMeshProvider(const XRMeshProvider* record)
{
    // Starts again from the defaults, so nothing of an earlier registration survives a partial
    // one.
    provider = {record != nullptr ? record->userData : nullptr, &DefaultMeshOperation, &DefaultMeshOperation, &DefaultMeshOperation};
    if (record == nullptr)
        return;
    if (record->operationA != nullptr)
        provider.operationA = record->operationA;
    if (record->operationB != nullptr)
        provider.operationB = record->operationB;
    if (record->operationC != nullptr)
        provider.operationC = record->operationC;
}

MeshGenerationRequest* MeshSubsystem::TakeRequest()
{
    // A reused request keeps its old status, result and mesh buffer; the taker sets the first two.
    if (AtomicLink* link = requestPool->Pop())
        return static_cast<MeshGenerationRequest*>(link);
    return TRELM_NEW(MeshGenerationRequest, kMemVR)();
}

void MeshSubsystem::ReturnRequest(MeshGenerationRequest* request)
{
    requestPool->Push(request);
}

void MeshSubsystem::CancelPendingRequests()
{
    // Entries stay in the map, so cancelling twice is harmless.
    for (auto& pending : pendingRequests)
    {
        pending.second->status = MeshGenerationRequest::kStatusCancelled;
        pending.second->result = 0;
    }
}

void MeshSubsystem::OnStopping()
{
    CancelPendingRequests();
}

void MeshSubsystem::Shutdown()
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue != nullptr)
        for (auto& pending : pendingRequests)
            while (!queue->IsFenceDone(pending.second->job))
                Thread::YieldProcessor();
    // Done after the wait, so a job that writes its status as it finishes cannot overwrite the
    // cancellation, and before the completions run, so they find it.
    CancelPendingRequests();
    // The generation jobs' completions may still wait for the main thread.
    if (queue != nullptr)
        queue->ExecuteMainThreadJobs();
    ShutdownProvider();
}
} // namespace xr
