// Per-frame operations the numbered command table has no command for (the stencil reference,
// the stereo record's named constant buffers, shadow passes, the frame's bookkeeping, profile events,
// the colour space, the back buffer's display, the time-sliced upload): commands of our own, so
// that none of them hands the device over and drains the render thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

using namespace GfxCommandStream;

void GfxDeviceClient::SetStencilReference(int stencilRef)
{
    if (!m_Serialize)
        return m_RealDevice->SetStencilReference(stencilRef);
    WriteCommand(kGfxCmd_SetStencilReference);
    WriteValue<int32_t>(Stream(), stencilRef);
}

// The name and the data are copied (the caller's may change as soon as this returns), both in
// one payload so that the worker holds the name while it reads the data.
void GfxDeviceClient::UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffer(buffer, data, size);
    const char* name = buffer.name != nullptr ? buffer.name : "";
    const size_t nameLength = strlen(name) + 1;
    const size_t shipped = data != nullptr ? size : 0;
    if (!CheckCommandPayload("UpdateConstantBuffer", uint64_t(nameLength) + shipped))
        return;
    WriteCommand(kGfxCmd_UpdateNamedConstantBuffer);
    WriteValue(Stream(), GfxNamedConstantBufferCommand{uint64_t(size), buffer.size, data != nullptr ? 1u : 0u, uint32_t(nameLength)});
    PayloadWriter payload(Stream());
    payload.Write(name, nameLength, false);
    payload.Write(data, shipped, false);
    Stream().Submit();
}

void GfxDeviceClient::BeginShadowRendering()
{
    if (!m_Serialize)
        return m_RealDevice->BeginShadowRendering();
    WriteCommand(kGfxCmd_BeginShadowRendering);
}

void GfxDeviceClient::EndShadowRendering()
{
    if (!m_Serialize)
        return m_RealDevice->EndShadowRendering();
    WriteCommand(kGfxCmd_EndShadowRendering);
}

void GfxDeviceClient::FinishFrameBookkeeping()
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->FinishFrameBookkeeping();
    WriteCommand(kGfxCmd_FinishFrameBookkeeping);
    Stream().Submit();
}

void GfxDeviceClient::BeginProfileEvent(const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->BeginProfileEvent(name);
    WriteCommand(kGfxCmd_BeginProfileEvent);
    WriteName("BeginProfileEvent", name);
}

void GfxDeviceClient::EndProfileEvent()
{
    if (!m_Serialize)
        return m_RealDevice->EndProfileEvent();
    WriteCommand(kGfxCmd_EndProfileEvent);
}

// The client keeps the value too: GetActiveColorSpaceLinear reads it on the main thread.
void GfxDeviceClient::SetActiveColorSpaceLinear(bool linear)
{
    GfxDevice::SetActiveColorSpaceLinear(linear);
    if (!m_Serialize)
        return m_RealDevice->SetActiveColorSpaceLinear(linear);
    WriteCommand(kGfxCmd_SetActiveColorSpaceLinear);
    WriteValue<uint32_t>(Stream(), linear ? 1u : 0u);
}

void GfxDeviceClient::SetBackBufferDisplay(int displayIndex, const RectInt& rect)
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->SetBackBufferDisplay(displayIndex, rect);
    WriteCommand(kGfxCmd_SetBackBufferDisplay);
    WriteValue<int32_t>(Stream(), displayIndex);
    WriteValue(Stream(), rect);
    Stream().Submit();
}

// With nothing queued the upload manager's step is a command. With uploads queued it runs on
// the device at once, after the commands before it, so that what it finishes is there for this
// frame's drawing, as it is with the direct device.
void GfxDeviceClient::AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings)
{
    OutsideRecording outside(*this);
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (!m_Serialize || (manager != nullptr && manager->GetPendingCount() != 0))
    {
        ForwardScope forward(*this);
        return m_RealDevice->AsyncUploadTimeSlicedUpdate(timeSliceMs, settings);
    }
    WriteCommand(kGfxCmd_AsyncUploadTimeSlicedUpdate);
    WriteValue<int32_t>(Stream(), timeSliceMs);
    WriteValue<int32_t>(Stream(), settings.bufferSizeMB);
    WriteValue<uint32_t>(Stream(), settings.persistentBuffer ? 1u : 0u);
    Stream().Submit();
}
