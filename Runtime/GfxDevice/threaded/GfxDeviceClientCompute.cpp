// The client's compute commands: compute programs and constant buffers as handle records the
// worker fills later, their uses carrying the records, the resources of a dispatch copied into
// the stream, compute-buffer data, random-write targets and the null-geometry draws. Not
// serialising, the same operations run on the real device at once. The worker's reads are in
// GfxDeviceWorkerCompute.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxComputeRecords.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>
#include <new>

// NewRecord hands this path to the allocator together with a line number, so record allocations
// are labelled with it.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceClient"

using namespace GfxCommandStream;

namespace
{
    // Placement new on a labelled block, with T() so that a record's members start from their
    // initial values before the worker or the direct path fills them. The block doesn't come from
    // plain new, so a record must end in FreeRecord or an equal pair of destructor call and
    // FreeLabelled, never in delete.
    template<class T>
    T* NewRecord(int line)
    {
        void* block = AllocateLabelled(sizeof(T), alignof(T), kMemGfxThread, kAllocateOptionNone, TRELM_LOG_SOURCE, line);
        return new (block) T();
    }

    // The label must be the one NewRecord allocated with. Nothing queued in the stream may still
    // point at the record, which is why this file calls it only on the direct paths.
    template<class T>
    void FreeRecord(T* record)
    {
        record->~T();
        FreeLabelled(record, kMemGfxThread);
    }

    // The cast is unchecked, so the handle must come from this client's CreateComputeProgram. An
    // empty handle gives null, which the callers take as nothing to do.
    GfxComputeProgramRecord* ProgramRecord(const ComputeProgramHandle& handle) { return static_cast<GfxComputeProgramRecord*>(handle.object); }

    // Writes straight into the stream as one reserved block. The count isn't written, so the
    // reader must know it, as with the three group counts of a dispatch. The last argument of
    // ReserveBlock is true only for element types aligned to more than 4 bytes, such as uint64_t.
    template<class T>
    void WriteArray(ThreadedStreamBuffer& stream, const T* values, int32_t count)
    {
        if (count > 0)
            memcpy(ReserveBlock(stream, sizeof(T) * size_t(count), alignof(T) > 4), values, sizeof(T) * size_t(count));
    }

    // The same rule for a payload made of several arrays. A count of zero or less writes nothing
    // and never touches the pointer, so an unused list may leave its arrays null.
    template<class T>
    void WriteArray(PayloadWriter& payload, const T* values, int32_t count)
    {
        if (count > 0)
            payload.Write(values, sizeof(T) * size_t(count), alignof(T) > 4);
    }

    // Clamps a negative count to zero before it is widened; otherwise -1 would become a huge
    // unsigned size. It matches WriteArray, which writes nothing for such counts.
    uint64_t Count(int32_t count) { return count > 0 ? uint64_t(count) : 0; }

    // Adds up the array bytes UpdateComputeResources is going to write, so the sums must change
    // whenever an array is added there. With four-byte ids, two textures and one output give 2 *
    // (12 + 4) + (8 + 4 + 4 + 1 + 8) = 57 bytes. The counts themselves are not included.
    uint64_t ResourceListBytes(const ComputeResourceList& list)
    {
        return Count(list.textureCount) * (3 * sizeof(int32_t) + sizeof(TextureID)) + Count(list.samplerCount) * (sizeof(uint32_t) + sizeof(int32_t)) +
               Count(list.inBufferCount) * (sizeof(int32_t) + sizeof(ComputeBufferID) + sizeof(uint64_t)) +
               Count(list.outCount) * (2 * sizeof(int32_t) + sizeof(ComputeBufferID) + sizeof(TextureID) + sizeof(uint8_t) + sizeof(uint64_t));
    }

    // Guards the fixed-size arrays on the callers' stacks, so it has to run before any of them is
    // indexed. A batch that is too large is refused whole, not cut short. Counts of zero or less
    // pass here and are turned away by the callers first.
    bool CheckBatch(int count, const char* operation)
    {
        if (count <= kGfxComputeConstantBufferBatch)
            return true;
        TRELM_ERROR("%s: %d compute constant buffers in one call, more than the %d supported; nothing is done", operation, count, kGfxComputeConstantBufferBatch);
        return false;
    }
}

