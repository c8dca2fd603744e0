/*
 * Sorts the objects a background load has read into two rings and integrates them on the main
 * thread within a millisecond budget. AddLoadedObject and CopyActivationQueue fill the rings on
 * the loading thread; IntegrateTimeSliced empties them, the upload ring first, handing one object
 * after another to the persistent manager under its integration lock. An upload not yet done, a
 * busy lock or a spent budget ends the step, and what is left stays queued for a later one. Once
 * DestroyRings has run, pushes are dropped and integration reports nothing left.
 */
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/dynamic_ringbuffer.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/PreloadManager/PendingAsyncUpload.h"
#include "Runtime/PreloadManager/PreloadTiming.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/TickClock.h"

namespace
{
    // Looked up by name: the classes live in libraries above this one, registered before any
    // load starts.
    template<int Count>
    struct TypesByName
    {
        const TypeRecord* types[Count];
        explicit TypesByName(const char* const (&names)[Count])
        {
            // A name with no registered type leaves a null, which Contain skips. The two holders
            // below are function-local statics, so each lookup runs once, at the first query; a
            // type registered after that is not found.
            for (int i = 0; i < Count; ++i)
                types[i] = GetTypeManager().FindTypeByName(names[i]);
        }
        bool Contain(const TypeRecord* type) const
        {
            for (const TypeRecord* candidate : types)
            {
                if (candidate != nullptr && type->IsDerivedFrom(candidate))
                    return true;
            }
            return false;
        }
    };

    constexpr const char* kAssetTypes[] = { "AnimationClip", "Texture", "AudioClip", "Mesh" };
    constexpr const char* kSceneAssetTypes[] = { "Material", "Sprite" };
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue(MemLabelId label)
    : m_Label(label)
    , m_InstanceIDs(TRELM_NEW(dynamic_ringbuffer<int32_t>, label)(kFirstBlockCapacity, dynamic_ringbuffer<int32_t>::kUnlimited, label))
    , m_Uploads(TRELM_NEW(dynamic_ringbuffer<TimeSliceUploadEntry>, label)(kFirstBlockCapacity, dynamic_ringbuffer<TimeSliceUploadEntry>::kUnlimited, label))
{
}

TimeSliceAwakeFromLoadQueue::~TimeSliceAwakeFromLoadQueue()
{
    DestroyRings();
}

void TimeSliceAwakeFromLoadQueue::DestroyRings()
{
    // The rings are created and deleted together, so one pointer answers for both. The nulls set
    // below are what the pushes and peeks test afterwards.
    if (m_InstanceIDs == nullptr)
        return;
    TRELM_DELETE(m_InstanceIDs, m_Label);
    TRELM_DELETE(m_Uploads, m_Label);
    m_InstanceIDs = nullptr;
    m_Uploads = nullptr;
}

bool TimeSliceAwakeFromLoadQueue::IsTimeSlicedAssetType(const TypeRecord* type)
{
    static const TypesByName<4> s_Types(kAssetTypes);
    return s_Types.Contain(type);
}

bool TimeSliceAwakeFromLoadQueue::IsTimeSlicedSceneAssetType(const TypeRecord* type)
{
    static const TypesByName<2> s_Types(kSceneAssetTypes);
    return s_Types.Contain(type) || IsTimeSlicedAssetType(type);
}

void TimeSliceAwakeFromLoadQueue::Push(int32_t instanceID)
{
    // Unlimited: a refusal means memory ran out, which the allocator reports.
    if (m_InstanceIDs != nullptr)
        m_InstanceIDs->push_back(instanceID);
}

void TimeSliceAwakeFromLoadQueue::AddPendingUploadToTimeSliceQueue(int32_t instanceID, AsyncUploadRequest* command, uint32_t fence)
{
    if (m_Uploads != nullptr)
        m_Uploads->push_back(TimeSliceUploadEntry{command, fence, instanceID});
}

void TimeSliceAwakeFromLoadQueue::AddLoadedObject(Object& object)
{
    // The upload is tested before the class, so a texture with one in flight enters only the
    // upload ring here, although its class would also admit it to the ID ring.
    const AsyncUploadHandle upload = GetPendingAsyncUpload(&object);
    if (!upload.IsNull())
        AddPendingUploadToTimeSliceQueue(object.GetInstanceID(), upload.request, upload.generation);
    else if (const TypeRecord* type = GetTypeManager().GetTypeByRuntimeIndex(object.GetRuntimeTypeIndex()); type != nullptr && IsTimeSlicedAssetType(type))
        Push(object.GetInstanceID());
}

void TimeSliceAwakeFromLoadQueue::AddLoadedObjectToTimeSliceQueue(void* queue, Object& object)
{
    static_cast<TimeSliceAwakeFromLoadQueue*>(queue)->AddLoadedObject(object);
}

void TimeSliceAwakeFromLoadQueue::CopyActivationQueue()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
        return;
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    manager->GetReadQueuedInstanceIDs(instanceIDs);
    // Nothing filters these IDs: one that AddLoadedObject queued and the main thread has not
    // reached yet can enter the ring a second time.
    for (int32_t instanceID : instanceIDs)
        Push(instanceID);
}

