/*
 * Streams file data to the graphics device: a queued request gets a block of a ring buffer, is
 * read into it, may be post-processed by a job, and is uploaded by the thread that calls
 * TimeSlicedUpdate. Nodes carry requests through the incoming, ready and deferred queues; during
 * the read itself a read slot holds the request. Requests and nodes are pooled, and a request's
 * generation moves on when it is finished, which is how handles learn of it. One semaphore wakes
 * WaitForFence when there may be something new to do.
 */
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
    // Shares the command's status field with the AsyncReadStatus values, so it must differ from
    // all of them: whatever is not this value counts as a busy slot.
    constexpr int32_t kReadSlotFree = 3;
    // The ring allocator's header in front of each block.
    constexpr uint32_t kRingBlockHeader = 8;
    // The largest ring the allocator's 32-bit block arithmetic handles.
    constexpr uint64_t kMaxRingCapacity = 0xFFFFFF00u;

    // A ready node's data words.
    enum NodeWord
    {
        kNodeRequest = 0,
        // EnqueueReadyNodeJob receives nothing but the node, so the node itself must say which
        // queue it goes to and whose counters to settle.
        kNodeTargetQueue = 1,
        kNodeManager = 2
    };

    AsyncUploadRequest* RequestOf(const AtomicNode* node) { return static_cast<AsyncUploadRequest*>(node->GetData(kNodeRequest)); }
}

// A copy of the request's buffers and sizes. It must be taken before CompleteRequest, which clears
// the pointers and gives the record away. For a request that never got a block, buffer is null.
AsyncUploadCallbackArgs AsyncUploadRequest::MakeArgs() const
{
    AsyncUploadCallbackArgs args;
    args.userData = callbacks.userData;
    args.buffer = buffer;
    args.readSize = static_cast<int32_t>(readSize);
    args.extraBuffer = extraBuffer;
    args.extraSize = static_cast<int32_t>(extraSize);
    return args;
}

