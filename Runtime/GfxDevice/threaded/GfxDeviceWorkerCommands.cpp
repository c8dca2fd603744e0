// The worker's side of each device command: its reads, in the order and layout the client's
// write of the same id uses (GfxDeviceClient*.cpp), then the call on the real device.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>

// The same text as in GfxDeviceWorker.cpp; the labelled allocation further down passes it as the
// source of its block.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceWorker"

using namespace GfxCommandStream;

namespace
{
    // A chunk the client copied, named for this thread; null when it names no buffer here.
    const DynamicBufferChunk* ResolveChunk(const DynamicBufferChunk& copied, DynamicBufferChunk& resolved)
    {
        const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
        // Without a hook the copied chunk is used as it stands. The pointer returned is the
        // address of the caller's own object, which must therefore live until the device call that
        // uses it is over.
        resolved = hooks.resolveChunk != nullptr ? hooks.resolveChunk(copied) : copied;
        return resolved.buffer != nullptr ? &resolved : nullptr;
    }
}

// Reads the operands of one command and performs it on the real device. A case must consume
// exactly what the client wrote for its id, also when it then skips the device call: with a byte
// too few or too many, the next read would take operand bytes for an id. Ids without a case here
// are offered to the other command groups at the end.
void GfxDeviceWorker::RunOneCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        // ------------------------------------------------------------ state
        case kGfxCmd_InvalidateState:
            device.InvalidateState();
            break;
        case kGfxCmd_SetMaxFramesInFlight:
            device.SetMaxFramesInFlight(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_Clear:
        {
            // Used by reference and only until the device call is over. Cases that go on reading
            // from the stream after their block take it by value instead.
            const GfxClearCommand& block = ObtainValue<GfxClearCommand>(stream);
            const ColorRGBAf color = {block.color[0], block.color[1], block.color[2], block.color[3]};
            device.Clear(block.flags, color, block.depth, block.stencil);
            break;
        }
        case kGfxCmd_SetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetPluginFlag:
            device.SetPluginFlag();
            break;
        case kGfxCmd_CreateBlendState:
        {
            // The stream carries the record's address, not the state. The worker fills in
            // deviceState here, and the later SetBlendState commands that name the same record
            // read it. The record must therefore stay alive until the last command that names it
            // has run. Depth, stencil and raster states work the same way.
            ClientDeviceBlendState* record = ReadValue<ClientDeviceBlendState*>(stream);
            record->deviceState = device.CreateBlendState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDeviceDepthState* record = ReadValue<ClientDeviceDepthState*>(stream);
            record->deviceState = device.CreateDepthState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientDeviceStencilState* record = ReadValue<ClientDeviceStencilState*>(stream);
            record->deviceState = device.CreateStencilState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientDeviceRasterState* record = ReadValue<ClientDeviceRasterState*>(stream);
            record->deviceState = device.CreateRasterState(record->sourceState);
            break;
        }
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* record = ReadValue<const ClientDeviceBlendState*>(stream);
            // deviceState is looked up now and not when the client wrote the command, since only a
            // create command run earlier on this side fills it. A null record passes a null state
            // on to the device.
            device.SetBlendState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* record = ReadValue<const ClientDeviceRasterState*>(stream);
            device.SetRasterState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* record = ReadValue<const ClientDeviceDepthState*>(stream);
            device.SetDepthState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* record = ReadValue<const ClientDeviceStencilState*>(stream);
            // Read whether or not the record is null: the reference value follows the pointer in
            // the stream in both cases.
            const int32_t stencilRef = ReadValue<int32_t>(stream);
            device.SetStencilState(record != nullptr ? record->deviceState : nullptr, stencilRef);
            break;
        }
        case kGfxCmd_SetSRGBWrite:
            device.SetSRGBWrite(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetUserBackfaceMode:
            device.SetUserBackfaceMode(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetForceCullMode:
            device.SetForceCullMode(CullMode(ReadValue<int32_t>(stream)));
            break;
        case kGfxCmd_SetWireframe:
            device.SetWireframe(ReadValue<int32_t>(stream) != 0);
            break;

        // ------------------------------------------------------------ transforms
        case kGfxCmd_SetWorldMatrix:
            device.SetWorldMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_SetViewMatrix:
            device.SetViewMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_SetProjectionMatrix:
            device.SetProjectionMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_UpdateViewProjectionMatrix:
            device.UpdateViewProjectionMatrix();
            break;
        case kGfxCmd_SetBuiltinVector:
        {
            // Read in a statement of its own, because C++ does not fix left-to-right evaluation of
            // call arguments. As two reads inside one call, the vector could be taken from the
            // stream before the index. The other cases with several operands keep to this too.
            const int32_t index = ReadValue<int32_t>(stream);
            device.SetBuiltinVector(index, ObtainValue<Vector4f>(stream));
            break;
        }
        case kGfxCmd_SetBuiltinMatrix:
        {
            const int32_t index = ReadValue<int32_t>(stream);
            device.SetBuiltinMatrix(index, ObtainValue<Matrix4x4f>(stream));
            break;
        }
        case kGfxCmd_SetBuiltinTexture:
        {
            const GfxBuiltinTextureCommand& block = ObtainValue<GfxBuiltinTextureCommand>(stream);
            device.SetBuiltinTexture(block.index, block.textureID, block.dimension);
            break;
        }
        case kGfxCmd_SetCameraWorldClipPlanes:
            device.SetCameraWorldClipPlanes(static_cast<const Vector4f*>(ObtainBlock(stream, 6 * sizeof(Vector4f), false)));
            break;
        case kGfxCmd_UpdateStereoMatrices:
            device.UpdateStereoMatrices(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_SetStereoMatrix:
        {
            const int32_t eye = ReadValue<int32_t>(stream);
            const int32_t kind = ReadValue<int32_t>(stream);
            device.SetStereoMatrix(eye, kind, ObtainValue<Matrix4x4f>(stream));
            break;
        }
        case kGfxCmd_SetStereoEyeVector:
        {
            const int32_t eye = ReadValue<int32_t>(stream);
            device.SetStereoEyeVector(eye, ObtainValue<Vector4f>(stream));
            break;
        }
        case kGfxCmd_SetStereoEyeVectors:
        {
            const GfxStereoEyeVectorsCommand& block = ObtainValue<GfxStereoEyeVectorsCommand>(stream);
            device.SetStereoEyeVectors(block.values, block.kind);
            break;
        }
        case kGfxCmd_SetStereoTarget:
        {
            const GfxStereoTargetCommand& block = ObtainValue<GfxStereoTargetCommand>(stream);
            device.SetStereoTarget(block.a, block.b, block.c, int(block.d));
            break;
        }
        case kGfxCmd_SetSinglePassStereo:
            device.SetSinglePassStereo(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_PushStereoMatrices:
            device.PushStereoMatrices();
            break;
        case kGfxCmd_PopStereoMatrices:
            device.PopStereoMatrices();
            break;
        case kGfxCmd_SetInvertCulling:
            // Only the first byte of the item was written.
            device.SetInvertCulling(*static_cast<const uint8_t*>(ObtainBlock(stream, 1, false)) != 0);
            break;

        // ------------------------------------------------------------ viewport
        case kGfxCmd_SetViewport:
            device.SetViewport(ObtainValue<RectInt>(stream));
            break;
        case kGfxCmd_SetScissorRect:
            device.SetScissorRect(ObtainValue<RectInt>(stream));
            break;
        case kGfxCmd_DisableScissor:
            device.DisableScissor();
            break;


        // ------------------------------------------------------------ shaders
        case kGfxCmd_SetTextures:
        {
            const int32_t stage = ReadValue<int32_t>(stream);
            const int32_t count = ReadValue<int32_t>(stream);
            // Read returns a slot number, and Data or Array turns that into a pointer. The
            // template argument is the number of blocks the case may read. The bytes can lie in
            // the reader's own storage, so it must stay in scope until the device call is over.
            PayloadReader<1> payload(stream);
            // A negative count is read as 0 bytes: cast directly, -1 would become the largest
            // size_t and ask for a huge block. The device still gets the count as it was sent.
            const void* bindings = payload.Data(payload.Read(size_t(std::max(count, 0)) * sizeof(GpuTextureBinding), false));
            device.SetTextures(stage, count, bindings);
            break;
        }
        case kGfxCmd_SetSamplers:
        {
            const int32_t stage = ReadValue<int32_t>(stream);
            const int32_t count = ReadValue<int32_t>(stream);
            PayloadReader<1> payload(stream);
            const void* samplers = payload.Data(payload.Read(size_t(std::max(count, 0)) * sizeof(uint64_t), true));
            device.SetSamplers(stage, count, samplers);
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const TextureID texture = TextureID(ReadValue<uint32_t>(stream));
            device.SetTextureParams(texture, &ObtainValue<TextureSamplerParams>(stream));
            break;
        }
        case kGfxCmd_SetShaderProperties:
        {
            const uint64_t size = ReadValue<uint64_t>(stream);
            PayloadReader<1> payload(stream);
            // Only the length of the flat sheet matters here, so that the stream moves past it;
            // its inner layout is left to the hook.
            const uint8_t* flat = payload.Array<uint8_t>(payload.Read(size_t(size), false));
            GetGfxDeviceShaderHooks().applyFlatSheet(device, flat);
            break;
        }
        case kGfxCmd_SetShaderPropertiesShared:
        {
            const ShaderPropertySheet* sheet = ReadValue<const ShaderPropertySheet*>(stream);
            // The stream holds the sheet's address and not its values, so the sheet must stay
            // alive and unchanged until this command runs. The release comes after the device has
            // used it, and nothing here may touch the sheet after that.
            device.SetShaderPropertiesShared(*sheet);
            GetGfxDeviceShaderHooks().releaseSheet(*sheet);
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            const GfxShadersCommand block = ReadValue<GfxShadersCommand>(stream);
            // The value streams are used where they were read (in place, or streamed into the
            // payload's storage).
            dynamic_array<uint8_t> views[6] = {
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
                dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
            const void* prepared[6] = {};
            PayloadReader<6> payload(stream);
            int read[6] = {};
            uint32_t sizes[6] = {};
            for (int stage = 0; stage < 6; ++stage)
            {
                // A stage without a program has neither a size nor values in the stream, so it is
                // passed over before anything is read. With programs in stages 0 and 1 only, the
                // stream holds size 0, values 0, size 1, values 1. Both loops must use the same
                // test, or read and sizes would be looked up for a stage that was never read.
                if (block.programs[stage] == nullptr)
                    continue;
                sizes[stage] = ReadValue<uint32_t>(stream);
                read[stage] = payload.Read(sizes[stage], false);
            }
            // Pointers are asked for only after the last block has been read, as in the other
            // cases with several blocks. Keep that order: what reading gives out is a slot number,
            // not an address.
            for (int stage = 0; stage < 6; ++stage)
            {
                if (block.programs[stage] == nullptr)
                    continue;
                // With a size of 0 the view stays empty, but its address is still handed over. So
                // in prepared, null means a stage without a program, and an empty view means a
                // program without values.
                if (sizes[stage] != 0)
                {
                    // The cast only fits the signature of assign_external. The view refers to
                    // these bytes without copying them, so payload has to outlive the
                    // SetShadersThreadable call.
                    uint8_t* values = const_cast<uint8_t*>(payload.Array<uint8_t>(read[stage]));
                    views[stage].assign_external(values, values + sizes[stage]);
                }
                prepared[stage] = &views[stage];
            }
            // The change mask stays for the device's next draw (see the client's side).
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(block.programs, block.parameters, prepared);
            break;
        }
        case kGfxCmd_DestroySubProgram:
            device.DestroySubProgram(ReadValue<void*>(stream));
            break;
        case kGfxCmd_DeleteGpuProgram:
            device.DeleteGpuProgram(ReadValue<GpuProgram*>(stream));
            break;
        case kGfxCmd_UpdateConstantBuffer:
        {
            const GfxConstantBufferCommand block = ReadValue<GfxConstantBufferCommand>(stream);
            // A size of 0 has no data in the stream, so nothing is read and the device gets null.
            // Otherwise the bytes may lie in m_TemporaryBuffer, which the next such read uses
            // again: ReleaseData comes only after the device call.
            const void* data = block.size != 0 ? ReadBufferData(stream, size_t(block.size), false, m_TemporaryBuffer) : nullptr;
            device.UpdateConstantBuffer(ConstantBufferID(block.id), data, size_t(block.size));
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_ResizeConstantBuffers:
        {
            const uint64_t count = ReadValue<uint64_t>(stream);
            // Both key arrays have count entries of 8 bytes. For a count of 3 the stream gives 24
            // bytes of old keys, 24 bytes of new keys and then the instance count, which is read
            // before the arrays are turned into pointers.
            const size_t bytes = size_t(count) * sizeof(uint64_t);
            PayloadReader<2> payload(stream);
            const int oldKeys = payload.Read(bytes, true);
            const int newKeys = payload.Read(bytes, true);
            const int32_t instanceCount = ReadValue<int32_t>(stream);
            device.ResizeConstantBuffers(payload.Array<uint64_t>(oldKeys), payload.Array<uint64_t>(newKeys), int(count), instanceCount);
            break;
        }
        case kGfxCmd_SubmitConstantBufferData:
        {
            GfxSubmitConstantBuffersCommand block = ReadValue<GfxSubmitConstantBuffersCommand>(stream);
            // The fence is passed before the data blocks are read, since work behind it may still
            // be writing them. The wait stands ahead of the count check, so an empty submit waits
            // as well.
            if (!block.fence.IsNull())
            {
                SyncFence(block.fence);
                block.fence.Clear();
            }
            // With a count of 0 no arrays follow in the stream.
            if (block.count == 0)
                break;
            const size_t n = size_t(block.count);
            PayloadReader<3> payload(stream);
            // Three arrays run in parallel: entry i of each gives the address, key and size of one
            // constant buffer. Only the addresses travel in the stream; the contents stay in the
            // client's allocations until the loop below reads them.
            const int blocks = payload.Read(n * sizeof(void*), true);
            const int keyArray = payload.Read(n * sizeof(uint64_t), true);
            const int sizeArray = payload.Read(n * sizeof(uint64_t), true);
            void* const* data = payload.Array<void*>(blocks);
            const uint64_t* keys = payload.Array<uint64_t>(keyArray);
            const uint64_t* sizes = payload.Array<uint64_t>(sizeArray);
            for (size_t i = 0; i < n; ++i)
            {
                device.UpdateConstantBuffer(ConstantBufferID(uint32_t(keys[i])), data[i], size_t(sizes[i]));
                // The blocks change owner with the command: the worker frees each one as soon as
                // the device call for it has returned. The client must neither free them nor write
                // to them after sending, and must allocate them with this same label.
                FreeLabelled(data[i], kMemTempJobAlloc);
            }
            break;
        }
        case kGfxCmd_ReleaseSharedMeshData:
            // The qualified name turns off virtual dispatch: GfxDevice's own version runs on the
            // real device even if its class overrides the method. The two cases below do the same.
            device.GfxDevice::ReleaseSharedMeshData(ReadValue<GfxSharedObject*>(stream));
            break;
        case kGfxCmd_ReleaseSharedArrayData:
            device.GfxDevice::ReleaseSharedArrayData(ReadValue<GfxSharedObject*>(stream));
            break;
        case kGfxCmd_ReleaseSharedPropertySheet:
            device.GfxDevice::ReleaseSharedPropertySheet(ReadValue<GfxSharedObject*>(stream));
            break;
        // ------------------------------------------------------------ textures
        case kGfxCmd_UploadTexture2D:
        {
            const GfxUploadTexture2DCommand block = ReadValue<GfxUploadTexture2DCommand>(stream);
            // Bit 0 of the flags selects how the data is read, and the device gets the same flags.
            // The client has to write the block in the way that bit says, or the read would not
            // match the write. The other uploads and the buffer updates follow this rule.
            const void* data = ReadBufferData(stream, block.size, (block.flags & 1) != 0, m_TemporaryBuffer);
            device.UploadTexture2D(TextureID(block.texture), block.dimension, data, block.size, block.width, block.height, block.format, block.mipCount, block.flags, block.colorSpace);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const GfxUploadTextureSubData2DCommand block = ReadValue<GfxUploadTextureSubData2DCommand>(stream);
            const void* data = ReadBufferData(stream, block.size, (block.flags & 1) != 0, m_TemporaryBuffer);
            device.UploadTextureSubData2D(TextureID(block.texture), data, block.size, block.mip, block.x, block.y, block.width, block.height, block.format, block.flags);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const GfxUploadTextureCubeCommand block = ReadValue<GfxUploadTextureCubeCommand>(stream);
            const void* data = ReadBufferData(stream, block.size, (block.flags & 1) != 0, m_TemporaryBuffer);
            device.UploadTextureCube(TextureID(block.texture), data, block.size, block.faceDataSize, block.faceSize, block.format, block.mipCount, block.flags);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const GfxUploadTexture3DCommand block = ReadValue<GfxUploadTexture3DCommand>(stream);
            const void* data = ReadBufferData(stream, block.size, (block.flags & 1) != 0, m_TemporaryBuffer);
            device.UploadTexture3D(TextureID(block.texture), data, block.size, block.width, block.height, block.depth, block.format, block.mipCount, block.flags);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const GfxRegisterNativeTextureCommand block = ReadValue<GfxRegisterNativeTextureCommand>(stream);
            device.RegisterNativeTexture(TextureID(block.texture), block.native, block.value);
            break;
        }
        case kGfxCmd_UnregisterNativeTexture:
            device.UnregisterNativeTexture(TextureID(ReadValue<uint32_t>(stream)));
            break;
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(TextureID(ReadValue<uint32_t>(stream)));
            break;
        // ------------------------------------------------------------ buffers
        case kGfxCmd_UpdateBuffer:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            const bool hasData = *static_cast<const uint8_t*>(ObtainBlock(stream, 1, false)) != 0;
            const uint32_t flags = ReadValue<uint32_t>(stream);
            // The stream does not carry the size: it comes from the buffer object. The client must
            // have written exactly GetSize() bytes, and that size must not change between the
            // write and this read. Without data the buffer is not asked for its size, and the
            // device gets null.
            const void* data = hasData ? ReadBufferData(stream, buffer->GetSize(), (flags & 1) != 0, m_TemporaryBuffer) : nullptr;
            device.UpdateBuffer(buffer, data, flags);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_UpdateBufferContents:
        {
            const GfxUpdateBufferContentsCommand block = ReadValue<GfxUpdateBufferContentsCommand>(stream);
            // Again the length comes from the buffer, so the buffer must still exist when the
            // command runs.
            const void* data = block.hasData != 0 ? ReadBufferData(stream, block.buffer->GetSize(), (block.flags & 1) != 0, m_TemporaryBuffer) : nullptr;
            device.UpdateBufferContents(block.buffer, data, block.flags);
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_EndBufferWrite:
        {
            const GfxEndBufferWriteCommand block = ReadValue<GfxEndBufferWriteCommand>(stream);
            // Read before the range is checked, so that a refused write still consumes its bytes
            // and the stream stands at the next command.
            const void* data = ReadBufferData(stream, size_t(block.size), false, m_TemporaryBuffer);
            const uint64_t bufferSize = block.buffer->GetSize();
            // Compares by subtraction, as offset + size could wrap round and pass. For a buffer of
            // 100 bytes, offset 80 and size 30 get through the first two tests, then 100 - 80 = 20
            // is less than 30 and the write is refused. The first test also keeps the subtraction
            // from going below 0.
            if (bufferSize < block.offset || bufferSize < block.size || bufferSize - block.offset < block.size)
                TRELM_ERROR_AT_LINE(1944, 0, "Illegal offset/size in BeginBufferWrite()");
            else if (void* mapped = device.BeginBufferWrite(block.buffer, size_t(block.offset), size_t(block.size)))
            {
                // Reached only with a mapping: when BeginBufferWrite gives null, both the copy and
                // EndBufferWrite are skipped, so an end is not sent without its begin.
                memcpy(mapped, data, size_t(block.size));
                device.EndBufferWrite(block.buffer, size_t(block.size));
            }
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_UpdateBufferRanges:
        {
            const GfxUpdateBufferRangesCommand block = ReadValue<GfxUpdateBufferRangesCommand>(stream);
            // An update without regions has nothing more in the stream: no length, no pairs and no
            // bytes. The device is not called for it.
            if (block.count == 0)
            {
                stream.Release();
                break;
            }
            // With bit 0 set, the regions arrive as whole records, each with the data pointer the
            // client gave it, so that memory must still be valid now. Without the bit they arrive
            // as pairs followed by the packed bytes, and the records are rebuilt below.
            if ((block.flags & 1) != 0)
            {
                const GfxBufferRegion* regions = static_cast<const GfxBufferRegion*>(ReadBufferData(stream, size_t(block.count) * sizeof(GfxBufferRegion), true, m_TemporaryBuffer));
                device.UpdateBufferRanges(block.buffer, regions, int(block.count), size_t(block.begin), size_t(block.end), block.flags);
                ReleaseData(stream);
                break;
            }
            const uint64_t length = ReadValue<uint64_t>(stream);
            const uint8_t* packed = static_cast<const uint8_t*>(ReadBufferData(stream, size_t(length), false, m_TemporaryBuffer));
            constexpr uint32_t kRegionsOnStack = 124;
            GfxBufferRegion onStack[kRegionsOnStack];
            // Up to 124 regions use the array on the stack; from 125 on the records are allocated.
            // The comparison with onStack after the device call decides whether there is anything
            // to free.
            GfxBufferRegion* regions = block.count <= kRegionsOnStack ? onStack
                : static_cast<GfxBufferRegion*>(AllocateLabelled(size_t(block.count) * sizeof(GfxBufferRegion), 8, kMemTempAlloc, kAllocateOptionNone, TRELM_LOG_SOURCE, 1903));
            // The pairs and their bytes were packed by the client from the same regions: the
            // sizes add up to the length.
            const uint8_t* bytes = packed + size_t(block.count) * 8;
            // The second value of each pair is the region's size, and the regions' bytes follow
            // the pairs without gaps. Two regions of 12 and 20 bytes give a length of 48: 16 bytes
            // of pairs, the first region's bytes from 16 and the second's from 28.
            for (uint32_t i = 0; i < block.count; ++i)
            {
                uint32_t pair[2];
                // memcpy reads the pair whatever the alignment of the packed bytes.
                memcpy(pair, packed + size_t(i) * 8, 8);
                regions[i] = GfxBufferRegion{pair[0], pair[1], bytes};
                bytes += pair[1];
            }
            device.UpdateBufferRanges(block.buffer, regions, int(block.count), size_t(block.begin), size_t(block.end), block.flags);
            if (regions != onStack)
                FreeLabelled(regions, kMemTempAlloc);
            // The rebuilt regions point into the packed bytes, so these are given back only after
            // the device has used them.
            ReleaseData(stream);
            break;
        }
        case kGfxCmd_DeleteBuffer:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            // Display lists hear of the deletion while the address still belongs to this buffer.
            // After DeleteBuffer a new buffer could get the same address, and a list could take
            // one for the other.
            ThreadedDisplayList::OnBufferDeleted(buffer);
            device.DeleteBuffer(buffer);
            break;
        }
        // ------------------------------------------------------------ draws
        case kGfxCmd_DrawBuffers:
        {
            const GfxDrawBuffersCommand block = ReadValue<GfxDrawBuffersCommand>(stream);
            PayloadReader<2> payload(stream);
            const int streams = payload.Read(size_t(std::max(block.streamCount, 0)) * sizeof(VertexStreamSource), true);
            const int ranges = payload.Read(size_t(std::max(block.rangeCount, 0)) * sizeof(DrawBuffersRange), false);
            // Both blocks are read before this check, so a dropped draw leaves the stream at the
            // next command. Outside the replay of a list with deleted buffers the check returns
            // false at once.
            if (DrawsDeletedBuffer(block.indices, payload.Array<VertexStreamSource>(streams), std::max(block.streamCount, 0)))
                break;
            device.DrawBuffers(block.indices, block.indexSize, payload.Array<VertexStreamSource>(streams), block.streamCount, payload.Array<DrawBuffersRange>(ranges), block.rangeCount,
                               block.declaration);
            break;
        }
        case kGfxCmd_DrawBuffersIndirect:
        {
            const GfxDrawBuffersIndirectCommand block = ReadValue<GfxDrawBuffersIndirectCommand>(stream);
            PayloadReader<1> payload(stream);
            const VertexStreamSource* streams = payload.Array<VertexStreamSource>(payload.Read(size_t(std::max(block.streamCount, 0)) * sizeof(VertexStreamSource), true));
            // Only the device call depends on the check; the release below follows for a dropped
            // draw too.
            if (!DrawsDeletedBuffer(block.indices, streams, std::max(block.streamCount, 0)))
                device.DrawBuffersIndirect(block.indices, streams, block.streamCount, block.declaration, block.topology, block.argumentBuffer, block.argumentOffset);
            stream.Release();
            break;
        }
        case kGfxCmd_DrawBuffersWithState:
        {
            const DrawBatchRecord batch = ReadValue<DrawBatchRecord>(stream);
            device.DrawBuffersWithState(batch);
            break;
        }
        // ------------------------------------------------------------ geometry jobs
        case kGfxCmd_ScheduleGeometryJobs:
        {
            const GfxScheduleGeometryJobsCommand block = ReadValue<GfxScheduleGeometryJobsCommand>(stream);
            PayloadReader<1> payload(stream);
            // The count is clamped for the read alone, as above: a negative one takes no
            // instructions from the stream and goes to the device unchanged.
            const GeometryJobInstruction* jobs = payload.Array<GeometryJobInstruction>(payload.Read(size_t(std::max(block.count, 0)) * sizeof(GeometryJobInstruction), true));
            device.ScheduleGeometryJobs(block.function, jobs, block.count);
            break;
        }
        case kGfxCmd_GetDynamicBufferForTopology:
        {
            const GfxDynamicBufferReserveCommand block = ReadValue<GfxDynamicBufferReserveCommand>(stream);
            device.GetDynamicBufferForTopology(block.kind, uint32_t(block.count), uint32_t(block.elementSize));
            break;
        }
        case kGfxCmd_ScheduleDynamicGeometryJob:
        {
            const GfxScheduleDynamicGeometryJobCommand block = ReadValue<GfxScheduleDynamicGeometryJobCommand>(stream);
            DynamicBufferChunk vertices, indices;
            // v and i are either null or point to the two locals above, which therefore have to
            // live until the device call returns.
            const DynamicBufferChunk* v = ResolveChunk(block.vertices, vertices);
            const DynamicBufferChunk* i = ResolveChunk(block.indices, indices);
            device.ScheduleDynamicGeometryJob(block.geometryJob, block.function, block.combine, block.fenceCallback, block.userData, block.count, v, i);
            stream.Release();
            break;
        }
        case kGfxCmd_DrawBuffersAfterGeometryJob:
        {
            const GfxDrawAfterGeometryJobCommand block = ReadValue<GfxDrawAfterGeometryJobCommand>(stream);
            PayloadReader<1> payload(stream);
            const DrawBuffersRange* ranges = payload.Array<DrawBuffersRange>(payload.Read(size_t(std::max(block.rangeCount, 0)) * sizeof(DrawBuffersRange), false));
            DynamicBufferChunk vertices, indices;
            // Null has two causes here: the client sent no chunk, or the chunk names no buffer on
            // this thread. The flag is tested first, so the hook never sees a chunk that was not
            // sent.
            const DynamicBufferChunk* v = block.hasVertices != 0 ? ResolveChunk(block.vertices, vertices) : nullptr;
            const DynamicBufferChunk* i = block.hasIndices != 0 ? ResolveChunk(block.indices, indices) : nullptr;
            int job = block.geometryJob;
            device.DrawBuffersAfterGeometryJob(job, v, block.vertexStride, i, block.indexSize, ranges, block.rangeCount, block.declaration);
            break;
        }
        case kGfxCmd_EndGeometryJob:
        {
            int job = ReadValue<int32_t>(stream);
            device.EndGeometryJob(job);
            break;
        }
        case kGfxCmd_CompleteGeometryJobs:
            device.CompleteGeometryJobs(ReadValue<int32_t>(stream));
            break;
        // ------------------------------------------------------------ dynamic batches
        case kGfxCmd_BeginDynamicBatch:
        {
            const GfxBeginDynamicBatchCommand block = ReadValue<GfxBeginDynamicBatchCommand>(stream);
            device.BeginDynamicBatch(block.a, block.b, block.stride, block.draw, int(block.vertexCapacity), int(block.indexCapacity), block.topology);
            break;
        }
        case kGfxCmd_DynamicBatchMesh:
        {
            const GfxDynamicBatchMeshCommand& block = ObtainValue<GfxDynamicBatchMeshCommand>(stream);
            Matrix4x4f matrix;
            // The block keeps the matrix and the flags as raw bytes. Copying them into typed
            // locals avoids reading them through a pointer of the wrong type or alignment.
            memcpy(matrix.m_Data, block.matrix, sizeof(block.matrix));
            uint64_t transformFlags;
            memcpy(&transformFlags, block.transformFlags, sizeof(transformFlags));
            device.DynamicBatchMesh(matrix, block.vertices, block.firstVertex, block.vertexCount, block.indices, block.indexCount, transformFlags, block.sourceStride, block.extraBytes);
            // Comes after the call because block is a reference, and its fields are read while the
            // arguments are built.
            stream.Release();
            break;
        }
        case kGfxCmd_EndDynamicBatch:
            device.EndDynamicBatch(ReadValue<int32_t>(stream));
            break;
        // ------------------------------------------------------------ hooks and skinning
        case kGfxCmd_ReservedHookH:
            device.ReservedHookH(ReadValue<void*>(stream));
            break;
        case kGfxCmd_ReservedHookI:
        {
            void* p = ReadValue<void*>(stream);
            void* q = ReadValue<void*>(stream);
            device.ReservedHookI(p, q);
            break;
        }
        case kGfxCmd_ReservedHookJ:
        {
            const GfxReservedHookJCommand block = ReadValue<GfxReservedHookJCommand>(stream);
            // With a count of 0 or less no elements are in the stream: nothing is read and the
            // device gets null. Otherwise the block takes count times kReservedHookJElementSize
            // bytes.
            const void* elements = block.count > 0 ? ObtainBlock(stream, size_t(block.count) * kReservedHookJElementSize, true) : nullptr;
            device.ReservedHookJ(elements, block.count, int(block.a), int(block.b), block.c, block.d, int(block.e), block.f);
            break;
        }
        case kGfxCmd_UpdateSkinBuffer:
        {
            void* p = ReadValue<void*>(stream);
            void* q = ReadValue<void*>(stream);
            device.UpdateSkinBuffer(p, q);
            break;
        }
        case kGfxCmd_IncrementPassCount:
            device.IncrementPassCount();
            break;
        case kGfxCmd_CloseDeviceScope:
            device.CloseDeviceScope(int(ReadValue<int64_t>(stream)));
            break;

        // ------------------------------------------------------------ dynamic VBO
        case kGfxCmd_DynamicVBOReleaseChunk:
        {
            const GfxDynamicVBOChunkCommand chunk = ReadValue<GfxDynamicVBOChunkCommand>(stream);
            const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
            // Stays null when the device is not ready to render or no hook is set. getChunk is
            // then not called, got is false, and the chunk's bytes are still taken from the stream
            // below.
            DynamicVBO* vbo = device.IsReadyToRender() && hooks.getChunk != nullptr ? device.GetDynamicVBO() : nullptr;
            void* vertices = nullptr;
            void* indices = nullptr;
            const bool got = vbo != nullptr && hooks.getChunk(*vbo, chunk.vertexStride, chunk.vertices, chunk.indexSize, chunk.indices, chunk.topology, &vertices, &indices);
            // Read even without a chunk (null skips the bytes): the next command follows them.
            stream.ReadStreamingData(got ? vertices : nullptr, chunk.vertices * chunk.vertexStride, false, kChunkAlignment, kChunkSize);
            // Index bytes are in the stream only when there are indices. A chunk of 100 vertices
            // of 24 bytes and 150 indices of 2 bytes gives 2400 bytes and then 300; with no
            // indices the next command follows the vertices.
            if (chunk.indices > 0)
                stream.ReadStreamingData(got ? indices : nullptr, chunk.indices * chunk.indexSize, false, kChunkAlignment, kChunkSize);
            // The chunk goes back only if it was obtained, and only after both reads have filled
            // it.
            if (got)
                hooks.releaseChunk(*vbo, chunk.vertices, chunk.indices);
            break;
        }
        case kGfxCmd_DynamicVBODrawChunk:
        {
            VertexDeclaration* declaration = ReadValue<VertexDeclaration*>(stream);
            const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
            // The declaration has been read by now, so leaving the draw out does not disturb the
            // stream.
            if (device.IsReadyToRender() && hooks.drawChunk != nullptr)
                if (DynamicVBO* vbo = device.GetDynamicVBO())
                    hooks.drawChunk(*vbo, declaration);
            break;
        }
        case kGfxCmd_DynamicVBOEndFrame:
        {
            const DynamicVBOHooks& hooks = GetDynamicVBOHooks();
            if (hooks.releaseSharedBuffers != nullptr)
                if (DynamicVBO* vbo = device.GetDynamicVBO())
                    hooks.releaseSharedBuffers(*vbo);
            break;
        }

        // ------------------------------------------------------------ display lists
        case kGfxCmd_CallDisplayList:
        {
            ThreadedDisplayList* list = ReadValue<ThreadedDisplayList*>(stream);
            const GfxDisplayListPatches& patches = list->GetPatches();
            // Only tables with records have values in the stream, in the order of the table
            // numbers. The client must skip the same tables when it writes. The values go into the
            // list before the replay below, so each call replays with its own.
            for (int table = 0; table < GfxDisplayListPatches::kTableCount; ++table)
                if (patches.GetRecordCount(table) != 0)
                    list->PatchValues(table, static_cast<const uint8_t*>(ObtainBlock(stream, size_t(patches.GetValueBytes(table)), false)));
            // Replays on this thread through a nested RunCommands, so the recorded ids come back
            // into this method with the list's own stream. The outer stream stands just after this
            // command's values until the replay ends.
            RunDisplayList(*list);
            // The command holds one reference to the list and gives it up once per call. The
            // release comes last, since the list may be destroyed by it.
            SharedObject::Release(list);
            break;
        }

        default:
            // The groups are asked in turn, and the chain ends at the first that returns true. A
            // group must read nothing from the stream for an id it does not handle, or the next
            // one would start in the wrong place. When all six decline, the id is reported and the
            // process ends.
            if (!RunSurfaceCommand(id, stream) && !RunFrameCommand(id, stream) && !RunStatsCommand(id, stream) && !RunPluginCommand(id, stream)
                && !RunComputeCommand(id, stream) && !RunPassMarkCommand(id, stream))
                ReportUnhandledCommand(id, stream);
    }
}
