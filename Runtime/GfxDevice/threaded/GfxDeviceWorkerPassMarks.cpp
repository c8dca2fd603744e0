// The worker's side of the per-frame commands of our own: the reads in the order and layout of
// the client's writes (GfxDeviceClientPassMarks.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

// Carries out one per-frame command on the real device: stencil reference, named constant buffers,
// shadow and profile markers, colour space, display and upload settings. It returns false without
// reading anything when the id is not one of its own, so the caller can try another group. Plain
// values are read directly, while names and buffer contents go through a PayloadReader that has to
// stay alive until the device call returns. No case here signals a semaphore.
bool GfxDeviceWorker::RunPassMarkCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_SetStencilReference:
            device.SetStencilReference(ReadValue<int32_t>(stream));
            return true;
        case kGfxCmd_UpdateNamedConstantBuffer:
        {
            // Stands in for data that is present but empty. With hasData set and size 0 the
            // payload pointer may be null, and the device would then see the same null that means
            // no data. Being static, the byte has a fixed address.
            static const uint8_t kNoBytes = 0;
            const GfxNamedConstantBufferCommand block = ReadValue<GfxNamedConstantBufferCommand>(stream);
            PayloadReader<2> payload(stream);
            // The name is the first payload block and the data the second; the two reads cannot be
            // swapped.
            const char* name = static_cast<const char*>(payload.Data(payload.Read(block.nameLength, false)));
            const size_t size = size_t(block.size);
            // Without data, zero bytes are read here, yet the device call still receives the full
            // size along with a null pointer.
            const void* data = payload.Data(payload.Read(block.hasData != 0 ? size : 0, false));
            ConstantBufferDesc buffer;
            // The bytes are used as a C string only if the last one is the terminator, which
            // nameLength includes: "abc" arrives as 4 bytes and name[3] is checked. The length
            // test comes first, so an empty name never indexes before the block.
            buffer.name = block.nameLength != 0 && name[block.nameLength - 1] == '\0' ? name : "";
            buffer.size = block.bufferSize;
            device.UpdateConstantBuffer(buffer, block.hasData == 0 ? nullptr : data != nullptr ? data : &kNoBytes, size);
            return true;
        }
        case kGfxCmd_BeginShadowRendering:
            device.BeginShadowRendering();
            return true;
        case kGfxCmd_EndShadowRendering:
            device.EndShadowRendering();
            return true;
        case kGfxCmd_FinishFrameBookkeeping:
            device.FinishFrameBookkeeping();
            return true;
        case kGfxCmd_BeginProfileEvent:
        {
            PayloadReader<1> payload(stream);
            device.BeginProfileEvent(ReadName(stream, payload));
            return true;
        }
        case kGfxCmd_EndProfileEvent:
            device.EndProfileEvent();
            return true;
        case kGfxCmd_SetActiveColorSpaceLinear:
            device.SetActiveColorSpaceLinear(ReadValue<uint32_t>(stream) != 0);
            return true;
        case kGfxCmd_SetBackBufferDisplay:
        {
            // Read in a statement of its own because C++ does not fix the order in which function
            // arguments are evaluated. Two reads in one call could take the values in the wrong
            // order.
            const int32_t displayIndex = ReadValue<int32_t>(stream);
            device.SetBackBufferDisplay(displayIndex, ReadValue<RectInt>(stream));
            return true;
        }
        case kGfxCmd_AsyncUploadTimeSlicedUpdate:
        {
            const int32_t timeSliceMs = ReadValue<int32_t>(stream);
            // The settings travel as separate values, size first and then the flag as a 32-bit
            // word, and are put together again here.
            AsyncUploadSettings settings;
            settings.bufferSizeMB = ReadValue<int32_t>(stream);
            settings.persistentBuffer = ReadValue<uint32_t>(stream) != 0;
            device.AsyncUploadTimeSlicedUpdate(timeSliceMs, settings);
            return true;
        }
        default:
            return false;
    }
}
