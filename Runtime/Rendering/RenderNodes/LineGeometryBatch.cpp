/*
 * Gathers the geometry work of one pass in a single block and hands it to the device as one
 * dynamic geometry job. The constructor lays out the block, Add fills the record and the job at
 * the same index while a running byte total grows, and Schedule turns that total into one buffer
 * and gives the block away. From then on Run and Free know only the records pointer and find
 * everything else from it by arithmetic. A batch that was not scheduled still owns its block, and
 * the destructor tears it down.
 */
#include "Runtime/Rendering/RenderNodes/LineGeometryBatch.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/GeometryJobDrawRecord.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Threads/SharedObject.h"

#include <new>

namespace LineGeometryBatchDetail
{
    // Works for an alignment that is not a power of two, since Add passes vertex strides: 96
    // rounded to 52 is 147 / 52 = 2, so 104. The alignment must not be zero.
    size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    // The block: a header with the capacity, the records (the device's user data points at
    // them), then the jobs, found after capacity records.
    struct alignas(16) Header
    {
        // The capacity, not the number of added jobs: the jobs' place depends on the room kept for
        // records, even when fewer were added.
        int32_t capacity;
    };

    LineGeometryJob* JobsOf(void* records)
    {
        const Header& header = *reinterpret_cast<const Header*>(static_cast<uint8_t*>(records) - sizeof(Header));
        return reinterpret_cast<LineGeometryJob*>(static_cast<uint8_t*>(records) + AlignUp(sizeof(DynamicGeometryJobData) * size_t(header.capacity), 16));
    }

    // Drops the references before the destructor runs; a job that was never given any has null
    // pointers and releases nothing.
    void ReleaseJob(LineGeometryJob& job)
    {
        if (job.parameters != nullptr)
            SharedObject::Release(job.parameters);
        if (job.points != nullptr)
            SharedObject::Release(job.points);
        job.~LineGeometryJob();
    }
}

LineGeometryBatch::LineGeometryBatch(int capacity)
    : m_Capacity(capacity > 0 ? capacity : 0)
{
    using namespace LineGeometryBatchDetail;
    // An empty batch has no block, so Add must not be called on it; Schedule then returns false on
    // its zero count.
    if (m_Capacity == 0)
        return;
    const size_t recordsBytes = AlignUp(sizeof(DynamicGeometryJobData) * size_t(m_Capacity), 16);
    const size_t bytes = sizeof(Header) + recordsBytes + sizeof(LineGeometryJob) * size_t(m_Capacity);
    uint8_t* memory = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    new (memory) Header{m_Capacity};
    m_Block = memory;
    m_Records = reinterpret_cast<DynamicGeometryJobData*>(memory + sizeof(Header));
    m_Jobs = JobsOf(m_Records);
    if (m_Capacity > kStackRecords)
        m_DrawRecords = static_cast<GeometryJobDrawRecord**>(TRELM_MALLOC(kMemTempAlloc, sizeof(GeometryJobDrawRecord*) * size_t(m_Capacity)));
}

LineGeometryBatch::~LineGeometryBatch()
{
    if (m_Block != nullptr)
    {
        for (int i = 0; i < m_Count; ++i)
            LineGeometryBatchDetail::ReleaseJob(m_Jobs[i]);
        TRELM_FREE(kMemTempJobAlloc, m_Block);
    }
    if (m_DrawRecords != m_StackDrawRecords)
        TRELM_FREE(kMemTempAlloc, m_DrawRecords);
}

// Adds are not checked against the capacity, so the caller may make at most that many.
LineGeometryJob& LineGeometryBatch::Add(uint32_t vertexCount, uint32_t stride, GeometryJobDrawRecord& record)
{
    DynamicGeometryJobData& entry = *new (&m_Records[m_Count]) DynamicGeometryJobData();
    entry.vertexCount = vertexCount;
    entry.indexCount = 0;
    entry.vertexStride = stride;
    entry.indexStride = 2;
    // A whole multiple of the stride, so the offset can be drawn as a first-vertex index: after 44
    // vertices of 24 bytes (1056), a 52-byte stride starts at 1092, vertex 21.
    const uint64_t offset = LineGeometryBatchDetail::AlignUp(m_TotalBytes, stride);
    m_TotalBytes = offset + uint64_t(vertexCount) * stride;
    record.vertexOffset = uint32_t(offset);
    record.lightingData = stride == kLineVertexLitStride ? 1 : 0;
    m_DrawRecords[m_Count] = &record;
    return *new (&m_Jobs[m_Count++]) LineGeometryJob();
}

bool LineGeometryBatch::Schedule()
{
    // Add already narrowed the offsets to 32 bits; none exceeds the total, so this check covers
    // them all.
    if (m_Count == 0 || m_TotalBytes > UINT32_MAX || !IsGfxDeviceValid())
        return false;
    GfxDevice& device = GetGfxDevice();
    // A buffer of the pass's own: the shared dynamic buffer's chunks move with every later
    // reservation of the frame, before these vertices are drawn.
    const DynamicBufferChunk vertices = AllocateTemporaryDynamicBuffer(device, kDynamicBufferVertices, uint32_t(m_TotalBytes));
    if (vertices.buffer == nullptr)
        return false;
    const int slot = device.AllocateGeometryJobIndex();
    if (slot < 0)
        return false;
    const int count = m_Count;
    device.ScheduleDynamicGeometryJob(slot, &Run, &Free, nullptr, m_Records, count, &vertices, nullptr);
    // The jobs own the block now; the combine step frees it.
    m_Block = nullptr;
    m_Count = 0;
    for (int i = 0; i < count; ++i)
    {
        m_DrawRecords[i]->geometryJob = slot;
        m_DrawRecords[i]->vertices = vertices;
    }
    return true;
}

void LineGeometryBatch::Run(void* userData, unsigned index)
{
    const DynamicGeometryJobData& record = static_cast<DynamicGeometryJobData*>(userData)[index];
    LineGeometryJob& job = LineGeometryBatchDetail::JobsOf(userData)[index];
    if (record.vertices != nullptr)
        job.build(job, static_cast<uint8_t*>(record.vertices));
    // Released even when there was no memory to write to, because Free returns the block without
    // visiting the jobs.
    LineGeometryBatchDetail::ReleaseJob(job);
}

void LineGeometryBatch::Free(void* userData)
{
    TRELM_FREE(kMemTempJobAlloc, static_cast<uint8_t*>(userData) - sizeof(LineGeometryBatchDetail::Header));
}
