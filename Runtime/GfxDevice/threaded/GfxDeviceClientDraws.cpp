// The client's draws, geometry jobs, dynamic batches and the pass and scope bookkeeping that
// rides with them.
// The streams and ranges of a draw are copied into the stream; the vertex declaration, which
// lives with the device, travels as its pointer.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

using namespace GfxCommandStream;

// Copies the call into the current stream as the command id, a fixed block with both counts, the
// stream sources, then the ranges. The caller's two arrays may be reused once this returns, while
// the buffers and the declaration go as bare pointers. During a recording the same writes land in
// context 1's stream, since BeginRecording switches the stream and turns serialising on.
void GfxDeviceClient::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* declaration)
{
    // Not serialising means there is no render thread, or that it waits while this thread owns the
    // device, so the draw runs before the call returns.
    if (!m_Serialize)
        return m_RealDevice->DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    // Negative counts must become 0 before they size anything: a streamCount of -1 cast to
    // uint64_t would ask for an enormous payload, whereas here it gives s = 0 and an empty array.
    const int32_t s = streamCount > 0 ? streamCount : 0;
    const int32_t r = rangeCount > 0 ? rangeCount : 0;
    // Summed in 64 bits so that large counts cannot wrap to a small size. The check comes before
    // WriteCommand because an id already in the stream without its block would make the reader
    // take the next command's bytes for this one's.
    if (!CheckCommandPayload("DrawBuffers", uint64_t(s) * sizeof(VertexStreamSource) + uint64_t(r) * sizeof(DrawBuffersRange)))
        return;
    // Placed after the check, so a draw that was refused leaves no buffers noted for the list.
    if (m_RecordingDepth > 0)
        NoteRecordedBuffers(indices, streams, s);
    WriteCommand(kGfxCmd_DrawBuffers);
    WriteValue(Stream(), GfxDrawBuffersCommand{indices, indexSize, s, r, declaration});
    // Both arrays go through one writer, streams first. The reader can find the ranges only by
    // stepping over s stream sources, so this order and the counts in the block have to match its
    // reads.
    PayloadWriter payload(Stream());
    payload.Write(streams, size_t(s) * sizeof(VertexStreamSource), true);
    payload.Write(ranges, size_t(r) * sizeof(DrawBuffersRange), false);
    Stream().Submit();
}

// Appends to the current context, which is context 1 while recording; CloseRecording empties the
// vector again. Null buffers are left out and repeats are kept: a draw without indices and with
// two streams, one of them null, adds one entry, and drawing it again adds the same pointer a
// second time.
void GfxDeviceClient::NoteRecordedBuffers(const GfxBuffer* indices, const VertexStreamSource* streams, int streamCount)
{
    std::vector<const GfxBuffer*>& drawn = m_CurrentContext->drawnBuffers;
    if (indices != nullptr)
        drawn.push_back(indices);
    for (int i = 0; i < streamCount; ++i)
        if (streams[i].buffer != nullptr)
            drawn.push_back(streams[i].buffer);
}

// Works as DrawBuffers does, but without ranges: the device takes the draw's counts from the
// argument buffer at argumentOffset, so the stream sources are the whole payload.
void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer,
                                          uint32_t argumentOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersIndirect(indices, streams, streamCount, declaration, topology, argumentBuffer, argumentOffset);
    const int32_t s = streamCount > 0 ? streamCount : 0;
    if (!CheckCommandPayload("DrawBuffersIndirect", uint64_t(s) * sizeof(VertexStreamSource)))
        return;
    if (m_RecordingDepth > 0)
        NoteRecordedBuffers(indices, streams, s);
    WriteCommand(kGfxCmd_DrawBuffersIndirect);
    WriteValue(Stream(), GfxDrawBuffersIndirectCommand{indices, s, declaration, topology, argumentBuffer, argumentOffset});
    PayloadWriter(Stream()).Write(streams, size_t(s) * sizeof(VertexStreamSource), true);
    Stream().Submit();
}

