// The worker's side of the compute commands: the reads in the order and layout of the client's
// writes (GfxDeviceClientCompute.cpp), the handle records filled at creation and followed to the
// real objects at every use.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxComputeRecords.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>

using namespace GfxCommandStream;

namespace
{
    // Takes an array of count elements straight from the stream. Zero or a negative count gives
    // null and reads nothing, so the writer must have put no block there either. Callers in this
    // file pass a constant 3 and index the result without a null check.
    template<class T>
    const T* ObtainArray(ThreadedStreamBuffer& stream, int32_t count)
    {
        // The last argument is true for types that need more than 4-byte alignment. Three int32_t
        // values ask for 12 bytes with false. It has to agree with how the block was written, or
        // the following reads start at the wrong place.
        return count > 0 ? static_cast<const T*>(ObtainBlock(stream, sizeof(T) * size_t(count), alignof(T) > 4)) : nullptr;
    }

    // Returns the payload's index for the array, not a pointer; payload.Array turns it into one
    // later. Unlike ObtainArray, an empty array still goes through Read, with size 0, so it gets
    // an index like the others.
    template<class T, int N>
    int ReadArray(PayloadReader<N>& payload, int32_t count)
    {
        // With a count of 3, uint64_t asks for 24 bytes and, where its alignment is 8, passes
        // true; uint8_t asks for 3 bytes and passes false.
        return payload.Read(count > 0 ? sizeof(T) * size_t(count) : 0, alignof(T) > 4);
    }

    // Ends the record only: the device object behind record->real is not touched, so callers read
    // or destroy that handle themselves. The record's memory has to come from the kMemGfxThread
    // label it is returned to.
    template<class T>
    void FreeRecord(T* record)
    {
        record->~T();
        FreeLabelled(record, kMemGfxThread);
    }

    // The client keeps to its batch; a count read past it is cut, never overruns.
    int32_t BatchCount(ThreadedStreamBuffer& stream)
    {
        return std::clamp(ReadValue<int32_t>(stream), 0, kGfxComputeConstantBufferBatch);
    }
}

