// The worker's side of the immediate-mode, statistics, depth-bias, eye and debug-group
// commands: the reads in the order and layout of the client's writes
// (GfxDeviceClientStats.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Threads/TickClock.h"

using namespace GfxCommandStream;

// Runs the immediate-mode, statistics, depth-bias, eye and debug-group commands and keeps a copy
// of the frame statistics that other threads can fetch. The device's own record is updated on the
// worker; the synchronize command copies it to m_StatsCopy, and GetStatsSnapshot returns that
// copy. Both sides of the copy hold m_StatsMutex, so a reader gets one whole snapshot, as old as
// the last synchronize command. The begin and end statistics commands work as a pair to measure
// the render thread's time without its waits.
GfxDeviceStats GfxDeviceWorker::GetStatsSnapshot()
{
    // The return value is copied before the lock's destructor runs, so the copy is complete before
    // a new snapshot can replace it.
    Mutex::AutoLock lock(m_StatsMutex);
    return m_StatsCopy;
}

// Copies the device's record under the same lock the getter takes. It reads live device
// statistics, so it belongs on the worker, in stream order with the commands that change them.
void GfxDeviceWorker::TakeStatsSnapshot()
{
    Mutex::AutoLock lock(m_StatsMutex);
    m_StatsCopy = m_RealDevice->GetFrameStats();
}

// Returns true once the command has run, and false for an id of another group, in which case the
// stream has not moved.
bool GfxDeviceWorker::RunStatsCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_ImmediateVertex:
        {
            const GfxFloats3 v = ReadValue<GfxFloats3>(stream);
            device.ImmediateVertex(v.values[0], v.values[1], v.values[2]);
            return true;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const GfxFloats3 v = ReadValue<GfxFloats3>(stream);
            device.ImmediateNormal(v.values[0], v.values[1], v.values[2]);
            return true;
        }
        case kGfxCmd_ImmediateColor:
        {
            const GfxFloats4 c = ReadValue<GfxFloats4>(stream);
            device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]);
            return true;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const GfxFloats3 v = ReadValue<GfxFloats3>(stream);
            device.ImmediateTexCoordAll(v.values[0], v.values[1], v.values[2]);
            return true;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            // The unit precedes the three floats, unlike in the all-units command above, which
            // carries the floats alone.
            const int32_t unit = ReadValue<int32_t>(stream);
            const GfxFloats3 v = ReadValue<GfxFloats3>(stream);
            device.ImmediateTexCoord(unit, v.values[0], v.values[1], v.values[2]);
            return true;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const int32_t topology = ReadValue<int32_t>(stream);
            const int32_t channels = ReadValue<int32_t>(stream);
            device.ImmediateBegin(topology, channels);
            return true;
        }
        case kGfxCmd_ImmediateEnd:
            device.ImmediateEnd();
            return true;
        case kGfxCmd_ResetFrameStats:
            device.ResetFrameStats();
            return true;
        case kGfxCmd_BeginFrameStats:
            // The record directly: the device's own operation would also start its timing flag.
            GfxDevice::BeginStatsTiming(device.GetFrameStatsForUpdate());
            // The result is dropped on purpose: taking it clears the wait gathered before this
            // point, so the end command subtracts only waiting that fell inside the measured span.
            TakeGfxWorkerWaitNanoseconds();
            return true;
        case kGfxCmd_EndFrameStats:
        {
            // The time spent waiting for commands is not the render thread's work.
            GfxDeviceStats& stats = device.GetFrameStatsForUpdate();
            // Both terms are in seconds, kept as double so that a short span does not drown in a
            // large time since startup.
            const double worked = TicksToSeconds(GetTimeSinceStartupTicks()) - stats.timeStart;
            // The wait is in nanoseconds and is converted before it is subtracted. If 0.010 s have
            // passed and 4,000,000 ns were spent waiting, 0.010 - 0.004 = 0.006 s is added. The
            // sum adds to the earlier value, so several begin and end pairs accumulate.
            stats.renderThreadTime = float(double(stats.renderThreadTime) + worked - double(TakeGfxWorkerWaitNanoseconds()) / 1000000000.0);
            return true;
        }
        case kGfxCmd_SaveDrawStats:
            device.SaveDrawStats();
            return true;
        case kGfxCmd_RestoreDrawStats:
            device.RestoreDrawStats();
            return true;
        case kGfxCmd_SynchronizeStats:
            // The snapshot is taken when the worker reaches this command, so it covers the
            // commands queued before it and none queued after.
            TakeStatsSnapshot();
            return true;
        case kGfxCmd_SetGlobalDepthBias:
        {
            // Factor comes before units. Both are floats, so an exchanged order would compile and
            // merely give a wrong bias.
            const float factor = ReadValue<float>(stream);
            const float units = ReadValue<float>(stream);
            device.SetGlobalDepthBias(factor, units);
            return true;
        }
        case kGfxCmd_PushDebugGroup:
            // The pointer is only passed along and not read here, so what it refers to has to live
            // until the worker gets to this command.
            device.PushDebugGroup(ReadValue<const void*>(stream));
            return true;
        case kGfxCmd_PopDebugGroup:
            device.PopDebugGroup(ReadValue<const void*>(stream));
            return true;
        case kGfxCmd_VRBeginEye:
            device.VRBeginEye(ReadValue<int32_t>(stream));
            return true;
        case kGfxCmd_VREndEye:
            device.VREndEye(ReadValue<int32_t>(stream));
            return true;
        case kGfxCmd_SetStereoActiveEye:
            device.SetStereoActiveEye(ReadValue<int32_t>(stream));
            return true;
        case kGfxCmd_GetVRWindowValue:
        {
            // Two values of the same type, read in separate statements to keep their order fixed.
            const int32_t a = ReadValue<int32_t>(stream);
            const int32_t b = ReadValue<int32_t>(stream);
            device.GetVRWindowValue(a, b);
            return true;
        }
        default:
            return false;
    }
}
