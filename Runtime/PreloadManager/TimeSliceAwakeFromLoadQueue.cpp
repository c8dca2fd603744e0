#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/dynamic_ringbuffer.h"
#include "Runtime/PreloadManager/PreloadTiming.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/TickClock.h"

namespace
{
    struct TimeSlicedAssetTypes
    {
        const TypeRecord* types[4];
        TimeSlicedAssetTypes()
        {
            const char* const names[4] = { "AnimationClip", "Texture", "AudioClip", "Mesh" };
            for (int i = 0; i < 4; ++i)
                types[i] = GetTypeManager().FindTypeByName(names[i]);
        }
    };
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue(MemLabelId label)
    : m_Label(label)
    , m_InstanceIDs(TRELM_NEW(dynamic_ringbuffer<int32_t>, label)(kFirstBlockCapacity, dynamic_ringbuffer<int32_t>::kUnlimited, label))
{
}

TimeSliceAwakeFromLoadQueue::~TimeSliceAwakeFromLoadQueue()
{
    DestroyRings();
}

void TimeSliceAwakeFromLoadQueue::DestroyRings()
{
    if (m_InstanceIDs == nullptr)
        return;
    TRELM_DELETE(m_InstanceIDs, m_Label);
    m_InstanceIDs = nullptr;
}

bool TimeSliceAwakeFromLoadQueue::IsTimeSlicedAssetType(const Object& object)
{
    // Registered before any load starts; looked up once.
    static const TimeSlicedAssetTypes s_Types;
    for (const TypeRecord* type : s_Types.types)
    {
        if (type != nullptr && object.IsDerivedFrom(type))
            return true;
    }
    return false;
}

void TimeSliceAwakeFromLoadQueue::Push(int32_t instanceID)
{
    // Unlimited: a refusal means memory ran out, which the allocator reports.
    if (m_InstanceIDs != nullptr)
        m_InstanceIDs->push_back(instanceID);
}

void TimeSliceAwakeFromLoadQueue::AddLoadedObject(Object& object)
{
    if (IsTimeSlicedAssetType(object))
        Push(object.GetInstanceID());
}

void TimeSliceAwakeFromLoadQueue::AddLoadedObjectCallback(void* queue, Object& object)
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
    for (int32_t instanceID : instanceIDs)
        Push(instanceID);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs)
{
    m_StoppedAtTheLock = false;
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (m_InstanceIDs == nullptr || manager == nullptr)
        return true;
    const uint64_t start = GetTimeSinceStartupTicks();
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
    return m_InstanceIDs->empty();
}