// Runs one compute command, and returns false without reading from the stream when the id is not
// one of its own. Each case must consume exactly what was written for it, even values it ends up
// not using, because the next command begins where this one stops.
bool GfxDeviceWorker::RunComputeCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_CreateComputeProgram:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            // Both lengths come before either block of bytes, so they are read together here,
            // ahead of the name and then the code.
            const uint64_t nameLength = ReadValue<uint64_t>(stream);
            const uint64_t codeSize = ReadValue<uint64_t>(stream);
            core::string name;
            PayloadReader<1> payload(stream);
            // The length counts one character more than the name: "Blur" arrives as 5 and 4
            // characters are assigned. A length of 1 is an empty name, while 0 means no name at
            // all and reaches the device as null.
            const char* named = payload.Array<char>(payload.Read(size_t(nameLength), false));
            // Copied: reading the code releases the stream under a name read in place.
            if (nameLength > 0)
                name.assign(named, size_t(nameLength - 1));
            dynamic_array<uint8_t> temporary(kMemGfxThread);
            const void* code = ReadBufferData(stream, size_t(codeSize), false, temporary);
            // The result goes into the record, which is how later commands carrying the same
            // record pointer find the program. This command must therefore run before those that
            // read record->real.
            record->real = device.CreateComputeProgram(static_cast<const uint8_t*>(code), size_t(codeSize), nameLength > 0 ? name.c_str() : nullptr);
            // The code bytes may lie in the stream or in temporary, so they are let go only after
            // the device has finished creating the program from them.
            ReleaseTemporaryBuffer(stream, temporary);
            return true;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            // The handle is read out of the record, so the device call has to come before the
            // record is freed. No later command may carry this record pointer.
            device.DestroyComputeProgram(record->real);
            FreeRecord(record);
            return true;
        }
        case kGfxCmd_BindComputeProgramResources:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            // A bare pointer travels in the stream, not the data behind it. That memory has to
            // stay valid until the semaphore below is signalled, which happens after the device
            // call has returned.
            const void* resources = ReadValue<const void*>(stream);
            const bool resolved = ReadValue<uint32_t>(stream) != 0;
            device.BindComputeProgramResources(record->real, resources, resolved);
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_SetComputeProgram:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            // Passes the address of the field inside the record, where the other program commands
            // pass its value. The record must therefore stay alive and in place while the device
            // uses that address.
            device.SetComputeProgram(&record->real);
            return true;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            const int32_t* groups = ObtainArray<int32_t>(stream, 3);
            const int32_t x = groups[0], y = groups[1], z = groups[2];
            device.DispatchComputeProgram(record->real, x, y, z);
            return true;
        }
        case kGfxCmd_DispatchComputeProgramIndirect:
        {
            GfxComputeProgramRecord* record = ReadValue<GfxComputeProgramRecord*>(stream);
            GfxBuffer* arguments = ReadValue<GfxBuffer*>(stream);
            const uint32_t offset = ReadValue<uint32_t>(stream);
            device.DispatchComputeProgramIndirect(record->real, arguments, offset);
            return true;
        }
        case kGfxCmd_SetComputeHint:
            device.SetComputeHint(ReadValue<int32_t>(stream));
            return true;

        case kGfxCmd_CreateComputeConstBuffers:
        {
            const int32_t count = BatchCount(stream);
            // The arrays have the fixed batch size, and BatchCount keeps count within it, so
            // indexing by i stays in bounds. Unfilled slots are zero.
            GfxComputeConstantBufferRecord* records[kGfxComputeConstantBufferBatch] = {};
            uint32_t sizes[kGfxComputeConstantBufferBatch] = {};
            ConstantBufferID real[kGfxComputeConstantBufferBatch] = {};
            for (int32_t i = 0; i < count; ++i)
            {
                records[i] = ReadValue<GfxComputeConstantBufferRecord*>(stream);
                // The size is taken from the record, not from the stream, so it must have been set
                // before the command was sent. Every slot needs a record here; null is accepted
                // only when destroying or updating.
                sizes[i] = records[i]->size;
            }
            device.CreateComputeConstBuffers(count, sizes, real);
            // One device call creates the whole batch, then the IDs are handed back by position:
            // real[2] belongs to the record read third.
            for (int32_t i = 0; i < count; ++i)
                records[i]->real = real[i];
            return true;
        }
        case kGfxCmd_DestroyComputeConstBuffers:
        {
            const int32_t count = BatchCount(stream);
            ConstantBufferID real[kGfxComputeConstantBufferBatch] = {};
            // A null record leaves its slot at the zero ID but still counts. Records A, null, B
            // give A's ID, 0 and B's ID, and the device is called with a count of 3.
            for (int32_t i = 0; i < count; ++i)
                if (GfxComputeConstantBufferRecord* record = ReadValue<GfxComputeConstantBufferRecord*>(stream))
                {
                    // The ID is copied out first, which lets the record be freed before the device
                    // call that destroys the buffers.
                    real[i] = record->real;
                    FreeRecord(record);
                }
            device.DestroyComputeConstBuffers(count, real);
            return true;
        }
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const int32_t count = BatchCount(stream);
            const uint32_t dirtyMask = ReadValue<uint32_t>(stream);
            ConstantBufferID handles[kGfxComputeConstantBufferBatch] = {};
            uint32_t sizes[kGfxComputeConstantBufferBatch] = {};
            uint32_t offsets[kGfxComputeConstantBufferBatch] = {};
            int bindings[kGfxComputeConstantBufferBatch] = {};
            for (int32_t i = 0; i < count; ++i)
            {
                const GfxComputeConstantBufferRecord* record = ReadValue<GfxComputeConstantBufferRecord*>(stream);
                // Read even when a record is present, because each entry always carries both and
                // skipping it would shift every read after it.
                const ConstantBufferID given = ReadValue<uint32_t>(stream);
                sizes[i] = ReadValue<uint32_t>(stream);
                offsets[i] = ReadValue<uint32_t>(stream);
                bindings[i] = ReadValue<int32_t>(stream);
                // A record wins over the plain ID. The real ID is looked up now, on the worker,
                // since it exists only after the create command has run; an entry with a null
                // record uses the ID sent with it.
                handles[i] = record != nullptr ? record->real : given;
            }
            const uint64_t size = ReadValue<uint64_t>(stream);
            dynamic_array<uint8_t> temporary(kMemGfxThread);
            // With a size of 0 there is no data to read: the device gets null, and the release
            // below is skipped to match.
            const void* data = size > 0 ? ReadBufferData(stream, size_t(size), false, temporary) : nullptr;
            device.UpdateComputeConstantBuffers(count, handles, dirtyMask, size_t(size), static_cast<const uint8_t*>(data), sizes, offsets, bindings);
            if (size > 0)
                ReleaseTemporaryBuffer(stream, temporary);
            return true;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            // The arrays where they were read (in place or streamed): valid for this call.
            ComputeResourceList list;
            // Fifteen arrays go through this reader, against a template argument of 16. Check that
            // number when adding arrays.
            PayloadReader<16> payload(stream);
            // Each count stands just before its own group of arrays and sets their lengths, so the
            // order of these reads is the stream's layout and cannot be rearranged here.
            list.textureCount = ReadValue<int32_t>(stream);
            const int textureBindPoints = ReadArray<int32_t>(payload, list.textureCount);
            const int textureSamplerBindPoints = ReadArray<int32_t>(payload, list.textureCount);
            const int textures = ReadArray<TextureID>(payload, list.textureCount);
            const int textureDimensions = ReadArray<int32_t>(payload, list.textureCount);
            list.samplerCount = ReadValue<int32_t>(stream);
            const int samplers = ReadArray<uint32_t>(payload, list.samplerCount);
            const int samplerBindPoints = ReadArray<int32_t>(payload, list.samplerCount);
            list.inBufferCount = ReadValue<int32_t>(stream);
            const int inBufferBindPoints = ReadArray<int32_t>(payload, list.inBufferCount);
            const int inBuffers = ReadArray<ComputeBufferID>(payload, list.inBufferCount);
            const int inBufferCounters = ReadArray<uint64_t>(payload, list.inBufferCount);
            list.outCount = ReadValue<int32_t>(stream);
            const int outBindPoints = ReadArray<int32_t>(payload, list.outCount);
            const int outBuffers = ReadArray<ComputeBufferID>(payload, list.outCount);
            const int outTextures = ReadArray<TextureID>(payload, list.outCount);
            const int outMipLevels = ReadArray<uint8_t>(payload, list.outCount);
            const int outDimensions = ReadArray<int32_t>(payload, list.outCount);
            const int outCounters = ReadArray<uint64_t>(payload, list.outCount);
            // Indices become pointers only once the last array has been read, so no pointer
            // depends on where an array lay before a later read.
            list.textureBindPoints = payload.Array<int32_t>(textureBindPoints);
            list.textureSamplerBindPoints = payload.Array<int32_t>(textureSamplerBindPoints);
            list.textures = payload.Array<TextureID>(textures);
            list.textureDimensions = payload.Array<int32_t>(textureDimensions);
            list.samplers = payload.Array<uint32_t>(samplers);
            list.samplerBindPoints = payload.Array<int32_t>(samplerBindPoints);
            list.inBufferBindPoints = payload.Array<int32_t>(inBufferBindPoints);
            list.inBuffers = payload.Array<ComputeBufferID>(inBuffers);
            list.inBufferCounters = payload.Array<uint64_t>(inBufferCounters);
            list.outBindPoints = payload.Array<int32_t>(outBindPoints);
            list.outBuffers = payload.Array<ComputeBufferID>(outBuffers);
            list.outTextures = payload.Array<TextureID>(outTextures);
            list.outMipLevels = payload.Array<uint8_t>(outMipLevels);
            list.outDimensions = payload.Array<int32_t>(outDimensions);
            list.outCounters = payload.Array<uint64_t>(outCounters);
            device.UpdateComputeResources(&list);
            return true;
        }

        case kGfxCmd_SetComputeBufferData:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            const uint64_t size = ReadValue<uint64_t>(stream);
            const uint64_t offset = ReadValue<uint64_t>(stream);
            dynamic_array<uint8_t> temporary(kMemGfxThread);
            const void* data = ReadBufferData(stream, size_t(size), false, temporary);
            device.SetComputeBufferData(buffer, data, size_t(size), size_t(uint32_t(offset)));
            ReleaseTemporaryBuffer(stream, temporary);
            return true;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            const uint64_t size = ReadValue<uint64_t>(stream);
            const uint64_t offset = ReadValue<uint64_t>(stream);
            void* destination = ReadValue<void*>(stream);
            device.GetComputeBufferData(buffer, destination, size_t(size), size_t(uint32_t(offset)));
            // Signalled only after the device call has returned. The destination is the sender's
            // own memory, so it must stay valid until then.
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_SetComputeBufferCounterValue:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            // The buffer is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated. Two reads inside one call could swap values; the last
            // one may sit in the call, as it does in several cases below.
            device.SetComputeBufferCounterValue(buffer, ReadValue<int32_t>(stream));
            return true;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            GfxBuffer* source = ReadValue<GfxBuffer*>(stream);
            GfxBuffer* destination = ReadValue<GfxBuffer*>(stream);
            device.CopyComputeBufferCount(source, destination, ReadValue<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_CopyBuffer:
        {
            GfxBuffer* source = ReadValue<GfxBuffer*>(stream);
            device.CopyBuffer(source, ReadValue<GfxBuffer*>(stream));
            return true;
        }

        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const int32_t index = ReadValue<int32_t>(stream);
            device.SetRandomWriteTargetTexture(index, ReadValue<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const int32_t index = ReadValue<int32_t>(stream);
            device.SetRandomWriteTargetBuffer(index, ReadValue<GfxBuffer*>(stream));
            return true;
        }
        case kGfxCmd_ClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            return true;

        case kGfxCmd_DrawNullGeometry:
        {
            const int32_t* values = ObtainArray<int32_t>(stream, 3);
            const int32_t topology = values[0], vertices = values[1], instances = values[2];
            device.DrawNullGeometry(topology, vertices, instances);
            return true;
        }
        case kGfxCmd_DrawNullGeometryIndirect:
        {
            const int32_t* values = ObtainArray<int32_t>(stream, 3);
            const int32_t topology = values[0], arguments = values[1], offset = values[2];
            // The offset travels as one of three int32_t values, and the cast restores its
            // unsigned meaning: a value read as -2147483648 becomes 2147483648.
            device.DrawNullGeometryIndirect(topology, arguments, uint32_t(offset));
            return true;
        }
        case kGfxCmd_DrawIndexedNullGeometry:
        {
            const int32_t topology = ReadValue<int32_t>(stream);
            GfxBuffer* indices = ReadValue<GfxBuffer*>(stream);
            const int32_t* values = ObtainArray<int32_t>(stream, 3);
            const int32_t count = values[0], instances = values[1], first = values[2];
            device.DrawIndexedNullGeometry(topology, indices, count, instances, first);
            return true;
        }
        case kGfxCmd_DrawIndexedNullGeometryIndirect:
        {
            const int32_t topology = ReadValue<int32_t>(stream);
            GfxBuffer* indices = ReadValue<GfxBuffer*>(stream);
            // The arguments buffer is named by an integer here, while the index buffer is a
            // GfxBuffer pointer; the indirect dispatch takes its arguments as a pointer instead.
            const int32_t arguments = ReadValue<int32_t>(stream);
            device.DrawIndexedNullGeometryIndirect(topology, indices, arguments, ReadValue<uint32_t>(stream));
            return true;
        }
        default:
            return false;
    }
}
