/*
 * Keeps the list of registered culling groups, schedules their culling jobs for a camera and
 * reports state changes to a sink, which by default calls the script object. Culling and reporting
 * form a pair: the fence from scheduling must be synced before events are sent, because sending
 * compares each sphere's current state with its previous one and then overwrites the latter.
 * Groups are destroyed either directly or through a locked queue that a main-thread callback
 * drains. The manager is a single global that may be null, so the free functions check for it
 * first.
 */
#include "Runtime/Rendering/Culling/CullingGroupManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullingGroups.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "./Runtime/Camera/CullingGroupManager"

namespace CullingGroupDetail
{
    CullingGroupManager* s_Manager = nullptr;

    // TrelmEngine.CullingGroup.SendEvents(group, events, count).
    void SendToScript(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
    {
        // The group's script object or the method can be absent, and then the events are dropped
        // without an error.
        ScriptingObjectPtr object = group.scriptObject.GetTarget();
        ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kCullingGroup_SendEvents);
        if (object == nullptr || method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddObject(object);
        // The script side receives a raw pointer into the temporary array of SendChanged, so it is
        // valid only during this call.
        invocation.AddIntPtr(const_cast<CullingGroupEvent*>(events));
        invocation.AddInt(count);
        invocation.Invoke();
    }
}

CullingGroupManager::CullingGroupManager()
    : m_Groups(kMemCulling)
    , m_Sink(&CullingGroupDetail::SendToScript)
{
}

void CullingGroupManager::AddCullingGroup(CullingGroup& group)
{
    if (IsRegistered(&group))
        return;
    // The group remembers its slot so that DestroyCullingGroup can unlink it without a search. The
    // two must stay in step: m_Groups[managerIndex] is the group itself.
    group.managerIndex = int32_t(m_Groups.size());
    m_Groups.push_back(&group);
}

bool CullingGroupManager::IsRegistered(const CullingGroup* group) const
{
    return std::find(m_Groups.begin(), m_Groups.end(), group) != m_Groups.end();
}

// Unlinks the group and releases what it holds, but leaves freeing the group itself to the caller.
// The slot is checked against the address, so a group that was never added, or was already
// unlinked, skips the removal.
void CullingGroupManager::DestroyCullingGroup(CullingGroup& group)
{
    if (group.managerIndex >= 0 && size_t(group.managerIndex) < m_Groups.size() && m_Groups[size_t(group.managerIndex)] == &group)
    {
        // The last group fills the hole, so list order is not kept: destroying A in [A, B, C]
        // gives [C, B], with C's index now 0. If the group is itself the last, it is written onto
        // itself and popped, which is why its index is reset only afterwards.
        CullingGroup* last = m_Groups.back();
        m_Groups[size_t(group.managerIndex)] = last;
        last->managerIndex = group.managerIndex;
        m_Groups.pop_back();
    }
    group.managerIndex = -1;
    group.currentStates.clear_dealloc();
    group.previousStates.clear_dealloc();
    group.queryResults.clear_dealloc();
    group.thresholds.clear_dealloc();
    group.spheres = nullptr;
    group.sphereCount = 0;
    group.scriptObject.ReleaseAndClear();
    group.secondScriptObject.ReleaseAndClear();
}

void CullingGroupManager::ScheduleCulling(JobFence& fence, const SceneCullingParameters& parameters, int32_t cameraInstanceID, const JobFence& dependency)
{
    CullingGroupJobData* data = BuildCullingGroupJobData(m_Groups.data(), m_Groups.size(), parameters, cameraInstanceID, GetJobQueueThreadCount());
    // With no job data nothing is scheduled and the fence stays as the caller passed it.
    if (data == nullptr)
        return;
    ScheduleJobForEachDepends(fence, &CullingGroupCullJob, data, int(data->jobs.size()), &CullingGroupCullJobCleanup, dependency);
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID, const JobFence& dependency)
{
    JobFence fence;
    ScheduleCulling(fence, parameters, cameraInstanceID, dependency);
    SyncFence(fence);
    SendEventsAfterCull(cameraInstanceID);
}

void CullingGroupManager::QueueDestroy(CullingGroup& group)
{
    bool schedule = false;
    {
        Mutex::AutoLock lock(m_QueueLock);
        m_DestroyQueue.push_back(&group);
        // Only the call that finds the flag clear schedules a callback: three groups queued before
        // a drain share one.
        schedule = !m_DrainScheduled;
        m_DrainScheduled = true;
    }
    if (!schedule)
        return;
    // The manager may be gone when the frame comes: the callback asks for it again.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob([](void*) {
            if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
                manager->DestroyQueuedGroups();
        }, nullptr);
}

void CullingGroupManager::DestroyQueuedGroups()
{
    dynamic_array<CullingGroup*> queued(kMemCulling);
    {
        Mutex::AutoLock lock(m_QueueLock);
        // The queue is taken and the flag cleared under one lock, so a group queued after this
        // point schedules a new drain. The destruction then runs without holding the lock.
        queued.swap(m_DestroyQueue);
        m_DrainScheduled = false;
    }
    for (CullingGroup* group : queued)
    {
        DestroyCullingGroup(*group);
        TRELM_DELETE(group, kMemCulling);
    }
}

