#pragma once
// TimeSliceAwakeFromLoadQueue: the loaded objects of one background load that the main thread
// integrates a few at a time (registered and awoken by the persistent manager), checking the
// clock before every object. The loading thread is the only writer, the main thread the only
// reader.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class Object;
template<class T> class dynamic_ringbuffer;

class TimeSliceAwakeFromLoadQueue
{
public:
    static constexpr uint64_t kFirstBlockCapacity = 1024;

    explicit TimeSliceAwakeFromLoadQueue(MemLabelId label);
    ~TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // Loading thread: an object just read. Textures, meshes, audio and animation clips are
    // queued at once; others wait for CopyActivationQueue.
    void AddLoadedObject(Object& object);
    // LoadProgress's objectLoaded with the queue as user data.
    static void AddLoadedObjectCallback(void* queue, Object& object);
    // Loading thread: every object the persistent manager has read and not yet integrated, by
    // awake row.
    void CopyActivationQueue();

    // Main thread: integrates queued objects while the elapsed milliseconds (rounded) stay
    // below budgetMs. True when nothing is left; false when out of time or the integration lock
    // was busy (retried in a later step).
    bool IntegrateTimeSliced(int budgetMs);
    // The last IntegrateTimeSliced stopped because the loading thread held the integration lock.
    bool StoppedAtTheIntegrationLock() const { return m_StoppedAtTheLock; }
    // Main thread, after the loading thread is done with the queue. Harmless twice.
    void DestroyRings();

    // The kinds of asset whose objects are integrated as soon as they are read.
    static bool IsTimeSlicedAssetType(const Object& object);

private:
    void Push(int32_t instanceID);

    MemLabelId m_Label;
    dynamic_ringbuffer<int32_t>* m_InstanceIDs;
    bool m_StoppedAtTheLock = false;
};