// ---------------------------------------------------------------- programs
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    // The record exists before the real program does, so the handle can be returned and used in
    // later commands at once. Those commands carry the record's address, and the worker reads the
    // real program from it when it reaches them.
    GfxComputeProgramRecord* record = NewRecord<GfxComputeProgramRecord>(3785);
    ComputeProgramHandle handle;
    handle.object = record;
    if (!m_Serialize)
    {
        record->real = m_RealDevice->CreateComputeProgram(code, size, name);
        return handle;
    }
    // Only the serialising path marks the current context's recording invalid; the direct path has
    // returned by now.
    m_CurrentContext->recordingInvalid = true;
    // The length counts the terminator: "Shader.Kernel" is 13 characters and goes as 14. That
    // keeps an empty name, length 1, apart from no name, length 0.
    uint64_t nameLength = name != nullptr ? strlen(name) + 1 : 0;
    // A name beyond what a command carries goes as none.
    if (!CheckCommandPayload("CreateComputeProgram", nameLength))
        nameLength = 0;
    WriteCommand(kGfxCmd_CreateComputeProgram);
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
    // Both lengths go ahead of the bytes they describe, because the reader needs them to know how
    // much to take. The order of these writes is the format, and the worker's reads must follow it
    // exactly.
    WriteValue<uint64_t>(Stream(), nameLength);
    WriteValue<uint64_t>(Stream(), uint64_t(size));
    PayloadWriter(Stream()).Write(name, size_t(nameLength), false);
    WriteBufferData(Stream(), code, size, false);
    Stream().Submit();
    return handle;
}

// Takes the handle by reference and empties it, so a second destroy through the same handle does
// nothing. Other copies of the handle still hold the old address and must not be used afterwards.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    GfxComputeProgramRecord* record = ProgramRecord(handle);
    if (record == nullptr)
        return;
    handle.object = nullptr;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(record->real);
        FreeRecord(record);
        return;
    }
    // The record isn't freed on this path: earlier commands in the stream may still refer to it,
    // and this command needs it to find the real program.
    WriteCommand(kGfxCmd_DestroyComputeProgram);
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
    Stream().Submit();
}

void GfxDeviceClient::BindComputeProgramResources(ComputeProgramHandle handle, const void* resources, bool resolved)
{
    // Opened before the early returns, so it covers the direct call as well as the queued one.
    OutsideRecording outside(*this);
    GfxComputeProgramRecord* record = ProgramRecord(handle);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->BindComputeProgramResources(record->real, resources, resolved);
    // The worker fills the caller's records before this returns.
    WriteCommand(kGfxCmd_BindComputeProgramResources);
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
    // Only the address travels, not the contents. That works because the call waits below, which
    // keeps the caller's structures alive while the worker writes to them.
    WriteValue<const void*>(Stream(), resources);
    WriteValue<uint32_t>(Stream(), resolved ? 1u : 0u);
    SubmitAndWaitForWorker();
}

// No command of its own: run on the real device, in order with the commands before, with the
// real program the record holds by then.
void GfxDeviceClient::SetComputeUniform(ComputeProgramHandle handle, const void* uniform, size_t size, const void* data)
{
    GfxComputeProgramRecord* record = ProgramRecord(handle);
    if (record == nullptr)
        return;
    // The scope has to be open before record->real is read in the next statement. When
    // serialising, the creation may still be waiting in the stream, and the field would not yet
    // hold the program.
    ForwardScope forward(*this);
    m_RealDevice->SetComputeUniform(record->real, uniform, size, data);
}

// A null pointer or an empty handle leaves the current program as it is; it does not unbind. The
// direct path passes the address of the record's own field, so the real device sees a handle that
// lives as long as the record.
void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle* handle)
{
    GfxComputeProgramRecord* record = handle != nullptr ? ProgramRecord(*handle) : nullptr;
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetComputeProgram(&record->real);
    // Not submitted here, unlike the dispatches: the command stays in the stream until a later one
    // submits.
    WriteCommand(kGfxCmd_SetComputeProgram);
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle& handle, int x, int y, int z)
{
    GfxComputeProgramRecord* record = ProgramRecord(handle);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(record->real, x, y, z);
    WriteCommand(kGfxCmd_DispatchComputeProgram);
    // The record goes in place of the real program, which the client can't rely on having yet.
    // Stream order puts the creation ahead of this command, so the field is filled when the worker
    // gets here.
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
    const int32_t groups[3] = {x, y, z};
    WriteArray(Stream(), groups, 3);
    Stream().Submit();
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle& handle, GfxBuffer* arguments, uint32_t offset)
{
    GfxComputeProgramRecord* record = ProgramRecord(handle);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgramIndirect(record->real, arguments, offset);
    WriteCommand(kGfxCmd_DispatchComputeProgramIndirect);
    WriteValue<GfxComputeProgramRecord*>(Stream(), record);
    // The argument buffer goes as a bare pointer, so it must still exist when the worker runs the
    // dispatch. A DeleteBuffer has to come after it in command order.
    WriteValue<GfxBuffer*>(Stream(), arguments);
    WriteValue<uint32_t>(Stream(), offset);
    Stream().Submit();
}