// Only the pointer is stored, so the caller's sphere array must outlive its use by the group. A
// negative count is treated as 0.
void SetCullingGroupSpheres(CullingGroup& group, const Sphere* spheres, int32_t count)
{
    const size_t n = size_t(std::max(count, 0));
    group.spheres = spheres;
    group.currentStates.resize_initialized(n, 0);
    group.previousStates.resize_initialized(n, 0);
    group.sphereCount = int32_t(std::min(group.currentStates.size(), group.previousStates.size()));
}

void SetCullingGroupDistances(CullingGroup& group, const float* distances, int32_t count)
{
    group.thresholds.clear();
    // Each distance fills all four lanes of its own threshold: 10 and 20 become {10, 10, 10, 10}
    // and {20, 20, 20, 20}.
    for (int32_t i = 0; i < count; ++i)
        group.thresholds.push_back(CullingGroupThreshold{ { distances[i], distances[i], distances[i], distances[i] } });
}

int32_t CullingGroupSphereCount(const CullingGroup& group)
{
    if (group.spheres == nullptr || group.sphereCount <= 0)
        return 0;
    return int32_t(std::min({ size_t(group.sphereCount), group.currentStates.size(), group.previousStates.size() }));
}

void DestroyAndFreeCullingGroup(CullingGroup& group)
{
    // Unlinking comes before freeing, or the manager's list would keep a dangling pointer.
    if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
        manager->DestroyCullingGroup(group);
    TRELM_DELETE(&group, kMemCulling);
}

void FinalizeCullingGroup(CullingGroup& group)
{
    // Destroying here would change the list the main thread's culling walks: the destruction
    // waits for the main thread, and the report no longer predicts a crash.
    DebugStringToFileFormat("Runtime/Export/Camera/CullingGroup.bindings", 70, LogMode::kError, 0,
                            "Culling group was not disposed. You have to call Dispose explicitly from the main thread.");
    // A queued group stays registered until the drain, which also frees it.
    if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
        manager->QueueDestroy(group);
    else
        TRELM_DELETE(&group, kMemCulling);
}

void CullingGroupManager::SendEventsAfterCull(int32_t cameraInstanceID)
{
    // A sink may destroy any group: walk a copy and skip those no longer listed.
    dynamic_array<CullingGroup*> groups(kMemTempAlloc);
    groups.reserve(m_Groups.size());
    for (CullingGroup* group : m_Groups)
        groups.push_back(group);
    for (CullingGroup* group : groups)
    {
        // IsRegistered compares addresses only, so it must come first: a group freed by an earlier
        // sink call is never dereferenced.
        if (!IsRegistered(group) || group->cameraInstanceID != cameraInstanceID)
            continue;
        SendVisibleEvents(*group);
        // The sink call of the first pass may have destroyed this very group.
        if (IsRegistered(group))
            SendRemainingEvents(*group);
    }
}

void CullingGroupManager::SendVisibleEvents(CullingGroup& group)
{
    SendChanged(group, true);
}

void CullingGroupManager::SendRemainingEvents(CullingGroup& group)
{
    SendChanged(group, false);
}

// Reports the spheres whose state changed. A sphere that is now visible goes out in the first
// pass, which makes its two states equal, so the second pass reports just the remaining changes,
// such as a sphere that has become invisible.
void CullingGroupManager::SendChanged(CullingGroup& group, bool visibleOnly)
{
    const size_t count = std::min(group.currentStates.size(), group.previousStates.size());
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    events.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t current = group.currentStates[i];
        const uint8_t previous = group.previousStates[i];
        if (current == previous || (visibleOnly && (current & kCullingGroupVisibleBit) == 0))
            continue;
        events.push_back(CullingGroupEvent { int32_t(i), previous, current, { 0, 0 } });
        group.previousStates[i] = current;
    }
    // The sink runs last, with previousStates already updated, because it may destroy the group.
    // It is called even when there are no events, with a count of 0.
    if (m_Sink != nullptr)
        m_Sink(group, events.data(), int32_t(events.size()));
}

Vector3f GetReferencePoint(const CullingGroup& group)
{
    // A target transform takes precedence over the fixed point, and its position is read anew on
    // each call.
    if (Transform* target = group.target)
        return target->GetPosition();
    return group.referencePoint;
}

void CreateCullingGroupManager()
{
    if (CullingGroupDetail::s_Manager == nullptr)
        CullingGroupDetail::s_Manager = TRELM_NEW(CullingGroupManager, kMemCulling)();
}

void DestroyCullingGroupManager()
{
    if (CullingGroupDetail::s_Manager != nullptr)
    {
        // Groups still queued are freed here, since a callback that runs later finds no manager
        // and does nothing.
        CullingGroupDetail::s_Manager->DestroyQueuedGroups();
        TRELM_DELETE(CullingGroupDetail::s_Manager, kMemCulling);
    }
    CullingGroupDetail::s_Manager = nullptr;
}

CullingGroupManager* GetCullingGroupManagerPtr()
{
    return CullingGroupDetail::s_Manager;
}
