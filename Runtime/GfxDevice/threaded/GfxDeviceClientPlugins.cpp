// Texture arrays, copies and queries, debug names, texture-streaming requests and native
// plug-in events on the client: records whose life ends with the call are copied into the
// stream; data the caller keeps alive travels by pointer.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

using namespace GfxCommandStream;

// ---------------------------------------------------------------- textures
void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags)
{
    // Without serialization the call goes straight to the real device on the calling thread and
    // nothing is written to the stream. Every method here that talks to the device branches this
    // way.
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2DArray(texture, data, size, width, height, depth, format, mipCount, flags);
    // Computed in 64 bits so that it can be compared with SIZE_MAX before it is narrowed. Where
    // size_t is 32 bits, a larger total would wrap in the cast below; where it is 64 bits, the
    // test never fires.
    const uint64_t total = GfxUploadTextureArrayCommand::DataSize2DArray(size, depth);
    if (total > SIZE_MAX)
        return;
    // Nothing has been written before this point, so the early return above leaves no half command
    // in the stream. From here the command id, the record and the data must follow in exactly this
    // order.
    WriteCommand(kGfxCmd_UploadTexture2DArray);
    // The record carries size and depth but not total, so the length of the data behind it has to
    // be derived from those two again.
    WriteValue(Stream(), GfxUploadTextureArrayCommand{uint32_t(texture), 0, uint64_t(size), {width, height, depth, format, mipCount, int32_t(flags)}});
    WriteUploadData(data, size_t(total), flags);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const void* data, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCubeArray(texture, data, size, faceSize, count, format, mipCount, flags);
    const uint64_t total = GfxUploadTextureArrayCommand::DataSizeCubeArray(size, count);
    if (total > SIZE_MAX)
        return;
    WriteCommand(kGfxCmd_UploadTextureCubeArray);
    // The record type is shared with the 2D array upload but its six integers mean different
    // things: count sits where height was, flags is the fifth value instead of the sixth, and the
    // last is a zero filler. Only the command id tells the two layouts apart.
    WriteValue(Stream(), GfxUploadTextureArrayCommand{uint32_t(texture), 0, uint64_t(size), {faceSize, count, format, mipCount, int32_t(flags), 0}});
    WriteUploadData(data, size_t(total), flags);
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_Serialize)
        return m_RealDevice->CopyTexture(source, destination);
    // Set only on the serialized path, after the direct call has had its chance to return.
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_CopyTexture);
    WriteValue<uint32_t>(Stream(), uint32_t(source));
    WriteValue<uint32_t>(Stream(), uint32_t(destination));
    Stream().Submit();
}

// The parameter is a reference to an array, not a pointer, so sizeof(arguments) is the whole
// block: 8 values of 4 bytes, 32 bytes. Changing it to a plain pointer would silently copy only
// the size of a pointer.
void GfxDeviceClient::CopyTextureElement(const int32_t (&arguments)[8])
{
    if (!m_Serialize)
        return m_RealDevice->CopyTextureElement(arguments);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_CopyTextureElement);
    memcpy(ReserveBlock(Stream(), sizeof(arguments), false), arguments, sizeof(arguments));
    Stream().Submit();
}

void GfxDeviceClient::CopyTextureRegion(const int32_t (&arguments)[17])
{
    if (!m_Serialize)
        return m_RealDevice->CopyTextureRegion(arguments);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_CopyTextureRegion);
    // Same scheme as the element copy with 17 values, so 68 bytes are reserved and filled before
    // the Submit. The integers are passed on unchecked and in the caller's order.
    memcpy(ReserveBlock(Stream(), sizeof(arguments), false), arguments, sizeof(arguments));
    Stream().Submit();
}