void GfxDeviceClient::SetComputeHint(int value)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeHint(value);
    WriteCommand(kGfxCmd_SetComputeHint);
    WriteValue<int32_t>(Stream(), value);
}

// ---------------------------------------------------------------- constant buffers
void GfxDeviceClient::CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles)
{
    // Everything is checked before the first record is made, so a refused call leaves the handles
    // and the map untouched.
    if (count <= 0 || sizes == nullptr || handles == nullptr || !CheckBatch(count, "CreateComputeConstBuffers"))
        return;
    GfxComputeConstantBufferRecord* records[kGfxComputeConstantBufferBatch] = {};
    for (int i = 0; i < count; ++i)
    {
        records[i] = NewRecord<GfxComputeConstantBufferRecord>(3854);
        // The size is kept in the record because the command below carries no sizes; the record is
        // where the worker can find it.
        records[i]->size = sizes[i];
        // The client hands out its own ids, so the caller has usable handles without waiting for
        // the real ones. They mean nothing to the real device and must be translated through the
        // map.
        handles[i] = m_NextComputeConstantBuffer++;
        m_ComputeConstantBuffers[handles[i]] = records[i];
    }
    if (!m_Serialize)
    {
        // The real ids go to a separate array: writing them to handles would replace the client
        // ids that the map is keyed by.
        ConstantBufferID real[kGfxComputeConstantBufferBatch] = {};
        m_RealDevice->CreateComputeConstBuffers(count, sizes, real);
        for (int i = 0; i < count; ++i)
            records[i]->real = real[i];
        return;
    }
    WriteCommand(kGfxCmd_CreateComputeConstBuffers);
    WriteValue<int32_t>(Stream(), count);
    for (int i = 0; i < count; ++i)
        WriteValue<GfxComputeConstantBufferRecord*>(Stream(), records[i]);
    Stream().Submit();
}

// Answers null for an id that was never handed out or is already destroyed. The map is touched on
// the client side only, while the stream carries the records found in it.
GfxComputeConstantBufferRecord* GfxDeviceClient::FindComputeConstantBuffer(ConstantBufferID handle) const
{
    const auto found = m_ComputeConstantBuffers.find(handle);
    return found != m_ComputeConstantBuffers.end() ? found->second : nullptr;
}

