// Frames, presentation, flushes, callbacks and GPU fences on the client, and the back-buffer
// records' re-pointing after a context reset or refresh: the operations that pace the main
// thread against the render thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

namespace
{
    ProfilerMarker s_WaitForPresent(0, "Gfx.WaitForPresent", 8);
}

// ---------------------------------------------------------------- frames
void GfxDeviceClient::BeginFrame()
{
    SetInsideFrame(true);
    MarkDeviceStateDirty();
    if (m_Serialize)
    {
        if (m_PresentWaitMode == 0)
            WaitForPreviousPresent();
        WriteCommand(kGfxCmd_BeginFrame);
    }
    else
        m_RealDevice->BeginFrame();
    // Every back end keeps the base's key, which touches no device state.
    m_CachedDeviceStateKey = m_RealDevice->GetDeviceStateKey();
}

void GfxDeviceClient::EndFrame()
{
    if (!IsInsideFrame())
        return;
    SetInsideFrame(false);
    MarkDeviceStateDirty();
    if (m_Serialize)
    {
        if (m_PresentWaitMode == 1)
            WaitForPreviousPresent();
        WriteCommand(kGfxCmd_EndFrame);
    }
    else
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::WaitForPreviousPresent()
{
    // No VR device here, so nothing asks to skip the wait. The time manager's frame points of
    // the wait (2 and 3) do nothing and are not called from the device layer.
    FinishFrameJobs(kGfxJobsSyncWaitForPresent);
    if (!m_PresentPending)
        return;
    ProfilerMarkerScope marker(s_WaitForPresent);
    m_Worker->WaitForPresentSignal();
    m_PresentPending = false;
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameAndNext(-1);
}

void GfxDeviceClient::PresentFrameAndNext(int value)
{
    OutsideRecording outside(*this);
    for (GfxClientRenderSurface* proxy : m_BackBufferProxies)
        proxy->statsUsage = 0;
    if (!m_Serialize)
    {
        if (value == -1)
            m_RealDevice->PresentFrame();
        else
            m_RealDevice->PresentFrameAndNext(value);
        return;
    }
    // Only a present written while none is pending asks for the signal: one signal per wait.
    WriteCommand(kGfxCmd_PresentFrameAndNext);
    GfxPresentCommand& command = *ReserveValue<GfxPresentCommand>(Stream());
    command = {};
    command.signal = m_PresentPending ? 0 : 1;
    command.value = value;
    command.presentCount = ++m_PresentCount;
    m_PresentPending = true;
    Stream().Submit();
}

void GfxDeviceClient::FlushPendingWork()
{
    if (!m_Serialize)
        return m_RealDevice->FlushPendingWork();
    WriteCommand(kGfxCmd_FlushPendingWork);
    Stream().Submit();
}

void GfxDeviceClient::FlushGPU()
{
    if (!m_Serialize)
        return m_RealDevice->FlushGPU();
    WriteCommand(kGfxCmd_FlushGPU);
    Stream().Submit();
}

void GfxDeviceClient::FinishGPU()
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
        return m_RealDevice->FinishGPU();
    WriteCommand(kGfxCmd_FinishGPU);
    SubmitAndWaitForWorker();
}

bool GfxDeviceClient::IsRenderingSupported()
{
    if (m_Threaded)
        return true;
    return m_RealDevice->IsRenderingSupported();
}

bool GfxDeviceClient::IsReadyToRender()
{
    return m_RealDevice == nullptr || m_RealDevice->IsReadyToRender();
}

bool GfxDeviceClient::IsValidState()
{
    if (IsReadyToRender())
        return true;
    // The client's frame-end work (the base's, without render jobs: the client has none), then
    // the real device's answer on this thread with the frame closed.
    CompleteGeometryJobs(int(GetGeometryJobTasks().TakeJobCount()));
    RunFrameCallbacks();
    GetGeometryJobTasks().SetFrameFence(InsertCPUFence());
    const bool wasInsideFrame = IsInsideFrame();
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool valid = m_RealDevice->IsValidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && valid)
        BeginFrame();
    return valid;
}

int GfxDeviceClient::GetDeviceStateKey()
{
    return m_CachedDeviceStateKey;
}