TextureSupportPair GfxDeviceClient::QueryTextureSupport(TextureID texture, int a, int b, int c, int d)
{
    // Declared ahead of the m_Serialize test so that its scope covers the direct call as well as
    // the queued one.
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->QueryTextureSupport(texture, a, b, c, d);
    m_CurrentContext->recordingInvalid = true;
    // The answer starts as {1, 1} and is returned like that if nothing overwrites it.
    TextureSupportPair result = {1, 1};
    WriteCommand(kGfxCmd_QueryTextureSupport);
    // The command carries the address of a local variable, which is valid only because this method
    // does not return until the worker has caught up. With a plain Submit the caller would get the
    // initial values and the worker would write into a dead stack frame.
    WriteValue(Stream(), GfxQueryTextureSupportCommand{{int32_t(texture), a, b, c, d}, 0, &result});
    SubmitAndWaitForWorker();
    return result;
}

void GfxDeviceClient::UpdateTextureExternal(TextureID texture, int a, int b, int c, const void* data, size_t size, int e)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateTextureExternal(texture, a, b, c, data, size, e);
    // The record stores the size in 32 bits. A size of exactly UINT32_MAX still passes; anything
    // above it drops the whole update before a command is started.
    if (size > UINT32_MAX)
        return;
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_UpdateTextureExternal);
    WriteValue(Stream(), GfxUpdateTextureExternalCommand{uint32_t(texture), a, b, c, uint32_t(size), e});
    // With a size of zero no data block follows the record, so the size field also tells the
    // reader whether to expect one.
    if (size != 0)
        WriteBufferData(Stream(), data, size, false);
    Stream().Submit();
}

// ---------------------------------------------------------------- names
// The length counts the terminator; the copy is padded to 4 bytes (streamed when longer than
// half the ring). A name beyond what a command carries goes as an empty one.
void GfxDeviceClient::WriteName(const char* command, const char* name)
{
    // A null name is treated as an empty one, so strlen always gets a valid string.
    const char* text = name != nullptr ? name : "";
    // "abc" gives 4 and an empty name gives 1, so the length is never zero.
    size_t length = strlen(text) + 1;
    // The caller has already written the command id and the object, so a name that is too long
    // can't simply be skipped: the reader would take the next command for the missing length and
    // text. Sending a lone terminator keeps the stream in step.
    if (!CheckCommandPayload(command, length))
    {
        text = "";
        length = 1;
    }
    WriteValue<uint32_t>(Stream(), uint32_t(length));
    PayloadWriter(Stream()).Write(text, length, false);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_SetTextureName);
    WriteValue<uint32_t>(Stream(), uint32_t(texture));
    WriteName("SetTextureName", name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // The direct path has to unwrap the client's surface for the real device, while the queued
    // path below sends the client's own pointer as it is.
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceName(RealSurfaceOf(surface), name);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_SetRenderSurfaceName);
    WriteValue<RenderSurfaceBase*>(Stream(), surface);
    WriteName("SetRenderSurfaceName", name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetBufferName(buffer, name);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_SetBufferName);
    WriteValue<GfxBuffer*>(Stream(), buffer);
    WriteName("SetBufferName", name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetGpuProgramName(program, name);
    m_CurrentContext->recordingInvalid = true;
    WriteCommand(kGfxCmd_SetGpuProgramName);
    WriteValue<GpuProgram*>(Stream(), program);
    WriteName("SetGpuProgramName", name);
    Stream().Submit();
}

// ---------------------------------------------------------------- texture streaming
// The 8 bytes the data pointer names are copied: the caller's record may go at once.
void GfxDeviceClient::StreamTextureCommand(int command, void* data)
{
    if (!m_Serialize)
        return m_RealDevice->StreamTextureCommand(command, data);
    // The data bytes start at zero, so a null pointer reaches the worker as eight zero bytes and
    // can't be told from a record that really holds zeros.
    GfxStreamTextureCommand block = {command, {}};
    if (data != nullptr)
        memcpy(block.data, data, sizeof(block.data));
    WriteCommand(kGfxCmd_StreamTextureCommand);
    WriteValue(Stream(), block);
    Stream().Submit();
}

