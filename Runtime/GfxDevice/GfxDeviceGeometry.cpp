// The base device's dynamic VBO and geometry-job operations.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/DynamicBatchIndices.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDevice"

namespace GfxDeviceGeometry
{
    // One table for all devices. Many of its entries may be null, in which case the operation
    // behind them does nothing or returns null.
    DynamicVBOHooks s_Hooks;
    // Guards the creation of a dynamic VBO and is shared by all devices; the hook table is not
    // covered by it.
    Mutex s_CreationLock;
}

// Copies the whole table without a lock, so it has to be in place before other threads use a
// device.
void SetDynamicVBOHooks(const DynamicVBOHooks& hooks) { GfxDeviceGeometry::s_Hooks = hooks; }
const DynamicVBOHooks& GetDynamicVBOHooks() { return GfxDeviceGeometry::s_Hooks; }

// Creates the VBO on first use. The result is null as long as no create hook is set, so callers
// have to check it.
DynamicVBO* GfxDevice::GetDynamicVBO()
{
    // The common path takes no lock. The acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished object.
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        return vbo;
    Mutex::AutoLock lock(GfxDeviceGeometry::s_CreationLock);
    // Looked up again under the lock, because another thread may have created it since the first
    // look. The lock already gives the ordering, so a relaxed load is enough.
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_relaxed);
    if (vbo == nullptr && GfxDeviceGeometry::s_Hooks.create != nullptr)
    {
        vbo = GfxDeviceGeometry::s_Hooks.create(*this);
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return vbo;
}

void GfxDevice::ReleaseDynamicVBO()
{
    const DynamicVBOHooks& hooks = GfxDeviceGeometry::s_Hooks;
    // The exchange takes the pointer out in one step: of two callers one gets it, and the other
    // finds null and returns, so the VBO is destroyed once.
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr, std::memory_order_acq_rel);
    if (vbo == nullptr)
        return;
    // Has to come before destroy, while the VBO still exists, although the device no longer points
    // to it.
    if (hooks.releaseAll != nullptr)
        hooks.releaseAll(*this);
    if (hooks.destroy != nullptr)
        hooks.destroy(*this, vbo);
}

GfxBuffer* GfxDevice::CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int)
{
    // The base device has no scratch memory of its own to offer, and null tells the caller so. The
    // last parameter is ignored.
    deviceData = nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = kGfxBufferUsageDynamic;
    return CreateBuffer(desc);
}

void GfxDevice::GetDynamicBufferForTopology(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    if (GfxDeviceGeometry::s_Hooks.reserveSharedBuffer != nullptr)
        GfxDeviceGeometry::s_Hooks.reserveSharedBuffer(*this, kind, count, elementSize);
}

// The first index the main thread takes while a frame fence is set waits for that fence. Clearing
// it to 0 lets the next calls go on without waiting again; other threads don't wait here.
int GfxDevice::AllocateGeometryJobIndex()
{
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    if (IsMainThread() && tasks.GetFrameFence() != 0)
    {
        WaitOnCPUFence(tasks.GetFrameFence());
        tasks.SetFrameFence(0);
    }
    return static_cast<int>(tasks.TakeJobIndex());
}

void GfxDevice::ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    GetGeometryJobTasks().ScheduleGeometryJobs(*this, function, jobs, count, true);
}

void GfxDevice::ScheduleComputeBufferJobs(JobFunc* function, GeometryJobFenceCallback* fenceCallback, const ComputeBufferJobInstruction* jobs, int count)
{
    GetGeometryJobTasks().ScheduleComputeBufferJobs(*this, function, fenceCallback, jobs, count, true);
}

void GfxDevice::ScheduleDynamicGeometryJob(int geometryJob, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback, void* userData, int count,
                                           const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices)
{
    GetGeometryJobTasks().ScheduleDynamicGeometryJob(*this, geometryJob, function, combine, fenceCallback, userData, count, vertices, indices, true);
}

// Takes the job by reference and sets it to -1 once ended, so passing the same variable twice ends
// the job once.
void GfxDevice::EndGeometryJob(int& geometryJob)
{
    if (geometryJob == -1)
        return;
    GetGeometryJobTasks().EndGeometryJob(*this, geometryJob);
    geometryJob = -1;
}

// Ends slots 0 to count - 1 directly on the tasks, as no caller's variable has to be reset. A
// count of zero or less does nothing.
void GfxDevice::CompleteGeometryJobs(int count)
{
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    for (int slot = 0; slot < count; ++slot)
        tasks.EndGeometryJob(*this, slot);
}