// Sent through the stream rather than counted here, so the device's count changes in order with
// the draws around it.
void GfxDeviceClient::IncrementPassCount()
{
    if (!m_Serialize)
        return m_RealDevice->IncrementPassCount();
    WriteCommand(kGfxCmd_IncrementPassCount);
}

void GfxDeviceClient::CloseDeviceScope(int scope)
{
    if (!m_Serialize)
        return m_RealDevice->CloseDeviceScope(scope);
    WriteCommand(kGfxCmd_CloseDeviceScope);
    // Widened to 8 bytes, unlike the int32_t values other commands here write; the reader must
    // take the same width or it loses its place in the stream.
    WriteValue<int64_t>(Stream(), int64_t(scope));
    Stream().Submit();
}

// The record is copied whole, so the caller's own may go away after the call. Its size is fixed,
// which is why no payload check is made.
void GfxDeviceClient::DrawBuffersWithState(const DrawBatchRecord& batch)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersWithState(batch);
    WriteCommand(kGfxCmd_DrawBuffersWithState);
    WriteValue(Stream(), batch);
    Stream().Submit();
}

// ---------------------------------------------------------------- geometry jobs
// The shared dynamic buffers' space is reserved on the render thread, and the chunks the engine
// holds are references the worker resolves to its own buffers (GetDynamicBufferForTopology of
// the mesh layer); a job or a draw naming one travels whole.
namespace
{
    // Not yet scheduled: a reference the worker resolves, or a buffer nobody mapped.
    bool IsPending(const DynamicBufferChunk* chunk) { return chunk != nullptr && chunk->mappedData == nullptr; }
}

void GfxDeviceClient::GetDynamicBufferForTopology(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    if (!m_Serialize)
    {
        // A named local, so it lives until the device call in the return statement has finished;
        // an unnamed temporary would end before that call.
        ForwardScope forward(*this);
        return m_RealDevice->GetDynamicBufferForTopology(kind, count, elementSize);
    }
    WriteCommand(kGfxCmd_GetDynamicBufferForTopology);
    WriteValue(Stream(), GfxDynamicBufferReserveCommand{kind, count, elementSize});
    Stream().Submit();
}

void GfxDeviceClient::ScheduleDynamicGeometryJob(int geometryJob, JobForEachFunc* function, JobFunc* combine, GeometryJobFenceCallback* fenceCallback, void* userData, int count,
                                                 const DynamicBufferChunk* vertices, const DynamicBufferChunk* indices)
{
    // One pending chunk is enough to queue the job, and a null chunk never counts as pending.
    // Mapped vertices with null indices go straight to the device even when serialising; mapped
    // vertices with unmapped indices go through the stream, where the worker can resolve the
    // reference.
    if (!m_Serialize || !(IsPending(vertices) || IsPending(indices)))
    {
        ForwardScope forward(*this);
        return m_RealDevice->ScheduleDynamicGeometryJob(geometryJob, function, combine, fenceCallback, userData, count, vertices, indices);
    }
    WriteCommand(kGfxCmd_ScheduleDynamicGeometryJob);
    GfxScheduleDynamicGeometryJobCommand& block = *ReserveValue<GfxScheduleDynamicGeometryJobCommand>(Stream());
    memset(static_cast<void*>(&block), 0, sizeof(block)); // raw stream bytes: every field set below
    block.geometryJob = geometryJob;
    block.function = function;
    block.combine = combine;
    block.fenceCallback = fenceCallback;
    block.userData = userData;
    block.count = count;
    // A null chunk leaves its part of the block as the zeroes written above.
    if (vertices != nullptr)
        block.vertices = *vertices;
    if (indices != nullptr)
        block.indices = *indices;
    Stream().Submit();
}