AsyncUploadManager::AsyncUploadManager()
    : m_RequestFreeList(kMemGfxDevice)
    , m_NodeFreeList(kMemGfxDevice)
{
    // The pools come before the queues, since CreateQueue takes its dummy node from
    // m_NodeFreeList.
    m_RequestFreeList.Init(kPreallocatedRecords);
    m_NodeFreeList.Init(kPreallocatedRecords);
    m_IncomingQueue = CreateQueue();
    m_ReadyQueue = CreateQueue();
    m_DeferredQueue = CreateQueue();
    for (ReadSlot& slot : m_ReadSlots)
    {
        // Slots must start out free, or the destructor would wait on them for ever. The manager
        // pointer is there because a read's completion is handed only the command.
        slot.command.status.store(kReadSlotFree);
        slot.manager = this;
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads still in flight complete into this manager: wait for every slot to come back.
    for (;;)
    {
        bool busy = false;
        {
            Mutex::AutoLock lock(m_Mutex);
            for (const ReadSlot& slot : m_ReadSlots)
                busy = busy || slot.command.status.load() != kReadSlotFree;
        }
        // Checked after the slots: a completion counts its post-processing before it frees its
        // slot, so work moving from one to the other is not missed.
        if (!busy && m_PostProcessing.load() == 0)
            break;
        std::this_thread::yield();
    }
    SyncFence(m_RingDestroyFence);
    for (AtomicQueue* queue : {m_IncomingQueue, m_ReadyQueue, m_DeferredQueue})
    {
        while (AtomicNode* node = queue->Dequeue())
        {
            AsyncUploadRequest* request = RequestOf(node);
            // Requests still queued are dropped without a callback. Moving the generation on makes
            // their handles read as done.
            request->generation.fetch_add(1);
            m_RequestFreeList.Return(request);
            m_NodeFreeList.Return(node);
        }
    }
    if (m_HeldNode != nullptr)
    {
        m_RequestFreeList.Return(RequestOf(m_HeldNode));
        m_NodeFreeList.Return(m_HeldNode);
        m_HeldNode = nullptr;
    }
    // Each queue hands a dummy node back to the pool, so this must precede the destruction of the
    // free lists.
    DestroyQueue(m_IncomingQueue);
    DestroyQueue(m_ReadyQueue);
    DestroyQueue(m_DeferredQueue);
    if (m_RingBuffer != nullptr)
        TRELM_DELETE(m_RingBuffer, kMemGfxDevice);
    m_RequestFreeList.Destroy();
    m_NodeFreeList.Destroy();
}

AtomicQueue* AsyncUploadManager::CreateQueue()
{
    // The dummy comes from the node pool: dequeued nodes trade places with it.
    return TRELM_NEW(AtomicQueue, kMemGfxDevice)(m_NodeFreeList.Take(), kMemGfxDevice);
}

void AsyncUploadManager::DestroyQueue(AtomicQueue* queue)
{
    m_NodeFreeList.Return(AtomicQueue::DestroyKeepingDummy(queue, kMemGfxDevice));
}

// The path is kept as a pointer, so the string must live until ScheduleAsyncRead copies it into a
// command. The call may schedule reads on the calling thread, and readDone can then run before it
// returns, for instance when the request can never fit.
AsyncUploadHandle AsyncUploadManager::QueueUploadRequest(const char* path, uint32_t offset, uint32_t readSize, uint32_t extraSize, const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadRequest* request = m_RequestFreeList.Take();
    request->path = path;
    request->offset = offset;
    request->readSize = readSize;
    request->buffer = nullptr;
    request->extraBuffer = nullptr;
    request->extraSize = extraSize;
    // A sum past 32 bits saturates: no ring holds it, and the request fails when scheduled.
    request->totalSize = uint32_t(std::min<uint64_t>(uint64_t(readSize) + extraSize, UINT32_MAX));
    request->callbacks = callbacks;
    // Gives deterministic updates a fixed order to upload in, whatever order the reads finish in.
    request->sequence = m_NextSequence.fetch_add(1);

    AtomicNode* node = m_NodeFreeList.Take();
    node->SetData(kNodeRequest, request);
    node->SetData(kNodeTargetQueue, nullptr);
    node->SetData(kNodeManager, this);

    uint32_t expected = 0;
    // A record at generation 0 starts at 1, and a recycled one keeps its count. A first use hands
    // out 1 and completion makes it 2; the next use hands out 2, so the old handle still reads as
    // done. The handle is filled before the node is enqueued, because from then on another thread
    // may finish the request and move the generation on.
    request->generation.compare_exchange_strong(expected, 1);
    AsyncUploadHandle handle;
    handle.request = request;
    handle.generation = request->generation.load();

    m_IncomingQueue->Enqueue(node);
    m_PendingCount.fetch_add(1);
    ScheduleReads();
    return handle;
}

bool AsyncUploadManager::IsFenceDone(const AsyncUploadHandle& handle) const
{
    // An empty handle counts as done. The acquire pairs with the release in CompleteRequest, so a
    // caller that sees true also sees the upload's effects.
    return handle.request == nullptr || handle.request->generation.load(std::memory_order_acquire) != handle.generation;
}

// Lets one thread at a time run DoScheduleReads without blocking the others. If A runs with the
// counter at 1 and B arrives, B makes it 2 and leaves; A then counts down to 1 and goes round
// again, so B's request is not missed. A readDone callback that queues a request from inside the
// run returns here in the same way and does not recurse.
void AsyncUploadManager::ScheduleReads()
{
    if (m_ScheduleCounter.fetch_add(1) != 0)
        return;
    do
        DoScheduleReads();
    while (m_ScheduleCounter.fetch_sub(1) - 1 > 0);
}

void AsyncUploadManager::DoScheduleReads()
{
    // At -1 no new reads are scheduled and requests stay in the incoming queue. The ring check
    // below still runs, with a configured size of 0.
    const int32_t bufferSizeMB = m_BufferSizeMB.load();
    if (bufferSizeMB != -1)
    {
        for (;;)
        {
            // The held request goes first, so newer and smaller ones cannot overtake it and keep
            // taking the room it waits for. Only the current runner touches m_HeldNode here, so it
            // needs no lock.
            AtomicNode* node = m_HeldNode != nullptr ? m_HeldNode : m_IncomingQueue->Dequeue();
            m_HeldNode = nullptr;
            if (node == nullptr)
                break;
            if (!ScheduleAsyncRead(node))
            {
                m_HeldNode = node;
                break;
            }
        }
    }

    QueueAllocator* released = nullptr;
    {
        Mutex::AutoLock lock(m_RingMutex);
        if (m_RingBuffer != nullptr && m_RingBuffer->IsEmpty())
        {
            const uint64_t configured = uint64_t(std::max(bufferSizeMB, 0)) << 20;
            // An empty ring goes if it need not persist or if its size is not the configured one.
            // That includes a ring enlarged for one big request: with 16 MB configured, any
            // capacity but 16777216 is let go. The pointer is cleared under the lock, so the next
            // request makes a new ring.
            if (!m_PersistentBuffer.load() || m_RingBuffer->GetCapacity() != configured)
            {
                released = m_RingBuffer;
                m_RingBuffer = nullptr;
            }
        }
    }
    // Freeing a large ring is left to a worker. Only this runner schedules these jobs.
    if (released != nullptr)
        ScheduleJob(m_RingDestroyFence, &DestroyRingBufferJob, released);
}

void AsyncUploadManager::DestroyRingBufferJob(void* ring)
{
    TRELM_DELETE(static_cast<QueueAllocator*>(ring), kMemGfxDevice);
}

// Does not claim the slot it returns. That is enough because only the ScheduleReads runner takes
// slots; other threads can only free them.
AsyncUploadManager::ReadSlot* AsyncUploadManager::FindFreeReadSlot()
{
    Mutex::AutoLock lock(m_Mutex);
    for (ReadSlot& slot : m_ReadSlots)
        if (slot.command.status.load() == kReadSlotFree)
            return &slot;
    return nullptr;
}

// True means the node has been used up, by a started read or by a failure already reported. False
// means there was no free slot or no room: the request is unchanged and the caller must hold the
// node and try again.
bool AsyncUploadManager::ScheduleAsyncRead(AtomicNode* node)
{
    AsyncUploadRequest* request = RequestOf(node);
    ReadSlot* slot = FindFreeReadSlot();
    if (slot == nullptr)
        return false;

    // Computed in 64 bits so that the header cannot wrap a saturated total: 4294967295 + 8 stays
    // above kMaxRingCapacity and the request fails.
    const uint64_t needed = uint64_t(request->totalSize) + kRingBlockHeader;
    bool neverFits = false;
    {
        Mutex::AutoLock lock(m_RingMutex);
        if (m_RingBuffer == nullptr || (m_RingBuffer->IsEmpty() && m_RingBuffer->GetCapacity() < needed))
        {
            // A configured size the allocator cannot make sizes the ring to the request alone.
            uint64_t configured = uint64_t(std::max(m_BufferSizeMB.load(), 0)) << 20;
            // 4095 MB is 4293918720 bytes and still under the limit; 4096 MB is over it and counts
            // as 0, which leaves the size to the request.
            if (configured > kMaxRingCapacity)
                configured = 0;
            // A 20 MB request under a 16 MB setting gets a ring of 20971520 + 8 bytes, just enough
            // for itself and its header.
            const uint64_t capacity = std::max(needed, configured);
            if (m_RingBuffer == nullptr)
                m_RingBuffer = TRELM_NEW(QueueAllocator, kMemGfxDevice)();
            if (capacity <= kMaxRingCapacity)
                m_RingBuffer->Create(static_cast<uint32_t>(capacity), kMemGfxDevice);
        }
        if (needed <= kMaxRingCapacity)
            request->buffer = m_RingBuffer->Allocate(request->totalSize);
        // Only live blocks can make room; an empty ring that still has none never will.
        neverFits = request->buffer == nullptr && m_RingBuffer->IsEmpty();
    }
    // Handled after m_RingMutex is released, because CompleteRequest takes that mutex to free the
    // block and the callback is client code.
    if (neverFits)
    {
        // Held, it would wait for ever (and a forced wait with it): it fails as a read does.
        const AsyncUploadCallbackArgs args = request->MakeArgs();
        if (request->callbacks.readDone != nullptr)
            request->callbacks.readDone(0, &args);
        CompleteRequest(request);
        m_NodeFreeList.Return(node);
        m_PendingCount.fetch_sub(1);
        // A failure counts as scheduled too, so SettleReads sees progress and makes another pass
        // for the requests behind it.
        m_ScheduledReads.fetch_add(1);
        m_WorkSemaphore.Signal(1);
        return true;
    }
    if (request->buffer == nullptr)
        return false;
    // The extra space follows the read bytes directly with no alignment added: 100 bytes read and
    // 28 extra make one block of 128, with extraBuffer at offset 100.
    request->extraBuffer = request->extraSize != 0 ? static_cast<char*>(request->buffer) + request->readSize : nullptr;

    AsyncReadManager* reader = GetAsyncReadManager();
    AsyncReadCommand& command = slot->command;
    {
        // Held across the hand-over to the reader. A read that finishes at once has to take this
        // mutex before it clears the slot, so the slot cannot be emptied or reused while it is
        // still being set up.
        Mutex::AutoLock lock(m_Mutex);
        command.path.assign(request->path != nullptr ? request->path : "");
        command.buffer = request->buffer;
        command.size = request->readSize;
        command.offset = request->offset;
        command.userData = slot;
        slot->request = request;
        command.completion = &OnReadComplete;
        command.cancel.store(0);
        command.status.store(kAsyncReadQueued);
        if (reader != nullptr)
            reader->Request(command);
    }
    // The slot now carries the request, so the node goes back to the pool; OnReadComplete takes a
    // new one for the ready queue.
    m_NodeFreeList.Return(node);
    m_ScheduledReads.fetch_add(1);
    // No reading thread (before start-up or after shut-down): the read fails at once, so the
    // client hears of it and the handle becomes done.
    if (reader == nullptr)
        OnReadComplete(command, kAsyncReadFailed);
    return true;
}

void AsyncUploadManager::ReleaseRingBlock(void* block)
{
    Mutex::AutoLock lock(m_RingMutex);
    if (m_RingBuffer != nullptr)
        m_RingBuffer->Free(block);
}

uint32_t AsyncUploadManager::GetRingCapacity()
{
    Mutex::AutoLock lock(m_RingMutex);
    return m_RingBuffer != nullptr ? m_RingBuffer->GetCapacity() : 0;
}

// The order matters: the block is freed and the generation moved on before the record returns to
// the pool. Once there it can be taken for a new request, and a handle made before the step would
// read as done too early. The node is left to the caller.
void AsyncUploadManager::CompleteRequest(AsyncUploadRequest* request)
{
    void* block = request->buffer;
    request->buffer = nullptr;
    request->extraBuffer = nullptr;
    ReleaseRingBlock(block);
    // Release: whoever sees the new generation also sees everything the upload did.
    request->generation.fetch_add(1, std::memory_order_release);
    m_RequestFreeList.Return(request);
}

// Ends a read on whichever thread reports it, or on the scheduling thread when there is no reader.
// A failed request finishes here without an upload; a good one goes on to the ready queue. The
// slot stays busy until the very end, as the command and slot are in use until then.
void AsyncUploadManager::OnReadComplete(AsyncReadCommand& command, AsyncReadStatus status)
{
    ReadSlot& slot = *static_cast<ReadSlot*>(command.userData);
    AsyncUploadManager& manager = *slot.manager;
    AsyncUploadRequest* request = slot.request;
    command.status.store(status);

    const AsyncUploadCallbackArgs args = request->MakeArgs();
    if (status != kAsyncReadDone)
    {
        if (request->callbacks.readDone != nullptr)
            request->callbacks.readDone(0, &args);
        manager.CompleteRequest(request);
        manager.m_WorkSemaphore.Signal(1);
    }
    else
    {
        JobFence fence;
        // The callback may return the fence of a job that works on the data. The request becomes
        // ready only when that job is done; a null fence means it is ready now.
        if (request->callbacks.readDone != nullptr)
            fence = request->callbacks.readDone(1, &args);
        AtomicNode* node = manager.m_NodeFreeList.Take();
        node->SetData(kNodeRequest, request);
        node->SetData(kNodeTargetQueue, manager.m_ReadyQueue);
        node->SetData(kNodeManager, &manager);
        if (fence.IsNull() || ::IsFenceDone(fence))
        {
            manager.m_ReadyQueue->Enqueue(node);
            manager.m_WorkSemaphore.Signal(1);
        }
        else
        {
            // Raised before the job is scheduled and before the slot is freed, so the destructor
            // and CountReadsInFlight see the work in at least one of the two places.
            manager.m_PostProcessing.fetch_add(1);
            JobFence enqueued;
            ScheduleJobDepends(enqueued, &EnqueueReadyNodeJob, node, fence);
        }
    }

    // Falls when the read is over, not the upload, so requests waiting in the ready queue are no
    // longer counted.
    manager.m_PendingCount.fetch_sub(1);
    {
        Mutex::AutoLock lock(manager.m_Mutex);
        command.path.assign("");
        command.buffer = nullptr;
        command.size = 0;
        command.offset = 0;
        command.completion = nullptr;
        command.userData = nullptr;
        slot.request = nullptr;
        command.status.store(kReadSlotFree);
    }
    // A request held for want of a free slot must not wait for a signal that came before the
    // slot was free: a render thread asleep in WaitForFence looks again.
    manager.m_WorkSemaphore.Signal(1);
}

void AsyncUploadManager::EnqueueReadyNodeJob(void* userData)
{
    AtomicNode* node = static_cast<AtomicNode*>(userData);
    // Fetched before the enqueue: once the node is in the queue, the uploading thread may take it
    // and recycle it.
    AsyncUploadManager& manager = *static_cast<AsyncUploadManager*>(node->GetData(kNodeManager));
    static_cast<AtomicQueue*>(node->GetData(kNodeTargetQueue))->Enqueue(node);
    manager.m_WorkSemaphore.Signal(1);
    // Last: the manager's destructor waits for this.
    manager.m_PostProcessing.fetch_sub(1);
}

namespace
{
    std::atomic<bool> s_Deterministic{false};
    // A deterministic update's calls of one upload that keeps asking to be called again; past
    // them it waits for the next update.
    constexpr int kDeterministicCallsPerUpdate = 256;
}

void AsyncUploadManager::SetDeterministic(bool deterministic)
{
    s_Deterministic.store(deterministic);
}

bool AsyncUploadManager::IsDeterministic()
{
    return s_Deterministic.load();
}

// Uploads what is ready within the time given, then schedules further reads. Null settings keep
// the values of the last call. A slice of 0 uploads nothing, even when deterministic, but still
// requeues deferred requests and schedules reads.
void AsyncUploadManager::TimeSlicedUpdate(GfxDevice* device, int timeSliceMs, const AsyncUploadSettings* settings)
{
    if (settings != nullptr)
    {
        m_BufferSizeMB.store(settings->bufferSizeMB);
        m_PersistentBuffer.store(settings->persistentBuffer);
    }

    if (s_Deterministic.load() && timeSliceMs > 0)
    {
        SettleReads();
        UploadAllReady(device);
    }
    else
    {
        const double budget = timeSliceMs / 1000.0;
        const uint64_t start = GetTimeSinceStartupTicks();
        double elapsed = 0.0;
        // The time is looked at between uploads, so a single long one can overrun the budget; 2 ms
        // is 0.002 s here.
        while (elapsed < budget)
        {
            AtomicNode* node = m_ReadyQueue->Dequeue();
            if (node == nullptr)
                break;
            // The request went back to a queue, so work remains: the signal keeps a thread in
            // WaitForFence from sleeping on it.
            if (!RunUpload(device, node))
                m_WorkSemaphore.Signal(1);
            elapsed = (GetTimeSinceStartupTicks() - start) * TicksToNanosecondsFactor() / 1e9;
        }
    }

    // Done after the uploads, so a request that asked for later is tried once per update. Put back
    // sooner, it would be dequeued again by the same loop.
    while (AtomicNode* node = m_DeferredQueue->Dequeue())
        m_ReadyQueue->Enqueue(node);

    // The uploads above freed ring blocks, so a held request may fit now.
    ScheduleReads();
}

// Returns true when the request is finished. Otherwise its node is back in the ready queue, to be
// called again even within this update, or in the deferred queue. A request without an upload
// callback is finished at once.
bool AsyncUploadManager::RunUpload(GfxDevice* device, AtomicNode* node)
{
    AsyncUploadRequest* request = RequestOf(node);
    const AsyncUploadCallbackArgs args = request->MakeArgs();
    const int result = request->callbacks.upload != nullptr ? request->callbacks.upload(device, &args) : kAsyncUploadDone;
    if (result == kAsyncUploadCallAgain)
    {
        m_ReadyQueue->Enqueue(node);
        return false;
    }
    if (result == kAsyncUploadRetryLater)
    {
        m_DeferredQueue->Enqueue(node);
        return false;
    }
    CompleteRequest(request);
    m_NodeFreeList.Return(node);
    return true;
}

// Slots first: a read's completion counts its post-processing before it frees its slot.
int AsyncUploadManager::CountReadsInFlight()
{
    int busy = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const ReadSlot& slot : m_ReadSlots)
            if (slot.command.status.load() != kReadSlotFree)
                ++busy;
    }
    return busy + m_PostProcessing.load();
}

