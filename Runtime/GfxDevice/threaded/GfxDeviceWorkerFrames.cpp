// The worker's side of the frame, present, flush, callback and GPU-fence commands and of the
// back-buffer re-pointing: the reads in the order and layout of the client's writes
// (GfxDeviceClientFrames.cpp).
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <atomic>

using namespace GfxCommandStream;

// Carries out one frame-level command on the real device and returns true, or returns false with
// the stream untouched when the id belongs to another group. Arguments come off the stream in a
// fixed sequence, so a case that read too little or too much would leave the next command
// misaligned. Where a client thread may be blocked, the case raises a semaphore after the device
// call whose effect the waiter needs. The present, flush, finish and fence cases also release the
// stream once their arguments have been read.
bool GfxDeviceWorker::RunFrameCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_FlushPendingWork:
            device.FlushPendingWork();
            return true;
        case kGfxCmd_BeginFrame:
            device.BeginFrame();
            return true;
        case kGfxCmd_EndFrame:
            device.EndFrame();
            return true;
        case kGfxCmd_RunWithDevice:
        {
            // This value is not used, but it lies ahead of the callback pointer. Without the read,
            // the next line would take it for the function to call.
            ReadValue<uint64_t>(stream);
            ReadValue<GfxDeviceCallback>(stream)(&device, 1);
            return true;
        }
        case kGfxCmd_RunFrameCallbacks:
        {
            // The callbacks lie back to back after the count and each is fetched right before it
            // is called. A count of 3 reads three pointers; a count of 0 reads none.
            const uint64_t count = ReadValue<uint64_t>(stream);
            for (uint64_t i = 0; i < count; ++i)
                ReadValue<GfxFrameCallback>(stream)(&device, 1);
            return true;
        }
        case kGfxCmd_PresentFrameAndNext:
        {
            const GfxPresentCommand command = ReadValue<GfxPresentCommand>(stream);
            // Only -1 selects the plain present; 0 and other values go to PresentFrameAndNext.
            if (command.value == -1)
                device.PresentFrame();
            else
                device.PresentFrameAndNext(command.value);
            // Counted before the signal: the thread it wakes reads this present's count.
            m_PresentedCount.store(command.presentCount, std::memory_order_release);
            // The count above is stored even when no signal is asked for, so an unsignalled
            // present is still counted.
            if (command.signal != 0)
                m_PresentSemaphore.Signal();
            stream.Release();
            return true;
        }
        case kGfxCmd_FlushGPU:
            device.FlushGPU();
            stream.Release();
            return true;
        case kGfxCmd_FinishGPU:
            device.FinishGPU();
            stream.Release();
            // Signalled only after FinishGPU has returned, so the woken thread finds the work
            // finished.
            m_AcknowledgeSemaphore.Signal();
            return true;
        case kGfxCmd_InsertGPUFence:
        case kGfxCmd_WaitOnGPUFence:
        {
            GPUFence* fence = ReadValue<GPUFence*>(stream);
            if (id == kGfxCmd_InsertGPUFence)
            {
                // A device without fences leaves none (0), which has passed.
                fence->deviceFence.store(0, std::memory_order_release);
                // The zero has to be stored before this call. Stored afterwards, it would
                // overwrite whatever value the device put into the fence.
                device.InsertGPUFence(fence);
            }
            else
                device.WaitOnGPUFence(fence);
            // The command gives up its reference here, for insert and wait alike. The fence may go
            // away with it, so the pointer must not be used after this line.
            DropGPUFenceReference(fence);
            stream.Release();
            return true;
        }
        case kGfxCmd_ResetDeviceContext:
        {
            const int argument = int(ReadValue<int64_t>(stream));
            RenderSurfaceBase* colorProxy = ReadValue<RenderSurfaceBase*>(stream);
            RenderSurfaceBase* depthProxy = ReadValue<RenderSurfaceBase*>(stream);
            device.ResetDeviceContext(argument);
            // The proxies are re-pointed after the reset and before the signal, so the waiting
            // thread does not resume with the surfaces from before the reset.
            RepointBackBufferProxies(device, colorProxy, depthProxy);
            m_AcknowledgeSemaphore.Signal();
            return true;
        }
        case kGfxCmd_RefreshBackBufferSurfaces:
        {
            const int value = ReadValue<int32_t>(stream);
            RenderSurfaceBase* colorProxy = ReadValue<RenderSurfaceBase*>(stream);
            RenderSurfaceBase* depthProxy = ReadValue<RenderSurfaceBase*>(stream);
            device.RefreshBackBufferSurfaces(value);
            RepointBackBufferProxies(device, colorProxy, depthProxy);
            return true;
        }
        default:
            return false;
    }
}