// Takes the job by reference because the draw uses it up: the variable is -1 after a queued draw.
// When the payload check refuses the draw, the variable keeps its value, so the caller can still
// pass it to EndGeometryJob.
void GfxDeviceClient::DrawBuffersAfterGeometryJob(int& geometryJob, const DynamicBufferChunk* vertices, uint32_t vertexStride, const DynamicBufferChunk* indices, int indexSize,
                                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
    if (!m_Serialize)
    {
        ForwardScope forward(*this);
        return m_RealDevice->DrawBuffersAfterGeometryJob(geometryJob, vertices, vertexStride, indices, indexSize, ranges, rangeCount, declaration);
    }
    // Null ranges count as none, whatever rangeCount says: 3 with a null pointer gives r = 0, and
    // nothing is read through the pointer.
    const int32_t r = rangeCount > 0 && ranges != nullptr ? rangeCount : 0;
    if (!CheckCommandPayload("DrawBuffersAfterGeometryJob", uint64_t(r) * sizeof(DrawBuffersRange)))
        return;
    WriteCommand(kGfxCmd_DrawBuffersAfterGeometryJob);
    GfxDrawAfterGeometryJobCommand& block = *ReserveValue<GfxDrawAfterGeometryJobCommand>(Stream());
    memset(static_cast<void*>(&block), 0, sizeof(block)); // raw stream bytes: every field set below
    block.geometryJob = geometryJob;
    block.vertexStride = vertexStride;
    if (vertices != nullptr)
        block.vertices = *vertices;
    if (indices != nullptr)
        block.indices = *indices;
    block.indexSize = indexSize;
    block.rangeCount = r;
    block.declaration = declaration;
    // An absent chunk and a chunk of zeroes look alike in the block, so these two flags tell the
    // reader which pointers were null.
    block.hasVertices = vertices != nullptr ? 1 : 0;
    block.hasIndices = indices != nullptr ? 1 : 0;
    PayloadWriter(Stream()).Write(ranges, size_t(r) * sizeof(DrawBuffersRange), false);
    Stream().Submit();
    // The draw ends the job first, on the worker.
    geometryJob = -1;
}

// The instructions are copied, but not what they point to: that has to stay valid until the worker
// has used it.
void GfxDeviceClient::ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    if (!m_Serialize)
        return m_RealDevice->ScheduleGeometryJobs(function, jobs, count);
    // A null array or a count below 1 still sends the command, with n = 0 and no payload.
    const int32_t n = count > 0 && jobs != nullptr ? count : 0;
    if (!CheckCommandPayload("ScheduleGeometryJobs", uint64_t(n) * sizeof(GeometryJobInstruction)))
        return;
    WriteCommand(kGfxCmd_ScheduleGeometryJobs);
    WriteValue(Stream(), GfxScheduleGeometryJobsCommand{function, n});
    PayloadWriter(Stream()).Write(jobs, size_t(n) * sizeof(GeometryJobInstruction), true);
    Stream().Submit();
}

void GfxDeviceClient::EndGeometryJob(int& geometryJob)
{
    if (!m_Serialize)
        return m_RealDevice->EndGeometryJob(geometryJob);
    // -1 stands for no job. If job 7 was given to DrawBuffersAfterGeometryJob, that draw sent the
    // 7 and left -1 behind, so ending it afterwards stops here.
    if (geometryJob == -1)
        return;
    WriteCommand(kGfxCmd_EndGeometryJob);
    WriteValue<int32_t>(Stream(), geometryJob);
    // A second end of the same variable writes nothing.
    geometryJob = -1;
}

// When serialising this only queues the request and does not wait: the jobs may still be running
// when it returns.
void GfxDeviceClient::CompleteGeometryJobs(int count)
{
    if (!m_Serialize)
        return m_RealDevice->CompleteGeometryJobs(count);
    WriteCommand(kGfxCmd_CompleteGeometryJobs);
    WriteValue<int32_t>(Stream(), count);
    Stream().Submit();
}