void GfxDevice::DrawBuffersAfterGeometryJob(int& geometryJob, const DynamicBufferChunk* vertices, uint32_t vertexStride, const DynamicBufferChunk* indices, int indexSize,
                                            const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
    // Comes before the checks, so the job is ended and the caller's variable reset even when there
    // is nothing to draw.
    EndGeometryJob(geometryJob);
    if (vertices == nullptr || vertices->buffer == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    GfxBuffer* indexBuffer = indices != nullptr ? indices->buffer : nullptr;
    VertexStreamSource streams[2];
    streams[0].buffer = vertices->buffer;
    streams[0].stride = vertexStride;
    int streamCount = 1;
    if (declaration != nullptr && declaration->usesStream[1] != 0)
    {
        // The buffer for the second stream is requested by vertex count: the largest base + first
        // + count over the ranges. Base 100, first 0 and count 24 ask for 124. A negative base
        // counts as 0, and the 64-bit sum is capped at INT32_MAX, as the parameter is an int.
        uint64_t largest = 0;
        for (int i = 0; i < rangeCount; ++i)
            largest = std::max<uint64_t>(largest, static_cast<uint64_t>(std::max(ranges[i].baseVertex, 0)) + ranges[i].firstVertex + ranges[i].vertexCount);
        int stride = 0;
        streams[1].buffer = GetDynamicBuffer(0, static_cast<int>(std::min<uint64_t>(largest, INT32_MAX)), &stride);
        streams[1].stride = static_cast<uint32_t>(stride);
        streamCount = 2;
    }
    const DynamicVBOHooks& hooks = GfxDeviceGeometry::s_Hooks;
    const uint64_t vertexOffset = hooks.chunkOffset != nullptr ? hooks.chunkOffset(*vertices) : 0;
    const uint64_t indexOffset = indices != nullptr && hooks.chunkOffset != nullptr ? hooks.chunkOffset(*indices) : 0;
    // Both chunks start at the beginning of their buffers, so the caller's ranges are right as
    // they stand and need no copy.
    if (vertexOffset == 0 && indexOffset == 0)
    {
        DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        return;
    }
    std::vector<DrawBuffersRange> rebased(ranges, ranges + rangeCount);
    // Turns the byte offset into vertices: 4800 bytes at a stride of 48 give 100. The offset has
    // to be a multiple of the stride, because the division drops a remainder.
    const uint32_t vertexBase = vertexStride != 0 ? static_cast<uint32_t>(vertexOffset / vertexStride) : 0;
    for (DrawBuffersRange& range : rebased)
    {
        range.firstIndexByte += static_cast<uint32_t>(indexOffset);
        // An indexed draw moves by its base vertex, which is added to each index; a draw without
        // indices has to start at a later vertex instead.
        if (indexBuffer != nullptr)
            range.baseVertex += static_cast<int32_t>(vertexBase);
        else
            range.firstVertex += vertexBase;
    }
    DrawBuffers(indexBuffer, indexSize, streams, streamCount, rebased.data(), rangeCount, declaration);
}

// ---------------------------------------------------------------- dynamic batches

namespace GfxDeviceGeometry
{
    uint64_t HostTicks()
    {
        // The unit is the clock's own tick, so just differences mean anything. A steady clock
        // doesn't run backwards, so the unsigned subtraction in EndDynamicBatch can't wrap.
        return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

// Starts the one batch a device can have at a time and discards the state of the one before. If no
// chunk can be had, the batch stays closed, and the mesh and end calls then do nothing.
void GfxDevice::BeginDynamicBatch(uint32_t a, uint32_t b, int stride, const void* draw, int vertexCapacity, int indexCapacity, int topology)
{
    using namespace GfxDeviceGeometry;
    DynamicBatchState& batch = m_DynamicBatch;
    batch = DynamicBatchState();
    batch.startTicks = HostTicks();
    batch.values[0] = a;
    batch.values[1] = b;
    batch.vertexCapacity = uint64_t(std::max(vertexCapacity, 0));
    const uint64_t indices = uint64_t(std::max(indexCapacity, 0));
    // Four quad indices become six for two triangles, so 40 turn into 60. Dividing first drops an
    // incomplete quad: 10 gives 12.
    batch.indexCapacity = topology == kPrimitiveQuads ? indices / 4 * 6 : indices;
    batch.topology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    batch.stride = uint64_t(std::max(stride, 0));
    batch.draw = draw;
    DynamicVBO* vbo = GetDynamicVBO();
    // The chunk hook takes 32-bit counts, so larger ones are refused rather than cut off by the
    // casts below.
    if (vbo == nullptr || s_Hooks.getChunk == nullptr || batch.stride == 0 || batch.vertexCapacity > 0xFFFFFFFFu || batch.indexCapacity > 0xFFFFFFFFu)
        return;
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    batch.open = s_Hooks.getChunk(*vbo, uint32_t(batch.stride), uint32_t(batch.vertexCapacity), 2, uint32_t(batch.indexCapacity), batch.topology, &vertexMemory, &indexMemory);
    batch.vertexCursor = static_cast<uint8_t*>(vertexMemory);
    batch.indexCursor = static_cast<uint16_t*>(indexMemory);
    // Quads go in as triangles, but each mesh's indices still need the quad expansion.
    batch.topology = topology;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, int firstVertex, int vertexCount, const void* indices, int indexCount,
                                 uint64_t transformFlags, uint32_t sourceStride, uint32_t extraBytes)
{
    using namespace GfxDeviceGeometry;
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.open || vertices == nullptr || indices == nullptr || vertexCount <= 0 || indexCount <= 0 || firstVertex < 0 || batch.indexCursor == nullptr)
        return;
    const bool first = batch.indicesWritten == 0;
    // The count and the write below get the same topology and first-mesh flag: the index cursor
    // moves by what is written and the total by what is counted, so the two must agree.
    const uint32_t written = CountBatchedIndices(batch.topology, uint32_t(indexCount), first);
    // The chunk was sized by the caller: a mesh past it, or of another vertex size, would write
    // outside it.
    if (batch.verticesWritten + uint64_t(vertexCount) > batch.vertexCapacity || batch.indicesWritten + written > batch.indexCapacity
        || s_Hooks.transformedVertexSize(transformFlags, extraBytes) != batch.stride)
    {
        TRELM_ERROR("Dynamic batch: a mesh of %d vertices and %d indices does not fit the batch; it is not drawn.", vertexCount, indexCount);
        // Just this mesh is dropped; the batch stays open for the ones that follow.
        return;
    }
    // Moves the mesh's indices to where its vertices land in the chunk. With 24 vertices written
    // and a first vertex of 10 the shift is 14, so index 10 becomes 24. It can be negative: -10
    // for the same mesh at the start of a batch.
    const int32_t shift = int32_t(batch.verticesWritten) - firstVertex;
    batch.indexCursor = WriteBatchedIndices(batch.indexCursor, static_cast<const uint16_t*>(indices), uint32_t(indexCount), batch.topology, shift, first);
    // The source is stepped in its own stride, while the output cursor advances by the batch's
    // stride.
    const uint8_t* source = static_cast<const uint8_t*>(vertices) + size_t(firstVertex) * sourceStride;
    s_Hooks.transformVertices(batch.vertexCursor, matrix, size_t(vertexCount), source, sourceStride, extraBytes, transformFlags);
    batch.vertexCursor += size_t(vertexCount) * batch.stride;
    batch.verticesWritten += uint64_t(vertexCount);
    batch.indicesWritten += written;
    ++batch.meshes;
}

void GfxDevice::EndDynamicBatch(int transformType)
{
    using namespace GfxDeviceGeometry;
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.open)
        return;
    // A batch opens only with a VBO at hand, which must not be released before the batch has
    // ended.
    DynamicVBO* vbo = GetDynamicVBO();
    // Reports how much of the chunk was really filled, before the chunk is drawn.
    s_Hooks.releaseChunk(*vbo, uint32_t(batch.verticesWritten), uint32_t(batch.indicesWritten));
    // The vertices were already transformed with each mesh's matrix, so the world matrix has to be
    // the identity or they would be moved twice.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    s_Hooks.drawChunk(*vbo, static_cast<VertexDeclaration*>(const_cast<void*>(batch.draw)));
    // Primitives are counted from the indices written: two quads come in as 8 indices, go out as
    // 12 and count as 4 triangles.
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    ++stats.dynamicBatches;
    stats.dynamicBatchedMeshes += uint32_t(batch.meshes);
    stats.dynamicBatchingTicks += HostTicks() - batch.startTicks;
    // Quads were written as triangles.
    stats.dynamicBatchedPrimitives += GfxPrimitiveCount(batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology, batch.indicesWritten);
    stats.dynamicBatchedVertices += batch.verticesWritten;
    // Closes the batch, so a second call without a new begin returns at once.
    batch = DynamicBatchState();
}