bool TimeSliceAwakeFromLoadQueue::PeekInstanceID(int32_t& instanceID)
{
    return m_InstanceIDs != nullptr && m_InstanceIDs->front(instanceID);
}

bool TimeSliceAwakeFromLoadQueue::PeekUpload(TimeSliceUploadEntry& entry)
{
    return m_Uploads != nullptr && m_Uploads->front(entry);
}

// True only when the ring was found empty, which lets the caller go on to the ID ring. The caller
// has already checked the rings and the manager for null.
bool TimeSliceAwakeFromLoadQueue::IntegrateUploads(uint64_t start, int budgetMs, bool waitForUploads)
{
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    const AsyncUploadManager* uploads = GetAsyncUploadManager();
    // The elapsed time is rounded: with a budget of 2 an object may start at 1.4 ms but not at 1.6
    // ms. An object once started is finished, so a step can overrun.
    while (ElapsedMillisecondsRounded(start) < budgetMs)
    {
        TimeSliceUploadEntry entry;
        if (!m_Uploads->front(entry))
            return true;
        // Without the manager (shut down) nothing is in flight any more.
        if (waitForUploads && uploads != nullptr && !uploads->IsFenceDone(AsyncUploadHandle{entry.command, entry.fence}))
            return false;
        // Locking comes after the fence test, so stopping at an unfinished upload does not leave
        // the lock held. When the lock is busy the entry stays at the front.
        if (!manager.TryLockIntegration())
        {
            m_StoppedAtTheLock = true;
            return false;
        }
        m_Uploads->pop_front();
        manager.IntegrateQueuedObject(entry.instanceID);
    }
    return false;
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs, bool waitForUploads)
{
    m_StoppedAtTheLock = false;
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (m_InstanceIDs == nullptr || manager == nullptr)
        return true;
    // One start time serves both rings: milliseconds spent on uploads are taken from what the ID
    // ring gets.
    const uint64_t start = GetTimeSinceStartupTicks();
    if (!IntegrateUploads(start, budgetMs, waitForUploads))
        return false;
    while (ElapsedMillisecondsRounded(start) < budgetMs)
    {
        int32_t instanceID = 0;
        if (!m_InstanceIDs->front(instanceID))
            break;
        if (!manager->TryLockIntegration())
        {
            m_StoppedAtTheLock = true;
            return false;
        }
        // Taken off first: the awake call may integrate (a nested load) from this queue too.
        m_InstanceIDs->pop_front();
        // Releases the integration lock before the awake call.
        manager->IntegrateQueuedObject(instanceID);
    }
    // Asks the rings instead of the clock: if the last object used up the budget, the result is
    // still true. The loading thread may push again right afterwards.
    return m_InstanceIDs->empty() && m_Uploads->empty();
}
