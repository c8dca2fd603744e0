#include "Runtime/Misc/BatchDeleteObjects.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
    constexpr int kWorkerPriority = 1;
    constexpr int kLowMemoryDeviceMB = 2048;
    constexpr uint32_t kSmallStreamSize = 0x40000;
    constexpr uint32_t kLargeStreamSize = 0x100000;
    // count + padding: the stream starts 64-aligned and every record is a multiple of 8, so the
    // pointer slots always start 8-aligned.
    constexpr uint32_t kHeaderSize = 8;

    struct alignas(64) BatchDeleteWorker
    {
        explicit BatchDeleteWorker(uint32_t streamSize) : stream(ThreadedStreamBuffer::kModeThreaded, streamSize, kMemGarbageCollector) {}

        Thread thread;
        ThreadedStreamBuffer stream;
    };

    BatchDeleteWorker* s_Worker = nullptr;
    // Set while a commit unregisters: a destroy callback that deletes more objects must not
    // reserve behind a batch that is not published yet.
    bool s_Committing = false;
    std::atomic<BatchDeleteObjects::BatchObserver*> s_Observer{nullptr};

    void* RunBatchDeleteWorker(void* userData)
    {
        ThreadedStreamBuffer& stream = static_cast<BatchDeleteWorker*>(userData)->stream;
        for (;;)
        {
            uint32_t count;
            memcpy(&count, stream.Obtain(kHeaderSize), sizeof(count));
            if (count == 0)
            {
                stream.Release();
                return nullptr;
            }
            Object* const* objects = static_cast<Object* const*>(stream.Obtain(count * uint32_t(sizeof(Object*))));
            for (uint32_t i = 0; i < count; ++i)
                Object::DestructAndFree(objects[i]);
            stream.Release();
            if (BatchDeleteObjects::BatchObserver* observer = s_Observer.load(std::memory_order_acquire))
                observer(count);
        }
    }

    void WriteHeader(ThreadedStreamBuffer& stream, uint32_t count)
    {
        char* header = static_cast<char*>(stream.Reserve(kHeaderSize));
        memset(header, 0, kHeaderSize);
        memcpy(header, &count, sizeof(count));
    }
}

void BatchDeleteObjects::Initialize()
{
    TRELM_ASSERT_MSG(s_Worker == nullptr, "BatchDeleteObjects started twice");
    if (s_Worker != nullptr)
        return;
    const uint32_t streamSize = IPhoneGetPhysicalMemoryMB() < kLowMemoryDeviceMB ? kSmallStreamSize : kLargeStreamSize;
    s_Worker = TRELM_NEW(BatchDeleteWorker, kMemGarbageCollector)(streamSize);
    s_Worker->thread.SetName("BatchDeleteObjects");
    s_Worker->thread.SetPriority(kWorkerPriority);
    if (!s_Worker->thread.Run(&RunBatchDeleteWorker, s_Worker))
    {
        // Run logged the refusal; deletion then happens in place.
        TRELM_DELETE(s_Worker, kMemGarbageCollector);
        s_Worker = nullptr;
    }
}

void BatchDeleteObjects::Cleanup()
{
    if (s_Worker == nullptr)
        return;
    WriteHeader(s_Worker->stream, 0);
    s_Worker->stream.Submit();
    s_Worker->thread.WaitForExit(false);
    TRELM_DELETE(s_Worker, kMemGarbageCollector);
    s_Worker = nullptr;
}

bool BatchDeleteObjects::IsRunning()
{
    return s_Worker != nullptr;
}

void BatchDeleteObjects::SetBatchObserver(BatchObserver* observer)
{
    s_Observer.store(observer, std::memory_order_release);
}

void BatchDeleteObjects::DeleteByInstanceIDs(const int32_t* instanceIDs, uint32_t count)
{
    if (s_Worker == nullptr || s_Committing)
    {
        // Without the worker (start-up failed, tools) or from inside a commit: delete at once.
        for (uint32_t i = 0; i < count; ++i)
            Object::DeleteObject(Object::IDToPointer(instanceIDs[i]));
        return;
    }
    while (count > 0)
    {
        Batch batch = BeginBatch(count);
        for (uint32_t i = 0; i < batch.capacity; ++i)
            batch.objects[batch.written++] = Object::IDToPointer(instanceIDs[i]);
        CommitBatch(batch);
        instanceIDs += batch.capacity;
        count -= batch.capacity;
    }
}

BatchDeleteObjects::Batch BatchDeleteObjects::BeginBatch(uint32_t count)
{
    TRELM_ASSERT_MSG(s_Worker != nullptr, "BatchDeleteObjects::BeginBatch before Initialize");
    Batch batch;
    batch.capacity = std::min(count, kMaxBatchSize);
    batch.written = 0;
    WriteHeader(s_Worker->stream, batch.capacity);
    batch.objects = static_cast<Object**>(s_Worker->stream.Reserve(batch.capacity * uint32_t(sizeof(Object*))));
    return batch;
}

void BatchDeleteObjects::CommitBatch(Batch& batch)
{
    Object::LockObjectRegistry();
    // Before any call out: keep each registered object once, and note its ID so that it can be
    // checked again after the callbacks of unregistering the objects before it.
    int32_t instanceIDs[kMaxBatchSize];
    for (uint32_t i = 0; i < batch.written; ++i)
    {
        Object* object = batch.objects[i];
        if (object == nullptr)
            continue;
        const int32_t instanceID = object->GetInstanceID();
        const bool repeated = std::find(batch.objects, batch.objects + i, object) != batch.objects + i;
        if (repeated || !Object::IsRegistered(instanceID, object))
            batch.objects[i] = nullptr;
        else
            instanceIDs[i] = instanceID;
    }
    s_Committing = true;
    for (uint32_t i = 0; i < batch.written; ++i)
    {
        Object* object = batch.objects[i];
        if (object == nullptr)
            continue;
        // A destroy callback of an earlier object may have deleted this one already.
        if (Object::IsRegistered(instanceIDs[i], object))
            Object::UnregisterObject(object);
        else
            batch.objects[i] = nullptr;
    }
    s_Committing = false;
    for (uint32_t i = batch.written; i < batch.capacity; ++i)
        batch.objects[i] = nullptr;
    Object::UnlockObjectRegistry();
    s_Worker->stream.Submit();
}
