// The worker's side of the texture-array, copy, query, naming, texture-streaming and plug-in
// commands: the reads in the order and layout of the client's writes
// (GfxDeviceClientPlugins.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

using namespace GfxCommandStream;

namespace
{
    // Runs the texture-array, copy, naming, plug-in and readback commands on the real device, with
    // a helper that unpacks the fixed-size records passed to plug-in callbacks. Surface pointers
    // that arrive from the client are translated to real surfaces before the device sees them.
    // Bulk data is read through a temporary buffer and released after the device call. Queries
    // write their answer through a pointer in the command and then signal the acknowledge
    // semaphore, in that order. Async readbacks go through a wrapper whose real object is created,
    // used and deleted here.
    template<size_t N> const void* ReadPluginRecord(ThreadedStreamBuffer& stream, GfxPluginRecord<N>& record)
    {
        // The record is in the stream even when it is marked as absent, so it is read in full
        // before the flag that follows it.
        record = ReadValue<GfxPluginRecord<N>>(stream);
        const bool present = ReadValue<uint8_t>(stream) != 0;
        // The pointer leads into the caller's own record, so it is good only while that variable
        // lives, and changes made to the record afterwards show through it.
        return present ? record.bytes : nullptr;
    }
}

// Returns true for a command it has run and false, with nothing read, for an id outside this
// group.
bool GfxDeviceWorker::RunPluginCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_UploadTexture2DArray:
        case kGfxCmd_UploadTextureCubeArray:
        {
            const GfxUploadTextureArrayCommand block = ReadValue<GfxUploadTextureArrayCommand>(stream);
            const bool cube = id == kGfxCmd_UploadTextureCubeArray;
            // Both commands share one block layout but place their values differently. The value
            // that goes into the total is at index 1 for cube arrays and index 2 for 2D arrays.
            // The total must equal the number of bytes the client wrote, or the following command
            // is read from the wrong place.
            const uint64_t total = cube ? GfxUploadTextureArrayCommand::DataSizeCubeArray(size_t(block.size), block.values[1])
                                        : GfxUploadTextureArrayCommand::DataSize2DArray(size_t(block.size), block.values[2]);
            // The flags follow the last ordinary value: index 4 after v[0] to v[3] for cubes,
            // index 5 after v[0] to v[4] for 2D arrays.
            const uint32_t flags = uint32_t(cube ? block.values[4] : block.values[5]);
            // The data may sit in m_TemporaryBuffer, which the external texture update also uses,
            // so the pointer must not be kept beyond this command.
            const void* data = ReadBufferData(stream, size_t(total), (flags & 1) != 0, m_TemporaryBuffer);
            const int32_t* v = block.values;
            if (cube)
                device.UploadTextureCubeArray(TextureID(block.texture), data, size_t(block.size), v[0], v[1], v[2], v[3], flags);
            else
                device.UploadTexture2DArray(TextureID(block.texture), data, size_t(block.size), v[0], v[1], v[2], v[3], v[4], flags);
            // Comes after the device call, because the data pointer must not be used once it is
            // released.
            ReleaseData(stream);
            return true;
        }
        case kGfxCmd_CopyTexture:
        {
            // Both ids have the same type, so reading them inside the call could swap source and
            // destination without any compile error.
            const uint32_t source = ReadValue<uint32_t>(stream);
            const uint32_t destination = ReadValue<uint32_t>(stream);
            device.CopyTexture(TextureID(source), TextureID(destination));
            return true;
        }
        case kGfxCmd_CopyTextureElement:
        {
            int32_t arguments[8];
            // Eight 32-bit values, 32 bytes, are copied out in one step. The array length is part
            // of the stream format and has to change together with the client's write.
            memcpy(arguments, ObtainBlock(stream, sizeof(arguments), false), sizeof(arguments));
            device.CopyTextureElement(arguments);
            return true;
        }
        case kGfxCmd_CopyTextureRegion:
        {
            int32_t arguments[17];
            // Same scheme as the element copy, with 17 values and so 68 bytes.
            memcpy(arguments, ObtainBlock(stream, sizeof(arguments), false), sizeof(arguments));
            device.CopyTextureRegion(arguments);
            return true;
        }
        case kGfxCmd_QueryTextureSupport:
        {
            const GfxQueryTextureSupportCommand block = ReadValue<GfxQueryTextureSupportCommand>(stream);
            const int32_t* v = block.values;
            *block.result = device.QueryTextureSupport(TextureID(v[0]), v[1], v[2], v[3], v[4]);
            // The answer is stored through the client's pointer before this signal. The other way
            // round, the woken thread could read the result too early, or its storage could
            // already be gone.
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_UpdateTextureExternal:
        {
            const GfxUpdateTextureExternalCommand block = ReadValue<GfxUpdateTextureExternalCommand>(stream);
            // A size of 0 means that no data follows: nothing is read and the device is given
            // null.
            const void* data = block.size != 0 ? ReadBufferData(stream, block.size, false, m_TemporaryBuffer) : nullptr;
            device.UpdateTextureExternal(TextureID(block.texture), block.a, block.b, block.c, data, block.size, block.e);
            ReleaseData(stream);
            return true;
        }
        case kGfxCmd_SetTextureName:
        {
            const uint32_t texture = ReadValue<uint32_t>(stream);
            // The reader is declared before the call and outlives it, so the name it provides
            // stays usable while the device runs.
            PayloadReader<1> payload(stream);
            device.SetTextureName(TextureID(texture), ReadName(stream, payload));
            return true;
        }
        case kGfxCmd_SetRenderSurfaceName:
        {
            // Surfaces need translating because the client's pointer refers to its own record. The
            // buffer and program pointers in the next two cases are passed on as they arrive.
            RenderSurfaceBase* surface = RealSurfaceOf(ReadValue<RenderSurfaceBase*>(stream));
            PayloadReader<1> payload(stream);
            device.SetRenderSurfaceName(surface, ReadName(stream, payload));
            return true;
        }
        case kGfxCmd_SetBufferName:
        {
            GfxBuffer* buffer = ReadValue<GfxBuffer*>(stream);
            PayloadReader<1> payload(stream);
            device.SetBufferName(buffer, ReadName(stream, payload));
            return true;
        }
        case kGfxCmd_SetGpuProgramName:
        {
            GpuProgram* program = ReadValue<GpuProgram*>(stream);
            PayloadReader<1> payload(stream);
            device.SetGpuProgramName(program, ReadName(stream, payload));
            return true;
        }
        case kGfxCmd_StreamTextureCommand:
        {
            GfxStreamTextureCommand block = ReadValue<GfxStreamTextureCommand>(stream);
            device.StreamTextureCommand(block.command, block.data);
            return true;
        }
        case kGfxCmd_UploadTextureStreamingData:
        {
            GfxUploadTextureStreamingDataCommand block = ReadValue<GfxUploadTextureStreamingDataCommand>(stream);
            device.UploadTextureStreamingData(int(block.a), int(block.b), block.data);
            return true;
        }
        case kGfxCmd_NotifyPluginGfxCallbacks:
            device.NotifyPluginGfxCallbacks(ReadValue<int32_t>(stream));
            return true;
        case kGfxCmd_IssuePluginCustomBlit:
        {
            // The callback is read first, on its own line; only the last read may stand in the
            // argument list, where evaluation order is otherwise open.
            const GfxPluginCallback callback = ReadValue<GfxPluginCallback>(stream);
            device.IssuePluginCustomBlit(callback, ReadValue<void*>(stream));
            return true;
        }
        case kGfxCmd_VREvent:
        {
            const int32_t event = ReadValue<int32_t>(stream);
            device.SendVREvent(event, ReadValue<uint64_t>(stream));
            return true;
        }
        case kGfxCmd_InsertCustomMarkerCallback:
        {
            const GfxPluginCallback callback = ReadValue<GfxPluginCallback>(stream);
            const int32_t event = ReadValue<int32_t>(stream);
            device.InsertCustomMarkerCallback(callback, event, ReadValue<void*>(stream));
            return true;
        }
        case kGfxCmd_InsertCustomMarker:
        {
            const GfxPluginCallback callback = ReadValue<GfxPluginCallback>(stream);
            GfxPluginRecord<32> record;
            // Points into record, or is null if the client sent no parameters. The surface
            // replaced below therefore reaches the callback through this pointer without another
            // assignment.
            const void* parameters = ReadPluginRecord(stream, record);
            // The record's second member names a render surface: the client's stands for ours.
            RenderSurfaceBase* surface = nullptr;
            // Copied bytewise because the record is raw bytes, which should not be read through a
            // pointer of another type. With 8-byte pointers this takes bytes 8 to 15 of the 32.
            memcpy(&surface, record.bytes + 8, sizeof(surface));
            if (surface != nullptr)
            {
                // A null member skips the translation and stays null for the callback.
                surface = RealSurfaceOf(surface);
                memcpy(record.bytes + 8, &surface, sizeof(surface));
            }
            device.InsertCustomMarker(callback, parameters);
            return true;
        }
        case kGfxCmd_IssuePluginCustomTextureUpdate:
        {
            const GfxPluginCallback callback = ReadValue<GfxPluginCallback>(stream);
            // The record has to be a local that lives through the call, since the device gets a
            // pointer into it. Its contents are passed on unchanged, with no surface to translate.
            GfxPluginRecord<48> record;
            device.IssuePluginCustomTextureUpdate(callback, ReadPluginRecord(stream, record));
            return true;
        }
        // ------------------------------------------------------------ readback
        case kGfxCmd_CaptureScreenshot:
        {
            const GfxCaptureScreenshotCommand block = ReadValue<GfxCaptureScreenshotCommand>(stream);
            device.CaptureScreenshot(block.x, block.y, block.width, block.height, block.out);
            // The client waits for this because the device works on block.out, which the client
            // supplied; it may use that memory again only after the signal.
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_ReadPixels:
        {
            const GfxReadPixelsCommand block = ReadValue<GfxReadPixelsCommand>(stream);
            const int32_t* v = block.values;
            *block.result = device.ReadPixels(block.image, v[0], v[1], v[2], v[3], v[4], v[5]) ? 1 : 0;
            // The result was stored as 1 or 0 just before, so the waiting thread can read it as
            // soon as it wakes.
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            const GfxGrabCommand block = ReadValue<GfxGrabCommand>(stream);
            device.GrabIntoRenderTexture(RealSurfaceOf(block.surface), block.x, block.y, block.width, block.height);
            return true;
        }
        case kGfxCmd_CreateAsyncReadbackData:
            // The wrapper exists before its real object does. Until this command has run, real is
            // not set, so code on the client side cannot count on it.
            ReadValue<ThreadedAsyncReadbackData*>(stream)->real = device.CreateAsyncReadbackData();
            return true;
        case kGfxCmd_DeleteAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* wrapper = ReadValue<ThreadedAsyncReadbackData*>(stream);
            // The real object goes first, since the wrapper holds the pointer to it. After this
            // command no later one may name the wrapper.
            device.DeleteAsyncReadbackData(wrapper->real);
            TRELM_DELETE(wrapper, kMemGfxThread);
            return true;
        }
        case kGfxCmd_RequestAsyncReadbackBuffer:
        {
            ThreadedAsyncReadbackData* wrapper = ReadValue<ThreadedAsyncReadbackData*>(stream);
            const AsyncReadbackDesc request = ReadValue<AsyncReadbackDesc>(stream);
            const int32_t count = ReadValue<int32_t>(stream);
            // Without a real object there is nothing to ask the device for, but the count is still
            // published below, so a reader that follows the count does not stay behind.
            if (wrapper->real != nullptr)
                device.RequestAsyncReadbackBuffer(wrapper->real, request);
            wrapper->Publish(count);
            return true;
        }
        case kGfxCmd_UpdateAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* wrapper = ReadValue<ThreadedAsyncReadbackData*>(stream);
            // Decides two things: whether the device waits for the readback, and whether the
            // client is signalled at the end.
            const bool wait = ReadValue<uint8_t>(stream) != 0;
            const int32_t count = ReadValue<int32_t>(stream);
            if (wrapper->real != nullptr)
                device.UpdateAsyncReadbackData(wrapper->real, wait);
            wrapper->Publish(count);
            // Signalled after Publish, so the woken thread finds the new count. An update that
            // does not wait must not signal, or the extra count would let some later wait through
            // too early.
            if (wait)
                m_AcknowledgeSemaphore.Signal();
            return true;
        }
        default:
            return false;
    }
}
