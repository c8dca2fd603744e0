// Plain values the client carries to the render thread: the immediate-mode vertex stream, the
// frame statistics (each thread timed on its own, the counters merged one synchronisation
// late), the depth bias, the stereo eye switches and the GPU debug groups.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

// ---------------------------------------------------------------- immediate mode
// The vertex, begin and end publish; a vertex's attributes reach the worker with it.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    // The command id goes in first and its arguments follow in a fixed order. Nothing in the
    // stream names them, so the worker has to read them back in exactly this order and with these
    // types.
    WriteCommand(kGfxCmd_ImmediateVertex);
    WriteValue(Stream(), GfxFloats3{{x, y, z}});
    Stream().Submit();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    // Nothing is submitted here; the normal waits in the stream until a later command publishes,
    // normally the vertex it belongs to.
    WriteCommand(kGfxCmd_ImmediateNormal);
    WriteValue(Stream(), GfxFloats3{{x, y, z}});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteCommand(kGfxCmd_ImmediateColor);
    WriteValue(Stream(), GfxFloats4{{r, g, b, a}});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    WriteValue(Stream(), GfxFloats3{{x, y, z}});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    // The unit is written as a 32-bit integer ahead of the three coordinates. ImmediateTexCoordAll
    // has a command id of its own because it carries no unit.
    WriteValue<int32_t>(Stream(), unit);
    WriteValue(Stream(), GfxFloats3{{x, y, z}});
}

void GfxDeviceClient::ImmediateBegin(int topology, int channelMask)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(topology, channelMask);
    WriteCommand(kGfxCmd_ImmediateBegin);
    WriteValue<int32_t>(Stream(), topology);
    WriteValue<int32_t>(Stream(), channelMask);
    Stream().Submit();
}

void GfxDeviceClient::ImmediateEnd()
{
    // This runs before the branch so that the bound surfaces are marked as drawn to on both paths.
    // The marks live in the client's records, which the real device does not update for it.
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommand(kGfxCmd_ImmediateEnd);
    Stream().Submit();
}

// ---------------------------------------------------------------- frame statistics
namespace
{
    // Every counter and the render thread's time; not the main thread's time, the screen block
    // or the timing members of the destination.
    void CopyFrameStatsCounters(GfxDeviceStats& to, const GfxDeviceStats& from)
    {
        // The whole block is copied, then the four members that belong to the destination are put
        // back. A counter added to GfxDeviceStats is therefore carried over by itself, while a new
        // member owned by the main thread must be restored here or each synchronisation overwrites
        // it.
        GfxDeviceStats copy = from;
        copy.screen = to.screen;
        copy.timeStart = to.timeStart;
        copy.timeAccumulated = to.timeAccumulated;
        copy.timeValue = to.timeValue;
        to = copy;
    }
}

