/*
 * Runs one plane query a frame and turns its result into a kept set of planes, boundaries and
 * script events. ScheduleQuery makes a request with a copy of the provider and hands it to a job;
 * the job writes only to that request, through the allocation methods. CompleteQuery waits for the
 * job, compares the records with the planes already known and raises the events. The request
 * passes from the first step to the second through one pointer, so at most one is pending. Whoever
 * takes it from there must wait for its job before freeing it.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"

#include "Modules/XR/Subsystems/XRPluginArrays.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <cstring>

namespace
{
    // Stands in while no provider is registered: each query then fails, and CompleteQuery leaves
    // the known planes alone.
    int32_t DefaultGetAllPlanes(XRSubsystemHandle, void*, XRPlaneRequest*) { return kXRErrorCodeFailure; }

    void SchedulePlanesHook(const void* subsystem)
    {
        static_cast<XRPlaneSubsystem*>(const_cast<void*>(subsystem))->ScheduleQuery();
    }

    void CompletePlanesHook(const void* subsystem)
    {
        static_cast<XRPlaneSubsystem*>(const_cast<void*>(subsystem))->CompleteQuery();
    }

    // Every live plane subsystem by its number; made with the first, gone with the last.
    typedef std::unordered_map<int32_t, XRPlaneSubsystem*, std::hash<int32_t>, std::equal_to<int32_t>,
                               stl_allocator<std::pair<const int32_t, XRPlaneSubsystem*>, kMemVRId>>
        NumberMap;
    NumberMap* s_ByNumber = nullptr;
    // Kept apart from the map, so deleting the map with its last subsystem does not restart the
    // count.
    int32_t s_NextNumber = 0;

    // Waits for the query's job when it runs on the background queue (helping meanwhile).
    void WaitFor(XRPlaneRequest& query)
    {
        // With no queue, ScheduleQuery has already run the query inline and there is nothing to
        // wait for.
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->SyncFence(query.job);
    }
}

XRPlaneRequest::XRPlaneRequest()
    : planes(kMemTempJobAlloc)
{
}

XRPlaneRecord* XRPlaneRequest::AllocatePlanes(uint32_t count)
{
    // Tested before the resize, so a refused count leaves earlier records as they were.
    if (count > kMaxPlanes)
        return nullptr;
    return XRResizeAllZeroed(planes, count);
}

float* XRPlaneRequest::AllocateBoundary(const XRTrackableId& id, uint32_t count)
{
    XRPlaneSubsystem::Boundary& boundary = boundaries.try_emplace(id, kMemTempJobAlloc).first->second;
    // A repeated call for one plane replaces its points, so its old ones are taken off first. With
    // 2,097,152 points held by plane 1, plane 2 may ask for 2,097,152 more but not one above,
    // while plane 1 may ask for the full 4,194,304. The total never passes the limit, so the
    // subtraction in the test cannot wrap.
    const uint64_t others = boundaryPoints - boundary.size() / 3;
    if (count > kMaxBoundaryPoints - others)
        return nullptr;
    boundaryPoints = others + count;
    return XRResizeAllZeroed(boundary, size_t(count) * 3);
}

void XRPlaneRequest::Run(void* data)
{
    XRPlaneRequest& query = *static_cast<XRPlaneRequest*>(data);
    // Written on the job's thread; CompleteQuery reads it only after waiting for the job.
    query.result = query.provider.getAllPlanes(query.handle, query.provider.userData, &query);
}

XRPlaneSubsystem::XRPlaneSubsystem()
    : provider{nullptr, &DefaultGetAllPlanes}, subsystemNumber(s_NextNumber++)
{
    if (s_ByNumber == nullptr)
        s_ByNumber = TRELM_NEW(NumberMap, kMemVR)();
    (*s_ByNumber)[subsystemNumber] = this;
}

XRPlaneSubsystem::~XRPlaneSubsystem()
{
    // Comes first so that a CompleteQuery still on the stack, whose event led here, learns that
    // the object is gone. The hooks go next so that no new query starts, then the pending one is
    // waited for.
    m_Watch.Fire();
    UnregisterHooks();
    DiscardQuery();
    s_ByNumber->erase(subsystemNumber);
    if (s_ByNumber->empty())
    {
        TRELM_DELETE(s_ByNumber, kMemVR);
        s_ByNumber = nullptr;
    }
}

XRPlaneSubsystem* XRPlaneSubsystem::FromPlaneHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRPlaneSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

XRPlaneSubsystem* XRPlaneSubsystem::FromNumber(int32_t number)
{
    if (s_ByNumber == nullptr)
        return nullptr;
    const auto found = s_ByNumber->find(number);
    return found != s_ByNumber->end() ? found->second : nullptr;
}

size_t XRPlaneSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRPlaneSubsystem;
}

int32_t XRPlaneSubsystem::RegisterPlaneProvider(const XRPlaneProvider* record)
{
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    // A record without the function also drops the provider registered before it, though the call
    // reports an error.
    if (record->getAllPlanes == nullptr)
    {
        provider = {nullptr, &DefaultGetAllPlanes};
        return kXRErrorCodeInvalidArgument;
    }
    // Kept by value, so the caller's record need not outlive the call. A query already scheduled
    // has its own copy and is not affected.
    provider = *record;
    return kXRErrorCodeSuccess;
}

void XRPlaneSubsystem::OnStarted()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateB.Register(&SchedulePlanesHook, this);
    hooks.onUpdate.Register(&CompletePlanesHook, this);
}

void XRPlaneSubsystem::OnStopping()
{
    UnregisterHooks();
    DiscardQuery();
}

void XRPlaneSubsystem::UnregisterHooks()
{
    // Does not create the hooks just to unregister from them, which matters when this runs during
    // teardown.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onEarlyUpdateB.Unregister(&SchedulePlanesHook, this);
        hooks->onUpdate.Unregister(&CompletePlanesHook, this);
    }
}

void XRPlaneSubsystem::DiscardQuery()
{
    if (request == nullptr)
        return;
    // The job writes into the request, so freeing it before the wait would leave the job with
    // freed memory.
    WaitFor(*request);
    TRELM_DELETE(request, kMemTempJobAlloc);
    request = nullptr;
}

void XRPlaneSubsystem::Shutdown()
{
    ShutdownProvider();
    // Stopping keeps the known planes; here they are dropped without any removed events.
    planes.clear();
    boundaries.clear();
}

void XRPlaneSubsystem::ScheduleQuery()
{
    // A query that was never taken is waited for and thrown away, which keeps to one request at a
    // time.
    DiscardQuery();
    request = TRELM_NEW(XRPlaneRequest, kMemTempJobAlloc)();
    // Handle and provider are set before scheduling, since the job may read them at once.
    request->handle = GetHandle();
    request->provider = provider;
    // Without a background queue (a program that never started one) the query runs here.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        request->job = queue->ScheduleJob(&XRPlaneRequest::Run, request);
    else
        XRPlaneRequest::Run(request);
}

void XRPlaneSubsystem::Fill(XRBoundedPlane& plane, const XRPlaneRecord& record, const XRPlaneRequest& query)
{
    plane.subsystemNumber = subsystemNumber;
    plane.id = record.id;
    plane.pose = record.pose;
    memcpy(plane.center, record.center, sizeof(plane.center));
    memcpy(plane.size, record.size, sizeof(plane.size));
    // With the flag clear the record's id has no meaning, so scripts get zero instead of whatever
    // it holds.
    plane.subsumedBy = record.subsumed != 0 ? record.subsumedBy : XRTrackableId{0, 0};
    plane.alignment = XRPlaneAlignmentOf(record.pose.rotation);

    Boundary& boundary = boundaries.try_emplace(record.id, kMemVR).first->second;
    const auto reported = query.boundaries.find(record.id);
    // Nine floats are three points, the fewest that enclose an area. Two points (six floats) are
    // passed over for the rectangle's four corners.
    if (reported != query.boundaries.end() && reported->second.size() >= 3 * 3)
    {
        boundary.assign(reported->second);
        return;
    }
    float corners[12];
    XRPlaneCorners(record, corners);
    boundary.resize_uninitialized(12);
    memcpy(boundary.data(), corners, sizeof(corners));
}

void XRPlaneSubsystem::CompleteQuery()
{
    if (request == nullptr)
        return;
    // Taken out first: the events may stop or destroy the subsystem.
    XRPlaneRequest* query = request;
    request = nullptr;
    WaitFor(*query);
    if (query->result == kXRErrorCodeSuccess)
    {
        XRDestroyWatch watch(m_Watch);
        XRTrackableMap<bool> seen;
        dynamic_array<const XRPlaneRecord*> added(kMemTempAlloc);
        dynamic_array<const XRPlaneRecord*> updated(kMemTempAlloc);
        for (const XRPlaneRecord& record : query->planes)
        {
            // The first record of an id wins and later duplicates are ignored. Unflagged planes
            // are entered too, or they would count as removed below.
            if (!seen.emplace(record.id, true).second)
                continue;
            // A plane not yet known is added whatever its updated flag says.
            if (planes.find(record.id) == planes.end())
                added.push_back(&record);
            else if (record.updated != 0)
                updated.push_back(&record);
        }
        // Ids are gathered before any event is raised, as erasing or a handler's change during a
        // walk over the map could break its iterators.
        dynamic_array<XRTrackableId> removed(kMemTempAlloc);
        for (const auto& known : planes)
            if (seen.find(known.first) == seen.end())
                removed.push_back(known.first);

        // Each event gets a copy: a handler may change or free the subsystem's maps.
        auto raise = [&](void (*invoke)(ScriptingObjectPtr, void*, ScriptingExceptionPtr*), XRBoundedPlane plane) {
            if (ScriptingObjectPtr object = GetScriptObject())
                invoke(object, &plane, nullptr);
            // The watch is asked first: IsRunning reads this object, which the handler may have
            // destroyed.
            return !watch.Destroyed() && IsRunning();
        };
        bool going = true;
        for (size_t i = 0; going && i < added.size(); ++i)
        {
            XRBoundedPlane& plane = planes[added[i]->id];
            // Fill does not set the padding field, so it is cleared here.
            memset(&plane, 0, sizeof(plane));
            Fill(plane, *added[i], *query);
            going = raise(&Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent, plane);
        }
        for (size_t i = 0; going && i < updated.size(); ++i)
        {
            XRBoundedPlane& plane = planes[updated[i]->id];
            Fill(plane, *updated[i], *query);
            going = raise(&Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent, plane);
        }
        for (size_t i = 0; going && i < removed.size(); ++i)
        {
            // Looked up afresh by id, since an earlier handler may have changed the map.
            const auto found = planes.find(removed[i]);
            if (found == planes.end())
                continue;
            // Copied before the erase, so the event can still describe a plane that both maps have
            // already dropped.
            const XRBoundedPlane plane = found->second;
            boundaries.erase(removed[i]);
            planes.erase(found);
            going = raise(&Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent, plane);
        }
    }
    // Freed last because added and updated point into its records. No member is touched here, so
    // this also holds after a handler destroyed the subsystem.
    TRELM_DELETE(query, kMemTempJobAlloc);
}
