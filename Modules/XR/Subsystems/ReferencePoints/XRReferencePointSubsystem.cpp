/*
 * Runs a plug-in's reference-point query for each frame and turns the answer into script events.
 * Starting registers two frame hooks: the first creates a request with its own copy of the
 * provider and schedules it, the second waits for it, compares its records with the stored points
 * and raises the events. The request pointer links the two steps, and its job is waited for before
 * the memory is read or freed. Stopping and destruction both remove the hooks and discard a
 * request still pending.
 */
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"

#include "Modules/XR/Subsystems/XRPluginArrays.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

namespace
{
    // Compared with sums of squares, so it stands for a distance of 1e-6: a move of 1e-7 gives
    // 1e-14 and is ignored, one of 1e-5 gives 1e-10 and counts.
    constexpr float kChangeThreshold = 1e-12f;

    int32_t DefaultReferencePointOperation(XRSubsystemHandle, void*, void*) { return kXRErrorCodeFailure; }
    // Answering failure makes CompleteQuery leave the stored points alone while no plug-in is
    // registered.
    int32_t DefaultGetAllReferencePoints(XRSubsystemHandle, void*, XRReferencePointRequest*) { return kXRErrorCodeFailure; }

    void ScheduleReferencePointsHook(const void* subsystem)
    {
        // The cast relies on OnStarted having registered this very class's pointer.
        static_cast<XRReferencePointSubsystem*>(const_cast<void*>(subsystem))->ScheduleQuery();
    }

    void CompleteReferencePointsHook(const void* subsystem)
    {
        static_cast<XRReferencePointSubsystem*>(const_cast<void*>(subsystem))->CompleteQuery();
    }

    void WaitForQuery(XRReferencePointRequest& query)
    {
        // Without a queue ScheduleQuery has already run the query in place, so there is nothing to
        // wait for.
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->SyncFence(query.job);
    }

    template<int Count>
    float SquaredDifference(const float (&a)[Count], const float (&b)[Count])
    {
        float sum = 0;
        for (int i = 0; i < Count; ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return sum;
    }
}

XRReferencePointRequest::XRReferencePointRequest()
    : points(kMemTempJobAlloc)
{
}

XRReferencePointRecord* XRReferencePointRequest::Allocate(uint32_t count)
{
    // Refused before the array is touched, so records from an earlier call stay.
    if (count > kMaxPoints)
        return nullptr;
    return XRResizeAllZeroed(points, count);
}

void XRReferencePointRequest::Run(void* data)
{
    XRReferencePointRequest& query = *static_cast<XRReferencePointRequest*>(data);
    // Uses the request's copy of the provider, so a registration made meanwhile does not affect
    // this query. The result may be read only after the job's fence is synced.
    query.result = query.provider.getAllReferencePoints(query.handle, query.provider.userData, &query);
}

XRReferencePointSubsystem::XRReferencePointSubsystem()
{
    RestoreDefaultProvider();
}

XRReferencePointSubsystem::~XRReferencePointSubsystem()
{
    // Fired first, so that a CompleteQuery still on the stack, whose event led here, learns that
    // the members are gone.
    m_Watch.Fire();
    UnregisterHooks();
    DiscardQuery();
}

XRReferencePointSubsystem* XRReferencePointSubsystem::FromReferencePointHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRReferencePointSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t XRReferencePointSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRReferencePointSubsystem;
}

void XRReferencePointSubsystem::RestoreDefaultProvider()
{
    provider = {nullptr, &DefaultReferencePointOperation, &DefaultReferencePointOperation, &DefaultGetAllReferencePoints};
}

int32_t XRReferencePointSubsystem::RegisterReferencePointProvider(const XRReferencePointProvider* record)
{
    // A null record leaves the current provider in place, whereas an incomplete one below replaces
    // it with the defaults.
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    if (record->opA == nullptr || record->opB == nullptr || record->getAllReferencePoints == nullptr)
    {
        RestoreDefaultProvider();
        return kXRErrorCodeInvalidArgument;
    }
    provider = *record;
    return kXRErrorCodeSuccess;
}