// Schedules what fits and waits for it, until a pass schedules nothing more (the incoming queue
// is empty or the ring is full of blocks waiting for their uploads).
void AsyncUploadManager::SettleReads()
{
    for (;;)
    {
        // Comparing the count before and after tells whether the pass started anything. Failed
        // reads give their blocks back, which can make room for held requests, so one pass may not
        // be enough.
        const uint64_t before = m_ScheduledReads.load();
        ScheduleReads();
        while (CountReadsInFlight() > 0)
            Thread::Sleep(0.0002);
        if (m_ScheduledReads.load() == before)
            return;
    }
}

// Every ready request in queue order; one that asks to be called again is called again after
// the others (up to a bound), one that asks for later waits for the next update.
void AsyncUploadManager::UploadAllReady(GfxDevice* device)
{
    std::vector<AtomicNode*> ready;
    for (int call = 0; call < kDeterministicCallsPerUpdate; ++call)
    {
        while (AtomicNode* node = m_ReadyQueue->Dequeue())
            ready.push_back(node);
        if (ready.empty())
            return;
        // Reads and jobs finish in varying order, so the nodes are sorted by the order in which
        // they were queued.
        std::sort(ready.begin(), ready.end(), [](AtomicNode* a, AtomicNode* b) { return RequestOf(a)->sequence < RequestOf(b)->sequence; });
        // A request that asks to be called again goes to the ready queue, not to this list, and is
        // picked up by the next pass. After 256 passes it stays there for the next update.
        for (AtomicNode* node : ready)
            RunUpload(device, node);
        ready.clear();
    }
}