// ---------------------------------------------------------------- dynamic batches
// The real device batches into its own dynamic VBO on the worker; the meshes' vertices and
// indices are read there, by pointer.
void GfxDeviceClient::BeginDynamicBatch(uint32_t a, uint32_t b, int stride, const void* draw, int vertexCapacity, int indexCapacity, int topology)
{
    // Begin, the meshes and the end are separate commands that rely on the stream's order, so the
    // worker opens the batch before it meets the first mesh.
    if (!m_Serialize)
        return m_RealDevice->BeginDynamicBatch(a, b, stride, draw, vertexCapacity, indexCapacity, topology);
    WriteCommand(kGfxCmd_BeginDynamicBatch);
    WriteValue(Stream(), GfxBeginDynamicBatchCommand{a, b, stride, draw, vertexCapacity, indexCapacity, topology});
}

// The matrix is copied, but vertices and indices are only addresses: the mesh data must stay in
// place and unchanged until the worker has run this command, which can be after the return.
void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, int firstVertex, int vertexCount, const void* indices, int indexCount, uint64_t transformFlags,
                                       uint32_t sourceStride, uint32_t extraBytes)
{
    if (!m_Serialize)
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags, sourceStride, extraBytes);
    WriteCommand(kGfxCmd_DynamicBatchMesh);
    // The block's last 4 bytes are not written: the worker reads none of them.
    GfxDynamicBatchMeshCommand& block = *ReserveValue<GfxDynamicBatchMeshCommand>(Stream());
    memcpy(block.matrix, matrix.m_Data, sizeof(block.matrix));
    block.vertices = vertices;
    block.firstVertex = firstVertex;
    block.vertexCount = vertexCount;
    block.indices = indices;
    block.indexCount = indexCount;
    // The block keeps the 64-bit flags in an array field, so their bytes are copied rather than
    // assigned.
    memcpy(block.transformFlags, &transformFlags, sizeof(transformFlags));
    block.sourceStride = sourceStride;
    block.extraBytes = extraBytes;
    Stream().Submit();
}

void GfxDeviceClient::EndDynamicBatch(int transformType)
{
    if (!m_Serialize)
        return m_RealDevice->EndDynamicBatch(transformType);
    WriteCommand(kGfxCmd_EndDynamicBatch);
    WriteValue<int32_t>(Stream(), transformType);
    Stream().Submit();
}

// ---------------------------------------------------------------- hooks and skinning
// Carried in their layout for the back ends; the client reads none of the values.
void GfxDeviceClient::ReservedHookH(void* p)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedHookH(p);
    WriteCommand(kGfxCmd_ReservedHookH);
    WriteValue<void*>(Stream(), p);
    Stream().Submit();
}

void GfxDeviceClient::ReservedHookI(void* p, void* q)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedHookI(p, q);
    WriteCommand(kGfxCmd_ReservedHookI);
    WriteValue<void*>(Stream(), p);
    WriteValue<void*>(Stream(), q);
    Stream().Submit();
}

void GfxDeviceClient::ReservedHookJ(const void* elements, int count, int a, int b, int c, int d, int e, int f)
{
    if (!m_Serialize)
        return m_RealDevice->ReservedHookJ(elements, count, a, b, c, d, e, f);
    // With no elements the command is still sent, carrying n = 0 and the other six values.
    const int32_t n = count > 0 && elements != nullptr ? count : 0;
    WriteCommand(kGfxCmd_ReservedHookJ);
    WriteValue(Stream(), GfxReservedHookJCommand{n, a, b, c, d, e, f});
    // Skipped for n = 0, where elements may be null and must not reach memcpy.
    if (n != 0)
        memcpy(ReserveBlock(Stream(), size_t(n) * kReservedHookJElementSize, true), elements, size_t(n) * kReservedHookJElementSize);
    Stream().Submit();
}

// Sends the two addresses, p first, and not what lies behind them; the reader has to take them in
// that order.
void GfxDeviceClient::UpdateSkinBuffer(void* p, void* q)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateSkinBuffer(p, q);
    WriteCommand(kGfxCmd_UpdateSkinBuffer);
    WriteValue<void*>(Stream(), p);
    WriteValue<void*>(Stream(), q);
    Stream().Submit();
}
