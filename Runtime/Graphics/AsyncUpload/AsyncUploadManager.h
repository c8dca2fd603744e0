#pragma once
// AsyncUploadManager: brings bytes of a file range to the graphics device without blocking the
// main or render thread. A request is read on the asynchronous read thread into a shared ring
// buffer, post-processed by the client's job, and handed to the render thread, which calls the
// client's upload for at most a time slice per frame. Content-agnostic: the texture and mesh
// clients queue requests with their own callbacks.
//
// Threads: QueueUploadRequest, IsFenceDone and ScheduleReads on any thread; readDone on the read
// thread; TimeSlicedUpdate, WaitForFence and the upload callbacks on the render thread.

#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Graphics/AsyncUpload/ConcurrentFreeList.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/CountingSemaphore.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

class AtomicQueue;
class GfxDevice;

// One request; its first word is the free list's link.
struct AsyncUploadRequest : AtomicLink
{
    // 0 only before first use; bumped each time the request completes, so handles of earlier
    // uses stay done when the record is reused.
    std::atomic<uint32_t> generation{0};
    const char* path = nullptr; // the client's; copied into the read slot when scheduled
    uint32_t offset = 0;
    uint32_t readSize = 0;
    void* buffer = nullptr;      // the ring block, null until scheduled
    void* extraBuffer = nullptr; // buffer + readSize when extraSize is non-zero
    uint32_t extraSize = 0;
    uint32_t totalSize = 0;
    uint64_t sequence = 0; // queue order, for the deterministic upload order
    AsyncUploadCallbacks callbacks;

    AsyncUploadCallbackArgs MakeArgs() const;
};

class AsyncUploadManager
{
public:
    static constexpr int kReadSlotCount = 32;
    static constexpr int kPreallocatedRecords = 32;
    // Time slice of the forced wait, milliseconds.
    static constexpr int kWaitSliceMs = 2;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // path stays valid until the read has been scheduled (the client owns it).
    AsyncUploadHandle QueueUploadRequest(const char* path, uint32_t offset, uint32_t readSize, uint32_t extraSize, const AsyncUploadCallbacks& callbacks);
    bool IsFenceDone(const AsyncUploadHandle& handle) const;

    // Uploads ready requests for at most timeSliceMs (0: none), then schedules more reads.
    void TimeSlicedUpdate(GfxDevice* device, int timeSliceMs, const AsyncUploadSettings* settings);
    // Completes the handle in 2 ms slices. callerOwnsDevice: the calling thread is the device's
    // owner, so the wait callbacks (the graphics worker's commands) run before it sleeps.
    void WaitForFence(GfxDevice* device, const AsyncUploadHandle& handle, const AsyncUploadSettings* settings, bool callerOwnsDevice);
    void SignalWork() { m_WorkSemaphore.Signal(1); }
    CallbackArray<>& GetWaitCallbacks() { return m_WaitCallbacks; }

    // Schedules queued reads; nobody blocks: a concurrent caller buys the runner another pass.
    void ScheduleReads();

    // Deterministic (the headless player), for every manager: an update with a time slice first
    // waits until every read it can schedule has been read and post-processed, then uploads all
    // that is ready in queue order whatever the slice, so a request lands in the frame after it
    // was queued whatever the reading thread's pace.
    static void SetDeterministic(bool deterministic);
    static bool IsDeterministic();

    // For tests and diagnostics.
    int GetPendingCount() const { return m_PendingCount.load(); }
    uint32_t GetRingCapacity();

private:
    struct ReadSlot
    {
        AsyncReadCommand command;
        AsyncUploadManager* manager = nullptr;
        AsyncUploadRequest* request = nullptr;
    };

    void DoScheduleReads();
    void SettleReads();
    int CountReadsInFlight();
    void UploadAllReady(GfxDevice* device);
    // One upload call; false when the request goes on (called again or later).
    bool RunUpload(GfxDevice* device, AtomicNode* node);
    bool ScheduleAsyncRead(AtomicNode* node);
    ReadSlot* FindFreeReadSlot();
    void ReleaseRingBlock(void* block);
    void CompleteRequest(AsyncUploadRequest* request);
    static void OnReadComplete(AsyncReadCommand& command, AsyncReadStatus status);
    static void EnqueueReadyNodeJob(void* node);
    static void DestroyRingBufferJob(void* ring);

    AtomicQueue* CreateQueue();
    void DestroyQueue(AtomicQueue* queue);

    std::atomic<int32_t> m_PendingCount{0};
    AtomicQueue* m_IncomingQueue;
    AtomicQueue* m_ReadyQueue;
    AtomicQueue* m_DeferredQueue;
    AtomicNode* m_HeldNode = nullptr; // touched only by the scheduling runner
    Mutex m_Mutex;                    // the read slots
    ReadSlot m_ReadSlots[kReadSlotCount];
    // The ring is allocated by the scheduling runner and freed into from the read and render
    // threads; the allocator itself is single-threaded.
    Mutex m_RingMutex;
    QueueAllocator* m_RingBuffer = nullptr;
    CountingSemaphore m_WorkSemaphore{0, 1, CountingSemaphore::kReleaseAllWaiters};
    CallbackArray<> m_WaitCallbacks;
    ConcurrentFreeList<AsyncUploadRequest> m_RequestFreeList;
    ConcurrentFreeList<AtomicNode> m_NodeFreeList;
    std::atomic<int32_t> m_ScheduleCounter{0};
    std::atomic<uint64_t> m_NextSequence{0};
    std::atomic<uint64_t> m_ScheduledReads{0}; // reads handed to the read thread or failed at once
    std::atomic<int32_t> m_BufferSizeMB{-1}; // -1: no settings yet, nothing is read
    std::atomic<bool> m_PersistentBuffer{true};
    std::atomic<int32_t> m_PostProcessing{0}; // ready nodes waiting for a client's job
    JobFence m_RingDestroyFence; // the runner's last ring-freeing job
};

// The one manager, made by the start-up's static initialisers and destroyed by the player's
// clean-up (or the runtime's, whichever comes first); null outside that span.
AsyncUploadManager* GetAsyncUploadManager();
// Ends the manager: waits for its reads in flight and the jobs it scheduled (post-processing,
// freeing an oversized ring), so it runs while the read thread and the job system still do.
void CleanupAsyncUploadManager();
// The streamed-upload semaphore (count 0, maximum 1) textures wait on for their upload to
// finish; made with the manager, destroyed at the runtime's clean-up.
CountingSemaphore* GetStreamedUploadSemaphore();
