/*
 * Runs one point cloud query per frame for a started subsystem. ScheduleUpdate puts a copy of the
 * provider into a new PendingUpdate and starts a job on it; CompleteUpdate waits for the fence,
 * copies an accepted cloud into the members and raises the event. A non-null pendingUpdate means a
 * query is out, and it is freed only after pendingFence has been waited for. Stopping and
 * destruction first unregister both hooks, so that nothing schedules again, and then discard what
 * is pending.
 */
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"

#include "Modules/XR/Subsystems/XRPluginArrays.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
    int32_t DefaultGetPointCloud(XRSubsystemHandle, void*, XRPointCloudAllocator*) { return kXRErrorCodeFailure; }

    void ScheduleDepthHook(const void* subsystem)
    {
        static_cast<XRDepthSubsystem*>(const_cast<void*>(subsystem))->ScheduleUpdate();
    }

    void CompleteDepthHook(const void* subsystem)
    {
        static_cast<XRDepthSubsystem*>(const_cast<void*>(subsystem))->CompleteUpdate();
    }
}

XRPointCloudAllocator::XRPointCloudAllocator()
    : positions(kMemTempJobAlloc), confidences(kMemTempJobAlloc)
{
}

int32_t XRPointCloudAllocator::SetPointCount(uint32_t count)
{
    // The check comes before both resizes, so a refused count leaves both arrays alone. At the cap
    // of 1 << 24 points the positions take 50331648 floats.
    if (count > kMaxPointCount)
        return kXRErrorCodeInvalidArgument;
    XRResizeAllZeroed(positions, size_t(count) * 3);
    XRResizeAllZeroed(confidences, count);
    return kXRErrorCodeSuccess;
}

// One frame's query: the job writes only result and the cloud.
struct XRDepthSubsystem::PendingUpdate
{
    XRSubsystemHandle handle;
    XRDepthProvider provider; // as registered when the frame began
    XRPointCloudAllocator cloud;
    // Stays a failure until Run stores the plug-in's answer.
    int32_t result = kXRErrorCodeFailure;

    static void Run(void* data)
    {
        PendingUpdate& update = *static_cast<PendingUpdate*>(data);
        update.result = update.provider.GetPointCloud(update.handle, update.provider.userData, &update.cloud);
    }
};

XRDepthSubsystem::XRDepthSubsystem()
    : provider{nullptr, &DefaultGetPointCloud}, positions(kMemVR), confidences(kMemVR)
{
}

XRDepthSubsystem::~XRDepthSubsystem()
{
    m_Watch.Fire();
    UnregisterHooks();
    DiscardPendingUpdate();
}

XRDepthSubsystem* XRDepthSubsystem::FromDepthHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRDepthSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t XRDepthSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRDepthSubsystem;
}

int32_t XRDepthSubsystem::RegisterDepthProvider(const XRDepthProvider* record)
{
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    if (record->GetPointCloud == nullptr)
    {
        // The user data goes together with the function. The default query fails each frame, so
        // the last cloud stays and no event is raised; a job already running keeps its own copy of
        // the old provider.
        provider = {nullptr, &DefaultGetPointCloud};
        return kXRErrorCodeInvalidArgument;
    }
    provider = *record;
    return kXRErrorCodeSuccess;
}

void XRDepthSubsystem::OnStarted()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateB.Register(&ScheduleDepthHook, this);
    hooks.onUpdate.Register(&CompleteDepthHook, this);
}

void XRDepthSubsystem::OnStopping()
{
    UnregisterHooks();
    DiscardPendingUpdate();
}

void XRDepthSubsystem::UnregisterHooks()
{
    // GetIfCreated keeps a late teardown from creating the hooks again just to unregister from
    // them.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onEarlyUpdateB.Unregister(&ScheduleDepthHook, this);
        hooks->onUpdate.Unregister(&CompleteDepthHook, this);
    }
}

void XRDepthSubsystem::DiscardPendingUpdate()
{
    if (pendingUpdate == nullptr)
        return;
    // The job writes into the update until the fence is passed, so freeing it earlier would pull
    // the memory from under it.
    SyncFence(pendingFence);
    TRELM_DELETE(pendingUpdate, kMemTempJobAlloc);
    pendingUpdate = nullptr;
}

void XRDepthSubsystem::Shutdown()
{
    ShutdownProvider();
    positions.clear_dealloc();
    confidences.clear_dealloc();
}

void XRDepthSubsystem::ScheduleUpdate()
{
    // A frame whose update phase never came: its cloud is dropped.
    DiscardPendingUpdate();
    pendingUpdate = TRELM_NEW(PendingUpdate, kMemTempJobAlloc)();
    pendingUpdate->handle = GetHandle();
    // Copied by value: a registration made while the job runs takes effect with the next scheduled
    // update.
    pendingUpdate->provider = provider;
    // Without a job system (a program that never started one) the query runs here.
    if (GetJobQueue() != nullptr)
        ScheduleJob(pendingFence, &PendingUpdate::Run, pendingUpdate);
    else
        PendingUpdate::Run(pendingUpdate);
}

void XRDepthSubsystem::CompleteUpdate()
{
    if (pendingUpdate == nullptr)
        return;
    SyncFence(pendingFence);
    PendingUpdate* update = pendingUpdate;
    // Cleared before the event below, so a handler that stops or destroys the subsystem finds
    // nothing left to discard.
    pendingUpdate = nullptr;
    const bool accepted = update->result == kXRErrorCodeSuccess;
    if (accepted)
    {
        const TimeManager* time = GetTimeManagerPtr();
        lastFrame = time != nullptr ? time->GetFrameCount() : 0;
        positions.assign(update->cloud.positions);
        confidences.assign(update->cloud.confidences);
    }
    // Freed before the event because the handler may destroy this subsystem. After the invoke no
    // member is touched, and accepted is a local for the same reason.
    TRELM_DELETE(update, kMemTempJobAlloc);
    if (accepted)
        if (ScriptingObjectPtr object = GetScriptObject())
            Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(object, nullptr);
}