void GfxDeviceClient::ResetFrameStats()
{
    // The client keeps statistics of its own in the base class, and the real device keeps a second
    // set. Both have to be reset, so the base call comes before the branch.
    GfxDevice::ResetFrameStats();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    WriteCommand(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    // The usage marks of the back-buffer records start each frame at zero. Both proxies are
    // dereferenced unchecked, so CreateBackBufferProxies must have run first.
    for (GfxClientRenderSurface* proxy : m_BackBufferProxies)
        proxy->statsUsage = 0;
    GfxDevice::BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    // The result is dropped on purpose: taking the wait time here keeps waits from before the
    // frame out of what EndFrameStats subtracts.
    TakeGfxClientWaitNanoseconds();
    WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    // The base call comes first because the correction below works on the time it leaves behind.
    GfxDevice::EndFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // The time spent blocked on a full ring is not the main thread's work.
    GfxDeviceStats& stats = GetFrameStatsForUpdate();
    // The wait is in nanoseconds and the statistics are in seconds. With 0.016 accumulated and
    // 4000000 ns spent waiting, 0.004 is taken off and 0.012 remains. The sum is done in double
    // and narrowed once.
    stats.timeAccumulated = float(double(stats.timeAccumulated) - double(TakeGfxClientWaitNanoseconds()) / 1000000000.0);
    WriteCommand(kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    // The client's own copy is saved at once and the real device's at its place in the stream, so
    // RestoreDrawStats must be paired with this on both sides in the same way.
    GfxDevice::SaveDrawStats();
    if (!m_Serialize)
        return m_RealDevice->SaveDrawStats();
    WriteCommand(kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    GfxDevice::RestoreDrawStats();
    if (!m_Serialize)
        return m_RealDevice->RestoreDrawStats();
    WriteCommand(kGfxCmd_RestoreDrawStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    // Without a worker the real device's counters are already up to date and are read directly,
    // with no snapshot and no delay.
    if (!m_Threaded)
    {
        CopyFrameStatsCounters(GetFrameStatsForUpdate(), m_RealDevice->GetFrameStats());
        return;
    }
    // The frame the worker finished before the previous synchronisation.
    CopyFrameStatsCounters(GetFrameStatsForUpdate(), m_Worker->GetStatsSnapshot());
    // The new snapshot is asked for only after the old one has been read, which is what makes the
    // counters one synchronisation late. When serialising, the worker takes it after the commands
    // queued so far; otherwise it is taken here on the calling thread.
    if (m_Serialize)
        WriteCommand(kGfxCmd_SynchronizeStats);
    else
        m_Worker->TakeStatsSnapshot();
}

// ---------------------------------------------------------------- depth bias, eyes, groups
void GfxDeviceClient::SetGlobalDepthBias(float factor, float units)
{
    // The base class keeps the values too, so that GetGlobalDepthBias can answer without waiting
    // for the worker.
    GfxDevice::SetGlobalDepthBias(factor, units);
    if (!m_Serialize)
        return m_RealDevice->SetGlobalDepthBias(factor, units);
    WriteCommand(kGfxCmd_SetGlobalDepthBias);
    WriteValue<float>(Stream(), factor);
    WriteValue<float>(Stream(), units);
}

void GfxDeviceClient::GetGlobalDepthBias(float& factor, float& units)
{
    // The answer is the last bias set on the client, even if the worker has not yet replayed that
    // command.
    GfxDevice::GetGlobalDepthBias(factor, units);
}

void GfxDeviceClient::SetStereoActiveEye(int eye)
{
    // Setting the eye that is already active writes no command and leaves the device state clean.
    if (eye == GetBuiltinState().activeStereoEye)
        return;
    GfxDevice::SetStereoActiveEye(eye);
    MarkDeviceStateDirty();
    if (!m_Serialize)
        return m_RealDevice->SetStereoActiveEye(eye);
    WriteCommand(kGfxCmd_SetStereoActiveEye);
    WriteValue<int32_t>(Stream(), eye);
}

void GfxDeviceClient::VRBeginEye(int value)
{
    if (!m_Serialize)
        return m_RealDevice->VRBeginEye(value);
    WriteCommand(kGfxCmd_VRBeginEye);
    WriteValue<int32_t>(Stream(), value);
}

void GfxDeviceClient::VREndEye(int value)
{
    if (!m_Serialize)
        return m_RealDevice->VREndEye(value);
    WriteCommand(kGfxCmd_VREndEye);
    WriteValue<int32_t>(Stream(), value);
}

void GfxDeviceClient::GetVRWindowValue(int a, int b)
{
    if (!m_Serialize)
        return m_RealDevice->GetVRWindowValue(a, b);
    WriteCommand(kGfxCmd_GetVRWindowValue);
    WriteValue<int32_t>(Stream(), a);
    WriteValue<int32_t>(Stream(), b);
    // Nothing comes back to the caller: the two values are only carried across, and published at
    // once.
    Stream().Submit();
}

// The marker must outlive the worker's use of it (profiler markers are static).
void GfxDeviceClient::PushDebugGroup(const void* marker)
{
    if (!m_Serialize)
        return m_RealDevice->PushDebugGroup(marker);
    WriteCommand(kGfxCmd_PushDebugGroup);
    // Only the pointer is written, not what it points to.
    WriteValue<const void*>(Stream(), marker);
}

void GfxDeviceClient::PopDebugGroup(const void* marker)
{
    if (!m_Serialize)
        return m_RealDevice->PopDebugGroup(marker);
    WriteCommand(kGfxCmd_PopDebugGroup);
    WriteValue<const void*>(Stream(), marker);
}
