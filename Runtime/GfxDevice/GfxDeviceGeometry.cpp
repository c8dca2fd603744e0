// The base device's dynamic VBO and geometry-job operations.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <vector>

namespace GfxDeviceGeometry
{
    DynamicVBOHooks s_Hooks;
    Mutex s_CreationLock;
}

void SetDynamicVBOHooks(const DynamicVBOHooks& hooks) { GfxDeviceGeometry::s_Hooks = hooks; }
const DynamicVBOHooks& GetDynamicVBOHooks() { return GfxDeviceGeometry::s_Hooks; }

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        return vbo;
    Mutex::AutoLock lock(GfxDeviceGeometry::s_CreationLock);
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
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr, std::memory_order_acq_rel);
    if (vbo == nullptr)
        return;
    if (hooks.releaseAll != nullptr)
        hooks.releaseAll(*this);
    if (hooks.destroy != nullptr)
        hooks.destroy(*this, vbo);
}

GfxBuffer* GfxDevice::CreateDynamicVBOBuffer(DynamicVBOScratchMemory*& deviceData, uint32_t size, uint32_t target, int)
{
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

void GfxDevice::ScheduleDynamicGeometryJob(int geometryJob, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback, void* userData, int count,
                                           const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices)
{
    GetGeometryJobTasks().ScheduleDynamicGeometryJob(*this, geometryJob, function, combine, fenceCallback, userData, count, vertices, indices, true);
}

void GfxDevice::EndGeometryJob(int& geometryJob)
{
    if (geometryJob == -1)
        return;
    GetGeometryJobTasks().EndGeometryJob(*this, geometryJob);
    geometryJob = -1;
}

void GfxDevice::CompleteGeometryJobs(int count)
{
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    for (int slot = 0; slot < count; ++slot)
        tasks.EndGeometryJob(*this, slot);
}

void GfxDevice::DrawBuffersAfterGeometryJob(int& geometryJob, const DynamicBufferChunk* vertices, uint32_t vertexStride, const DynamicBufferChunk* indices, int indexSize,
                                            const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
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
    if (vertexOffset == 0 && indexOffset == 0)
    {
        DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        return;
    }
    std::vector<DrawBuffersRange> rebased(ranges, ranges + rangeCount);
    const uint32_t vertexBase = vertexStride != 0 ? static_cast<uint32_t>(vertexOffset / vertexStride) : 0;
    for (DrawBuffersRange& range : rebased)
    {
        range.firstIndexByte += static_cast<uint32_t>(indexOffset);
        if (indexBuffer != nullptr)
            range.baseVertex += static_cast<int32_t>(vertexBase);
        else
            range.firstVertex += vertexBase;
    }
    DrawBuffers(indexBuffer, indexSize, streams, streamCount, rebased.data(), rangeCount, declaration);
}