// Drives updates on the calling thread until the handle is done, and uploads other ready requests
// along the way.
void AsyncUploadManager::WaitForFence(GfxDevice* device, const AsyncUploadHandle& handle, const AsyncUploadSettings* settings, bool callerOwnsDevice)
{
    while (!IsFenceDone(handle))
    {
        TimeSlicedUpdate(device, kWaitSliceMs, settings);
        if (IsFenceDone(handle))
            break;
        // Sleeps only when nothing is ready. Finished reads, post-processing jobs and freed slots
        // all signal the semaphore, so each can bring the loop round again. The wait callbacks run
        // first, and only for a caller that owns the device.
        if (m_ReadyQueue->IsEmpty())
        {
            if (callerOwnsDevice)
                m_WaitCallbacks.Invoke();
            m_WorkSemaphore.Wait();
        }
    }
}

namespace
{
    AsyncUploadManager* s_Manager = nullptr;
    // Made and destroyed with the start-up lists and not by CleanupAsyncUploadManager, so it
    // outlives a manager that was cleaned up early.
    CountingSemaphore* s_StreamedUploadSemaphore = nullptr;

    void CreateAsyncUploadManager(void*)
    {
        s_Manager = TRELM_NEW(AsyncUploadManager, kMemManager)();
        s_StreamedUploadSemaphore = TRELM_NEW(CountingSemaphore, kMemManager)(0, 1, CountingSemaphore::kReleaseAllWaiters);
    }

    void DestroyAsyncUploadManager(void*)
    {
        CleanupAsyncUploadManager();
        TRELM_DELETE(s_StreamedUploadSemaphore, kMemManager);
        s_StreamedUploadSemaphore = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_AsyncUploadManagerNode(&CreateAsyncUploadManager, &DestroyAsyncUploadManager);
}

void CleanupAsyncUploadManager()
{
    // An early clean-up leaves s_Manager null, so the call from the clean-up list then does
    // nothing.
    if (s_Manager == nullptr)
        return;
    TRELM_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_Manager;
}

CountingSemaphore* GetStreamedUploadSemaphore()
{
    return s_StreamedUploadSemaphore;
}