// ---------------------------------------------------------------- callbacks
void GfxDeviceClient::RunWithDevice(GfxDeviceCallback callback)
{
    if (callback == nullptr)
        return;
    if (!m_Serialize)
    {
        callback(this, 1);
        return;
    }
    const uint64_t serial = GetLiveSerial();
    callback(this, 0);
    // The callback may have destroyed this device.
    if (!IsAlive(this, serial))
        return;
    WriteCommand(kGfxCmd_RunWithDevice);
    WriteValue<uint64_t>(Stream(), 1);
    WriteValue<GfxDeviceCallback>(Stream(), callback);
    Stream().Submit();
}

void GfxDeviceClient::RunFrameCallbacks()
{
    if (!m_Serialize)
        return m_RealDevice->RunFrameCallbacks();
    const size_t count = GetFrameCallbackCount();
    if (count == 0)
        return;
    // The list as it stands now: a callback may register another one, or destroy the device.
    dynamic_array<GfxFrameCallback> callbacks(kMemTempAlloc);
    callbacks.reserve(count);
    for (size_t i = 0; i < count; ++i)
        callbacks.push_back(GetFrameCallback(i));
    const uint64_t serial = GetLiveSerial();
    for (GfxFrameCallback callback : callbacks)
    {
        callback(this, 0);
        if (!IsAlive(this, serial))
            return;
    }
    WriteCommand(kGfxCmd_RunFrameCallbacks);
    WriteValue<uint64_t>(Stream(), callbacks.size());
    for (GfxFrameCallback callback : callbacks)
        WriteValue<GfxFrameCallback>(Stream(), callback);
    Stream().Submit();
}

// ---------------------------------------------------------------- GPU fences
void GfxDeviceClient::InsertGPUFence(GPUFence* fence)
{
    if (!m_Serialize || fence == nullptr)
        return m_RealDevice->InsertGPUFence(fence);
    // Not passed until the render thread has inserted it; the command's reference keeps the
    // record where the device will write.
    fence->deviceFence.store(GPUFence::kInsertionPending, std::memory_order_release);
    WriteCommand(kGfxCmd_InsertGPUFence);
    WriteValue<GPUFence*>(Stream(), fence);
    fence->refCount.fetch_add(1, std::memory_order_acq_rel);
    Stream().Submit();
}

void GfxDeviceClient::WaitOnGPUFence(GPUFence* fence)
{
    if (!m_Serialize || fence == nullptr)
        return m_RealDevice->WaitOnGPUFence(fence);
    WriteCommand(kGfxCmd_WaitOnGPUFence);
    WriteValue<GPUFence*>(Stream(), fence);
    fence->refCount.fetch_add(1, std::memory_order_acq_rel);
}

bool GfxDeviceClient::HasGPUFencePassed(uint32_t fence)
{
    // The back ends answer from counters any thread may read.
    if (fence == uint32_t(GPUFence::kInsertionPending))
        return false;
    return m_RealDevice == nullptr || m_RealDevice->HasGPUFencePassed(fence);
}

// ---------------------------------------------------------------- back buffer
void GfxDeviceClient::ResetDeviceContext(int argument)
{
    OutsideRecording outside(*this);
    if (!m_Serialize)
    {
        m_RealDevice->ResetDeviceContext(argument);
        RepointBackBufferProxies(*m_RealDevice, m_BackBufferProxies[0], m_BackBufferProxies[1]);
        return;
    }
    WriteCommand(kGfxCmd_ResetDeviceContext);
    WriteValue<int64_t>(Stream(), argument);
    WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[0]);
    WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[1]);
    SubmitAndWaitForWorker();
}

bool GfxDeviceClient::RefreshBackBufferSurfaces(int value)
{
    if (!m_Serialize)
    {
        m_RealDevice->RefreshBackBufferSurfaces(value);
        RepointBackBufferProxies(*m_RealDevice, m_BackBufferProxies[0], m_BackBufferProxies[1]);
        return true;
    }
    WriteCommand(kGfxCmd_RefreshBackBufferSurfaces);
    WriteValue<int32_t>(Stream(), value);
    WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[0]);
    WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[1]);
    Stream().Submit();
    return true;
}