void GfxDeviceClient::DestroyComputeConstBuffers(int count, ConstantBufferID* handles)
{
    if (count <= 0 || handles == nullptr || !CheckBatch(count, "DestroyComputeConstBuffers"))
        return;
    GfxComputeConstantBufferRecord* records[kGfxComputeConstantBufferBatch] = {};
    for (int i = 0; i < count; ++i)
    {
        // The id leaves the map as soon as its record is found, so a duplicate in one call is
        // harmless: for {5, 5} the first entry gets the record and the second gets null. Each
        // record is thus taken once.
        records[i] = FindComputeConstantBuffer(handles[i]);
        m_ComputeConstantBuffers.erase(handles[i]);
        handles[i] = 0;
    }
    if (!m_Serialize)
    {
        ConstantBufferID real[kGfxComputeConstantBufferBatch] = {};
        for (int i = 0; i < count; ++i)
            if (records[i] != nullptr)
            {
                // An entry without a record keeps the zero it started with, and the count passed
                // on stays the caller's. The real id must be read before FreeRecord ends the
                // record.
                real[i] = records[i]->real;
                FreeRecord(records[i]);
            }
        m_RealDevice->DestroyComputeConstBuffers(count, real);
        return;
    }
    WriteCommand(kGfxCmd_DestroyComputeConstBuffers);
    WriteValue<int32_t>(Stream(), count);
    // Null records are written too, since the reader takes exactly count pointers. Ownership of
    // the others passes on with the command, as the map no longer knows them.
    for (int i = 0; i < count; ++i)
        WriteValue<GfxComputeConstantBufferRecord*>(Stream(), records[i]);
    Stream().Submit();
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* sizes,
    const uint32_t* offsets, const int* bindings)
{
    if (count <= 0 || handles == nullptr || !CheckBatch(count, "UpdateComputeConstantBuffers"))
        return;
    GfxComputeConstantBufferRecord* records[kGfxComputeConstantBufferBatch] = {};
    // Only an entry with a binding of zero or more is looked up as a client id. The others keep a
    // null record and go on with the handle the caller gave: with bindings {0, -1} the first is
    // translated and the second passes unchanged.
    for (int i = 0; i < count; ++i)
        records[i] = bindings != nullptr && bindings[i] >= 0 ? FindComputeConstantBuffer(handles[i]) : nullptr;
    if (!m_Serialize)
    {
        ConstantBufferID resolved[kGfxComputeConstantBufferBatch] = {};
        for (int i = 0; i < count; ++i)
            resolved[i] = records[i] != nullptr ? records[i]->real : handles[i];
        return m_RealDevice->UpdateComputeConstantBuffers(count, resolved, dirtyMask, size, data, sizes, offsets, bindings);
    }
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    WriteValue<int32_t>(Stream(), count);
    WriteValue<uint32_t>(Stream(), dirtyMask);
    for (int i = 0; i < count; ++i)
    {
        // Record and raw handle both travel, so the choice made above on the direct path can be
        // made again by the reader. Each entry has the same five values, with 0 for missing sizes
        // or offsets and -1 for missing bindings, so no flags are needed for absent arrays.
        WriteValue<GfxComputeConstantBufferRecord*>(Stream(), records[i]);
        WriteValue<uint32_t>(Stream(), handles[i]);
        WriteValue<uint32_t>(Stream(), sizes != nullptr ? sizes[i] : 0u);
        WriteValue<uint32_t>(Stream(), offsets != nullptr ? offsets[i] : 0u);
        WriteValue<int32_t>(Stream(), bindings != nullptr ? bindings[i] : -1);
    }
    // Missing data is sent as length zero whatever size says. The block follows only for a length
    // above zero, so the reader must test the length before it looks for one.
    WriteValue<uint64_t>(Stream(), data != nullptr ? uint64_t(size) : 0u);
    if (data != nullptr && size > 0)
        WriteBufferData(Stream(), data, size, false);
    Stream().Submit();
}

// ---------------------------------------------------------------- resources
void GfxDeviceClient::UpdateComputeResources(const void* resources)
{
    const ComputeResourceList* list = static_cast<const ComputeResourceList*>(resources);
    if (list == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(resources);
    // Checked before the command id is written. Once the id is in the stream its whole payload has
    // to follow, so there is no backing out later.
    if (!CheckCommandPayload("UpdateComputeResources", ResourceListBytes(*list)))
        return;
    ThreadedStreamBuffer& stream = Stream();
    PayloadWriter payload(stream);
    WriteCommand(kGfxCmd_UpdateComputeResources);
    // Each count goes as given, even a negative one, directly before its arrays. The reader must
    // skip the arrays for counts of zero or less, as WriteArray does.
    WriteValue<int32_t>(stream, list->textureCount);
    WriteArray(payload, list->textureBindPoints, list->textureCount);
    WriteArray(payload, list->textureSamplerBindPoints, list->textureCount);
    WriteArray(payload, list->textures, list->textureCount);
    WriteArray(payload, list->textureDimensions, list->textureCount);
    WriteValue<int32_t>(stream, list->samplerCount);
    WriteArray(payload, list->samplers, list->samplerCount);
    WriteArray(payload, list->samplerBindPoints, list->samplerCount);
    WriteValue<int32_t>(stream, list->inBufferCount);
    WriteArray(payload, list->inBufferBindPoints, list->inBufferCount);
    WriteArray(payload, list->inBuffers, list->inBufferCount);
    WriteArray(payload, list->inBufferCounters, list->inBufferCount);
    WriteValue<int32_t>(stream, list->outCount);
    WriteArray(payload, list->outBindPoints, list->outCount);
    WriteArray(payload, list->outBuffers, list->outCount);
    WriteArray(payload, list->outTextures, list->outCount);
    WriteArray(payload, list->outMipLevels, list->outCount);
    WriteArray(payload, list->outDimensions, list->outCount);
    // The one output array of 64-bit values beside the bytes of outMipLevels: its alignment flag
    // is true, so the reader has to ask for the same alignment here.
    WriteArray(payload, list->outCounters, list->outCount);
}

// ---------------------------------------------------------------- compute-buffer data
void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
    // Tested on the serialising path only; the direct path leaves null arguments to the real
    // device. Returning before the command id keeps the stream whole.
    if (buffer == nullptr || data == nullptr)
        return;
    WriteCommand(kGfxCmd_SetComputeBufferData);
    WriteValue<GfxBuffer*>(Stream(), buffer);
    WriteValue<uint64_t>(Stream(), uint64_t(size));
    WriteValue<uint64_t>(Stream(), uint64_t(offset));
    WriteBufferData(Stream(), data, size, false);
    Stream().Submit();
}

