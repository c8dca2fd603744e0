#pragma once
// Scheduling requests collected from any thread and carried out later, together, by the thread
// that owns the queue: ScheduleAll hands every pending request a local batch dispatcher and
// kicks it once.

#include "Runtime/Allocator/MemoryLabels.h"

class AtomicQueue;
class JobBatchDispatcher;

class DeferredJobRequestQueue
{
public:
    typedef void RequestFunc(JobBatchDispatcher* dispatcher, void* userData);

    explicit DeferredJobRequestQueue(MemLabelId label);
    // Frees every node; requests still pending are dropped unrun.
    ~DeferredJobRequestQueue();
    DeferredJobRequestQueue(const DeferredJobRequestQueue&) = delete;
    DeferredJobRequestQueue& operator=(const DeferredJobRequestQueue&) = delete;

    // Any thread.
    void AddRequest(RequestFunc* function, void* userData);
    // The owning thread: runs every pending request against one dispatcher, then kicks it.
    void ScheduleAll();

private:
    AtomicQueue* m_Pending;
    AtomicQueue* m_FreeNodes;
    MemLabelId m_Label;
};
