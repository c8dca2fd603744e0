/*
 * Carries a mesh's vertices from a file range into device buffers through a pooled,
 * reference-counted request. Start hands the request to the upload manager with two callbacks:
 * OnReadDone picks or produces the bytes to upload, then Upload creates the buffers and publishes
 * the outcome in the atomic state, which Wait turns into ready or failed. The caller and the
 * pipeline hold one reference each, so either may finish first, and whichever drops the last one
 * cleans the record and returns it to the shared list. The list exists only between the registered
 * initialize and cleanup calls.
 */
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/AsyncUpload/ConcurrentFreeList.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

namespace MeshAsyncUploadDetail
{
    ConcurrentFreeList<MeshAsyncUploadRequest>* s_Requests = nullptr;
    // Until SetSettings is called, Wait uploads with these values, 16 and false.
    std::atomic<int32_t> s_BufferSizeMB{16};
    std::atomic<bool> s_PersistentBuffer{false};

    void CreateRequestList(void*)
    {
        s_Requests = TRELM_NEW(ConcurrentFreeList<MeshAsyncUploadRequest>, kMemManager)(kMemGeometry);
        s_Requests->Init(32);
    }

    void DestroyRequestList(void*)
    {
        TRELM_DELETE(s_Requests, kMemManager);
        s_Requests = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_RequestListNode(&CreateRequestList, &DestroyRequestList);

    // Leaves the reference count alone: Acquire sets it after this call, and in Release it has
    // already reached zero. Buffer pointers are dropped without being released, so Release has to
    // deal with them first.
    void Clear(MeshAsyncUploadRequest& request)
    {
        request.fileOffset = 0;
        request.readSize = 0;
        request.path.assign("");
        VertexData empty;
        empty.CopyLayout(request.sourceLayout);
        empty.CopyLayout(request.uploadLayout);
        request.indices.clear_dealloc();
        request.indexSize = 2;
        request.dynamic = false;
        request.name.assign("");
        for (GfxBuffer*& buffer : request.vertexBuffers)
            buffer = nullptr;
        request.indexBuffer = nullptr;
        request.needsConversion = false;
        request.keepSourceBytes = false;
        request.sourceBytes.clear_dealloc();
        request.readBuffer = request.uploadSource = nullptr;
        request.state.store(kMeshAsyncUploadPending);
        request.handle = AsyncUploadHandle();
    }

    // Reads from readBuffer and writes to uploadSource, so OnReadDone sets both before it runs or
    // schedules this.
    void ConvertVerticesJob(void* userData)
    {
        MeshAsyncUploadRequest& request = *static_cast<MeshAsyncUploadRequest*>(userData);
        const VertexData& source = request.sourceLayout;
        // Restricts the conversion to channels present on both sides: masks 0b1001 in the file and
        // 0b1011 for the device give 0b1001.
        const uint32_t shared = source.GetChannelMask() & request.uploadLayout.GetChannelMask();
        request.uploadLayout.ConvertChannels(request.uploadLayout.GetVertexCount(), shared, source.GetStreams(), source.GetChannels(),
                                             request.readBuffer, request.uploadSource);
    }

    JobFence OnReadDone(int success, const AsyncUploadCallbackArgs* args)
    {
        MeshAsyncUploadRequest* request = static_cast<MeshAsyncUploadRequest*>(args->userData);
        if (success == 0)
        {
            // The state goes first because the request may be cleared and reused as soon as
            // Release returns. This path gives up the pipeline's reference, so a started request
            // must pass through just one of the Release calls in the two callbacks.
            request->state.store(kMeshAsyncUploadFailed, std::memory_order_release);
            MeshAsyncUpload::Release(request);
            return JobFence();
        }
        request->readBuffer = static_cast<uint8_t*>(args->buffer);
        // The copy keeps the file's layout even when a conversion follows, and it is complete
        // before Upload can publish the ready state.
        if (request->keepSourceBytes)
        {
            request->sourceBytes.resize_uninitialized(request->readSize);
            std::memcpy(request->sourceBytes.data(), request->readBuffer, request->readSize);
        }
        request->uploadSource = request->needsConversion ? static_cast<uint8_t*>(args->extraBuffer) : request->readBuffer;
        if (!request->needsConversion)
            return JobFence();
        JobFence fence;
        // With no worker threads the conversion runs right here and the returned fence stays
        // empty, as when nothing needs converting. Otherwise uploadSource holds finished vertices
        // only once the fence completes.
        if (GetJobQueueThreadCount() > 0)
            ScheduleJob(fence, &ConvertVerticesJob, request);
        else
            ConvertVerticesJob(request);
        return fence;
    }

    GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t size, uint32_t target, uint32_t stride, bool dynamic, const void* bytes, const char* name)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.usage = dynamic ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
        desc.stride = stride;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        if (buffer == nullptr)
            return nullptr;
        // The ring block and the request's indices outlive this call only until it returns.
        device.UpdateBuffer(buffer, bytes, 0);
        device.SetBufferName(buffer, name);
        return buffer;
    }

    int Upload(GfxDevice* device, const AsyncUploadCallbackArgs* args)
    {
        MeshAsyncUploadRequest* request = static_cast<MeshAsyncUploadRequest*>(args->userData);
        if (device == nullptr)
        {
            request->state.store(kMeshAsyncUploadFailed, std::memory_order_release);
            MeshAsyncUpload::Release(request);
            return kAsyncUploadDone;
        }
        const VertexData& layout = request->uploadLayout;
        bool made = true;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = layout.GetStream(s);
            // A skipped stream keeps its null pointer and does not count as a failure.
            if (stream.channelMask == 0 || stream.stride == 0 || layout.GetVertexCount() == 0)
                continue;
            request->vertexBuffers[s] = MakeBuffer(*device, layout.GetVertexCount() * stream.stride, kGfxBufferTargetVertex, stream.stride, request->dynamic,
                                                   request->uploadSource + stream.offset, request->name.c_str());
            // One failed buffer makes the whole request fail, but the loop goes on. Buffers
            // already made stay in the request until they are taken or the last Release.
            made = made && request->vertexBuffers[s] != nullptr;
        }
        if (!request->indices.empty())
        {
            request->indexBuffer = MakeBuffer(*device, uint32_t(request->indices.size()), kGfxBufferTargetIndex, request->indexSize, request->dynamic,
                                              request->indices.data(), request->name.c_str());
            made = made && request->indexBuffer != nullptr;
        }
        request->indices.clear_dealloc();
        // The release store makes the buffer pointers written above visible to the acquire load in
        // Wait.
        request->state.store(made ? kMeshAsyncUploadReady : kMeshAsyncUploadFailed, std::memory_order_release);
        MeshAsyncUpload::Release(request);
        return kAsyncUploadDone;
    }
}