void XRReferencePointSubsystem::OnStarted()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateB.Register(&ScheduleReferencePointsHook, this);
    hooks.onUpdate.Register(&CompleteReferencePointsHook, this);
}

void XRReferencePointSubsystem::OnStopping()
{
    UnregisterHooks();
    DiscardQuery();
}

void XRReferencePointSubsystem::UnregisterHooks()
{
    // Also reached from the destructor of a subsystem already stopped, or never started, so it
    // must cope with hooks that are not there.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onEarlyUpdateB.Unregister(&ScheduleReferencePointsHook, this);
        hooks->onUpdate.Unregister(&CompleteReferencePointsHook, this);
    }
}

void XRReferencePointSubsystem::DiscardQuery()
{
    if (request == nullptr)
        return;
    // The job writes into the request, so it has to finish before the memory is freed; its answer
    // is dropped.
    WaitForQuery(*request);
    TRELM_DELETE(request, kMemTempJobAlloc);
    request = nullptr;
}

void XRReferencePointSubsystem::Shutdown()
{
    ShutdownProvider();
    // Stopping keeps the points, so after a restart a point reported unchanged raises no event;
    // they are cleared here.
    referencePoints.clear();
}

void XRReferencePointSubsystem::ScheduleQuery()
{
    // Drops a request whose update step never came, so at most one exists.
    DiscardQuery();
    request = TRELM_NEW(XRReferencePointRequest, kMemTempJobAlloc)();
    request->handle = GetHandle();
    request->provider = provider;
    // Without a background queue (a program that never started one) the query runs here.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        request->job = queue->ScheduleJob(&XRReferencePointRequest::Run, request);
    else
        XRReferencePointRequest::Run(request);
}

void XRReferencePointSubsystem::CompleteQuery()
{
    if (request == nullptr)
        return;
    // Taken out first: the events may stop or destroy the subsystem.
    XRReferencePointRequest* query = request;
    request = nullptr;
    WaitForQuery(*query);
    if (query->result == kXRErrorCodeSuccess)
    {
        XRDestroyWatch watch(m_Watch);
        XRTrackableMap<bool> seen;
        bool going = true;
        for (const XRReferencePointRecord& record : query->points)
        {
            // Noted before the change test, because unchanged points must survive the removal
            // below too.
            seen.emplace(record.id, true);
            // Inserts the placeholder only for a new id. It supplies the previous state and pose
            // of the first event, and inserted.second forces that event even when the record
            // equals the placeholder.
            const auto inserted = referencePoints.try_emplace(record.id, XRReferencePoint{record.id, 0, {{0, 0, 0}, {0, 0, 0, 1}}});
            XRReferencePoint& stored = inserted.first->second;
            const bool changed = inserted.second || stored.trackingState != record.trackingState ||
                                 SquaredDifference(stored.pose.position, record.pose.position) > kChangeThreshold ||
                                 SquaredDifference(stored.pose.rotation, record.pose.rotation) > kChangeThreshold;
            if (!changed)
                continue;
            // Saved before the overwrite; the map is then updated before the event, so a handler
            // reading the points finds the new values.
            const int32_t previousState = stored.trackingState;
            XRPose previousPose = stored.pose;
            stored.trackingState = record.trackingState;
            stored.pose = record.pose;
            // A copy: a handler may change or free the map.
            XRReferencePoint point = stored;
            if (ScriptingObjectPtr object = GetScriptObject())
                Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(object, &point, previousState, &previousPose, nullptr);
            // The watch is asked first, since IsRunning would read a destroyed object.
            if (watch.Destroyed() || !IsRunning())
            {
                going = false;
                break;
            }
        }
        // After an early exit seen is incomplete and would remove points that are still reported,
        // or the map itself is gone.
        if (going)
            for (auto it = referencePoints.begin(); it != referencePoints.end();)
                it = seen.find(it->first) == seen.end() ? referencePoints.erase(it) : std::next(it);
    }
    // The local pointer has owned the request since it was taken out, so it is freed here even
    // when the subsystem no longer exists.
    TRELM_DELETE(query, kMemTempJobAlloc);
}