void GfxDeviceClient::UploadTextureStreamingData(int a, int b, void* data)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureStreamingData(a, b, data);
    GfxUploadTextureStreamingDataCommand block = {a, b, {}};
    // The copy length is fixed by the command's data field, not by the caller, so a non-null
    // pointer must have at least that many readable bytes behind it.
    if (data != nullptr)
        memcpy(block.data, data, sizeof(block.data));
    WriteCommand(kGfxCmd_UploadTextureStreamingData);
    WriteValue(Stream(), block);
    Stream().Submit();
}

// ---------------------------------------------------------------- plug-in events
void GfxDeviceClient::NotifyPluginGfxCallbacks(int value)
{
    if (!m_Serialize)
        return m_RealDevice->NotifyPluginGfxCallbacks(value);
    WriteCommand(kGfxCmd_NotifyPluginGfxCallbacks);
    WriteValue<int32_t>(Stream(), value);
    // The call returns without waiting, so the callbacks may not have run yet when the caller
    // continues.
    Stream().Submit();
}

void GfxDeviceClient::IssuePluginCustomBlit(GfxPluginCallback callback, void* userData)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginCustomBlit(callback, userData);
    WriteCommand(kGfxCmd_IssuePluginCustomBlit);
    WriteValue<GfxPluginCallback>(Stream(), callback);
    // Only the address is queued. What userData points to must stay alive until the callback has
    // run on the worker, which can be after this call returns.
    WriteValue<void*>(Stream(), userData);
    Stream().Submit();
}

// The VR device hears it on the render thread, after the commands recorded before it.
void GfxDeviceClient::SendVREvent(int32_t event, uint64_t data)
{
    if (!m_Serialize)
        return m_RealDevice->SendVREvent(event, data);
    WriteCommand(kGfxCmd_VREvent);
    WriteValue<int32_t>(Stream(), event);
    // The value is sent in full as 64 bits after the 32-bit event, and the reader has to take them
    // in the same order and widths.
    WriteValue<uint64_t>(Stream(), data);
    Stream().Submit();
}

// The data is the plug-in's: only the pointer travels.
void GfxDeviceClient::InsertCustomMarkerCallback(GfxPluginCallback callback, int event, void* data)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarkerCallback(callback, event, data);
    WriteCommand(kGfxCmd_InsertCustomMarkerCallback);
    WriteValue<GfxPluginCallback>(Stream(), callback);
    WriteValue<int32_t>(Stream(), event);
    WriteValue<void*>(Stream(), data);
    Stream().Submit();
}

void GfxDeviceClient::InsertCustomMarker(GfxPluginCallback callback, const void* parameters)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarker(callback, parameters);
    WriteCommand(kGfxCmd_InsertCustomMarker);
    WriteValue<GfxPluginCallback>(Stream(), callback);
    // The record is always written at its full 32 bytes, zeroed when there are no parameters, so
    // the command has the same length in both cases. A non-null pointer must offer 32 readable
    // bytes, which the caller may release once this returns.
    GfxPluginRecord<32> record = {};
    if (parameters != nullptr)
        memcpy(record.bytes, parameters, sizeof(record.bytes));
    WriteValue(Stream(), record);
    // This byte lets the reader tell null parameters from a record of 32 zero bytes, as the two
    // look the same in the record itself.
    WriteValue<uint8_t>(Stream(), parameters != nullptr ? 1 : 0);
    Stream().Submit();
}

void GfxDeviceClient::IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginCustomTextureUpdate(callback, parameters);
    WriteCommand(kGfxCmd_IssuePluginCustomTextureUpdate);
    WriteValue<GfxPluginCallback>(Stream(), callback);
    // Works like the custom marker, but with a 48-byte record; the size is part of the layout, so
    // writer and reader must agree on it.
    GfxPluginRecord<48> record = {};
    if (parameters != nullptr)
        memcpy(record.bytes, parameters, sizeof(record.bytes));
    WriteValue(Stream(), record);
    // Again 1 for a real record and 0 for null, written after the bytes it describes.
    WriteValue<uint8_t>(Stream(), parameters != nullptr ? 1 : 0);
    Stream().Submit();
}