MeshAsyncUploadRequest* MeshAsyncUpload::Acquire()
{
    using namespace MeshAsyncUploadDetail;
    if (s_Requests == nullptr)
        return nullptr;
    MeshAsyncUploadRequest* request = s_Requests->Take();
    Clear(*request);
    request->references.store(1);
    return request;
}

void MeshAsyncUpload::Release(MeshAsyncUploadRequest* request)
{
    using namespace MeshAsyncUploadDetail;
    // fetch_sub returns the count before the decrement. After Acquire and Start it is 2: the first
    // Release sees 2 and leaves, the second sees 1 and cleans up.
    if (request == nullptr || request->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        // Whoever takes a buffer over must null its pointer in the request, or it is released here
        // too.
        for (GfxBuffer*& buffer : request->vertexBuffers)
            MeshBuffers::ReleaseBuffer(device, buffer);
        MeshBuffers::ReleaseBuffer(device, request->indexBuffer);
    }
    // Clearing comes before Return, since another thread may take the record the moment it is back
    // in the list.
    Clear(*request);
    s_Requests->Return(request);
}

bool MeshAsyncUpload::Start(MeshAsyncUploadRequest& request)
{
    using namespace MeshAsyncUploadDetail;
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Equal layouts need no extra space, and the read bytes are uploaded as they are. Otherwise
    // the extra space holds the converted vertices.
    const uint64_t extra = VertexData::LayoutEquals(request.uploadLayout, request.sourceLayout) ? 0 : request.uploadLayout.GetDataSize();
    // Keeps read and extra bytes together within 32 bits: with a readSize of 100, an extra of up
    // to 4294967195 passes.
    if (manager == nullptr || request.readSize == 0 || extra > UINT32_MAX - request.readSize)
        return false;
    request.needsConversion = extra != 0;
    request.state.store(kMeshAsyncUploadPending);
    // Counted before queueing, because the callbacks may finish on other threads before the queue
    // call returns. The caller's own reference must last through this function, as the handle is
    // written after that.
    request.references.fetch_add(1, std::memory_order_relaxed);
    AsyncUploadCallbacks callbacks;
    callbacks.readDone = &OnReadDone;
    callbacks.upload = &Upload;
    callbacks.userData = &request;
    request.handle = manager->QueueUploadRequest(request.path.c_str(), request.fileOffset, request.readSize, uint32_t(extra), callbacks);
    return true;
}

MeshAsyncUploadState MeshAsyncUpload::Wait(MeshAsyncUploadRequest& request)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager != nullptr && !manager->IsFenceDone(request.handle))
    {
        // Without a device nothing would run the uploads the wait depends on.
        if (!IsGfxDeviceValid())
            return kMeshAsyncUploadFailed;
        GetGfxDevice().WaitForAsyncUpload(request.handle, GetSettings());
    }
    const int32_t state = request.state.load(std::memory_order_acquire);
    // A state that is still pending is reported as failed too.
    return state == kMeshAsyncUploadReady ? kMeshAsyncUploadReady : kMeshAsyncUploadFailed;
}

void MeshAsyncUpload::SetSettings(const AsyncUploadSettings& settings)
{
    MeshAsyncUploadDetail::s_BufferSizeMB.store(settings.bufferSizeMB);
    MeshAsyncUploadDetail::s_PersistentBuffer.store(settings.persistentBuffer);
}

AsyncUploadSettings MeshAsyncUpload::GetSettings()
{
    return AsyncUploadSettings{MeshAsyncUploadDetail::s_BufferSizeMB.load(), MeshAsyncUploadDetail::s_PersistentBuffer.load()};
}