void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset)
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->GetComputeBufferData(buffer, data, size, offset);
    WriteCommand(kGfxCmd_GetComputeBufferData);
    WriteValue<GfxBuffer*>(Stream(), buffer);
    WriteValue<uint64_t>(Stream(), uint64_t(size));
    WriteValue<uint64_t>(Stream(), uint64_t(offset));
    // The caller's own memory is the destination, written by the worker. The wait that follows is
    // what makes the contents ready on return and lets the caller use a local buffer.
    WriteValue<void*>(Stream(), data);
    SubmitAndWaitForWorker();
}

void GfxDeviceClient::SetComputeBufferCounterValue(GfxBuffer* buffer, int value)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferCounterValue(buffer, value);
    WriteCommand(kGfxCmd_SetComputeBufferCounterValue);
    WriteValue<GfxBuffer*>(Stream(), buffer);
    WriteValue<int32_t>(Stream(), value);
}

void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(source, destination, offset);
    WriteCommand(kGfxCmd_CopyComputeBufferCount);
    WriteValue<GfxBuffer*>(Stream(), source);
    WriteValue<GfxBuffer*>(Stream(), destination);
    WriteValue<uint32_t>(Stream(), offset);
}

void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (!m_Serialize)
        return m_RealDevice->CopyBuffer(source, destination);
    WriteCommand(kGfxCmd_CopyBuffer);
    WriteValue<GfxBuffer*>(Stream(), source);
    WriteValue<GfxBuffer*>(Stream(), destination);
}

// ---------------------------------------------------------------- random-write targets
void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Kept on the client and set in both modes before the command goes anywhere, so it can be read
    // without asking the worker. It is set for any index and even for texture 0;
    // ClearRandomWriteTargets resets it.
    m_RandomWriteTargets = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    WriteValue<int32_t>(Stream(), index);
    WriteValue<uint32_t>(Stream(), texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    m_RandomWriteTargets = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    WriteValue<int32_t>(Stream(), index);
    WriteValue<GfxBuffer*>(Stream(), buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // Reset at once, though the real device may clear its targets only later when the worker gets
    // to the command.
    m_RandomWriteTargets = false;
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

// ---------------------------------------------------------------- null-geometry draws
void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    WriteCommand(kGfxCmd_DrawNullGeometry);
    // Gathered into one array so that the three values take a single reserved block; the reader
    // must take them as one block in this order.
    const int32_t values[3] = {topology, vertexCount, instanceCount};
    WriteArray(Stream(), values, 3);
    Stream().Submit();
}

void GfxDeviceClient::DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t argumentOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndirect(topology, argumentBuffer, argumentOffset);
    WriteCommand(kGfxCmd_DrawNullGeometryIndirect);
    // The offset shares the signed array. A value above 2147483647 turns negative here but keeps
    // its 32 bits, so converting it back to unsigned restores it.
    const int32_t values[3] = {topology, argumentBuffer, int32_t(argumentOffset)};
    WriteArray(Stream(), values, 3);
    Stream().Submit();
}

void GfxDeviceClient::DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int firstIndex)
{
    if (!m_Serialize)
        return m_RealDevice->DrawIndexedNullGeometry(topology, indices, indexCount, instanceCount, firstIndex);
    WriteCommand(kGfxCmd_DrawIndexedNullGeometry);
    WriteValue<int32_t>(Stream(), topology);
    WriteValue<GfxBuffer*>(Stream(), indices);
    // The index buffer pointer stands between the topology and these values, so they can't all
    // share one block as in DrawNullGeometry.
    const int32_t values[3] = {indexCount, instanceCount, firstIndex};
    WriteArray(Stream(), values, 3);
    Stream().Submit();
}

void GfxDeviceClient::DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawIndexedNullGeometryIndirect(topology, indices, argumentBuffer, argumentOffset);
    WriteCommand(kGfxCmd_DrawIndexedNullGeometryIndirect);
    WriteValue<int32_t>(Stream(), topology);
    WriteValue<GfxBuffer*>(Stream(), indices);
    WriteValue<int32_t>(Stream(), argumentBuffer);
    // Written as its own unsigned value, unlike the offset of DrawNullGeometryIndirect, so the two
    // commands need different reads.
    WriteValue<uint32_t>(Stream(), argumentOffset);
    Stream().Submit();
}
