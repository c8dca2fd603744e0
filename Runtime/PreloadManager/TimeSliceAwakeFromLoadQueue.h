#pragma once
// TimeSliceAwakeFromLoadQueue: the loaded objects of one background load that the main thread
// integrates a few at a time (registered and awoken by the persistent manager), checking the
// clock before every object. Two rings: objects whose upload was in flight when they were read,
// integrated once it is done and before anything else, and the instance IDs of the rest. The
// loading thread is the only writer, the main thread the only reader.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class Object;
struct AsyncUploadRequest;
struct TypeRecord;
template<class T> class dynamic_ringbuffer;

// An object read while its upload was in flight: the upload's request and the fence (its
// generation) that was current then.
struct TimeSliceUploadEntry
{
    AsyncUploadRequest* command;
    uint32_t fence;
    int32_t instanceID;
};

class TimeSliceAwakeFromLoadQueue
{
public:
    static constexpr uint64_t kFirstBlockCapacity = 1024;

    explicit TimeSliceAwakeFromLoadQueue(MemLabelId label);
    ~TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // Loading thread: an object just read. One with an upload in flight waits in the upload
    // ring; textures, meshes, audio and animation clips go to the ID ring at once; the others
    // wait for CopyActivationQueue.
    void AddLoadedObject(Object& object);
    // LoadProgress's objectLoaded with the queue as user data.
    static void AddLoadedObjectToTimeSliceQueue(void* queue, Object& object);
    // Loading thread.
    void AddPendingUploadToTimeSliceQueue(int32_t instanceID, AsyncUploadRequest* command, uint32_t fence);
    // Loading thread: every object the persistent manager has read and not yet integrated, by
    // awake row.
    void CopyActivationQueue();

    // Main thread: integrates queued objects while the elapsed milliseconds (rounded) stay
    // below budgetMs, those of the upload ring first. True when both rings are empty; false when
    // out of time, at an upload not yet done, or when the integration lock was busy (retried in
    // a later step). waitForUploads false: an entry's upload is not waited for here (its object's
    // awake call finishes it).
    bool IntegrateTimeSliced(int budgetMs, bool waitForUploads = true);
    // The last IntegrateTimeSliced stopped because the loading thread held the integration lock.
    bool StoppedAtTheIntegrationLock() const { return m_StoppedAtTheLock; }
    // Main thread, after the loading thread is done with the queue. Harmless twice.
    void DestroyRings();

    // Main thread, for tests: the oldest entry of each ring, left in place; false when empty.
    bool PeekInstanceID(int32_t& instanceID);
    bool PeekUpload(TimeSliceUploadEntry& entry);

    // The kinds of asset whose objects are integrated as soon as they are read: animation clips,
    // textures, audio clips and meshes.
    static bool IsTimeSlicedAssetType(const TypeRecord* type);
    // Those and materials and sprites: the assets a scene load leaves out of the scene's own
    // awake queue.
    static bool IsTimeSlicedSceneAssetType(const TypeRecord* type);

private:
    void Push(int32_t instanceID);
    // An upload entry's object is integrated; false to stop the step.
    bool IntegrateUploads(uint64_t start, int budgetMs, bool waitForUploads);

    MemLabelId m_Label;
    dynamic_ringbuffer<int32_t>* m_InstanceIDs;
    dynamic_ringbuffer<TimeSliceUploadEntry>* m_Uploads;
    bool m_StoppedAtTheLock = false;
};
